#pragma once

// The schema upgrades that start-up runs live with the data store, in hacendo::data:
// CreateUsersTable, AddPathFieldApuntes, AddPathFieldHisapun.
#include "data/Upgrades.h"

#include <QStringList>
#include <functional>
#include <memory>

class QTranslator;
class QWidget;

namespace hacendo {
struct AppState;
}
namespace hacendo::books {
class Company;
}
namespace hacendo::widgets {
class MessageService;
struct Env;
} // namespace hacendo::widgets

// The start-up module: the program's start and the routines that several windows share.
namespace hacendo::startup {

// Starts the program on its data folder (HACENDO_HOME, or the user's data folder): writes the
// files of a first start, makes the folder the current directory, opens company 1 and the
// shared file, loads the working currency and the first company's name, brings the files up
// to date and shows the login window. When the program cannot start it says why through the
// message service and returns false; no window is left open then. `endProgram` ends the
// program at once, as "Finalizar" and "Salir" do; the login and main windows are given it.
bool Main(AppState& state, widgets::MessageService& messages, std::function<void()> endProgram);

// Tells the user that the open files can be read but changes to them cannot be saved, and
// why (a read-only file or folder); the program goes on with them.
void WarnCannotSave(widgets::MessageService& messages, QWidget* parent, const QStringList& reasons);

// Tells the user that the company's stored exchange rate cannot convert amounts, when it
// cannot; nothing otherwise.
void WarnRate(widgets::MessageService& messages, QWidget* parent, const books::Company& company);

// Offers the periodic entries of the open company that are due up to today: when there are
// any, the pending-entries window opens as soon as the caller's work is over, unless the main
// window has closed meanwhile. True when some are due.
bool ShowDuePeriodicEntries(widgets::Env& env);

// Makes Qt's own texts speak Spanish (the buttons of message boxes, the file and print
// dialogs) with Qt's Spanish translations, where they are installed (Debian ships them in
// qt6-translations-l10n); null when they are not. The translation holds while the returned
// translator lives.
std::unique_ptr<QTranslator> InstallQtSpanish();

} // namespace hacendo::startup
