#include "maintenance/Compaction.h"

#include "data/CompanyFile.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "data/FileSync.h"
#include "maintenance/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>

namespace hacendo::maintenance {

using data::EngineError;

namespace {

bool identity(const QString& path, struct stat& info) {
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name the engine's repair kept the damaged file under: the "<file>.dañado" name that is
// a second name of the original file.
QString keptName(const QString& file, const struct stat& original) {
    for (int n = 1; n < 1000; ++n) {
        const QString kept =
            file + QStringLiteral(".dañado") + (n > 1 ? QString::number(n) : QString());
        struct stat info {};
        if (!identity(kept, info))
            continue;
        if (sameFile(info, original))
            return kept;
    }
    return {};
}

} // namespace

QString CompactCompanyFile(const QString& companyFile, const QString& programDir) {
    const QDir folder(programDir);
    const QString safety = folder.filePath(SafetyCopyFile);
    const QString compacted = folder.filePath(CompactedFile);
    // What an earlier compaction left behind is of no use: it is made again.
    QFile::remove(compacted + QStringLiteral("-journal"));
    if (QFileInfo::exists(compacted) && !QFile::remove(compacted)) {
        throw EngineError(EngineError::IoError,
                          QStringLiteral("No se puede borrar el archivo «%1» que dejó una "
                                         "compactación anterior.")
                              .arg(Shown(compacted)));
    }
    // The file is closed: nothing is writing it while its bytes are copied.
    CopyPlainFile(companyFile, safety);
    try {
        data::Database::CompactDatabase(companyFile, compacted);
    } catch (const EngineError& e) {
        QFile::remove(compacted);
        throw EngineError(e.number(),
                          QStringLiteral("No se ha podido compactar la base de datos «%1»: %2")
                              .arg(Shown(companyFile), e.text()));
    }
    if (QFileInfo(compacted).size() > QFileInfo(companyFile).size()) {
        QFile::remove(compacted);
        return {};
    }
    return compacted;
}

RepairOutcome RepairCompanyFile(const QString& companyFile) {
    struct stat before {};
    if (!identity(companyFile, before)) {
        throw EngineError(
            EngineError::FileNotFound,
            QStringLiteral("No se encuentra el archivo «%1».").arg(Shown(companyFile)));
    }
    data::Database::RepairDatabase(companyFile);
    RepairOutcome outcome;
    struct stat after {};
    if (identity(companyFile, after) && sameFile(before, after))
        return outcome; // a sound file is left as it was
    outcome.repaired = true;
    outcome.keptAs = keptName(companyFile, before);
    try {
        data::OpenCompanyFile(companyFile, nullptr);
    } catch (const EngineError& e) {
        // What the repair saved cannot serve as the company's books: the damaged file, which
        // may still open, goes back in its place.
        if (!outcome.keptAs.isEmpty() &&
            std::rename(QFile::encodeName(outcome.keptAs).constData(),
                        QFile::encodeName(companyFile).constData()) == 0)
            data::SyncDirectory(QFileInfo(companyFile).absolutePath());
        throw EngineError(e.number(), QStringLiteral("No se ha podido reparar la base de datos "
                                                     "«%1»: lo que se ha podido salvar no sirve "
                                                     "como archivo de empresa.\n%2")
                                          .arg(Shown(companyFile), e.text()));
    }
    return outcome;
}

} // namespace hacendo::maintenance
