#include "maintenance/AutomaticBackups.h"

#include "books/AppState.h"
#include "data/BackupStore.h"
#include "maintenance/AutoBackup.h"
#include "widgets/Env.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace hacendo::maintenance {

namespace {

AutoBackupResult backUp(AppState& state) {
    const AutoBackupResult result =
        MakeAutomaticBackup(state.ProgramDir, AutomaticBackupFolder(state), state.Today());
    if (!result.made)
        RememberBackupFailure(state.ProgramDir, result.failure);
    return result;
}

} // namespace

QString AutomaticBackupFolder(const AppState& state) {
    QString chosen;
    if (state.company && state.company->isOpen())
        chosen = data::LoadBackupFolder(state.company->db());
    return chosen.isEmpty() ? DefaultBackupFolder(state.ProgramDir) : chosen;
}

void RunStartBackup(AppState& state, widgets::MessageService& messages) {
    const QString earlier = TakeBackupFailure(state.ProgramDir);
    if (!earlier.isEmpty())
        messages.message(nullptr,
                         QStringLiteral("La última copia de seguridad automática no se pudo "
                                        "hacer:\n\n%1")
                             .arg(earlier),
                         QStringLiteral("Hacendo"), widgets::Icon::Warning);
    if (!StartBackupDue(AutomaticBackupFolder(state), state.Today()))
        return;
    const AutoBackupResult result = backUp(state);
    if (!result.made)
        state.BackupFailure = result.failure;
}

void RunClosingBackup(widgets::Env& env) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AutoBackupResult result = backUp(env.state);
    QApplication::restoreOverrideCursor();
    if (result.made)
        return;
    if (auto* main = qobject_cast<QMainWindow*>(env.workspace.mainWindow()))
        main->statusBar()->showMessage(result.failure);
}

} // namespace hacendo::maintenance
