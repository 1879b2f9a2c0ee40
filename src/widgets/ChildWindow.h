#pragma once

#include "widgets/Env.h"

#include <QWidget>

namespace hacendo::widgets {

// A child window of the main window. It opens once (a second command brings it forward), at
// the top of the work area, centred horizontally, with a fixed border; it is deleted when it
// closes.
class ChildWindow : public QWidget {
    Q_OBJECT
public:
    // `name` is the window's own name (its objectName); `caption` its title.
    ChildWindow(Env& env, const QString& name, const QString& caption);

    // Runs once before the window is first shown; false keeps it from opening (the window
    // has told the user why).
    virtual bool load() { return true; }
    // Runs every time the window becomes the active child window, the first time included.
    virtual void activated() {}

    // Hides and unloads the window, as its "Salir" button does.
    void unload();

    Env& env() const { return m_env; }

protected:
    // The window is closing, whichever way.
    virtual void unloading() {}
    void closeEvent(QCloseEvent* event) override;

    Env& m_env;
};

} // namespace hacendo::widgets
