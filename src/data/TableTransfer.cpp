#include "data/TableTransfer.h"

#include "data/Schema.h"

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
    sqlite3_exec(c.db,
                 "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; "
                 "PRAGMA trusted_schema = OFF",
                 nullptr, nullptr, nullptr);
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

// Whether a file from outside can take part in a transfer: Done, or ReadFailed when its pages
// are damaged, or ForeignSchema when it carries triggers or views; `why` says it in Spanish.
TransferResult checkOutsideFile(sqlite3* db, QString* why = nullptr) {
    Statement check(db, QStringLiteral("PRAGMA quick_check"));
    if (!check.ok()) {
        if (why)
            *why = QStringLiteral("no es una base de datos o está dañado");
        return TransferResult::ReadFailed;
    }
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(check.st)) == SQLITE_ROW)
        lines.append(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.st, 0))));
    if (rc != SQLITE_DONE || lines != QStringList{QStringLiteral("ok")}) {
        if (why)
            *why = QStringLiteral("está dañado (%1)").arg(lines.join(u' ').left(200));
        return TransferResult::ReadFailed;
    }
    const QStringList foreign = schema::ForeignObjects(db, schema::SchemaOwner::TablesOnly);
    if (!foreign.isEmpty()) {
        if (why)
            *why = schema::ForeignObjectsProblem(foreign);
        return TransferResult::ForeignSchema;
    }
    return TransferResult::Done;
}

// The name the source goes by on the target's connection when one of its tables is emptied in
// the same commit.
const QString SourceSchema = QStringLiteral("origen");

bool attach(sqlite3* db, const QString& path) {
    Statement st(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(SourceSchema));
    if (!st.ok())
        return false;
    const QByteArray name = QFile::encodeName(path);
    sqlite3_bind_text(st.st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.st) == SQLITE_DONE &&
           exec(db, QStringLiteral("PRAGMA %1.synchronous = FULL").arg(SourceSchema));
}

} // namespace

TransferResult CopyTables(const QString& fromPath, const QString& toPath, const TableCopy& copy) {
    Connection from, to;
    if (const TransferResult r = open(fromPath, SQLITE_OPEN_READONLY, from);
        r != TransferResult::Done)
        return r;
    if (const TransferResult r = open(toPath, SQLITE_OPEN_READWRITE, to); r != TransferResult::Done)
        return r;
    if (copy.outside != OutsideFile::Neither) {
        const TransferResult r =
            checkOutsideFile(copy.outside == OutsideFile::Source ? from.db : to.db);
        if (r != TransferResult::Done)
            return r;
    }
    QString emptied;
    if (!copy.emptiedInSource.isEmpty()) {
        try {
            emptied = tableName(from.db, copy.emptiedInSource);
        } catch (const Failed& f) {
            return f.result;
        }
        if (!emptied.isEmpty() && !attach(to.db, fromPath))
            return TransferResult::WriteFailed;
    }
    // The source is read as one state from start to end.
    if (!exec(from.db, QStringLiteral("BEGIN")) || !exec(to.db, QStringLiteral("BEGIN IMMEDIATE")))
        return TransferResult::WriteFailed;
    try {
        for (const QString& table : copy.tables)
            copyTable(from.db, to.db, table, copy.overwrite);
        // The reading ends before the source is written through the other connection.
        exec(from.db, QStringLiteral("COMMIT"));
        if (!emptied.isEmpty() &&
            !exec(to.db, QStringLiteral("DELETE FROM %1.%2").arg(SourceSchema, quoted(emptied))))
            throw Failed{TransferResult::WriteFailed};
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

QString OutsideFileProblem(const QString& path) {
    Connection c;
    if (open(path, SQLITE_OPEN_READONLY, c) != TransferResult::Done)
        return {};
    QString why;
    checkOutsideFile(c.db, &why);
    return why;
}

} // namespace hacendo::data
