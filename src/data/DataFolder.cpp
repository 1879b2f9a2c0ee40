/*
 * Prepares the data folder so the program can start, and picks its default location and that of
 * the handheld's folder from environment variables or the user's data location. PrepareDataFolder
 * checks for the four required files. When all are present the folder is ready. When only some are
 * present it refuses with a message and changes nothing. When all are missing it creates the
 * folder and writes the two company databases, the shared file and the help page, removing what it
 * wrote if any step throws.
 */
#include "data/DataFolder.h"

#include "data/EngineError.h"
#include "data/FileSync.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace hacendo::data {

namespace {

// The name under which the shared file records company 1 on a first start.
const QString FirstCompanyName = QStringLiteral("Mi Casa");

// Written afresh rather than copied, so that the file follows the user's umask instead of
// taking the read-only permissions of the built-in page.
void writeHelp(const QString& path) {
    QFile source(QStringLiteral(":/hacendo/hacendo.chm"));
    QFile target(path);
    // The chain stops at the first failing step. NewOnly makes the open fail when the file already
    // exists, and a write shorter than the built-in page's size counts as a failure.
    const bool written = source.open(QIODevice::ReadOnly) &&
                         target.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                         target.write(source.readAll()) == source.size() && target.flush();
    target.close();
    // Checking the error after close also catches a failure reported while closing.
    if (!written || target.error() != QFileDevice::NoError) {
        QFile::remove(path);
        throw EngineError(
            EngineError::IoError,
            QStringLiteral("No se ha podido escribir el archivo de ayuda «%1».").arg(path));
    }
    SyncFile(path);
}

} // namespace

QString DefaultDataFolder() {
    // An empty variable counts as unset, so it falls back to the standard location.
    const QString home = qEnvironmentVariable("HACENDO_HOME");
    if (!home.isEmpty())
        return home;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("hacendo"));
}

QString DefaultDeviceFolder() {
    const QString device = qEnvironmentVariable("HACENDO_DEVICE");
    if (!device.isEmpty())
        return device;
    return QDir(DefaultDataFolder()).filePath(QStringLiteral("Dispositivo"));
}

FolderCheck PrepareDataFolder(const QString& folder) {
    FolderCheck result;
    const QDir dir(folder);
    const QStringList files = {CompanyOneFile, SharedFile, TemplateFile, HelpFile};
    QStringList missing;
    for (const QString& f : files) {
        if (!QFileInfo(dir.filePath(f)).isFile())
            missing.append(f);
    }
    if (missing.isEmpty()) {
        result.ready = true;
        return result;
    }
    // Some but not all files are missing. For example, with one missing the message reads "Falta
    // el archivo «…»", and with two or more it reads "Faltan los archivos".
    if (missing.size() < files.size()) {
        const QString list =
            QStringLiteral("«") + missing.join(QStringLiteral("», «")) + QStringLiteral("»");
        result.message =
            QStringLiteral("Falta%1 %2 en la carpeta de datos «%3».\n\nHacendo no crea de nuevo "
                           "los archivos que faltan para no dejar sus datos a medias: copie en esa "
                           "carpeta los archivos de su última copia de seguridad, o indique otra "
                           "carpeta con la variable HACENDO_HOME. No se ha cambiado nada.")
                .arg(missing.size() > 1 ? QStringLiteral("n los archivos")
                                        : QStringLiteral(" el archivo"),
                     list, QDir::toNativeSeparators(dir.absolutePath()));
        return result;
    }

    // mkpath also succeeds when the folder already exists, which covers an existing but empty
    // folder.
    if (!QDir().mkpath(dir.absolutePath())) {
        result.message = QStringLiteral("No se puede crear la carpeta de datos «%1».")
                             .arg(QDir::toNativeSeparators(dir.absolutePath()));
        return result;
    }
    // Only files that were fully written are listed, so the catch removes exactly those.
    QStringList written;
    try {
        const money::Currency euros;
        schema::CreateCompanyDatabase(dir.filePath(CompanyOneFile), euros);
        written.append(CompanyOneFile);
        schema::CreateSharedDatabase(dir.filePath(SharedFile), FirstCompanyName);
        written.append(SharedFile);
        schema::CreateCompanyDatabase(dir.filePath(TemplateFile), euros);
        written.append(TemplateFile);
        writeHelp(dir.filePath(HelpFile));
        written.append(HelpFile);
        // Syncs the folder so the new entries reach the disk along with the files' contents.
        SyncDirectory(dir.absolutePath());
    } catch (const EngineError& e) {
        for (const QString& f : written)
            QFile::remove(dir.filePath(f));
        result.message = QStringLiteral("No se han podido crear los archivos de Hacendo en la "
                                        "carpeta «%1»:\n%2")
                             .arg(QDir::toNativeSeparators(dir.absolutePath()), e.text());
        return result;
    }
    result.ready = true;
    // firstStart is set only on this path, where every file was written just now.
    result.firstStart = true;
    return result;
}

} // namespace hacendo::data
