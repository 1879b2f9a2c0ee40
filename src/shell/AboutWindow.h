#pragma once

#include "widgets/ChildWindow.h"

namespace hacendo::shell {

// The about window: the program's name, version and web address.
class AboutWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit AboutWindow(widgets::Env& env);

protected:
    // Esc and Enter close it, as "Aceptar" does.
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace hacendo::shell
