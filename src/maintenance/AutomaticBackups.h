#pragma once

#include <QString>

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
// day's first copy when there is none yet. A failure is kept for the main window's status line
// and for the next start.
void RunStartBackup(AppState& state, widgets::MessageService& messages);

// As the program closes: makes the day's copy. A failure goes to the main window's status line
// and is kept for the next start.
void RunClosingBackup(widgets::Env& env);

} // namespace hacendo::maintenance
