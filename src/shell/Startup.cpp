/*
 * Starts the program: checks the password library, finishes or undoes a restore left half done,
 * prepares the data folder and makes it the current directory, then opens the shared file and
 * company 1's file before showing the login window. Each failure before the login shows a critical
 * message through cannotStart and makes Main return false; Main returns true once the login window
 * is shown. The other functions are not local to this file: the two warnings given on opening a
 * company, the check for due periodic entries that queues their window, and the Qt Spanish
 * translation.
 */
#include "shell/Startup.h"

#include "books/AppState.h"
#include "books/PeriodicEntries.h"
#include "data/Companies.h"
#include "data/CompanyFile.h"
#include "data/DataFolder.h"
#include "data/Schema.h"
#include "maintenance/AutomaticBackups.h"
#include "maintenance/Restore.h"
#include "shell/LoginWindow.h"
#include "shell/PendingEntries.h"
#include "widgets/Env.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <sodium.h>

namespace hacendo::startup {

namespace {

// Always returns false, so a caller writes return cannotStart(...) to stop the start with the
// message shown.
bool cannotStart(widgets::MessageService& messages, const QString& text) {
    messages.message(nullptr, text + QStringLiteral("\n\nHacendo no puede empezar."),
                     QStringLiteral("Hacendo"), widgets::Icon::Critical);
    return false;
}

// Rethrows an engine failure with the same number and a text that names the file in native
// separators, followed by the engine's own text.
std::unique_ptr<data::Database> openFile(const QString& path) {
    try {
        return data::Database::OpenDatabase(path);
    } catch (const data::EngineError& e) {
        throw data::EngineError(e.number(), QStringLiteral("No se puede abrir el archivo «%1»:\n%2")
                                                .arg(QDir::toNativeSeparators(path), e.text()));
    }
}

} // namespace

bool Main(AppState& state, widgets::MessageService& messages, std::function<void()> endProgram) {
    // Checked before anything else; a failure here stops the start.
    if (sodium_init() < 0)
        return cannotStart(messages, QStringLiteral("No se ha podido preparar el cifrado de las "
                                                    "contraseñas."));

    // Made absolute here, since the current directory is changed to it further down and a relative
    // path would then lead elsewhere.
    const QString folder = QDir(data::DefaultDataFolder()).absolutePath();
    // A restore stopped once it was decided is finished before any file is looked at.
    try {
        // Only a finished restore is told to the user; any other result passes silently.
        if (maintenance::FinishInterruptedRestore(folder) ==
            maintenance::InterruptedRestore::Finished)
            messages.message(nullptr,
                             QStringLiteral("Se ha terminado de restaurar la copia de seguridad "
                                            "que quedó a medias."),
                             QStringLiteral("Hacendo"), widgets::Icon::Information);
    } catch (const data::EngineError& e) {
        // A restore that cannot be finished never keeps the program from starting: the user may
        // have the replaced files put back, or start on the files as they are and try again at
        // the next start.
        const widgets::Answer answer = messages.message(
            nullptr,
            QStringLiteral("No se ha podido terminar de restaurar la copia de seguridad que "
                           "quedó a medias:\n%1\n\n¿Quiere volver a dejar sus archivos como "
                           "estaban antes de restaurar? Si responde que no, Hacendo empieza con "
                           "los archivos tal como están y volverá a intentar la restauración la "
                           "próxima vez.")
                .arg(e.text()),
            QStringLiteral("Hacendo"), widgets::Icon::Question, widgets::Buttons::YesNo);
        // With No, or with Yes and a successful undo, the start goes on; only an undo that itself
        // fails stops it.
        if (answer == widgets::Answer::Yes) {
            try {
                maintenance::UndoInterruptedRestore(folder);
                messages.message(nullptr,
                                 QStringLiteral("Sus archivos están como antes de restaurar."),
                                 QStringLiteral("Hacendo"), widgets::Icon::Information);
            } catch (const data::EngineError& again) {
                return cannotStart(messages, again.text());
            }
        }
    }
    // Runs after the restore step, so it sees the files that step left.
    const data::FolderCheck check = data::PrepareDataFolder(folder);
    if (!check.ready)
        return cannotStart(messages, check.message);
    // The report spool and the help file are found in the current directory.
    if (!QDir::setCurrent(folder))
        return cannotStart(messages,
                           QStringLiteral("No se puede entrar en la carpeta de datos «%1».")
                               .arg(QDir::toNativeSeparators(folder)));

    state.ProgramDir = folder;
    // Both paths are built by the state from ProgramDir, so that must be set first.
    state.SharedDbPath = state.FilePath(data::SharedFile);
    const QString companyPath = state.FilePath(data::CompanyOneFile);
    try {
        // The first company's name comes from the shared file; company 1's file is then
        // brought up to date and checked before anything of it is read.
        auto shared = openFile(state.SharedDbPath);
        // The list of companies is read only after the shared file has passed the check.
        if (const QStringList problems = data::CheckSharedFile(*shared); !problems.isEmpty())
            return cannotStart(messages,
                               QStringLiteral("El archivo «%1» no sirve como archivo de empresas "
                                              "y usuarios: %2.")
                                   .arg(QDir::toNativeSeparators(state.SharedDbPath),
                                        problems.join(QStringLiteral("; "))));
        // front() takes the first company listed; its name becomes company 1's.
        const QString name = data::ListCompanies(*shared).front().name;
        state.company = books::Company::Open(companyPath, 1, name);
        // The shared file moves into the state only once company 1 has opened too; on a failure
        // `shared` is released as it goes out of scope.
        state.SharedDb = std::move(shared);
    } catch (const data::EngineError& e) {
        return cannotStart(messages, e.text());
    }

    CreateUsersTable(*state.SharedDb);
    QStringList cannotSave;
    // Each reason is empty when that file can be saved; when both files give the same reason it is
    // shown once.
    for (const QString& reason :
         {state.company->cannotSave(), data::CannotSaveReason(state.SharedDbPath)}) {
        if (!reason.isEmpty() && !cannotSave.contains(reason))
            cannotSave.append(reason);
    }
    if (!cannotSave.isEmpty())
        WarnCannotSave(messages, nullptr, cannotSave);
    WarnRate(messages, nullptr, *state.company);
    maintenance::RunStartBackup(state, messages);

    // The login window is created with no parent and is not kept here; endProgram moves on to it.
    auto* login = new shell::LoginWindow(state, messages, std::move(endProgram));
    login->show();
    return true;
}

void WarnCannotSave(widgets::MessageService& messages, QWidget* parent,
                    const QStringList& reasons) {
    messages.message(parent,
                     QStringLiteral("Hacendo abre los datos, pero no se podrán guardar los "
                                    "cambios: %1.\n\nPuede consultarlos, pero lo que añada o "
                                    "cambie no se guardará. Para trabajar con ellos, dé permiso "
                                    "de escritura a la carpeta de datos y a sus archivos, o "
                                    "cópielos a una carpeta donde pueda escribir.")
                         .arg(reasons.join(QStringLiteral("; "))),
                     QStringLiteral("Hacendo"), widgets::Icon::Warning);
}

void WarnRate(widgets::MessageService& messages, QWidget* parent, const books::Company& company) {
    if (!company.rateWarning().isEmpty())
        messages.message(parent, company.rateWarning(), QStringLiteral("Hacendo"),
                         widgets::Icon::Warning);
}

// Guarded reports a read failure through the messages and leaves `due` false, so a file that
// cannot be read opens nothing.
bool ShowDuePeriodicEntries(widgets::Env& env) {
    bool due = false;
    widgets::Guarded(env.messages, env.workspace.mainWindow(),
                     [&] { due = books::AnyDue(env.state.company->db(), QDate::currentDate()); });
    if (!due)
        return false;
    // The window opens once the login or the company switch that asked is over, and only if
    // the main window is still there: a switch made as the program closes opens nothing.
    QPointer<QWidget> main = env.workspace.mainWindow();
    // With main as the timer's context, the call is dropped if the window is destroyed first; env
    // is captured by reference and must still exist when the queued call runs.
    QTimer::singleShot(0, main, [main, &env] {
        if (main && main->isVisible())
            shell::OpenPendingEntries(env);
    });
    return true;
}

// Returns null when qtbase_es is not found in Qt's translations folder, leaving Qt's own texts in
// English. The caller must keep the returned translator alive for as long as it stays installed.
std::unique_ptr<QTranslator> InstallQtSpanish() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_es"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

} // namespace hacendo::startup
