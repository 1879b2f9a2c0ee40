#include "maintenance/FileCopy.h"

#include "data/EngineError.h"
#include "data/FileSync.h"
#include "data/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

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

// Closes an SQLite connection when it goes out of scope.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString error() const {
        const int code = sqlite3_extended_errcode(db);
        // On a failed read or write the system's own reason (a full disk, a file size limit)
        // says most; a failed open leaves no reliable one.
        const int primary = code & 0xff;
        if (primary == SQLITE_IOERR || primary == SQLITE_FULL) {
            if (const int system = sqlite3_system_errno(db); system != 0)
                return data::SystemErrorText(system);
        }
        return data::SqliteErrorText(code);
    }
};

// Copies a database page by page through SQLite's online backup into `temporary`. The source
// is read under one read lock from start to end, so the copy is the file as one transaction
// left it. Returns SQLITE_OK, SQLITE_NOTADB or SQLITE_CORRUPT when the source cannot be read
// as a database (then nothing is left at `temporary`); throws on any other failure.
int onlineBackup(const QString& from, const QString& to, const QString& temporary) {
    Connection source;
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source.db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        cannotCopy(from, to, source.error());
    // A writer of another program may be in the middle of its commit.
    sqlite3_busy_timeout(source.db, 10000);

    Connection target;
    if (sqlite3_open_v2(QFile::encodeName(temporary).constData(), &target.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        cannotCopy(from, to, folderProblem(temporary, target.error()));
    // The copy is of use only once it is whole and flushed: it needs no journal of its own.
    sqlite3_exec(target.db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr,
                 nullptr);

    sqlite3_backup* backup = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!backup)
        cannotCopy(from, to, target.error());
    int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        rc = sqlite3_errcode(target.db);
    if (rc == SQLITE_DONE)
        rc = SQLITE_OK;
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        sqlite3_close_v2(target.db);
        target.db = nullptr;
        QFile::remove(temporary);
        return primary;
    }
    if (rc != SQLITE_OK) {
        const QString why = primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                                ? QStringLiteral("otro programa lo está modificando")
                                : target.error();
        cannotCopy(from, to, why);
    }
    if (sqlite3_close_v2(target.db) != SQLITE_OK)
        cannotCopy(from, to, target.error());
    target.db = nullptr;
    return SQLITE_OK;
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

// Flushes the finished copy and puts it in the target's place in one rename.
void putInPlace(const QString& from, const QString& to, const QString& temporary) {
    if (!data::SyncFile(temporary))
        cannotCopy(from, to, QStringLiteral("no se ha podido escribir en el disco"));
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(to).constData()) !=
        0)
        cannotCopy(from, to, systemError());
    data::SyncDirectory(QFileInfo(to).absolutePath());
}

void removeTemporary(const QString& temporary) {
    QFile::remove(temporary + QStringLiteral("-journal"));
    QFile::remove(temporary);
}

template <class Copy> void copyThroughTemporary(const QString& from, const QString& to, Copy copy) {
    if (!QFileInfo(from).isFile())
        cannotCopy(from, to, QStringLiteral("no se encuentra el archivo"));
    const QString temporary = CopyingName(to);
    removeTemporary(temporary);
    try {
        copy(temporary);
        putInPlace(from, to, temporary);
    } catch (...) {
        removeTemporary(temporary);
        throw;
    }
}

} // namespace

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString CopyingName(const QString& target) {
    return target + QStringLiteral(".copiando");
}

void CopyDatabaseFile(const QString& from, const QString& to) {
    copyThroughTemporary(from, to, [&](const QString& temporary) {
        // What SQLite cannot read as a database is kept as it is: a backup loses nothing.
        if (onlineBackup(from, to, temporary) != SQLITE_OK)
            byteCopy(from, to, temporary);
    });
}

void CopyPlainFile(const QString& from, const QString& to) {
    copyThroughTemporary(from, to,
                         [&](const QString& temporary) { byteCopy(from, to, temporary); });
}

QStringList DatabaseFiles(const QString& folder) {
    // Ordered by the bytes of the names, whatever the language the program runs in.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.mdb")},
                                               QDir::Files | QDir::Hidden, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace hacendo::maintenance
