#pragma once

#include <QString>

class QMainWindow;

namespace hacendo {
struct AppState;
}
namespace hacendo::widgets {
class MessageService;
struct Env;
} // namespace hacendo::widgets

// When the program makes its automatic backups and how it tells of one that failed.
namespace hacendo::maintenance {

// The folder of the automatic copies for the open company: the one chosen in the
// configuration window, else "copias" in the data folder.
QString AutomaticBackupFolder(const AppState& state);

// At start, once the files are open: tells of a backup that failed last time, then makes the
// day's first copy when there is none yet, to be checked once the main window is open. A
// failure is kept for the main window's status line and for the next start.
void RunStartBackup(AppState& state, widgets::MessageService& messages);

// Once the main window is open: checks the copies still to check and rotates the copies in a
// thread of its own, while the program is used (see CheckAutomaticCopies). A copy found damaged
// is told in the window's status line and at the next start.
void StartCopyCheck(widgets::Env& env, QMainWindow* window);
// Stops that check where it is and waits for it; what it had not checked waits for the next
// start.
void StopCopyCheck(widgets::Env& env);

// As the program closes: stops the check, then makes the day's copy, to be checked at the next
// start. A failure goes to the main window's status line and is kept for the next start.
void RunClosingBackup(widgets::Env& env);

} // namespace hacendo::maintenance
