#include "maintenance/Restore.h"

#include "data/BookCounts.h"
#include "data/Companies.h"
#include "data/CompanyFile.h"
#include "data/Connection.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "data/FileSync.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "data/SystemErrors.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/FileCopy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace hacendo::maintenance {

using data::EngineError;

namespace {

const QString Staging = QStringLiteral(".restauracion");
const QString PlanFile = QStringLiteral("plan");
const QString VersionOneFile = QStringLiteral("hac2.mdb");

QString systemError() {
    return data::SystemErrorText(errno);
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Why a staged copy is not a sound database of this program; "" when it is.
QString problemOf(const QString& path, const QString& name) {
    std::unique_ptr<data::Database> db;
    try {
        db = data::Database::OpenDatabase(path);
        if (name.compare(data::SharedFile, Qt::CaseInsensitive) == 0) {
            // As strict as the start that follows the restore: a shared file it would refuse
            // would leave the user without a way back into the program.
            return data::CheckSharedFile(*db).join(QStringLiteral("; "));
        }
        if (name.compare(VersionOneFile, Qt::CaseInsensitive) == 0) {
            // The data of the old version waits to be converted; it only has to be sound and
            // hold nothing that would run.
            return data::OutsideFileProblem(*db, data::schema::SchemaOwner::TablesOnly);
        }
        // The template check reads the whole file and accepts the older layout, which the
        // start-up brings up to date.
        const data::CompanyFileCheck check =
            data::CheckCompanyFile(*db, data::CompanyFileUse::Template);
        return check.problems.join(QStringLiteral("; "));
    } catch (const EngineError&) {
        return QStringLiteral("no es una base de datos de Hacendo o está dañado");
    }
}

void removeFolder(const QString& folder) {
    QDir(folder).removeRecursively();
}

// The plan: the kept folder and the names of the files, in JSON so that any name, line breaks
// included, comes back as it was written.
RestorePlan readPlan(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw EngineError(EngineError::IoError,
                          QStringLiteral("No se puede leer «%1»: %2.")
                              .arg(Shown(path), data::FileErrorText(f, errno)));
    }
    const QJsonObject json = QJsonDocument::fromJson(f.readAll()).object();
    RestorePlan plan;
    plan.keepFolder = json.value(QStringLiteral("conservados")).toString();
    for (const QJsonValue& name : json.value(QStringLiteral("archivos")).toArray())
        plan.files.append(name.toString());
    // Only plain names of this folder: nothing in a plan leads elsewhere.
    auto plain = [](const QString& name) {
        return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
               !name.contains(QChar(0));
    };
    if (!plain(plan.keepFolder) || !std::all_of(plan.files.begin(), plan.files.end(), plain)) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("El plan de la restauración «%1» está incompleto o "
                                         "dañado.")
                              .arg(Shown(path)));
    }
    return plan;
}

void writePlan(const QString& staging, const RestorePlan& plan) {
    const QString path = QDir(staging).filePath(PlanFile);
    const QString temporary = path + QStringLiteral(".nuevo");
    QFile f(temporary);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw EngineError(EngineError::IoError,
                          QStringLiteral("No se puede escribir «%1»: %2.")
                              .arg(Shown(temporary), data::FileErrorText(f, errno)));
    }
    QJsonObject json;
    json.insert(QStringLiteral("conservados"), plan.keepFolder);
    json.insert(QStringLiteral("archivos"), QJsonArray::fromStringList(plan.files));
    f.write(QJsonDocument(json).toJson());
    f.close();
    if (f.error() != QFileDevice::NoError || !data::SyncFile(temporary) ||
        std::rename(encoded(temporary).constData(), encoded(path).constData()) != 0 ||
        !data::SyncDirectory(staging)) {
        throw EngineError(
            EngineError::IoError,
            QStringLiteral("No se puede escribir «%1» en el disco.").arg(Shown(path)));
    }
}

// A free name for the folder that keeps the replaced files.
QString keepFolderName(const QString& programDir, const QDate& date) {
    const QString base =
        QStringLiteral("antes_de_restaurar_") + regional::Format(date, u"ddmmyyyy");
    QString name = base;
    for (int n = 2; QFileInfo::exists(QDir(programDir).filePath(name)); ++n)
        name = base + QStringLiteral("_") + QString::number(n);
    return name;
}

// Gives the file being replaced a second name in the kept folder: a hard link where the disk
// has them, else a whole copy that takes its name only once it is complete.
void keep(const QString& target, const QString& kept) {
    if (::link(encoded(target).constData(), encoded(kept).constData()) == 0)
        return;
    if (errno == EEXIST)
        return;
    CopyPlainFile(target, kept);
}

} // namespace

QString StagingFolder(const QString& programDir) {
    return QDir(programDir).filePath(Staging);
}

