#include "maintenance/MaintenanceCommands.h"

#include "books/AppState.h"
#include "data/EngineError.h"
#include "maintenance/Compaction.h"
#include "maintenance/FileCopy.h"
#include "maintenance/WaitWindow.h"
#include "widgets/Env.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace hacendo::maintenance {

namespace {

// Runs work on the closed company file under a wait window and the busy pointer; an error is
// shown once the wait window has gone. True when the work went through.
template <class Work> bool runWithWaitWindow(widgets::Env& env, WaitWindow& wait, Work&& work) {
    QWidget* main = env.workspace.mainWindow();
    wait.showNow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        env.state.company->closeForWork(std::forward<Work>(work));
    } catch (const data::EngineError& e) {
        failure = e.text();
    }
    QApplication::restoreOverrideCursor();
    wait.hide();
    if (!failure.isEmpty())
        env.messages.message(main, failure, QStringLiteral("Hacendo"), widgets::Icon::Warning);
    return failure.isEmpty();
}

} // namespace

void CompactCompany(widgets::Env& env) {
    WaitWindow wait(QStringLiteral("Form_compac"), QStringLiteral("Espere, Compactando Base Datos"),
                    QColor(0xC0, 0x40, 0x00), Qt::black, env.workspace.mainWindow());
    const QString programDir = env.state.ProgramDir;
    const bool done = runWithWaitWindow(
        env, wait, [&](const QString& file) { return CompactCompanyFile(file, programDir); });
    // A compacted file that could not take the company file's place is of no use.
    if (!done)
        QFile::remove(QDir(programDir).filePath(CompactedFile));
}

void RepairCompany(widgets::Env& env) {
    WaitWindow wait(QStringLiteral("Form_repair"),
                    QStringLiteral("Espere, Reparando Base de Datos"), QColor(0xC0, 0x00, 0x00),
                    Qt::white, env.workspace.mainWindow());
    RepairOutcome outcome;
    const QString file = env.state.company->path();
    const bool done = runWithWaitWindow(env, wait, [&](const QString& path) {
        outcome = RepairCompanyFile(path);
        return QString();
    });
    // Rows the repair could not read are gone from the repaired file: the user hears where
    // the damaged file is kept.
    if (done && outcome.repaired) {
        env.messages.message(
            env.workspace.mainWindow(),
            QStringLiteral("La base de datos «%1» estaba dañada y se ha reparado. Puede que "
                           "falten los datos que no se han podido leer; el archivo dañado se "
                           "guarda como «%2».")
                .arg(Shown(file), Shown(outcome.keptAs)),
            QStringLiteral("Hacendo"), widgets::Icon::Information);
    }
}

} // namespace hacendo::maintenance
