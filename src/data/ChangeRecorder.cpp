/*
 * Records the row changes made through one connection with SQLite's session extension and plays
 * such changes back on a file. A ChangeRecorder attaches a session to the named tables of the
 * "main" database and turns on the connection's recording flag for as long as it lives, and
 * changes() serialises what it has seen as changeset bytes. ApplyChanges first walks those bytes
 * to make sure every table they name still has the same column count, then inverts them when going
 * backwards and applies them with a handler that aborts at the first conflict. ChangedKeys walks
 * the same bytes to pick out the integer keys of one table.
 */
#include "data/ChangeRecorder.h"

#include "data/Connection.h"
#include "data/EngineError.h"

#define SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

#include <QHash>
#include <QList>
#include <memory>

namespace hacendo::data {

namespace {

// A null pointer (a column the changeset does not carry) and an SQL NULL both give an invalid
// QVariant; text is copied by its byte count rather than up to a terminator.
QVariant variantOf(sqlite3_value* value) {
    if (!value)
        return {};
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                 sqlite3_value_bytes(value));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                          sqlite3_value_bytes(value));
    default:
        return {};
    }
}

// The row the iterator is on, with the values it knows.
ChangedRow rowAt(sqlite3_changeset_iter* it) {
    const char* table = nullptr;
    int columns = 0, op = 0, indirect = 0;
    sqlite3changeset_op(it, &table, &columns, &op, &indirect);
    ChangedRow row;
    row.table = QString::fromUtf8(table);
    row.op = op == SQLITE_INSERT   ? ChangedRow::Added
             : op == SQLITE_DELETE ? ChangedRow::Deleted
                                   : ChangedRow::Changed;
    // An added row carries only new values; a deleted row carries only old ones; for an updated
    // row the old value is taken where the changeset has it and the new one is tried otherwise,
    // and a column neither holds stays null.
    for (int i = 0; i < columns; ++i) {
        sqlite3_value* value = nullptr;
        if (op == SQLITE_INSERT) {
            sqlite3changeset_new(it, i, &value);
        } else {
            sqlite3changeset_old(it, i, &value);
            if (!value && op == SQLITE_UPDATE)
                sqlite3changeset_new(it, i, &value);
        }
        row.values.append(variantOf(value));
    }
    return row;
}

// Context for onConflict during one sqlite3changeset_apply call; it keeps the first row that
// clashed.
struct Applying {
    std::optional<ChangedRow> stoppedAt;
};

// Every kind of conflict answers ABORT, so SQLite gives up the whole apply and undoes the rows it
// already wrote; only the first row is kept because the abort ends the walk.
int onConflict(void* context, int, sqlite3_changeset_iter* it) {
    auto* applying = static_cast<Applying*>(context);
    if (!applying->stoppedAt)
        applying->stoppedAt = rowAt(it);
    return SQLITE_CHANGESET_ABORT;
}

// Deleter for buffers that SQLite allocates, so they are freed on the throwing paths too.
struct Freed {
    void operator()(void* p) const { sqlite3_free(p); }
};

// Calls `each` for every row of the changes; false when they cannot be read.
template <typename Each> bool forEachRow(const QByteArray& changes, Each each) {
    sqlite3_changeset_iter* it = nullptr;
    // The iterator API takes a non-const pointer, hence the cast.
    if (sqlite3changeset_start(&it, int(changes.size()), const_cast<char*>(changes.constData())) !=
        SQLITE_OK)
        return false;
    while (sqlite3changeset_next(it) == SQLITE_ROW)
        each(it);
    // Finalize reports any error the stepping hit, so bytes cut short give false even after some
    // rows reached `each`.
    return sqlite3changeset_finalize(it) == SQLITE_OK;
}

} // namespace

// Creates the session, then attaches each table; a failed attach deletes the session by hand
// because the destructor never runs for a constructor that throws. The recording flag is set only
// once the session is complete.
ChangeRecorder::ChangeRecorder(Connection& connection, const QStringList& tables)
    : m_connection(connection) {
    int rc = sqlite3session_create(connection.db(), "main", &m_session);
    if (rc != SQLITE_OK)
        throwSqliteError(connection.db(), rc);
    for (const QString& table : tables) {
        rc = sqlite3session_attach(m_session, table.toUtf8().constData());
        if (rc != SQLITE_OK) {
            sqlite3session_delete(m_session);
            throwSqliteError(connection.db(), rc);
        }
    }
    connection.setRecording(true);
}

