/*
 * Provides test helpers that run the whole program inside a test. The constructor points
 * HACENDO_HOME at the fixture's temporary folder, and start runs startup::Main with the fixture's
 * state and scripted messages. Afterwards tests look up the visible login or main window by object
 * name, or a menu entry or MDI child inside the main window. addUser and setConfig write straight
 * into the databases before a start. The destructor deletes every top-level window, then puts back
 * the working directory and HACENDO_HOME.
 */
#include "ShellFixture.h"

#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Upgrades.h"
#include "shell/LoginWindow.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>

namespace hacendo::test {

ShellFixture::ShellFixture()
    : m_previousDirectory(QDir::currentPath()), m_previousHome(qgetenv("HACENDO_HOME")) {
    qputenv("HACENDO_HOME", folder.path().toLocal8Bit());
}

ShellFixture::~ShellFixture() {
    // Guarded pointers are collected first because deleting one window can delete others it owns;
    // a pointer whose window is already gone becomes null, and deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    settle();
    // Starting the program changes the current directory, so it is reset here for later tests.
    QDir::setCurrent(m_previousDirectory);
    if (m_previousHome.isNull())
        qunsetenv("HACENDO_HOME");
    else
        qputenv("HACENDO_HOME", m_previousHome);
}

bool ShellFixture::start(const QString& home) {
    if (!home.isEmpty())
        qputenv("HACENDO_HOME", home.toLocal8Bit());
    // The end callback only counts; the lambda captures this, which stays valid because the
    // fixture outlives the program it starts.
    const bool started = startup::Main(state, messages, [this] { ++ends; });
    settle();
    // Each window found is made the active one; if both are shown, the main window is activated
    // last.
    if (shell::LoginWindow* login = loginWindow()) {
        login->activateWindow();
        QApplication::setActiveWindow(login);
        settle();
    }
    if (shell::MainWindow* main = mainWindow()) {
        main->activateWindow();
        QApplication::setActiveWindow(main);
        settle();
    }
    return started;
}

shell::MainWindow* ShellFixture::startToMainWindow() {
    EXPECT_TRUE(start());
    shell::MainWindow* main = mainWindow();
    EXPECT_NE(main, nullptr);
    return main;
}

shell::MainWindow* ShellFixture::mainWindow() const {
    return topLevel<shell::MainWindow>(QStringLiteral("MDIForm1"));
}

shell::LoginWindow* ShellFixture::loginWindow() const {
    return topLevel<shell::LoginWindow>(QStringLiteral("frmSplash"));
}

QAction* ShellFixture::menuAction(const QString& caption) const {
    shell::MainWindow* main = mainWindow();
    if (!main)
        return nullptr;
    // Searches only one level deep: each menu-bar entry's own menu. The first entry whose text
    // matches exactly wins, so the caption must match the action's text exactly, including any
    // mnemonic marker.
    for (QAction* menu : main->menuBar()->actions()) {
        for (QAction* entry : menu->menu()->actions()) {
            if (entry->text() == caption)
                return entry;
        }
    }
    return nullptr;
}

QWidget* ShellFixture::childWindow(const QString& name) const {
    shell::MainWindow* main = mainWindow();
    if (!main)
        return nullptr;
    // The name is matched against the widget held by each subwindow, not the subwindow itself.
    for (QMdiSubWindow* sub : main->area()->subWindowList()) {
        if (sub->widget()->objectName() == name)
            return sub->widget();
    }
    return nullptr;
}

void ShellFixture::addUser(const QString& name, const QVariant& password) {
    auto shared = data::Database::OpenDatabase(folder.file(data::SharedFile));
    // The users table is created before the insert because a freshly made shared file does not
    // have it.
    data::CreateUsersTable(*shared);
    shared->Execute(QStringLiteral("INSERT INTO usuarios VALUES (?, ?)"), {name, password});
}

void ShellFixture::setConfig(const QString& currency, double rate, const QString& file) {
    auto company = data::Database::OpenDatabase(file);
    // There is no WHERE clause, so every row of CONFIG is given the currency and rate.
    company->Execute(QStringLiteral("UPDATE CONFIG SET moneda = ?, cambio = ?"), {currency, rate});
}

} // namespace hacendo::test
