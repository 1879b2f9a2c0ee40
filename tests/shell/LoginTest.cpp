/*
 * Drives the login window through the shell fixture and checks the password functions directly.
 * The fixture adds user "ana" with a hashed password before start. startAtLogin() starts the
 * program, expects the login window rather than the main window, and finds the name and password
 * fields and the two buttons. Each test types as a user would, then checks focus, the exact
 * message texts and whether the main window opened or the program ended. The plain Passwords test
 * calls HashPassword, VerifyPassword and IsKeptAsTyped without any window.
 */
#include "ShellFixture.h"
#include "WindowFixture.h"

#include "shell/LoginWindow.h"
#include "shell/MainWindow.h"
#include "shell/Passwords.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

// Compared verbatim with the texts of the messages shown.
const QString UserNotFound = QStringLiteral("Usuario no encontrado. Vuelva a intentarlo");
const QString WrongPassword = QStringLiteral("La contraseña no es válida. Vuelva a intentarlo");

class Login : public test::ShellFixture {
protected:
    // The stored value is the hash from HashPassword, not the typed text.
    Login() { addUser(QStringLiteral("ana"), *shell::HashPassword(QStringLiteral("Secreto1"))); }

    void startAtLogin() {
        ASSERT_TRUE(start());
        login = loginWindow();
        ASSERT_NE(login, nullptr);
        // While the login window is up, the main window must not exist yet.
        ASSERT_EQ(mainWindow(), nullptr);
        name = login->findChild<QLineEdit*>(QStringLiteral("txtUserName"));
        password = login->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        accept = login->findChild<QPushButton*>(QStringLiteral("Entrar"));
        finish = login->findChild<QPushButton*>(QStringLiteral("Final"));
        ASSERT_TRUE(name && password && accept && finish);
    }

    // Types the name and moves on with Enter, as a user does.
    void enterName(const QString& text) {
        test::typeInto(name, text);
        // Return in the name field is what validates the name and moves on.
        test::pressKey(name, Qt::Key_Return);
    }

    shell::LoginWindow* login = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* password = nullptr;
    QPushButton* accept = nullptr;
    QPushButton* finish = nullptr;
};

TEST_F(Login, WithNoUsersTheProgramOpensStraightAway) {
    test::TempFolder empty;
    // Starts on an empty folder, so no users exist and the login step is skipped.
    ASSERT_TRUE(start(empty.path()));
    EXPECT_EQ(loginWindow(), nullptr);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Login, EnterMovesOnAndValidatesTheName) {
    startAtLogin();
    enterName(QStringLiteral("ana"));
    EXPECT_EQ(QApplication::focusWidget(), password);
    EXPECT_TRUE(messages.shown.isEmpty());

    test::typeInto(password, QStringLiteral("Secreto1"));
    test::pressKey(password, Qt::Key_Return);
    // Return in the password field only moves focus to "Entrar"; Return on the button then
    // accepts.
    EXPECT_EQ(QApplication::focusWidget(), accept);
    test::pressKey(accept, Qt::Key_Return);
    EXPECT_NE(mainWindow(), nullptr);
    EXPECT_EQ(loginWindow(), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty());
    // No end was requested, so the program carries on into the main window.
    EXPECT_EQ(ends, 0);
}

