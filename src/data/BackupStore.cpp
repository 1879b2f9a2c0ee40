/*
 * Keeps the folder of the automatic copies in a one-row table of the company file, and inspects
 * database files directly through SQLite: an integrity check that can be stopped, and the list of
 * document paths that entries link to. The folder functions work through the program's Database
 * and Recordset. The check and the document list open their own read-only connection, which
 * OwnConnection closes on every return or throw.
 */
#include "data/BackupStore.h"

#include "data/Database.h"
#include "data/EngineError.h"
#include "data/Recordset.h"

#include <QFile>
#include <sqlite3.h>

namespace hacendo::data {

namespace {

// Closes a connection of our own when it goes out of scope.
struct OwnConnection {
    sqlite3* db = nullptr;
    // sqlite3_close_v2 does nothing on a null handle, and it also frees the handle that
    // sqlite3_open_v2 hands back when opening fails.
    ~OwnConnection() { sqlite3_close_v2(db); }
};

bool hasTable(Database& db, const QString& name) {
    Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
        RecordsetType::Default, {name});
    // A row comes back only when a table of exactly that name exists.
    return !rs.Eof();
}

} // namespace

QString LoadBackupFolder(Database& companyDb) {
    const QString table = QString::fromLatin1(BackupSettingsTable);
    try {
        // Testing first lets a file without the table answer "" rather than raise an engine error.
        if (!hasTable(companyDb, table))
            return {};
        Recordset rs = companyDb.OpenRecordset(QStringLiteral("SELECT carpeta FROM ") + table,
                                               RecordsetType::Default);
        // Only the first row is read; SaveBackupFolder keeps the table to a single row.
        return rs.Eof() ? QString() : rs.Fields(0).Text();
    } catch (const EngineError&) {
        // A file that cannot be read counts as having no folder chosen.
        return {};
    }
}

void SaveBackupFolder(Database& companyDb, const QString& folder) {
    const QString table = QString::fromLatin1(BackupSettingsTable);
    // Creating, clearing and inserting form one transaction, so after a commit the table holds
    // exactly one row. On any failure it is rolled back and the error is thrown on.
    companyDb.BeginTrans();
    try {
        companyDb.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table +
                          QStringLiteral(" (carpeta TEXT)"));
        companyDb.Execute(QStringLiteral("DELETE FROM ") + table);
        companyDb.Execute(QStringLiteral("INSERT INTO ") + table +
                              QStringLiteral(" (carpeta) VALUES (?)"),
                          {folder});
        companyDb.CommitTrans();
    } catch (...) {
        companyDb.Rollback();
        throw;
    }
}

bool PassesIntegrityCheck(const QString& path) {
    // The flag never turns true, so the check runs to its end and only a Sound verdict passes.
    const std::atomic<bool> never{false};
    return CheckIntegrity(path, never) == IntegrityVerdict::Sound;
}

IntegrityVerdict CheckIntegrity(const QString& path, const std::atomic<bool>& stop) {
    OwnConnection c;
    // A file that cannot be opened counts as Damaged.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        return IntegrityVerdict::Damaged;
    // SQLite calls the handler about every 10000 virtual machine steps, and a nonzero return
    // interrupts the statement. The handler only loads the flag; the cast exists because the API
    // takes void*.
    sqlite3_progress_handler(
        c.db, 10000,
        [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(&stop));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        // Preparing may itself be interrupted, so the flag tells a stop apart from damage.
        return stop ? IntegrityVerdict::Stopped : IntegrityVerdict::Damaged;
    }
    const int rc = sqlite3_step(st);
    // integrity_check returns a single row reading "ok" for a sound file and rows of problems
    // otherwise. The second step runs only after a first "ok", and it must find no further row.
    bool ok =
        rc == SQLITE_ROW &&
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == u"ok" &&
        sqlite3_step(st) == SQLITE_DONE;
    // An interrupt shows either as the first step's result or as the connection's error after the
    // second step.
    const bool stopped = rc == SQLITE_INTERRUPT || sqlite3_errcode(c.db) == SQLITE_INTERRUPT;
    sqlite3_finalize(st);
    if (stopped)
        return IntegrityVerdict::Stopped;
    return ok ? IntegrityVerdict::Sound : IntegrityVerdict::Damaged;
}

QStringList LinkedDocuments(const QString& path) {
    OwnConnection c;
    auto fail = [&] {
        throw EngineError(EngineError::IoError,
                          QStringLiteral("No se puede leer «%1»: %2.")
                              .arg(path, QString::fromUtf8(sqlite3_errmsg(c.db))));
    };
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        fail();
    // With this off, views, triggers and defaults in the file's own schema may use only functions
    // SQLite marks innocuous.
    sqlite3_exec(c.db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);
    // Only files with both entry tables and their document field link to documents.
    sqlite3_stmt* st = nullptr;
    // Two rows come back, apuntes first and then hisapun; a table that is absent counts 0. If
    // preparing fails, the answer is an empty list rather than an error.
    if (sqlite3_prepare_v2(c.db,
                           "SELECT count(*) FROM pragma_table_info('apuntes') WHERE name = 'path' "
                           "UNION ALL SELECT count(*) FROM pragma_table_info('hisapun') WHERE "
                           "name = 'path'",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return {};
    }
    QList<bool> has;
    while (sqlite3_step(st) == SQLITE_ROW)
        has.append(sqlite3_column_int(st, 0) > 0);
    sqlite3_finalize(st);
    QByteArray sql;
    // value() answers false for a row that is missing, so a short result counts as "no path
    // field".
    if (has.value(0))
        sql = "SELECT path FROM apuntes WHERE path <> ''";
    if (has.value(1))
        sql += QByteArray(sql.isEmpty() ? "" : " UNION ") +
               "SELECT path FROM hisapun WHERE path <> ''";
    if (sql.isEmpty())
        return {};
    // DISTINCT and ORDER BY list a path once, sorted, even when entries in both books link to it.
    sql = "SELECT DISTINCT path FROM (" + sql + ") ORDER BY path";
    if (sqlite3_prepare_v2(c.db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        fail();
    }
    QStringList paths;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (text)
            paths.append(QString::fromUtf8(text, sqlite3_column_bytes(st, 0)));
    }
    sqlite3_finalize(st);
    // The loop also stops on an error, which is thrown instead of returning a partial list.
    if (rc != SQLITE_DONE)
        fail();
    return paths;
}

} // namespace hacendo::data
