#include "widgets/ChildWindow.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

namespace hacendo::widgets {

ChildWindow::ChildWindow(Env& env, const QString& name, const QString& caption) : m_env(env) {
    setObjectName(name);
    setWindowTitle(caption);
}

void ChildWindow::unload() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    unloading();
    event->accept();
}

} // namespace hacendo::widgets
