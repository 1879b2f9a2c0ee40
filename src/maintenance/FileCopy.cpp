#include "maintenance/FileCopy.h"

#include "data/EngineError.h"
#include "data/FileSync.h"
#include "data/OnlineCopy.h"
#include "data/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hacendo::maintenance {

using data::EngineError;

namespace {

QString systemError() {
    return data::SystemErrorText(errno);
}

// What Qt's file met, in the user's words; errno is cleared before each step.
QString fileError(const QFileDevice& f) {
    return data::FileErrorText(f, errno);
}

// Why a file cannot be made in its folder, when the folder itself says so; `otherwise`
// when it does not.
QString folderProblem(const QString& file, const QString& otherwise) {
    const QFileInfo folder(QFileInfo(file).absolutePath());
    if (!folder.exists())
        return data::SystemErrorText(ENOENT);
    if (!folder.isWritable())
        return data::SystemErrorText(EACCES);
    return otherwise;
}

[[noreturn]] void cannotCopy(const QString& from, const QString& to, const QString& why) {
    throw EngineError(EngineError::IoError,
                      QStringLiteral("No se ha podido copiar «%1» en «%2»: %3.")
                          .arg(Shown(from), Shown(to), why));
}

// Copies a database into `temporary` (see data::CopyDatabasePages); throws when the copy cannot
// be made.
data::OnlineCopyResult onlineBackup(const QString& from, const QString& to,
                                    const QString& temporary) {
    QString why;
    const data::OnlineCopyResult result = data::CopyDatabasePages(from, temporary, why);
    if (result == data::OnlineCopyResult::Failed)
        cannotCopy(from, to, folderProblem(temporary, why));
    return result;
}

// Writes the bytes of `from` into the new file `temporary`.
void byteCopy(const QString& from, const QString& to, const QString& temporary) {
    errno = 0;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        cannotCopy(from, to, fileError(in));
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        cannotCopy(from, to, fileError(out));
    for (;;) {
        const QByteArray chunk = in.read(4 << 20);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            cannotCopy(from, to, fileError(out));
    }
    if (in.error() != QFileDevice::NoError)
        cannotCopy(from, to, fileError(in));
    out.close();
    if (out.error() != QFileDevice::NoError)
        cannotCopy(from, to, fileError(out));
}

// Copies a file whose interrupted change could not be rolled back where it lies: the file and
// its journal are copied byte for byte, and opening the copy for writing rolls the change back.
void rolledBackCopy(const QString& from, const QString& to, const QString& temporary) {
    const QString journal = temporary + QStringLiteral("-journal");
    QFile::remove(journal);
    byteCopy(from, to, temporary);
    byteCopy(from + QStringLiteral("-journal"), to, journal);
    QString why;
    if (!data::RollBackInterruptedChange(temporary, why))
        cannotCopy(from, to, why);
    QFile::remove(journal);
}

// Flushes the finished copy and puts it in the target's place in one rename.
void flush(const QString& from, const QString& to, const QString& temporary) {
    if (!data::SyncFile(temporary))
        cannotCopy(from, to, QStringLiteral("no se ha podido escribir en el disco"));
}

void rename(const QString& from, const QString& to, const QString& temporary) {
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(to).constData()) !=
        0)
        cannotCopy(from, to, systemError());
}

void removeTemporary(const QString& temporary) {
    QFile::remove(temporary + QStringLiteral("-journal"));
    QFile::remove(temporary);
}

// Writes the copy under the temporary name of `to`; removes it and throws when it fails.
template <class Copy> QString writeTemporary(const QString& from, const QString& to, Copy copy) {
    if (!QFileInfo(from).isFile())
        cannotCopy(from, to, QStringLiteral("no se encuentra el archivo"));
    const QString temporary = CopyingName(to);
    removeTemporary(temporary);
    try {
        copy(temporary);
    } catch (...) {
        removeTemporary(temporary);
        throw;
    }
    return temporary;
}

// Flushes the copy and renames it over `to`, then flushes the folder.
void putInPlace(const QString& from, const QString& to, const QString& temporary) {
    try {
        flush(from, to, temporary);
        rename(from, to, temporary);
    } catch (...) {
        removeTemporary(temporary);
        throw;
    }
    data::SyncDirectory(QFileInfo(to).absolutePath());
}

void copyDatabase(const QString& from, const QString& to, const QString& temporary) {
    // What SQLite cannot read as a database is kept as it is: a backup loses nothing.
    const data::OnlineCopyResult result = onlineBackup(from, to, temporary);
    if (result == data::OnlineCopyResult::InterruptedReadOnly)
        rolledBackCopy(from, to, temporary);
    else if (result == data::OnlineCopyResult::NotADatabase)
        byteCopy(from, to, temporary);
}

} // namespace

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString CopyingName(const QString& target) {
    return target + QStringLiteral(".copiando");
}

void CopyDatabaseFile(const QString& from, const QString& to) {
    putInPlace(from, to, writeTemporary(from, to, [&](const QString& temporary) {
                   copyDatabase(from, to, temporary);
               }));
}

PendingCopy WriteDatabaseCopy(const QString& from, const QString& to) {
    return {from, to, writeTemporary(from, to, [&](const QString& temporary) {
                copyDatabase(from, to, temporary);
            })};
}

void FlushCopy(const PendingCopy& copy) {
    try {
        flush(copy.from, copy.to, copy.temporary);
    } catch (...) {
        removeTemporary(copy.temporary);
        throw;
    }
}

void PlaceCopy(const PendingCopy& copy) {
    try {
        rename(copy.from, copy.to, copy.temporary);
    } catch (...) {
        removeTemporary(copy.temporary);
        throw;
    }
}

void DropCopy(const PendingCopy& copy) {
    removeTemporary(copy.temporary);
}

void CopyPlainFile(const QString& from, const QString& to) {
    putInPlace(from, to, writeTemporary(from, to, [&](const QString& temporary) {
                   byteCopy(from, to, temporary);
               }));
}

QStringList DatabaseFiles(const QString& folder) {
    // Ordered by the bytes of the names, whatever the language the program runs in.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.mdb")},
                                               QDir::Files | QDir::Hidden, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace hacendo::maintenance