BackupContents LookAtBackup(const QString& source) {
    BackupContents contents;
    const QFileInfoList files = QDir(source).entryInfoList(
        {QStringLiteral("*.mdb")}, QDir::Files | QDir::Readable, QDir::Name);
    QDateTime newest;
    for (const QFileInfo& f : files) {
        contents.files.append(f.fileName());
        if (!newest.isValid() || f.lastModified() > newest)
            newest = f.lastModified();
    }
    if (files.isEmpty())
        return contents;
    static const QRegularExpression named(QStringLiteral("^bak(\\d{8})$"));
    const auto m = named.match(QDir(source).dirName());
    if (m.hasMatch())
        contents.date = regional::ToDate(m.captured(1).left(2) + u'/' + m.captured(1).mid(2, 2) +
                                         u'/' + m.captured(1).mid(4))
                            .value_or(QDate());
    if (!contents.date.isValid())
        contents.date = AutomaticCopyDay(source);
    if (!contents.date.isValid())
        contents.date = newest.date();
    return contents;
}

QString RestoreQuestion(const QString& source, const BackupContents& contents) {
    return QStringLiteral("¿Restaurar la copia de seguridad del %1, de la carpeta «%2»?\n\n"
                          "Se sustituirán estos archivos de la carpeta de datos: %3. Los que hay "
                          "ahora se guardarán aparte, en una carpeta «antes_de_restaurar_...».\n\n"
                          "Después Hacendo se cerrará; vuelva a abrirlo para seguir con la copia "
                          "restaurada.")
        .arg(regional::Format(contents.date, u"dd/mm/yyyy"), Shown(source),
             contents.files.join(QStringLiteral(", ")));
}

RestorePlan PrepareRestore(const QString& source, const QString& programDir, const QDate& date) {
    const QString staging = StagingFolder(programDir);
    if (QFileInfo::exists(QDir(staging).filePath(PlanFile))) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("Hay una restauración de copia de seguridad a medias en "
                                         "«%1». Salga de Hacendo y vuelva a entrar para "
                                         "terminarla.")
                              .arg(Shown(programDir)));
    }
    // Copies of a restore that was never decided are of no use.
    removeFolder(staging);

    RestorePlan plan;
    plan.files = DatabaseFiles(source);
    if (plan.files.isEmpty())
        return plan;
    if (!QDir().mkpath(staging)) {
        throw EngineError(EngineError::IoError,
                          QStringLiteral("No se puede crear la carpeta «%1».").arg(Shown(staging)));
    }
    const QDir from(source), to(staging);
    QStringList problems;
    // A file far larger than any of the program's would only fill the disk: it is refused
    // before anything is copied.
    for (const QString& name : plan.files) {
        const qint64 size = QFileInfo(from.filePath(name)).size();
        if (size > MaxRestoredFileSize)
            problems.append(QStringLiteral("«%1»: ocupa %2 MB, mucho más de lo que puede ocupar "
                                           "un archivo de Hacendo")
                                .arg(name)
                                .arg(size >> 20));
    }
    // Any file that is not a sound Hacendo database stops the restore before anything changes.
    const auto refuseUnsound = [&] {
        if (problems.isEmpty())
            return;
        removeFolder(staging);
        throw EngineError(
            EngineError::NotADatabase,
            QStringLiteral("No se puede restaurar la copia de «%1»: no todos sus archivos son "
                           "bases de datos de Hacendo en buen estado.\n\n%2\n\nNo se ha "
                           "restaurado nada: sus datos siguen como estaban.")
                .arg(Shown(source), problems.join(u'\n')));
    };
    refuseUnsound();
    try {
        for (const QString& name : plan.files)
            CopyPlainFile(from.filePath(name), to.filePath(name));
        for (const QString& name : plan.files) {
            const QString problem = problemOf(to.filePath(name), name);
            if (!problem.isEmpty())
                problems.append(QStringLiteral("«%1»: %2").arg(name, problem));
        }
    } catch (const EngineError& e) {
        removeFolder(staging);
        throw EngineError(e.number(), e.text() + QStringLiteral("\n\nNo se ha restaurado nada: "
                                                                "sus datos siguen como estaban."));
    }
    refuseUnsound();
    // A backup's books may have been written by another program since it was made: their
    // counts are taken from the rows, not from the file's word.
    for (const QString& name : plan.files) {
        if (name.compare(data::SharedFile, Qt::CaseInsensitive) == 0 ||
            name.compare(VersionOneFile, Qt::CaseInsensitive) == 0)
            continue;
        try {
            const auto db = data::Database::OpenDatabase(to.filePath(name));
            data::CountBooksAfresh(*db);
        } catch (const EngineError&) {
            // Opened and checked a moment ago; the next opening counts it if this one cannot.
        }
    }
    plan.keepFolder = keepFolderName(programDir, date);
    try {
        writePlan(staging, plan);
    } catch (const EngineError&) {
        removeFolder(staging);
        throw;
    }
    data::SyncDirectory(programDir);
    return plan;
}