TEST_F(Login, AnUnknownUserIsToldAndStaysInTheNameField) {
    startAtLogin();
    // A quote in the name is only a character of the name.
    for (const QString& unknown :
         {QStringLiteral("pepe"), QStringLiteral("o'neil"), QStringLiteral("x' OR '1'='1")}) {
        messages.clear();
        enterName(unknown);
        ASSERT_EQ(messages.shown.size(), 1) << unknown.toStdString();
        EXPECT_EQ(messages.last(), UserNotFound);
        EXPECT_EQ(messages.shown.last().title, u"Inicio de sesión");
        // Focus stays on the name field so the user can type the name again.
        EXPECT_EQ(QApplication::focusWidget(), name);
    }
    // Nor does the button get past an unknown name.
    messages.clear();
    // Clicking "Entrar" with the unknown name refuses in the same way.
    test::click(accept);
    EXPECT_EQ(messages.texts(), QStringList{UserNotFound});
    EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(Login, ANameTypedAgainAfterAnUnknownOneReplacesIt) {
    startAtLogin();
    enterName(QStringLiteral("nadie"));
    ASSERT_EQ(messages.texts(), QStringList{UserNotFound});
    ASSERT_EQ(QApplication::focusWidget(), name);
    messages.clear();
    // The typed "ana" replaces "nadie" whole, and the newline acts as Return.
    test::typeAtFocus(QStringLiteral("ana\n"));
    EXPECT_EQ(name->text(), u"ana");
    EXPECT_EQ(QApplication::focusWidget(), password);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

TEST_F(Login, AWrongPasswordIsRefusedAndSelectedForRetyping) {
    startAtLogin();
    enterName(QStringLiteral("ana"));
    for (const QString& wrong : {QStringLiteral("secreto1"), QStringLiteral("SECRETO1"),
                                 QStringLiteral(""), QStringLiteral("Secreto")}) {
        messages.clear();
        test::typeInto(password, wrong);
        test::click(accept);
        ASSERT_EQ(messages.shown.size(), 1) << wrong.toStdString();
        EXPECT_EQ(messages.last(), WrongPassword);
        EXPECT_EQ(messages.shown.last().title, u"Inicio de sesión");
        EXPECT_EQ(QApplication::focusWidget(), password);
        // The whole wrong password is selected, so the next typing replaces it.
        EXPECT_EQ(password->selectedText(), wrong);
        EXPECT_EQ(mainWindow(), nullptr);
    }
    messages.clear();
    // Four refusals in a row do not stop the right password from working.
    test::typeInto(password, QStringLiteral("Secreto1"));
    test::click(accept);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_NE(mainWindow(), nullptr);
}

// An older installation kept passwords as typed: such a password lets its user in once, and is
// replaced by its hash at once.
TEST_F(Login, APasswordKeptAsTypedIsAcceptedOnceAndReplacedByItsHash) {
    // Stores the password as plain text, not hashed.
    addUser(QStringLiteral("pepe"), QStringLiteral("Clave9"));
    startAtLogin();
    enterName(QStringLiteral("pepe"));
    // Letter case matters for passwords kept as typed too.
    test::typeInto(password, QStringLiteral("clave9"));
    test::click(accept);
    EXPECT_EQ(messages.texts(), QStringList{WrongPassword});
    messages.clear();
    test::typeInto(password, QStringLiteral("Clave9"));
    test::click(accept);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    ASSERT_NE(mainWindow(), nullptr);

    // Column 1 of the user's row holds the stored password.
    const QString stored =
        state.SharedDb
            ->OpenRecordset(QStringLiteral("SELECT * FROM usuarios WHERE usuario = 'pepe'"))
            .Fields(1)
            .Text();
    // After one successful login, the plain text has been replaced by an argon2id hash of it.
    EXPECT_TRUE(stored.startsWith(u"$argon2id$")) << stored.toStdString();
    EXPECT_TRUE(shell::VerifyPassword(stored, QStringLiteral("Clave9")));
    EXPECT_FALSE(shell::VerifyPassword(stored, QStringLiteral("clave9")));
}

TEST(Passwords, OnlyArgon2idHashesAndPasswordsKeptAsTypedAreMatched) {
    const QString hash = *shell::HashPassword(QStringLiteral("Secreto1"));
    EXPECT_TRUE(shell::VerifyPassword(hash, QStringLiteral("Secreto1")));
    EXPECT_FALSE(shell::IsKeptAsTyped(hash));
    // Another kind of hash is never taken for a password kept as typed, nor matched.
    QString other = hash;
    // The same hash with only its id changed to argon2i.
    other.replace(QStringLiteral("$argon2id$"), QStringLiteral("$argon2i$"));
    EXPECT_FALSE(shell::IsKeptAsTyped(other));
    EXPECT_FALSE(shell::VerifyPassword(other, QStringLiteral("Secreto1")));
    // It is not matched even against its own text, so it is never treated as a password kept as
    // typed.
    EXPECT_FALSE(shell::VerifyPassword(other, other));
    // Kept as typed: the same text, letter case and length included.
    EXPECT_TRUE(shell::VerifyPassword(QStringLiteral("abc"), QStringLiteral("abc")));
    // Upper case, shorter, longer and empty texts must all fail against "abc".
    for (const char* wrong : {"ABC", "ab", "abcd", ""})
        EXPECT_FALSE(shell::VerifyPassword(QStringLiteral("abc"), QString::fromLatin1(wrong)))
            << wrong;
}

TEST_F(Login, AUserWithoutPasswordEntersWithAnEmptyOne) {
    // A null QVariant stores no password for "luis".
    addUser(QStringLiteral("luis"), QVariant());
    startAtLogin();
    enterName(QStringLiteral("luis"));
    test::typeInto(password, QStringLiteral("algo"));
    test::click(accept);
    EXPECT_EQ(messages.texts(), QStringList{WrongPassword});
    // An empty password is accepted for a user who has none.
    test::typeInto(password, QString());
    test::click(accept);
    EXPECT_NE(mainWindow(), nullptr);
}

TEST_F(Login, ThePasswordCheckedIsTheOneOfTheNameOnScreen) {
    addUser(QStringLiteral("luis"), QVariant());
    startAtLogin();
    enterName(QStringLiteral("luis"));
    // The name changes without the field being left: the button checks it again.
    name->setText(QStringLiteral("ana"));
    password->clear();
    accept->click();
    test::settle();
    EXPECT_EQ(messages.texts(), QStringList{WrongPassword});
    EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(Login, FinalizarEndsTheProgramEvenAfterAValidatedName) {
    startAtLogin();
    test::click(finish);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(mainWindow(), nullptr);

    // Resets the counter so that the second exit is counted on its own.
    ends = 0;
    enterName(QStringLiteral("ana"));
    // Even after a validated name, "Final" ends the program without opening the main window.
    test::click(finish);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace
