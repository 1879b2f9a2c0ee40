#include "widgets/Workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>

namespace hacendo::widgets {

Workspace::Workspace(QMdiArea* area) : QObject(area), m_area(area) {
    connect(m_area, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (sub) {
            if (auto* child = dynamic_cast<ChildWindow*>(sub->widget()))
                child->activated();
        }
    });
    // The menu bar and the child window's buttons share the window's access keys, and Qt
    // would treat a key both claim as ambiguous: the key only moves the focus then, or opens
    // the menu. The key is taken here before either sees it.
    qApp->installEventFilter(this);
}

QAbstractButton* Workspace::accessKeyButton(QObject* receiver, int key) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->window() != m_area->window() || !m_area->window()->isEnabled())
        return nullptr;
    // The key goes to the active child window wherever the focus is in the main window: after
    // a save the field that had it may be disabled, and the focus left on the work area.
    QMdiSubWindow* active = m_area->activeSubWindow();
    if (!active || active->isHidden() || !active->widget())
        return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
    for (QAbstractButton* b : active->widget()->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == pressed)
            return b;
    }
    return nullptr;
}

QAction* Workspace::sharedMenuKey(QObject* receiver, int key) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    QWidget* main = m_area->window();
    if (!widget || widget->window() != main || !main->isEnabled())
        return nullptr;
    auto* bar = main->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
    QAction* first = nullptr;
    int sharing = 0;
    for (QAction* menu : bar->actions()) {
        if (menu->isVisible() && menu->isEnabled() &&
            QKeySequence::mnemonic(menu->text()) == pressed) {
            if (!first)
                first = menu;
            ++sharing;
        }
    }
    return sharing > 1 ? first : nullptr;
}

bool Workspace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::AltModifier)
        return false;
    QAbstractButton* button = accessKeyButton(watched, key->key());
    if (!button) {
        // Qt takes turns among menus that share a key: the second Alt+A would open "Ayuda"
        // instead of "Apuntes". The first of them opens every time.
        QAction* menu = sharedMenuKey(watched, key->key());
        if (!menu)
            return false;
        key->accept();
        if (event->type() == QEvent::KeyPress) {
            if (auto* bar =
                    m_area->window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
                bar->setActiveAction(menu);
            // As when the menu bar opens a menu by its key, the first command is highlighted,
            // so that the arrow keys count from it.
            if (QMenu* popup = menu->menu()) {
                for (QAction* command : popup->actions()) {
                    if (!command->isSeparator() && command->isVisible() && command->isEnabled()) {
                        popup->setActiveAction(command);
                        break;
                    }
                }
            }
        }
        return true;
    }
    // Claimed as a key press, not a shortcut; the press itself then clicks the button.
    key->accept();
    if (event->type() == QEvent::KeyPress)
        button->click();
    return true;
}

bool Workspace::closeAll() {
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        auto* window = qobject_cast<ChildWindow*>(sub->widget());
        if (!sub->isHidden() && window && !window->mayLeave()) {
            activate(window);
            return false;
        }
    }
    m_ending = true;
    m_area->closeAllSubWindows();
    m_ending = false;
    return openCount() == 0;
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
    // A box that opens filled (this year, today) and takes the focus has its text selected,
    // as when tabbed into: what the user types replaces it rather than being added or dropped.
    QWidget* first = window;
    while (first->focusProxy())
        first = first->focusProxy();
    if (auto* edit = qobject_cast<QLineEdit*>(first))
        edit->selectAll();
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

void Workspace::say(const QString& text) const {
    if (auto* main = qobject_cast<QMainWindow*>(mainWindow()))
        main->statusBar()->showMessage(text);
}

} // namespace hacendo::widgets
