#include "data/OnlineCopy.h"

#include "data/SystemErrors.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace hacendo::data {

namespace {

// Closes an SQLite connection when it goes out of scope.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString error() const;
};

// Why the last call on a connection failed, in the user's words: on a failed read or write the
// system's own reason (a full disk, a file size limit), otherwise the engine's.
QString errorText(sqlite3* db) {
    const int code = sqlite3_extended_errcode(db);
    const int primary = code & 0xff;
    if (primary == SQLITE_IOERR || primary == SQLITE_FULL) {
        if (const int system = sqlite3_system_errno(db); system != 0)
            return SystemErrorText(system);
    }
    return SqliteErrorText(code);
}

QString Connection::error() const {
    return errorText(db);
}

// Runs one statement and gives the text of its first column ("" when it has none) and SQLite's
// code.
int query(sqlite3* db, const char* sql, QByteArray* first = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && first)
            *first = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

bool writeAll(int fd, const char* bytes, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

// What a copy of the file's bytes did.
enum class ByteCopy {
    Done,
    Refused,     // the source said no (its code in `rc`, its words in the reason): the page copy
                 // would fail as well
    NotThisWay,  // the bytes cannot be taken this way; the page copy can try
    CannotWrite, // the target could not be written; the reason says why
};

// Copies the committed state of the source in big blocks, straight from its file: a read
// transaction keeps every writer (of this program or another) from changing the file while its
// bytes are read, and they are read through SQLite's own handle of the file, since opening and
// closing another one in this process would drop the locks SQLite holds on it. Only for a
// file with a rollback journal, whose committed pages all lie in the file.
ByteCopy copyBytes(sqlite3* source, const QString& to, int& rc, QString& reason) {
    QByteArray mode;
    rc = query(source, "PRAGMA journal_mode", &mode);
    if (rc != SQLITE_OK) {
        reason = errorText(source);
        return ByteCopy::Refused;
    }
    if (mode.compare("wal", Qt::CaseInsensitive) == 0)
        return ByteCopy::NotThisWay;
    rc = query(source, "BEGIN");
    if (rc != SQLITE_OK) {
        reason = errorText(source);
        return ByteCopy::Refused;
    }
    struct EndRead {
        sqlite3* db;
        ~EndRead() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    } endRead{source};
    // The first read takes the lock (rolling back a change cut short first); the counts of
    // pages are read under it.
    QByteArray pages, pageSize;
    rc = query(source, "SELECT count(*) FROM sqlite_master");
    if (rc == SQLITE_OK)
        rc = query(source, "PRAGMA page_count", &pages);
    if (rc == SQLITE_OK)
        rc = query(source, "PRAGMA page_size", &pageSize);
    if (rc != SQLITE_OK) {
        reason = errorText(source); // before the read ends
        return ByteCopy::Refused;
    }
    const qint64 size = pages.toLongLong() * pageSize.toLongLong();
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(source, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods || size <= 0)
        return ByteCopy::NotThisWay;

    const int fd =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = SystemErrorText(errno);
        return ByteCopy::CannotWrite;
    }
    constexpr qint64 Block = 4 << 20;
    const std::unique_ptr<char[]> buffer(new char[Block]);
    ByteCopy result = ByteCopy::Done;
    for (qint64 at = 0; at < size && result == ByteCopy::Done; at += Block) {
        const int length = int(std::min(Block, size - at));
        if (file->pMethods->xRead(file, buffer.get(), length, at) != SQLITE_OK) {
            result = ByteCopy::NotThisWay;
        } else if (!writeAll(fd, buffer.get(), length)) {
            reason = SystemErrorText(errno);
            result = ByteCopy::CannotWrite;
        }
    }
    if (::close(fd) != 0 && result == ByteCopy::Done) {
        reason = SystemErrorText(errno);
        result = ByteCopy::CannotWrite;
    }
    if (result != ByteCopy::Done)
        QFile::remove(to);
    return result;
}

// How a refusal ends the copy; `detail` is the engine's reason.
OnlineCopyResult refused(int rc, QString& reason, const QString& detail) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_READONLY)
        return OnlineCopyResult::InterruptedReadOnly;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return OnlineCopyResult::NotADatabase;
    reason = primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                 ? QStringLiteral("otro programa lo está modificando")
                 : detail;
    return OnlineCopyResult::Failed;
}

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

    int rc = SQLITE_OK;
    switch (copyBytes(source.db, to, rc, reason)) {
    case ByteCopy::Done:
        return OnlineCopyResult::Copied;
    case ByteCopy::Refused:
        return refused(rc, reason, QString(reason));
    case ByteCopy::CannotWrite:
        return OnlineCopyResult::Failed;
    case ByteCopy::NotThisWay:
        break;
    }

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
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        rc = sqlite3_errcode(target.db);
    if (rc == SQLITE_DONE)
        rc = SQLITE_OK;
    if (rc != SQLITE_OK) {
        const OnlineCopyResult result = refused(rc, reason, target.error());
        if (result != OnlineCopyResult::Failed) {
            sqlite3_close_v2(target.db);
            target.db = nullptr;
            QFile::remove(to);
        }
        return result;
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
