#pragma once

namespace hacendo {
struct AppState;
}

namespace hacendo::widgets {

class MessageService;
class Workspace;

// What every window is given: the program's state, the message service and the main
// window's work area, where it opens other windows.
struct Env {
    AppState& state;
    MessageService& messages;
    Workspace& workspace;
};

} // namespace hacendo::widgets
