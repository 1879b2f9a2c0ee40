#pragma once

#include <QDate>
#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace hacendo::bench {

// A bare SQLite connection, set up as the program's own (rollback journal, full sync): the
// baseline the benchmarks measure the program against, on the same file.
class BareSqlite {
public:
    explicit BareSqlite(const QString& path) {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot open");
        exec("PRAGMA journal_mode = DELETE");
        exec("PRAGMA synchronous = FULL");
    }
    ~BareSqlite() { sqlite3_close(m_db); }
    BareSqlite(const BareSqlite&) = delete;
    BareSqlite& operator=(const BareSqlite&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string why = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(why + " in " + sql);
        }
    }
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return st;
    }
    // The first column of the first row.
    long long scalar(const std::string& sql) {
        sqlite3_stmt* st = prepare(sql);
        sqlite3_step(st);
        const long long value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return value;
    }
    // Steps through every row, reading every column as text; the number of rows.
    static long long readAll(sqlite3_stmt* st) {
        long long rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sqlite3_column_text(st, c);
            ++rows;
        }
        sqlite3_reset(st);
        return rows;
    }
    // Binds a date range, as the program stores dates, to parameters 1 and 2.
    static void bindRange(sqlite3_stmt* st, const QDate& first, const QDate& last) {
        const QByteArray a = first.toString(Qt::ISODate).toUtf8();
        const QByteArray b = last.toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(st, 1, a.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), -1, SQLITE_TRANSIENT);
    }
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

} // namespace hacendo::bench
