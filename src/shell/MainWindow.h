#pragma once

#include "widgets/Env.h"

#include <QMainWindow>
#include <QStringView>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;

namespace hacendo {
struct AppState;
}
namespace hacendo::widgets {
class MessageService;
class Workspace;
} // namespace hacendo::widgets

namespace hacendo::shell {

class VerticalMenu;

// The program's main window: the menu bar and the vertical menu with every command, the
// work area that holds the other windows, and a status line where a long report shows how far
// it has got. It carries the open company's code in its title.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // `endProgram` ends the program, as "Salir" and closing this window do.
    MainWindow(AppState& state, widgets::MessageService& messages,
               std::function<void()> endProgram);
    ~MainWindow() override;

    widgets::Env& env() { return m_env; }
    widgets::Workspace& workspace() { return *m_workspace; }
    QMdiArea* area() const { return m_area; }
    VerticalMenu* verticalMenu() const { return m_verticalMenu; }

    // What a command does besides opening its window.
    enum class Step {
        Open,               // opens the window
        CompanyGuard,       // opens it only while no other window is open
        RestoreGuardMenu,   // the same, with the menu's restore message
        RestoreGuardButton, // the same, with the vertical menu's restore message
        Help,
        Exit,            // ends the program at once
        ExitClosingHelp, // closes the help windows first
        TileVertical,
        TileHorizontal,
        Undo, // takes back the last change to the books
        Redo, // plays again the change undone last
    };
    struct Command {
        Step step = Step::Open;
        QStringView window = {};
    };

    // The vertical menu's item click: runs the command of that group and item (both from 1).
    // Any other number does nothing.
    void runVerticalItem(int group, int item);
    // Runs the command of the menu entry with this caption as its action does. False when no
    // entry has that caption.
    bool runMenuEntry(QStringView caption);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // "HACENDO V 4.0  Empresa: 2 - Mi Casa": the open company's code and name.
    void showCompanyInTitle();
    void createMenus();
    void createVerticalMenu();
    void updateWindowMenu();
    void run(const Command& command);
    // Shows the message and gives the focus back when another window is open.
    bool refusedWhileWindowsOpen(const QString& text, bool refocus);
    void tile(Qt::Orientation orientation);
    void showHelp();
    // "Deshacer: borrar el apunte 1.234", disabled when there is nothing to undo; the same for
    // "Rehacer".
    void updateUndoActions();
    void replayStep(bool undo);

    QMdiArea* m_area;
    widgets::Workspace* m_workspace;
    widgets::Env m_env;
    VerticalMenu* m_verticalMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QList<QAction*> m_windowMenuFixed;
};

} // namespace hacendo::shell
