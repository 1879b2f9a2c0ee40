#pragma once

#include <QStringView>

namespace hacendo::widgets {
struct Env;
}

namespace hacendo::shell {

// Opens a window in the main window's work area, or runs a maintenance step on the open
// company.
using Opener = void (*)(widgets::Env& env);

// The opener registered under a window's name ("frmcarga", "Form_apun", "compactar"...), or
// null while that window is not part of the program yet: its menu entries stay disabled.
Opener FindOpener(QStringView name);

// Opens the named window; false (and nothing happens) when it has no opener.
bool RunCommand(QStringView name, widgets::Env& env);

} // namespace hacendo::shell
