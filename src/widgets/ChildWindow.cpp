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
        connect(company, &books::Company::booksChanged, this,
                [this](const books::BooksChange& change) {
                    if (m_closed)
                        return;
                    if (!m_unseen)
                        m_unseen = std::make_unique<books::BooksChange>();
                    m_unseen->merge(change);
                    if (isVisible())
                        deliverBooksChange();
                });
    }
}

ChildWindow::~ChildWindow() = default;

void ChildWindow::booksChanged(const books::BooksChange&) {}

void ChildWindow::deliverBooksChange() {
    if (!m_unseen || m_closed)
        return;
    const std::unique_ptr<books::BooksChange> change = std::move(m_unseen);
    booksChanged(*change);
}

void ChildWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Changes made while the window was hidden or minimized, all at once.
    if (m_unseen)
        QMetaObject::invokeMethod(this, &ChildWindow::deliverBooksChange, Qt::QueuedConnection);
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

namespace {

// The window's enabled, shown button that reads as `caption` (its text without the access
// key's '&', or the name a picture button is read by); null when there is none. `any` is set
// when such a button exists at all, shown and enabled or not.
QPushButton* buttonReading(QWidget* window, const QString& caption, bool* any = nullptr) {
    QPushButton* found = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        QString text = b->text();
        text.remove(u'&');
        if (text != caption && b->accessibleName() != caption)
            continue;
        if (any)
            *any = true;
        if (b->isEnabled() && b->isVisibleTo(window))
            found = b;
    }
    return found;
}

} // namespace

void ChildWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (QPushButton* cancel = buttonReading(this, QStringLiteral("Cancelar"))) {
            cancel->click();
            return;
        }
        bool hasExit = false;
        QPushButton* exit = buttonReading(this, QStringLiteral("Salir"), &hasExit);
        if (exit || !hasExit)
            unload();
        return;
    }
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
