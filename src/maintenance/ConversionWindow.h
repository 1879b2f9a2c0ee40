#pragma once

#include "widgets/ChildWindow.h"

namespace hacendo::maintenance {

// "Convertir Hacendo 1.5": takes the data of version 1.5 (hac2.mdb in the data folder) over
// into the open company, all of it or nothing.
class ConversionWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ConversionWindow(widgets::Env& env);

private:
    void convert();
};

} // namespace hacendo::maintenance
