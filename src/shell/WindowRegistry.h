#pragma once

#include <QStringView>
#include <span>

namespace hacendo::widgets {
struct Env;
}

namespace hacendo::shell {

// Opens the window registered under `name` in the main window's work area, or brings the
// open one forward; for a maintenance step, runs it on the open company.
using Opener = void (*)(widgets::Env& env, QStringView name);

// A window that a command opens: its name, which is its objectName and by which the work area
// finds it open, its caption, and how it opens.
struct RegisteredWindow {
    QStringView name;
    QStringView caption;
    Opener open;
};

// Every window the menus and other windows open by name, in one list.
std::span<const RegisteredWindow> RegisteredWindows();

// The window registered under that name ("frmcarga", "Form_apun", "compactar"...), or null
// when none is.
const RegisteredWindow* FindWindow(QStringView name);

// Opens the named window; false (and nothing happens) when none is registered under it.
bool RunCommand(QStringView name, widgets::Env& env);

} // namespace hacendo::shell
