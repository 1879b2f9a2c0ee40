#pragma once

#include "widgets/Env.h"
#include "widgets/Workspace.h"

#include <QMdiSubWindow>

namespace hacendo::report {

// The open window of class W. A window that has been closed no longer counts, though the
// work area lists it until the event loop deletes it: a report closes the preview and opens a
// new one within one handler.
template <class W> W* FindOpen(widgets::Workspace& workspace) {
    for (QMdiSubWindow* sub : workspace.area()->subWindowList()) {
        if (sub->isHidden())
            continue;
        if (auto* window = dynamic_cast<W*>(sub->widget()))
            return window;
    }
    return nullptr;
}

// Opens the window of class W, or brings the open one forward; null when it refused to open.
template <class W> W* OpenWindow(widgets::Env& env) {
    if (W* open = FindOpen<W>(env.workspace)) {
        env.workspace.activate(open);
        return open;
    }
    auto* window = new W(env);
    if (!window->load()) {
        delete window;
        return nullptr;
    }
    env.workspace.add(window);
    return window;
}

} // namespace hacendo::report
