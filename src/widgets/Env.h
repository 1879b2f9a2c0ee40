#pragma once

#include <functional>

namespace hacendo {
struct AppState;
}
namespace hacendo::report {
class ReportContext;
}

namespace hacendo::widgets {

class MessageService;
class Workspace;

// What every window is given: the program's state, the message service, the main window's
// work area, where it opens other windows, and the main window's reports.
struct Env {
    AppState& state;
    MessageService& messages;
    Workspace& workspace;
    // The spool, the printer and the preview of the main window's reports; whoever makes the
    // work area gives it one once the environment exists. Only the report windows and the
    // windows that print look inside it.
    report::ReportContext* reports = nullptr;
    // Ends the program at once, as "Finalizar" and "Salir" do: the program leaves its event
    // loop; a test counts it instead.
    std::function<void()> endProgram = {};
};

} // namespace hacendo::widgets
