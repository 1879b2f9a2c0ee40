/*
 * Runs the compact and repair steps on the open company file and tells the user how each went.
 * Both build a WaitWindow and pass their work to runWithWaitWindow, which hands it to the
 * company's closeForWork and turns a thrown EngineError into one warning. CompactCompany compares
 * the file's size before and after, with SizeText turning each size into text. RepairCompany
 * reports how many Journal and History entries the company's database holds once the work is done.
 */
#include "maintenance/MaintenanceCommands.h"

#include "books/AppState.h"
#include "data/EngineError.h"
#include "maintenance/Compaction.h"
#include "maintenance/FileCopy.h"
#include "maintenance/WaitWindow.h"
#include "widgets/Env.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include "books/EntryQueries.h"
#include "data/Regional.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace hacendo::maintenance {

namespace {

// Runs work on the closed company file under a wait window and the busy pointer; an error is
// shown once the wait window has gone. True when the work went through.
template <class Work> bool runWithWaitWindow(widgets::Env& env, WaitWindow& wait, Work&& work) {
    QWidget* main = env.workspace.mainWindow();
    // The window is drawn before the busy pointer is set and the blocking work starts, so it is on
    // screen while the work runs.
    wait.showNow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        env.state.company->closeForWork(std::forward<Work>(work));
    } catch (const data::EngineError& e) {
        failure = e.text();
    }
    // The pointer is restored and the window hidden before any warning, so the message box never
    // sits under the wait window.
    QApplication::restoreOverrideCursor();
    wait.hide();
    if (!failure.isEmpty())
        env.messages.message(main, failure, QStringLiteral("Hacendo"), widgets::Icon::Warning);
    return failure.isEmpty();
}

} // namespace

// Units step at 1024: 512 gives "512 bytes", and 757,760 bytes gives 740 KB. The KB figure is
// rounded, so 1,048,575 bytes reads "1,024 KB".
QString SizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(
            regional::Format(std::round(bytes / 1024.0), u"###,###,##0"));
    // One decimal, with the regional separator.
    const qint64 tenths = std::llround(double(bytes) * 10 / (1024.0 * 1024.0));
    // Rounding happens once, on tenths, and the whole part is tenths/10 in integer arithmetic. For
    // 9,542,042 bytes, tenths is 91, which gives "9", the regional decimal and "1 MB". For
    // 2,096,000 bytes, 19.99 rounds to 20 and gives "2" and "0".
    return QStringLiteral("%1%2%3 MB")
        .arg(regional::Format(double(tenths / 10), u"###,###,##0"))
        .arg(regional::Current().decimal)
        .arg(tenths % 10);
}

// The program folder, the path and the size are read before the work, so the comparison afterwards
// uses the same path.
void CompactCompany(widgets::Env& env) {
    WaitWindow wait(QStringLiteral("Form_compac"), QStringLiteral("Espere, Compactando Base Datos"),
                    QColor(0xC0, 0x40, 0x00), Qt::black, env.workspace.mainWindow());
    const QString programDir = env.state.ProgramDir;
    const QString file = env.state.company->path();
    const qint64 before = QFileInfo(file).size();
    const bool done = runWithWaitWindow(
        env, wait, [&](const QString& file) { return CompactCompanyFile(file, programDir); });
    // A compacted file that could not take the company file's place is of no use.
    if (!done) {
        // The compacted file left in the program folder is removed, whatever made the step fail.
        QFile::remove(QDir(programDir).filePath(CompactedFile));
        return;
    }
    const qint64 after = QFileInfo(file).size();
    // A size that stayed the same or grew is reported as already compacted, and the safety copy is
    // not mentioned.
    if (after >= before) {
        env.messages.message(env.workspace.mainWindow(),
                             QStringLiteral("El archivo «%1» ya estaba compactado: ocupa %2.")
                                 .arg(Shown(file), SizeText(after)),
                             QStringLiteral("Hacendo"), widgets::Icon::Information);
        return;
    }
    // The message names the safety copy kept in the program folder under SafetyCopyFile.
    env.messages.message(env.workspace.mainWindow(),
                         QStringLiteral("Compactado: %1 → %2.\n\nEl archivo «%3» tal como "
                                        "estaba se guarda como «%4».")
                             .arg(SizeText(before), SizeText(after), Shown(file),
                                  Shown(QDir(programDir).filePath(SafetyCopyFile))),
                         QStringLiteral("Hacendo"), widgets::Icon::Information);
}

void RepairCompany(widgets::Env& env) {
    WaitWindow wait(QStringLiteral("Form_repair"),
                    QStringLiteral("Espere, Reparando Base de Datos"), QColor(0xC0, 0x00, 0x00),
                    Qt::white, env.workspace.mainWindow());
    RepairOutcome outcome;
    const QString file = env.state.company->path();
    // The lambda stores the repair outcome through its reference capture and returns an empty
    // text.
    const bool done = runWithWaitWindow(env, wait, [&](const QString& path) {
        outcome = RepairCompanyFile(path);
        return QString();
    });
    // A failure has already been shown to the user by runWithWaitWindow.
    if (!done)
        return;
    if (!outcome.repaired) {
        env.messages.message(env.workspace.mainWindow(),
                             QStringLiteral("La base de datos «%1» está en buen estado: no ha "
                                            "hecho falta repararla.")
                                 .arg(Shown(file)),
                             QStringLiteral("Hacendo"), widgets::Icon::Information);
        return;
    }
    // Rows the repair could not read are gone from the repaired file: the user hears how
    // many entries it holds and where the damaged file is kept.
    qint64 journal = 0, history = 0;
    // If counting throws, both counts stay 0, and the message then reports zero entries.
    try {
        journal = books::CountEntries(env.state.company->db(), books::Book::Journal);
        history = books::CountEntries(env.state.company->db(), books::Book::History);
    } catch (const data::EngineError&) {
        // The counts only tell; the repair itself went through.
    }
    env.messages.message(
        env.workspace.mainWindow(),
        QStringLiteral("Reparado: se recuperaron %1 apuntes del Diario y %2 del Histórico. "
                       "Puede que falten los datos que no se han podido leer; el archivo "
                       "dañado está en «%3».")
            .arg(regional::Format(double(journal), u"###,###,###,##0"),
                 regional::Format(double(history), u"###,###,###,##0"), Shown(outcome.keptAs)),
        QStringLiteral("Hacendo"), widgets::Icon::Information);
}

} // namespace hacendo::maintenance
