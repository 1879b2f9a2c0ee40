#include "maintenance/FileCopy.h"

#include "data/EngineError.h"
#include "data/FileSync.h"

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
    return QString::fromLocal8Bit(std::strerror(errno));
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
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

// Copies a database page by page through SQLite's online backup into `temporary`. The source
// is read under one read lock from start to end, so the copy is the file as one transaction
// left it. Returns SQLITE_OK, SQLITE_NOTADB or SQLITE_CORRUPT when the source cannot be read
// as a database (then nothing is left at `temporary`); throws on any other failure.
int onlineBackup(const QString& from, const QString& to, const QString& temporary) {
    Connection source;
    // A change cut short by a crash or a power cut (its journal beside the file) is rolled back
    // first, as any opening for writing does; the copy is then the last committed state.
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source.db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        // A file or folder that cannot be written is read as it is.
        sqlite3_close_v2(source.db);
        source.db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source.db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            cannotCopy(from, to, source.error());
    }
    // A writer of another program may be in the middle of its commit.
    sqlite3_busy_timeout(source.db, 10000);
    sqlite3_exec(source.db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);

    Connection target;
    if (sqlite3_open_v2(QFile::encodeName(temporary).constData(), &target.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        cannotCopy(from, to, target.error());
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
    if (primary == SQLITE_READONLY) {
        // A change cut short in a file that cannot be written here: its bytes and its journal
        // are copied, and the copy is rolled back instead.
        sqlite3_close_v2(target.db);
        target.db = nullptr;
        QFile::remove(temporary);
        return SQLITE_READONLY;
    }
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        sqlite3_close_v2(target.db);
        target.db = nullptr;
        QFile::remove(temporary);
        return primary;
    }
    if (rc != SQLITE_OK) {
        const QString why = primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                                ? QStringLiteral("otro programa lo está modificando")
                                : QString::fromUtf8(sqlite3_errstr(rc));
        cannotCopy(from, to, why);
    }
    if (sqlite3_close_v2(target.db) != SQLITE_OK)
        cannotCopy(from, to, target.error());
    target.db = nullptr;
    return SQLITE_OK;
}

// Writes the bytes of `from` into the new file `temporary`.
void byteCopy(const QString& from, const QString& to, const QString& temporary) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        cannotCopy(from, to, in.errorString());
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        cannotCopy(from, to, out.errorString());
    for (;;) {
        const QByteArray chunk = in.read(4 << 20);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            cannotCopy(from, to, out.errorString());
    }
    if (in.error() != QFileDevice::NoError)
        cannotCopy(from, to, in.errorString());
    out.close();
    if (out.error() != QFileDevice::NoError)
        cannotCopy(from, to, out.errorString());
}

// Copies a file whose interrupted change could not be rolled back where it lies: the file and
// its journal are copied byte for byte, and opening the copy for writing rolls the change back.
void rolledBackCopy(const QString& from, const QString& to, const QString& temporary) {
    const QString journal = temporary + QStringLiteral("-journal");
    QFile::remove(journal);
    byteCopy(from, to, temporary);
    byteCopy(from + QStringLiteral("-journal"), to, journal);
    Connection copy;
    if (sqlite3_open_v2(QFile::encodeName(temporary).constData(), &copy.db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK ||
        sqlite3_exec(copy.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
        cannotCopy(from, to, copy.error());
    if (sqlite3_close_v2(copy.db) != SQLITE_OK)
        cannotCopy(from, to, copy.error());
    copy.db = nullptr;
    QFile::remove(journal);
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
        const int rc = onlineBackup(from, to, temporary);
        if (rc == SQLITE_READONLY)
            rolledBackCopy(from, to, temporary);
        else if (rc != SQLITE_OK)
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
