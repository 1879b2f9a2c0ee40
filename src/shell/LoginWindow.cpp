#include "shell/LoginWindow.h"

#include "books/AppState.h"
#include "data/Users.h"
#include "shell/Icons.h"
#include "shell/MainWindow.h"
#include "shell/Passwords.h"
#include "shell/Startup.h"
#include "widgets/FieldChecks.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace hacendo::shell {

namespace {

const QString LoginTitle = QStringLiteral("Inicio de sesión");

} // namespace

LoginWindow::LoginWindow(AppState& state, widgets::MessageService& messages,
                         std::function<void()> endProgram)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_state(state),
      m_messages(messages), m_endProgram(std::move(endProgram)) {
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Hacendo"));
    setWindowIcon(ProgramIcon());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(18, 16, 18, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);

    auto* logo = new QLabel(frame);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(ProgramLogo(84));
    grid->addWidget(logo, 0, 0, 3, 1, Qt::AlignTop);

    auto* product = new QLabel(QStringLiteral("Hacendo V 4.0"), frame);
    product->setObjectName(QStringLiteral("lblProductName"));
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 2.0);
    big.setBold(true);
    product->setFont(big);
    grid->addWidget(product, 0, 1, 1, 2);

    auto* userLabel = new QLabel(QStringLiteral("Usuario"), frame);
    userLabel->setObjectName(QStringLiteral("lblLabels(0)"));
    m_userName = new QLineEdit(frame);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_userName->setMaxLength(10);
    userLabel->setBuddy(m_userName);
    grid->addWidget(userLabel, 1, 1);
    grid->addWidget(m_userName, 1, 2);

    auto* passwordLabel = new QLabel(QStringLiteral("&Contraseña:"), frame);
    passwordLabel->setObjectName(QStringLiteral("lblLabels(1)"));
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(m_password);
    grid->addWidget(passwordLabel, 2, 1);
    grid->addWidget(m_password, 2, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_enter = new QPushButton(QStringLiteral("Aceptar"), frame);
    m_enter->setObjectName(QStringLiteral("Entrar"));
    m_end = new QPushButton(QStringLiteral("Finalizar"), frame);
    m_end->setObjectName(QStringLiteral("Final"));
    for (QPushButton* b : {m_enter, m_end}) {
        b->setAutoDefault(true); // Enter on a focused button presses it
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    // Leaving is never held up by the check of the name.
    m_end->setFocusPolicy(Qt::TabFocus);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnMinimumWidth(2, 180);

    auto* checks = new widgets::FieldChecks(this);
    checks->enterMovesOn({m_userName, m_password});
    checks->onLeave(m_userName, [this] { return findUser(); });

    connect(m_enter, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(m_end, &QPushButton::clicked, this, &LoginWindow::quit);

    setFixedSize(sizeHint());
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void LoginWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_checkedForUsers) {
        m_checkedForUsers = true;
        QTimer::singleShot(0, this, &LoginWindow::checkForUsers);
    }
    m_userName->setFocus(Qt::OtherFocusReason);
}

// Without any user there is nobody to ask for: straight into the program.
void LoginWindow::checkForUsers() {
    bool noUsers = false;
    widgets::Guarded(m_messages, this, [&] {
        // A shared file that could not be given the users table (a read-only one) has no
        // users either.
        try {
            m_state.SharedDb->TableDefs(QStringLiteral("usuarios"));
        } catch (const data::EngineError& e) {
            if (e.number() != data::EngineError::ItemNotFound)
                throw;
            noUsers = true;
            return;
        }
        data::Recordset users = m_state.SharedDb->OpenRecordset(
            QStringLiteral("Select * from usuarios"), data::RecordsetType::ForwardOnly);
        noUsers = users.Eof() && users.Bof();
    });
    if (noUsers)
        enterProgram();
}

bool LoginWindow::findUser() {
    const QString name = m_userName->text();
    bool found = false;
    QString stored;
    widgets::Guarded(m_messages, this, [&] {
        if (const std::optional<QString> password = data::StoredPassword(*m_state.SharedDb, name)) {
            found = true;
            stored = *password;
        }
    });
    if (!found) {
        // Told once the focus has settled back in the name field.
        QTimer::singleShot(0, this, [this] {
            m_messages.message(this, QStringLiteral("Usuario no encontrado. Vuelva a intentarlo"),
                               LoginTitle);
            // The name stays for the user to see, selected so that the next one replaces it
            // instead of being added to it.
            m_userName->selectAll();
        });
        return false;
    }
    m_foundUser = name;
    m_storedPassword = stored;
    return !name.isEmpty();
}

void LoginWindow::logIn() {
    if (m_userName->text().isEmpty()) {
        m_userName->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The password checked is always the one of the name on screen.
    if (m_userName->text() != m_foundUser && !findUser()) {
        m_userName->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!VerifyPassword(m_storedPassword, m_password->text())) {
        m_messages.message(this, QStringLiteral("La contraseña no es válida. Vuelva a intentarlo"),
                           LoginTitle);
        m_password->setFocus(Qt::OtherFocusReason);
        m_password->home(false);
        m_password->end(true);
        return;
    }
    if (IsKeptAsTyped(m_storedPassword)) {
        // A password an older installation kept as typed is accepted this once and replaced
        // by its hash at once, so that it is never kept in clear again.
        widgets::Guarded(m_messages, this, [&] {
            const std::optional<QString> hash = HashPassword(m_password->text());
            if (!hash)
                return;
            data::ReplaceStoredPassword(*m_state.SharedDb, m_foundUser, *hash);
            m_storedPassword = *hash;
        });
    }
    enterProgram();
}

void LoginWindow::quit() {
    m_leaving = true;
    m_endProgram();
}

void LoginWindow::enterProgram() {
    m_leaving = true;
    auto* main = new MainWindow(m_state, m_messages, m_endProgram);
    main->setAttribute(Qt::WA_DeleteOnClose);
    // Maximised also where no window manager does it for us.
    if (const QScreen* screen = this->screen())
        main->setGeometry(screen->availableGeometry());
    main->showMaximized();
    main->activateWindow();
    close();
    startup::ShowDuePeriodicEntries(main->env());
}

void LoginWindow::closeEvent(QCloseEvent* event) {
    // Closed by the desktop rather than by its buttons: the same as "Finalizar".
    if (!m_leaving) {
        m_leaving = true;
        m_endProgram();
    }
    event->accept();
}

} // namespace hacendo::shell
