#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The SQLite side of the engine, shared by Database, Recordset and TableDef.
namespace hacendo::data {

// What a field holds, from its declared type.
enum class FieldKind { Integer, Double, Date, Text, Boolean, Other };

struct ColumnInfo {
    QString name;
    FieldKind kind = FieldKind::Other;
    int size = 0;          // longest text a text field accepts; 0 when unlimited
    bool rowidKey = false; // the table's INTEGER PRIMARY KEY, the row's own number
    bool amount = false;   // an amount in pesetas or euros: held to money::MaxAmount
};

// A table's columns and the order its rows come in when the table is opened whole.
struct TableInfo {
    QString name; // as the table was created
    std::vector<ColumnInfo> columns;
    QString keyOrder; // ORDER BY text: the primary key, or the row number
};

FieldKind kindOfDeclaredType(const QString& declared, int* size = nullptr);

// A stored date, 'YYYY-MM-DD'; invalid when the text is not one.
QDate IsoDate(const char* bytes, qsizetype length);

// A table, field or index name quoted for SQLite: "name", inner quotes doubled.
QString QuoteName(const QString& name);

// The rows that committed writes touched, by table: what a window needs to know to show the
// file as it now is. A table with too many rows written to list them is marked as changed
// throughout.
struct FileChanges {
    // Keyed by the table's name in lower case; the row numbers written, inserted or deleted.
    QHash<QString, QSet<qint64>> rows;
    // Tables changed in more rows than are worth listing.
    QSet<QString> wholeTables;

    bool isEmpty() const { return rows.isEmpty() && wholeTables.isEmpty(); }
    bool touches(const QString& table) const;
    // The row numbers written in a table; all() is true when they were too many to list.
    bool all(const QString& table) const { return wholeTables.contains(table.toLower()); }
    void merge(const FileChanges& other);
    // A table touched in this many rows is no longer listed row by row.
    static constexpr qsizetype RowsListed = 5000;
};

class Connection;

// A prepared statement, finalized when it goes out of scope.
class Statement final {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt, Connection* owner = nullptr)
        : m_db(db), m_stmt(stmt), m_owner(owner) {}
    Statement(Statement&& other) noexcept
        : m_db(other.m_db), m_stmt(other.m_stmt), m_owner(other.m_owner) {
        other.m_stmt = nullptr;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    void bind(const QVariantList& params);
    void reset();                                // ready to run again, with new values bound
    void bind(int index, const QVariant& value); // index from 1
    // Steps once; true while a row is there. Throws EngineError on failure.
    bool step();
    int columnCount() const;
    QString columnName(int i) const;
    QString columnDeclaredType(int i) const;
    // The value of a column of the current row, typed by the field's kind.
    QVariant value(int i, FieldKind kind) const;
    qint64 integer(int i) const;
    // The column as a number (0 for null) and whether it is null, without making a QVariant:
    // for loops that stream many rows.
    double number(int i) const;
    bool isNull(int i) const;
    // The column's stored text as it is in the file, valid until the next step; empty for null.
    QByteArrayView bytes(int i) const;
    sqlite3_stmt* handle() const { return m_stmt; }
    // Ends the statement now; it gives no more rows.
    void finish();

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    Connection* m_owner;
};

// One open SQLite connection.
class Connection final {
public:
    explicit Connection(sqlite3* db) : m_db(db) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return m_db; }
    // The database file, as a full path, for messages.
    QString file() const;
    Statement prepare(const QString& sql);
    void exec(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertRowid() const;
    int changes() const;
    // Rows written through this connection since it was opened, and a number that changes
    // whenever another connection commits to the file: together they tell whether anything
    // was written since they were last read.
    std::pair<qint64, qint64> writeVersion();

    // Called with the rows that a change touched once it is committed to the file: after the
    // outermost transaction's commit, or after a write made outside any transaction. Writes
    // that are rolled back are never reported. Nothing is watched while no listener is set.
    using ChangeListener = std::function<void(const FileChanges&)>;
    void setChangeListener(ChangeListener listener);
    // A statement of this connection has run to its end or stopped on a row.
    void statementStepped();

    // A statement that stays open between calls (a forward-only walk): it is finished before
    // the connection closes, so that a closed database keeps no read of its file open.
    void keepUntilClosed(const std::shared_ptr<Statement>& statement);

    // Column metadata of a table (cached until the schema changes); null when no such table.
    const TableInfo* tableInfo(const QString& table);
    void schemaChanged() { m_tables.clear(); }

    // Whether a ChangeRecorder records the changes made through this connection just now.
    bool recording() const { return m_recording; }
    void setRecording(bool on) { m_recording = on; }

private:
    static void rowWritten(void* self, int op, const char* database, const char* table,
                           qint64 rowid);
    static void rolledBack(void* self);

    sqlite3* m_db;
    QHash<QString, TableInfo> m_tables; // keyed by lower-case name
    ChangeListener m_listener;
    FileChanges m_uncommitted; // written since the last commit or rollback
    bool m_recording = false;
    std::vector<std::weak_ptr<Statement>> m_kept;
};

// The file of an open connection, as a full path; "" for none.
QString FileOf(sqlite3* db);

// The Spanish text and engine number for an SQLite failure; the text names the file.
[[noreturn]] void throwSqliteError(sqlite3* db, int rc);

// A value made ready for a field of the given kind: text read with the regional settings,
// numbers rounded for whole-number fields, dates as dates. Throws EngineError when the value
// does not fit the field; its text names the field and then the place ("de la tabla «x» del
// archivo «y»").
QVariant convertForField(const ColumnInfo& column, const QVariant& value, const QString& place);

} // namespace hacendo::data
