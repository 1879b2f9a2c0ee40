#pragma once

#include "widgets/ChildWindow.h"

namespace hacendo::shell {

// The about window: the program's name, version and web address.
class form_acerca final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit form_acerca(widgets::Env& env);
};

} // namespace hacendo::shell
