#pragma once

#include "widgets/ChildWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <utility>

namespace hacendo::widgets {

// The main window's work area: it holds the child windows, one of each kind.
class Workspace final : public QObject {
    Q_OBJECT
public:
    explicit Workspace(QMdiArea* area);

    QMdiArea* area() const { return m_area; }
    // The main window (the work area's window), disabled while long work runs.
    QWidget* mainWindow() const { return m_area->window(); }

    // The open child window of class W, if there is one. A closed window no longer counts,
    // though the work area lists it until the event loop deletes it.
    template <class W> W* find() const {
        for (QMdiSubWindow* sub : m_area->subWindowList()) {
            if (sub->isHidden())
                continue;
            if (auto* w = dynamic_cast<W*>(sub->widget()))
                return w;
        }
        return nullptr;
    }

    // Opens the window of class W, made with (env, args...), or brings the open one to the
    // front as it is. Returns null when the window refused to open.
    template <class W, class... Args> W* open(Env& env, Args&&... args) {
        if (W* open = find<W>()) {
            activate(open);
            return open;
        }
        auto* window = new W(env, std::forward<Args>(args)...);
        if (!window->load()) {
            delete window;
            return nullptr;
        }
        add(window);
        return window;
    }

    // Shows a new child window at the top of the work area, centred horizontally, active.
    QMdiSubWindow* add(ChildWindow* window);
    void activate(QWidget* window);
    // The number of child windows open now.
    int openCount() const;

Q_SIGNALS:
    void windowsChanged();

private:
    QMdiArea* m_area;
};

// Places a window at the top of its parent's area (or of the screen), centred horizontally.
void PlaceTopCentre(QWidget* window);

} // namespace hacendo::widgets