ChangeRecorder::~ChangeRecorder() {
    m_connection.setRecording(false);
    sqlite3session_delete(m_session);
}

QByteArray ChangeRecorder::changes() const {
    int size = 0;
    void* bytes = nullptr;
    const int rc = sqlite3session_changeset(m_session, &size, &bytes);
    // The buffer is owned before rc is checked, so it is freed whether or not the call throws.
    std::unique_ptr<void, Freed> owned(bytes);
    if (rc != SQLITE_OK)
        throwSqliteError(m_connection.db(), rc);
    return QByteArray(static_cast<const char*>(bytes), size);
}

std::optional<ChangedRow> ApplyChanges(Connection& connection, const QByteArray& changes,
                                       bool backwards) {
    // No bytes means nothing to play; the caller gets no stopping row.
    if (changes.isEmpty())
        return std::nullopt;
    // The file must still have every table with the fields the changes know: SQLite would
    // leave out the rows of any other table without a word.
    std::optional<ChangedRow> mismatch;
    QHash<QString, bool> fits;
    const bool readable = forEachRow(changes, [&](sqlite3_changeset_iter* it) {
        const char* name = nullptr;
        int columns = 0, op = 0, indirect = 0;
        sqlite3changeset_op(it, &name, &columns, &op, &indirect);
        const QString table = QString::fromUtf8(name);
        auto known = fits.constFind(table);
        // `fits` caches one answer per table: the table exists and has exactly the column count
        // the changeset records. For example, changes made when a table had 5 columns, played on a
        // file where it has 6, stop at that table's first row before anything is written.
        if (known == fits.cend()) {
            const TableInfo* info = connection.tableInfo(table);
            known = fits.insert(table, info && int(info->columns.size()) == columns);
        }
        if (!*known && !mismatch)
            mismatch = rowAt(it);
    });
    if (!readable) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("Los cambios guardados en el archivo «%1» no se pueden "
                                         "leer.")
                              .arg(connection.file()));
    }
    if (mismatch)
        return mismatch;

    QByteArray applied = changes;
    // Inverting turns added rows into deletions and the reverse, and swaps the before and after
    // values of updated rows.
    if (backwards) {
        int size = 0;
        void* bytes = nullptr;
        const int rc =
            sqlite3changeset_invert(int(changes.size()), changes.constData(), &size, &bytes);
        std::unique_ptr<void, Freed> owned(bytes);
        if (rc != SQLITE_OK)
            throwSqliteError(connection.db(), rc);
        applied = QByteArray(static_cast<const char*>(bytes), size);
    }
    Applying applying;
    // With no filter callback, every table in the changes is applied.
    const int rc = sqlite3changeset_apply(connection.db(), int(applied.size()), applied.data(),
                                          nullptr, &onConflict, &applying);
    // An aborted apply also returns an error code, so the stopping row is checked first and
    // returned instead of throwing.
    if (applying.stoppedAt)
        return applying.stoppedAt;
    if (rc != SQLITE_OK)
        throwSqliteError(connection.db(), rc);
    return std::nullopt;
}

// Table names are compared without regard to case. For each matching row, only the first
// primary-key column is looked at: its new value for an added row, its old value otherwise. A
// non-integer key adds nothing, and bytes that cannot be read give the keys gathered up to that
// point.
QList<qint64> ChangedKeys(const QByteArray& changes, const QString& table) {
    QList<qint64> keys;
    const QByteArray wanted = table.toUtf8();
    forEachRow(changes, [&](sqlite3_changeset_iter* it) {
        const char* name = nullptr;
        int columns = 0, op = 0, indirect = 0;
        sqlite3changeset_op(it, &name, &columns, &op, &indirect);
        if (sqlite3_stricmp(name, wanted.constData()) != 0)
            return;
        unsigned char* key = nullptr;
        // `key` holds one flag per column, set for the primary-key columns; `columns` is
        // overwritten with the count.
        sqlite3changeset_pk(it, &key, &columns);
        for (int i = 0; i < columns; ++i) {
            if (!key[i])
                continue;
            sqlite3_value* value = nullptr;
            if (op == SQLITE_INSERT)
                sqlite3changeset_new(it, i, &value);
            else
                sqlite3changeset_old(it, i, &value);
            if (value && sqlite3_value_type(value) == SQLITE_INTEGER)
                keys.append(sqlite3_value_int64(value));
            // Only the first key column is used, whether or not it held an integer.
            break;
        }
    });
    return keys;
}

} // namespace hacendo::data
