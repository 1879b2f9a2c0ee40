#include "widgets/ChildWindow.h"

#include "books/AppState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>

namespace hacendo::widgets {

ChildWindow::ChildWindow(Env& env, const QString& name, const QString& caption) : m_env(env) {
    setObjectName(name);
    setWindowTitle(caption);
    // A window that has closed, and waits to be deleted, no longer follows the company.
    if (books::Company* company = env.state.company.get()) {
        connect(company, &books::Company::aboutToClose, this, [this] {
            if (!m_closed)
                companyClosing();
        });
        connect(company, &books::Company::reopened, this, [this] {
            if (!m_closed)
                companyReopened();
        });
        connect(company, &books::Company::currencyChanged, this, [this] {
            if (!m_closed)
                currencyChanged();
        });
    }
}

void ChildWindow::unload() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    if (!m_closed && !mayLeave()) {
        event->ignore();
        return;
    }
    unloading();
    event->accept();
    m_closed = true;
}

data::Database& ChildWindow::companyDb() const {
    return m_env.state.company->db();
}

const money::Currency& ChildWindow::currency() const {
    return m_env.state.company->currency();
}

void ChildWindow::keyPressEvent(QKeyEvent* event) {
    // A push button outside a dialog lets Enter through to its window; a user who has moved
    // onto a button with Enter or Tab expects Enter to press it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button &&
        button->isEnabled() && button->isVisible() && isAncestorOf(button)) {
        event->accept();
        button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace hacendo::widgets
