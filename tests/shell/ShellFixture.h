#pragma once

#include "ScriptedMessages.h"
#include "TempFolder.h"

#include "books/AppState.h"

#include <QApplication>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

class QAction;

namespace hacendo::shell {
class MainWindow;
class LoginWindow;
} // namespace hacendo::shell

namespace hacendo::test {

// The whole program on a fresh data folder: HACENDO_HOME names the folder, startup::Main
// starts the program as the executable does, and ending the program is counted instead of
// leaving the test.
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture();
    ~ShellFixture() override;

    // Starts the program on `home` (the fixture's folder by default); true when it started.
    bool start(const QString& home = QString());
    // Starts with no users defined, straight into the main window.
    shell::MainWindow* startToMainWindow();

    shell::MainWindow* mainWindow() const;
    shell::LoginWindow* loginWindow() const;
    QAction* menuAction(const QString& caption) const;
    // The open child window with that name (a closed one may linger until it is deleted).
    QWidget* childWindow(const QString& name) const;
    // Adds a user to the shared file; a null password leaves the user without one.
    void addUser(const QString& name, const QVariant& password);
    // The current company's CONFIG row, written directly.
    void setConfig(const QString& currency, double rate, const QString& file);

    TempFolder folder;
    AppState state;
    ScriptedMessages messages;
    int ends = 0;

private:
    QString m_previousDirectory;
    QByteArray m_previousHome;
};

// The visible top-level window with that object name and class, if there is one.
template <class W> W* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) {
            if (auto* found = qobject_cast<W*>(w))
                return found;
        }
    }
    return nullptr;
}

} // namespace hacendo::test
