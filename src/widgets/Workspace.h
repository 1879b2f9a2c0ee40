#pragma once

#include "widgets/ChildWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QStringView>
#include <functional>
#include <utility>

class QAbstractButton;

namespace hacendo::widgets {

// The main window's work area: it holds the child windows, one of each name. The access keys
// of the active child window (Alt and the underlined letter) win over the menu bar's.
class Workspace final : public QObject {
    Q_OBJECT
public:
    explicit Workspace(QMdiArea* area);

    QMdiArea* area() const { return m_area; }
    // The main window (the work area's window), disabled while long work runs.
    QWidget* mainWindow() const { return m_area->window(); }
    // Says in the main window's status line what a window has just done ("Apunte 1.234
    // borrado. Ctrl+Z lo recupera."), until something else is said there.
    void say(const QString& text) const;

    // The open child window with that name (its objectName), if there is one. A closed
    // window no longer counts, though the work area lists it until the event loop deletes it.
    ChildWindow* find(QStringView name) const;
    template <class W> W* find(QStringView name) const { return dynamic_cast<W*>(find(name)); }

    // Brings the open child window named `name` to the front as it is, or makes one with
    // `make` (a new window of that name), loads it and shows it. Returns null when the new
    // window refused to open.
    ChildWindow* open(QStringView name, const std::function<ChildWindow*()>& make);

    // The same for a class of window that has only one name: the open window of class W, and
    // a new one made with (env, args...).
    template <class W> W* find() const {
        for (QMdiSubWindow* sub : m_area->subWindowList()) {
            if (sub->isHidden())
                continue;
            if (auto* w = dynamic_cast<W*>(sub->widget()))
                return w;
        }
        return nullptr;
    }
    template <class W, class... Args> W* open(Env& env, Args&&... args) {
        if (W* open = find<W>()) {
            activate(open);
            return open;
        }
        return static_cast<W*>(loadAndAdd(new W(env, std::forward<Args>(args)...)));
    }

    // Shows a new child window at the top of the work area, centred horizontally, active.
    QMdiSubWindow* add(ChildWindow* window);
    void activate(QWidget* window);
    // The number of child windows open now.
    int openCount() const;

    // Closes every child window for the end of the program. Each window may first keep the
    // program open (work that would be lost); then all of them close, and while they do,
    // ending() tells them not to start anything new. True when none is left open.
    bool closeAll();
    bool ending() const { return m_ending; }

Q_SIGNALS:
    void windowsChanged();

private:
    // Loads a new window and shows it; deletes it and returns null when it refuses to open.
    ChildWindow* loadAndAdd(ChildWindow* window);
    // The button of the active child window that the access key (Alt+key) presses, if any.
    QAbstractButton* accessKeyButton(QObject* receiver, int key) const;
    // The first menu of the menu bar with that access key, when more than one menu has it.
    QAction* sharedMenuKey(QObject* receiver, int key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea* m_area;
    bool m_ending = false;
};

// Places a window at the top of its parent's area (or of the screen), centred horizontally.
void PlaceTopCentre(QWidget* window);

} // namespace hacendo::widgets
