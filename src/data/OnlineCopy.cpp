#include "data/OnlineCopy.h"

#include "data/SystemErrors.h"

#include <QFile>
#include <sqlite3.h>

namespace hacendo::data {

namespace {

// Closes an SQLite connection when it goes out of scope.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    // Why the last call failed, in the user's words: on a failed read or write the system's
    // own reason (a full disk, a file size limit), otherwise the engine's.
    QString error() const {
        const int code = sqlite3_extended_errcode(db);
        const int primary = code & 0xff;
        if (primary == SQLITE_IOERR || primary == SQLITE_FULL) {
            if (const int system = sqlite3_system_errno(db); system != 0)
                return SystemErrorText(system);
        }
        return SqliteErrorText(code);
    }
};

} // namespace

OnlineCopyResult CopyDatabasePages(const QString& from, const QString& to, QString& reason) {
    Connection source;
    // Opening for writing rolls back a change cut short by a crash (its journal beside the
    // file); the copy is then the last committed state.
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source.db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        // A file or folder that cannot be written is read as it is.
        sqlite3_close_v2(source.db);
        source.db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source.db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK) {
            reason = source.error();
            return OnlineCopyResult::Failed;
        }
    }
    // A writer of another program may be in the middle of its commit.
    sqlite3_busy_timeout(source.db, 10000);
    sqlite3_exec(source.db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);

    Connection target;
    if (sqlite3_open_v2(QFile::encodeName(to).constData(), &target.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        reason = target.error();
        return OnlineCopyResult::Failed;
    }
    // The copy is of use only once it is whole and flushed: it needs no journal of its own.
    sqlite3_exec(target.db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr,
                 nullptr);

    sqlite3_backup* backup = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!backup) {
        reason = target.error();
        return OnlineCopyResult::Failed;
    }
    int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        rc = sqlite3_errcode(target.db);
    if (rc == SQLITE_DONE)
        rc = SQLITE_OK;
    const int primary = rc & 0xff;
    if (primary == SQLITE_READONLY || primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        sqlite3_close_v2(target.db);
        target.db = nullptr;
        QFile::remove(to);
        return primary == SQLITE_READONLY ? OnlineCopyResult::InterruptedReadOnly
                                          : OnlineCopyResult::NotADatabase;
    }
    if (rc != SQLITE_OK) {
        reason = primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                     ? QStringLiteral("otro programa lo está modificando")
                     : target.error();
        return OnlineCopyResult::Failed;
    }
    if (sqlite3_close_v2(target.db) != SQLITE_OK) {
        reason = target.error();
        return OnlineCopyResult::Failed;
    }
    target.db = nullptr;
    return OnlineCopyResult::Copied;
}

bool RollBackInterruptedChange(const QString& path, QString& reason) {
    Connection copy;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &copy.db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK ||
        sqlite3_exec(copy.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        reason = copy.error();
        return false;
    }
    if (sqlite3_close_v2(copy.db) != SQLITE_OK) {
        reason = copy.error();
        return false;
    }
    copy.db = nullptr;
    return true;
}

} // namespace hacendo::data
