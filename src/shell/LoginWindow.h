#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace hacendo {
struct AppState;
}
namespace hacendo::widgets {
class MessageService;
}

namespace hacendo::shell {

// The login window: asks for a user name and a password and checks them against the users of
// the shared file; with no user defined it lets the user straight in. On success it opens the
// main window and offers the due periodic entries.
class LoginWindow final : public QWidget {
    Q_OBJECT
public:
    // `endProgram` ends the program, here and from the main window it opens.
    LoginWindow(AppState& state, widgets::MessageService& messages,
                std::function<void()> endProgram);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void checkForUsers();
    // Looks up the typed name; false (after saying so) when there is no such user.
    bool findUser();
    void logIn();
    void quit();
    void enterProgram();

    AppState& m_state;
    widgets::MessageService& m_messages;
    std::function<void()> m_endProgram;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QPushButton* m_enter;
    QPushButton* m_end;
    // The user last found by name and the stored value of their password (a hash, or empty
    // for a user without password).
    QString m_foundUser;
    QString m_storedPassword;
    bool m_checkedForUsers = false;
    bool m_leaving = false;
};

} // namespace hacendo::shell