void ApplyRestore(const QString& programDir) {
    const QString staging = StagingFolder(programDir);
    const RestorePlan plan = readPlan(QDir(staging).filePath(PlanFile));
    const QDir data(programDir), staged(staging);
    const QString keepFolder = data.filePath(plan.keepFolder);
    if (!QDir().mkpath(keepFolder)) {
        throw EngineError(
            EngineError::IoError,
            QStringLiteral("No se puede crear la carpeta «%1».").arg(Shown(keepFolder)));
    }
    bool kept = false;
    for (const QString& name : plan.files) {
        const QString copy = staged.filePath(name);
        const QString target = data.filePath(name);
        // A copy no longer in the staging folder is in its place already.
        if (!QFileInfo::exists(copy))
            continue;
        if (QFileInfo::exists(target)) {
            keep(target, QDir(keepFolder).filePath(name));
            kept = true;
        }
        // An unfinished change of the old file goes with it, never into the new one.
        const QString journal = target + QStringLiteral("-journal");
        if (QFileInfo::exists(journal))
            std::rename(
                encoded(journal).constData(),
                encoded(QDir(keepFolder).filePath(name + QStringLiteral("-journal"))).constData());
        if (std::rename(encoded(copy).constData(), encoded(target).constData()) != 0) {
            throw EngineError(EngineError::IoError,
                              QStringLiteral("No se puede poner «%1» en lugar de «%2»: %3.")
                                  .arg(Shown(copy), Shown(target), systemError()));
        }
    }
    data::SyncDirectory(keepFolder);
    data::SyncDirectory(programDir);
    if (!kept && QDir(keepFolder).isEmpty())
        QDir().rmdir(keepFolder);
    // The plan goes first: a folder without a plan is forgotten, never put in place again.
    QFile::remove(staged.filePath(PlanFile));
    data::SyncDirectory(staging);
    removeFolder(staging);
    data::SyncDirectory(programDir);
}

void UndoInterruptedRestore(const QString& programDir) {
    const QString staging = StagingFolder(programDir);
    const QString planFile = QDir(staging).filePath(PlanFile);
    if (QFileInfo::exists(planFile)) {
        RestorePlan plan;
        try {
            plan = readPlan(planFile);
        } catch (const EngineError&) {
            // A plan that cannot be read has put nothing in place that is not kept: the files
            // it replaced are in their dated folder still.
        }
        const QDir data(programDir), staged(staging);
        const QDir kept(data.filePath(plan.keepFolder));
        for (const QString& name : plan.files) {
            // A copy still waiting in the staging folder never replaced anything.
            if (plan.keepFolder.isEmpty() || QFileInfo::exists(staged.filePath(name)))
                continue;
            const QString target = data.filePath(name);
            const QString old = kept.filePath(name);
            if (QFileInfo::exists(old)) {
                if (std::rename(encoded(old).constData(), encoded(target).constData()) != 0) {
                    throw EngineError(EngineError::IoError,
                                      QStringLiteral("No se puede devolver «%1» a su sitio: %2.")
                                          .arg(Shown(old), systemError()));
                }
                // The unfinished change that went with the old file comes back with it.
                const QString journal = QStringLiteral("-journal");
                if (QFileInfo::exists(old + journal))
                    std::rename(encoded(old + journal).constData(),
                                encoded(target + journal).constData());
            } else if (QFileInfo::exists(target)) {
                // A file the restore added: it goes to the dated folder, never away.
                const QString aside = kept.filePath(name + QStringLiteral(".restaurado"));
                QDir().mkpath(kept.path());
                if (std::rename(encoded(target).constData(), encoded(aside).constData()) != 0) {
                    throw EngineError(EngineError::IoError,
                                      QStringLiteral("No se puede apartar «%1»: %2.")
                                          .arg(Shown(target), systemError()));
                }
            }
        }
        data::SyncDirectory(programDir);
        if (!plan.keepFolder.isEmpty()) {
            data::SyncDirectory(kept.path());
            QDir().rmdir(kept.path()); // only when nothing is left in it
        }
        QFile::remove(planFile);
        data::SyncDirectory(staging);
    }
    removeFolder(staging);
    data::SyncDirectory(programDir);
}

InterruptedRestore FinishInterruptedRestore(const QString& programDir) {
    const QString staging = StagingFolder(programDir);
    if (!QFileInfo::exists(staging))
        return InterruptedRestore::None;
    if (QFileInfo::exists(QDir(staging).filePath(PlanFile))) {
        ApplyRestore(programDir);
        return InterruptedRestore::Finished;
    }
    removeFolder(staging);
    data::SyncDirectory(programDir);
    return InterruptedRestore::Forgotten;
}

} // namespace hacendo::maintenance
