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
#include <atomic>
#include <thread>

namespace hacendo::maintenance {

namespace {

// The copy of the day, to check later: the user waits only for the copy itself.
AutoBackupResult backUp(AppState& state) {
    const AutoBackupResult result =
        MakeAutomaticCopy(state.ProgramDir, AutomaticBackupFolder(state), state.Today());
    if (!result.made)
        RememberBackupFailure(state.ProgramDir, result.failure);
    return result;
}

const QString CheckName = QStringLiteral("comprobacionCopias");

// The check of the copies still to check, in a thread of its own while the program is used,
// with its own connections. A copy found damaged is told in the status line and kept for the
// next start. Deleting it stops the check where it is and waits for the thread: the copy being
// checked waits for the next start.
class CopyCheck final : public QObject {
public:
    CopyCheck(const QString& programDir, const QString& folder, QMainWindow* window)
        : QObject(window) {
        setObjectName(CheckName);
        m_thread = std::thread([this, programDir, folder] {
            const CopyCheckResult result = CheckAutomaticCopies(folder, m_stop);
            if (result.failures.isEmpty())
                return;
            const QString text = result.failures.join(u'\n');
            RememberBackupFailure(programDir, text);
            QMetaObject::invokeMethod(
                this,
                [this, text] {
                    static_cast<QMainWindow*>(parent())->statusBar()->showMessage(text);
                },
                Qt::QueuedConnection);
        });
    }
    ~CopyCheck() override {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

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

void StartCopyCheck(widgets::Env& env, QMainWindow* window) {
    new CopyCheck(env.state.ProgramDir, AutomaticBackupFolder(env.state), window);
}

void StopCopyCheck(widgets::Env& env) {
    if (QObject* main = env.workspace.mainWindow())
        delete main->findChild<QObject*>(CheckName, Qt::FindDirectChildrenOnly);
}

void RunClosingBackup(widgets::Env& env) {
    // The check and the copy must not work on the copies' folder at the same time.
    StopCopyCheck(env);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AutoBackupResult result = backUp(env.state);
    QApplication::restoreOverrideCursor();
    if (result.made)
        return;
    if (auto* main = qobject_cast<QMainWindow*>(env.workspace.mainWindow()))
        main->statusBar()->showMessage(result.failure);
}

} // namespace hacendo::maintenance
