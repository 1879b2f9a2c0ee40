#include "data/TableTransfer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>
#include <vector>

namespace hacendo::data {

namespace {

// Closes an SQLite connection when it goes out of scope.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

// A prepared statement, finalized when it goes out of scope.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const QString& sql) {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr);
    }
    ~Statement() { sqlite3_finalize(st); }
    bool ok() const { return st != nullptr; }
};

// A failure that ends a transfer with its result.
struct Failed {
    TransferResult result;
};

QString quoted(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

TransferResult open(const QString& path, int flags, Connection& c) {
    if (!QFileInfo(path).isFile())
        return TransferResult::FileNotFound;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, flags, nullptr) != SQLITE_OK)
        return TransferResult::ReadFailed;
    sqlite3_busy_timeout(c.db, 5000);
    sqlite3_exec(c.db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr, nullptr,
                 nullptr);
    return TransferResult::Done;
}

bool exec(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A table's field, as the target's new table gets it.
struct Column {
    QString name;
    QString type;
};

// The name of a table as the database has it, found whatever its letter case; "" when the
// database has no such table.
QString tableName(sqlite3* db, const QString& wanted) {
    Statement st(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                    "name = ? COLLATE NOCASE"));
    if (!st.ok())
        throw Failed{TransferResult::ReadFailed};
    const QByteArray name = wanted.toUtf8();
    sqlite3_bind_text(st.st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st.st);
    if (rc == SQLITE_ROW)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)));
    if (rc != SQLITE_DONE)
        throw Failed{TransferResult::ReadFailed};
    return {};
}

// The fields of a table. The definition is never run as it was read: the new table is made
// from the field names, quoted, and types that are plain words, so that nothing written in a
// file can make the other database run a statement of its choosing.
std::vector<Column> columnsOf(sqlite3* db, const QString& table) {
    static const QRegularExpression plainType(
        QStringLiteral(R"(^[A-Za-z0-9_ ]{0,40}(\(\s*\d+\s*(,\s*\d+\s*)?\))?$)"));
    Statement st(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    if (!st.ok())
        throw Failed{TransferResult::ReadFailed};
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st.st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    std::vector<Column> columns;
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
        Column c;
        c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)));
        c.type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 1)));
        if (!plainType.match(c.type).hasMatch())
            c.type.clear();
        columns.push_back(c);
    }
    if (rc != SQLITE_DONE || columns.empty())
        throw Failed{TransferResult::ReadFailed};
    return columns;
}

// Copies one table of `from` into `to`, inside the transaction open on `to`.
void copyTable(sqlite3* from, sqlite3* to, const QString& wanted, bool overwrite) {
    const QString source = tableName(from, wanted);
    if (source.isEmpty())
        throw Failed{TransferResult::TableNotFound};
    const std::vector<Column> columns = columnsOf(from, source);
    const QString existing = tableName(to, wanted);
    if (!existing.isEmpty()) {
        if (!overwrite)
            throw Failed{TransferResult::TableExists};
        if (!exec(to, QStringLiteral("DROP TABLE %1").arg(quoted(existing))))
            throw Failed{TransferResult::WriteFailed};
    }
    QStringList definitions, names, marks;
    for (const Column& c : columns) {
        definitions.append((quoted(c.name) + u' ' + c.type).trimmed());
        names.append(quoted(c.name));
        marks.append(QStringLiteral("?"));
    }
    if (!exec(to,
              QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(source), definitions.join(u", "))))
        throw Failed{TransferResult::WriteFailed};

    Statement read(from,
                   QStringLiteral("SELECT %1 FROM %2").arg(names.join(u", "), quoted(source)));
    Statement write(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(source), names.join(u", "), marks.join(u", ")));
    if (!read.ok())
        throw Failed{TransferResult::ReadFailed};
    if (!write.ok())
        throw Failed{TransferResult::WriteFailed};
    const int n = int(columns.size());
    int rc;
    while ((rc = sqlite3_step(read.st)) == SQLITE_ROW) {
        sqlite3_reset(write.st);
        for (int i = 0; i < n; ++i)
            sqlite3_bind_value(write.st, i + 1, sqlite3_column_value(read.st, i));
        if (sqlite3_step(write.st) != SQLITE_DONE)
            throw Failed{TransferResult::WriteFailed};
    }
    if (rc != SQLITE_DONE)
        throw Failed{TransferResult::ReadFailed};
}

} // namespace

TransferResult CopyTables(const QString& fromPath, const QString& toPath, const QStringList& tables,
                          bool overwrite) {
    Connection from, to;
    if (const TransferResult r = open(fromPath, SQLITE_OPEN_READONLY, from);
        r != TransferResult::Done)
        return r;
    if (const TransferResult r = open(toPath, SQLITE_OPEN_READWRITE, to); r != TransferResult::Done)
        return r;
    // The source is read as one state from start to end.
    if (!exec(from.db, QStringLiteral("BEGIN")) || !exec(to.db, QStringLiteral("BEGIN IMMEDIATE")))
        return TransferResult::WriteFailed;
    try {
        for (const QString& table : tables)
            copyTable(from.db, to.db, table, overwrite);
    } catch (const Failed& f) {
        exec(to.db, QStringLiteral("ROLLBACK"));
        return f.result;
    }
    if (!exec(to.db, QStringLiteral("COMMIT"))) {
        exec(to.db, QStringLiteral("ROLLBACK"));
        return TransferResult::WriteFailed;
    }
    return TransferResult::Done;
}

} // namespace hacendo::data
