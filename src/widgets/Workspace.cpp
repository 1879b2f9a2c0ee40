#include "widgets/Workspace.h"

#include <QScreen>
#include <algorithm>

namespace hacendo::widgets {

Workspace::Workspace(QMdiArea* area) : QObject(area), m_area(area) {
    connect(m_area, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (sub) {
            if (auto* child = dynamic_cast<ChildWindow*>(sub->widget()))
                child->activated();
        }
    });
}

ChildWindow* Workspace::find(QStringView name) const {
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (sub->isHidden())
            continue;
        if (auto* w = qobject_cast<ChildWindow*>(sub->widget()); w && w->objectName() == name)
            return w;
    }
    return nullptr;
}

ChildWindow* Workspace::open(QStringView name, const std::function<ChildWindow*()>& make) {
    if (ChildWindow* open = find(name)) {
        activate(open);
        return open;
    }
    return loadAndAdd(make());
}

ChildWindow* Workspace::loadAndAdd(ChildWindow* window) {
    if (!window->load()) {
        delete window;
        return nullptr;
    }
    add(window);
    return window;
}

QMdiSubWindow* Workspace::add(ChildWindow* window) {
    auto* sub = new QMdiSubWindow;
    sub->setWidget(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
    sub->setWindowTitle(window->windowTitle());
    sub->setWindowIcon(m_area->window()->windowIcon());
    m_area->addSubWindow(sub);
    sub->adjustSize();
    sub->setFixedSize(sub->sizeHint());
    PlaceTopCentre(sub);
    connect(sub, &QObject::destroyed, this, &Workspace::windowsChanged);
    connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    sub->show();
    m_area->setActiveSubWindow(sub);
    window->setFocus();
    Q_EMIT windowsChanged();
    return sub;
}

int Workspace::openCount() const {
    const QList<QMdiSubWindow*> subs = m_area->subWindowList();
    return int(
        std::count_if(subs.begin(), subs.end(), [](QMdiSubWindow* s) { return !s->isHidden(); }));
}

void Workspace::activate(QWidget* window) {
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (sub->widget() == window) {
            sub->showNormal();
            m_area->setActiveSubWindow(sub);
            return;
        }
    }
}

void PlaceTopCentre(QWidget* window) {
    int width;
    if (QWidget* parent = window->parentWidget())
        width = parent->width();
    else
        width = window->screen() ? window->screen()->availableGeometry().width() : 1024;
    window->move(std::max(0, (width - window->frameGeometry().width()) / 2), 0);
}

} // namespace hacendo::widgets
