/*
 * Wraps one SQLite connection and its prepared statements for the engine, and turns SQLite
 * failures into EngineError texts in Spanish that name the file. Connection prepares each
 * Statement with itself as owner, so that every step that ends on a row or at the end calls back
 * into statementStepped. Statement binds QVariants to parameters (booleans as -1/0, dates as ISO
 * text) and reads columns back typed by a FieldKind. While a change listener is set, the update
 * hook gathers written rows by table, the rollback hook drops them, and the first step that leaves
 * the connection in autocommit mode hands the gathered set to the listener. tableInfo caches each
 * table's column kinds and key order, and convertForField uses one column's entry to fit a value
 * before it is written.
 */
#include "data/Connection.h"

#include "data/EngineError.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "data/SystemErrors.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace hacendo::data {

namespace {

// The table and the field a constraint message names: "UNIQUE constraint failed:
// usuarios.usuario" gives {"usuarios", "usuario"}.
std::pair<QString, QString> placeOfConstraint(const char* message) {
    const QString text = QString::fromUtf8(message);
    // Only the text after the last colon is used, and only its first comma-separated name: "UNIQUE
    // constraint failed: t.a, t.b" gives {"t", "a"}; a name without a dot gives an empty table.
    const qsizetype colon = text.lastIndexOf(u':');
    const QString first =
        (colon >= 0 ? text.mid(colon + 1).trimmed() : QString()).section(u',', 0, 0).trimmed();
    const qsizetype dot = first.indexOf(u'.');
    if (dot < 0)
        return {QString(), first};
    return {first.left(dot), first.mid(dot + 1)};
}

} // namespace

// A null connection, or one SQLite gives no file name for, yields an empty QString.
QString FileOf(sqlite3* db) {
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

// The pattern splits an optional size in parentheses from the base name: "VARCHAR(50)" gives size
// 50 and Text, and "DECIMAL(10,2)" gives size 10 and Double. Text the pattern rejects, such as ""
// or "INT8", is compared whole in upper case and ends as Other with size 0. Multi-word names stay
// whole: "LONG TEXT" is not LONG, so it reaches the TEXT test and gives Text.
FieldKind kindOfDeclaredType(const QString& declared, int* size) {
    static const QRegularExpression sized(
        QStringLiteral(R"(^\s*([A-Za-z ]+?)\s*(?:\(\s*(\d+)[^)]*\))?\s*$)"));
    const auto m = sized.match(declared);
    const QString base = (m.hasMatch() ? m.captured(1) : declared).trimmed().toUpper();
    if (size)
        *size = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
    if (base == u"INTEGER" || base == u"INT" || base == u"SMALLINT" || base == u"BYTE" ||
        base == u"LONG" || base == u"BIGINT" || base == u"COUNTER")
        return FieldKind::Integer;
    if (base == u"DOUBLE" || base == u"SINGLE" || base == u"REAL" || base == u"FLOAT" ||
        base == u"CURRENCY" || base == u"NUMERIC" || base == u"DECIMAL" || base == u"NUMBER")
        return FieldKind::Double;
    if (base == u"DATE" || base == u"DATETIME")
        return FieldKind::Date;
    if (base == u"BIT" || base == u"BOOLEAN" || base == u"YESNO")
        return FieldKind::Boolean;
    if (base.contains(u"TEXT") || base.contains(u"CHAR") || base == u"MEMO")
        return FieldKind::Text;
    return FieldKind::Other;
}

// Only the first ten bytes are read, so "2023-05-01 12:00:00" gives 1 May 2023. Fewer than ten
// bytes, a missing dash or any non-digit gives an invalid QDate. A well-formed but impossible day
// such as "2023-02-30" also ends invalid, because QDate rejects it.
QDate IsoDate(const char* bytes, qsizetype n) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    if (n < 10 || s[4] != '-' || s[7] != '-')
        return QDate();
    // Returns -1 at the first byte that is not a digit, which the caller treats as a failure.
    auto digits = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return QDate();
    return QDate(y, m, d);
}

// Doubling inner quotes keeps the name a single identifier: a"b becomes "a""b".
QString QuoteName(const QString& name) {
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

Statement::~Statement() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// Clearing the handle stops the destructor from finalizing it a second time once Connection has
// finished a kept statement.
void Statement::finish() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

// Clearing the bindings makes any parameter left unbound on the next run NULL rather than the
// previous value.
void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Statement::bind(const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params.at(i));
}

// Invalid and null QVariants both bind SQL NULL. SQLITE_TRANSIENT makes SQLite copy each buffer,
// because the QByteArrays here die at the end of their case.
void Statement::bind(int index, const QVariant& value) {
    int rc;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            // True is stored as -1, the same number convertForField produces for booleans.
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? -1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::Long:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            const QByteArray iso = value.toDate().toString(Qt::ISODate).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, iso.constData(), int(iso.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            // Only the date part is kept; the time of day is dropped.
            const QByteArray iso = value.toDateTime().date().toString(Qt::ISODate).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, iso.constData(), int(iso.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throwSqliteError(m_db, rc);
}

// The owner is told only when a row or the end was reached, so a failed step reports nothing; a
// failure throws through throwSqliteError, which never returns.
bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (m_owner && (rc == SQLITE_ROW || rc == SQLITE_DONE))
        m_owner->statementStepped();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throwSqliteError(m_db, rc);
}

bool FileChanges::touches(const QString& table) const {
    const QString key = table.toLower();
    return rows.contains(key) || wholeTables.contains(key);
}

// Whole-table marks are merged first and remove any row list for those tables. Row sets are then
// united and promoted past RowsListed: 3000 rows here and 2500 different ones in other make 5500,
// more than 5000, so the table becomes whole.
void FileChanges::merge(const FileChanges& other) {
    for (const QString& t : other.wholeTables) {
        wholeTables.insert(t);
        rows.remove(t);
    }
    for (auto it = other.rows.constBegin(); it != other.rows.constEnd(); ++it) {
        if (wholeTables.contains(it.key()))
            continue;
        QSet<qint64>& mine = rows[it.key()];
        mine.unite(it.value());
        if (mine.size() > RowsListed) {
            rows.remove(it.key());
            wholeTables.insert(it.key());
        }
    }
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString Statement::columnDeclaredType(int i) const {
    const char* t = sqlite3_column_decltype(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

qint64 Statement::integer(int i) const {
    return sqlite3_column_int64(m_stmt, i);
}

double Statement::number(int i) const {
    return sqlite3_column_double(m_stmt, i);
}

bool Statement::isNull(int i) const {
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

// sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that of the
// UTF-8 text; a NULL column gives a null pointer and so an empty view.
QByteArrayView Statement::bytes(int i) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, i)) : QByteArrayView();
}

// The stored type decides the result first, and kind only refines it. An integer in a Double field
// becomes a double, and any non-zero integer in a Boolean field is true, so a stored -1 reads as
// true. A stored real is returned as a double whatever the kind. Text, and anything else, is tried
// as an ISO date for Date fields and otherwise returned as a QString.
QVariant Statement::value(int i, FieldKind kind) const {
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        if (kind == FieldKind::Double)
            return double(sqlite3_column_int64(m_stmt, i));
        if (kind == FieldKind::Boolean)
            return sqlite3_column_int64(m_stmt, i) != 0;
        return qlonglong(sqlite3_column_int64(m_stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, i);
    default: {
        const auto* s = sqlite3_column_text(m_stmt, i);
        const int n = sqlite3_column_bytes(m_stmt, i);
        if (kind == FieldKind::Date) {
            const QDate d = IsoDate(reinterpret_cast<const char*>(s), n);
            if (d.isValid())
                return d;
        }
        return QString::fromUtf8(reinterpret_cast<const char*>(s), n);
    }
    }
}

QString Connection::file() const {
    return FileOf(m_db);
}

// Kept statements are finished first, so that no read of the file stays open once the connection
// closes.
Connection::~Connection() {
    for (const std::weak_ptr<Statement>& kept : m_kept) {
        if (const auto statement = kept.lock())
            statement->finish();
    }
    sqlite3_close_v2(m_db);
}

void Connection::keepUntilClosed(const std::shared_ptr<Statement>& statement) {
    // Expired entries are pruned on each call, so the list only holds statements that are still
    // alive.
    std::erase_if(m_kept, [](const std::weak_ptr<Statement>& kept) { return kept.expired(); });
    m_kept.push_back(statement);
}

Statement Connection::prepare(const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // The byte length is passed, so the text needs no terminating zero. With no tail pointer, only
    // the first statement in sql is compiled.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(m_db, rc);
    return Statement(m_db, stmt, this);
}

void Connection::exec(const QString& sql, const QVariantList& params) {
    Statement st = prepare(sql);
    st.bind(params);
    // Steps until SQLITE_DONE and throws away any rows returned.
    while (st.step()) {
    }
}

qint64 Connection::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::changes() const {
    return sqlite3_changes(m_db);
}

void Connection::setChangeListener(ChangeListener listener) {
    m_listener = std::move(listener);
    // Rows gathered before this call are dropped, so a new listener never hears of writes made
    // before it was set.
    m_uncommitted = {};
    if (m_listener) {
        sqlite3_update_hook(m_db, &Connection::rowWritten, this);
        sqlite3_rollback_hook(m_db, &Connection::rolledBack, this);
    } else {
        sqlite3_update_hook(m_db, nullptr, nullptr);
        sqlite3_rollback_hook(m_db, nullptr, nullptr);
    }
}

// Called by SQLite for each row inserted, updated or deleted. Subtracting one from sizeof compares
// each prefix without its terminating zero.
void Connection::rowWritten(void* self, int, const char*, const char* table, qint64 rowid) {
    // The search index's upkeep shows nothing to a window: its tables are left out (and
    // cost nothing per row on a transfer, whose triggers note every row moved).
    if (std::strncmp(table, schema::SearchIndexPrefix, sizeof schema::SearchIndexPrefix - 1) == 0)
        return;
    // Nor are the books' counts, which their triggers write with every row added or deleted.
    if (std::strncmp(table, schema::BookCountPrefix, sizeof schema::BookCountPrefix - 1) == 0)
        return;
    auto* c = static_cast<Connection*>(self);
    const QString key = QString::fromUtf8(table).toLower();
    // A table already marked whole needs no row numbers.
    if (c->m_uncommitted.wholeTables.contains(key))
        return;
    QSet<qint64>& rows = c->m_uncommitted.rows[key];
    rows.insert(rowid);
    // At more than RowsListed rows the set is replaced by a whole-table mark, which caps the
    // memory used by a large transfer.
    if (rows.size() > FileChanges::RowsListed) {
        c->m_uncommitted.rows.remove(key);
        c->m_uncommitted.wholeTables.insert(key);
    }
}

void Connection::rolledBack(void* self) {
    static_cast<Connection*>(self)->m_uncommitted = {};
}

// Autocommit is off while BEGIN…COMMIT is open, so steps inside it return early, and the step of
// COMMIT itself reports the whole transaction. std::exchange empties the pending set before the
// listener runs, so writes the listener makes start a new set.
void Connection::statementStepped() {
    // Back in autocommit mode with rows written: they are in the file now.
    if (!m_listener || m_uncommitted.isEmpty() || !sqlite3_get_autocommit(m_db))
        return;
    const FileChanges committed = std::exchange(m_uncommitted, {});
    m_listener(committed);
}

std::pair<qint64, qint64> Connection::writeVersion() {
    Statement version = prepare(QStringLiteral("PRAGMA data_version"));
    const qint64 others = version.step() ? version.integer(0) : 0;
    return {sqlite3_total_changes64(m_db), others};
}

// The cache is keyed in lower case and the lookup is case-insensitive, so "Apuntes" and "apuntes"
// share one entry. A table that is not found is not cached and is queried again on the next call.
const TableInfo* Connection::tableInfo(const QString& table) {
    const QString key = table.toLower();
    if (auto it = m_tables.constFind(key); it != m_tables.constEnd())
        return &it.value();

    Statement found = prepare(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    found.bind({table});
    if (!found.step())
        return nullptr;
    TableInfo info;
    info.name = found.value(0, FieldKind::Text).toString();

    Statement cols = prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    cols.bind({info.name});
    QStringList keyColumns; // by position in the key
    QList<int> keyPositions;
    QString keyDeclared;
    while (cols.step()) {
        ColumnInfo c;
        c.name = cols.value(0, FieldKind::Text).toString();
        const QString declared = cols.value(1, FieldKind::Text).toString();
        c.kind = kindOfDeclaredType(declared, &c.size);
        c.amount = schema::IsAmountField(info.name, c.name);
        // pk is the column's 1-based place in the primary key, and 0 for columns outside it.
        const int pk = int(cols.integer(2));
        if (pk > 0) {
            keyColumns.append(c.name);
            keyPositions.append(pk);
            keyDeclared = declared;
        }
        info.columns.push_back(c);
    }
    // A single key column declared exactly INTEGER is the row's own number.
    if (keyColumns.size() == 1 && keyDeclared.compare(u"INTEGER", Qt::CaseInsensitive) == 0) {
        for (ColumnInfo& c : info.columns)
            c.rowidKey = c.name == keyColumns.front();
    }
    const bool rowidKey = std::any_of(info.columns.begin(), info.columns.end(),
                                      [](const ColumnInfo& c) { return c.rowidKey; });
    // A composite key is listed in key order, not column order: PRIMARY KEY (b, a) gives a pk of 2
    // and b a pk of 1, so keyOrder becomes "b", "a".
    if (keyColumns.isEmpty() || rowidKey) {
        info.keyOrder = QStringLiteral("rowid");
    } else {
        QStringList ordered(keyColumns.size());
        for (int i = 0; i < keyColumns.size(); ++i)
            ordered[keyPositions[i] - 1] = u'"' + keyColumns[i] + u'"';
        info.keyOrder = ordered.join(u", ");
    }
    return &m_tables.insert(key, info).value();
}

// rc & 0xff reduces an extended code to its primary one for the switch, while the extended code
// from the connection picks the constraint kind. Constraint failures other than UNIQUE, PRIMARY
// KEY and NOT NULL, and codes not listed, fall through to the general message that carries
// SQLite's own text.
void throwSqliteError(sqlite3* db, int rc) {
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const QString file = FileOf(db);
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
            const auto [table, field] = placeOfConstraint(message);
            throw EngineError(EngineError::DuplicateKey,
                              QStringLiteral("Ya existe un registro con el mismo valor en el campo "
                                             "«%1» de la tabla «%2» del archivo «%3». No se ha "
                                             "guardado el cambio.")
                                  .arg(field, table, file));
        }
        if (extended == SQLITE_CONSTRAINT_NOTNULL) {
            const auto [table, field] = placeOfConstraint(message);
            throw EngineError(EngineError::DataTypeMismatch,
                              QStringLiteral("El campo «%1» de la tabla «%2» del archivo «%3» no "
                                             "puede quedar vacío.")
                                  .arg(field, table, file));
        }
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw EngineError(EngineError::NotADatabase,
                          QStringLiteral("El archivo «%1» no es una base de datos válida o está "
                                         "dañado. Pruebe «Reparar Base de Datos».")
                              .arg(file));
    case SQLITE_CANTOPEN:
        throw EngineError(
            EngineError::FileNotFound,
            QStringLiteral("No se puede abrir el archivo de la base de datos «%1».").arg(file));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw EngineError(EngineError::IoError,
                          QStringLiteral("La base de datos «%1» está bloqueada por otro proceso. "
                                         "Vuelva a intentarlo.")
                              .arg(file));
    case SQLITE_FULL:
        throw EngineError(EngineError::IoError,
                          QStringLiteral("No queda espacio en el disco para la base de datos "
                                         "«%1». No se ha guardado el cambio.")
                              .arg(file));
    case SQLITE_READONLY:
        throw EngineError(EngineError::IoError,
                          QStringLiteral("La base de datos «%1» es de solo lectura. No se ha "
                                         "guardado el cambio.")
                              .arg(file));
    case SQLITE_IOERR: {
        // The system's reason (a full disk, a file size limit) tells the user what to do.
        const int system = db ? sqlite3_system_errno(db) : 0;
        throw EngineError(EngineError::IoError,
                          QStringLiteral("Error de lectura o escritura en el disco en la base de "
                                         "datos «%1»%2.")
                              .arg(file, system != 0
                                             ? QStringLiteral(": ") + SystemErrorText(system)
                                             : QString()));
    }
    case SQLITE_ERROR:
        throw EngineError(EngineError::SyntaxError,
                          QStringLiteral("Error en la instrucción SQL sobre la base de datos "
                                         "«%1»: %2")
                              .arg(file, QString::fromUtf8(message)));
    default:
        break;
    }
    throw EngineError(
        EngineError::Other,
        QStringLiteral("Error de la base de datos «%1»: %2").arg(file, QString::fromUtf8(message)));
}

// Null and invalid values pass as a null QVariant without any check. mismatch is typed to return a
// QVariant, so it can stand in a conditional expression even though it always throws.
QVariant convertForField(const ColumnInfo& column, const QVariant& value, const QString& place) {
    if (!value.isValid() || value.isNull())
        return QVariant();
    auto mismatch = [&]() -> QVariant {
        throw EngineError(EngineError::DataTypeMismatch,
                          QStringLiteral("El valor «%1» no es válido para el campo «%2» %3.")
                              .arg(value.toString(), column.name, place));
    };
    const bool isText = value.typeId() == QMetaType::QString;
    switch (column.kind) {
    case FieldKind::Integer:
    case FieldKind::Double: {
        double number;
        if (isText) {
            const auto parsed = regional::ToNumber(value.toString());
            if (!parsed)
                return mismatch();
            number = *parsed;
        } else if (value.typeId() == QMetaType::Bool) {
            // True becomes -1 and false 0, the numbers Statement::bind stores for booleans.
            number = value.toBool() ? -1 : 0;
        } else {
            bool ok = false;
            number = value.toDouble(&ok);
            if (!ok)
                return mismatch();
        }
        if (!std::isfinite(number))
            return mismatch();
        // The amount limit is checked before rounding, on the number as given.
        if (column.amount && !money::StorableAmount(number)) {
            throw EngineError(
                EngineError::DataTypeMismatch,
                money::AmountTooLargeText(
                    number, QStringLiteral("del campo «%1» %2").arg(column.name, place)));
        }
        // llround rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        if (column.kind == FieldKind::Integer)
            return qlonglong(std::llround(number));
        return number;
    }
    case FieldKind::Date: {
        // Dates are stored as text with a four-digit year.
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() && value.toDate().year() >= 1 &&
                           value.toDate().year() <= 9999
                       ? value
                       : mismatch();
        // A date-time is cut to its date, and this path does not check its year range.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        if (isText) {
            const auto date = regional::ToDate(value.toString());
            return date ? QVariant(*date) : mismatch();
        }
        return mismatch();
    }
    case FieldKind::Text: {
        QString text;
        if (value.typeId() == QMetaType::QDate)
            text = regional::Format(value.toDate(), u"dd/mm/yyyy");
        else if (value.typeId() == QMetaType::Double)
            text = regional::Str(value.toDouble());
        else
            text = value.toString();
        // The length is counted in QString UTF-16 units: with size 10, an eleven-character text
        // throws FieldTooSmall.
        if (column.size > 0 && text.size() > column.size) {
            throw EngineError(EngineError::FieldTooSmall,
                              QStringLiteral("El texto es demasiado largo para el campo «%1» %2 "
                                             "(admite %3 caracteres).")
                                  .arg(column.name, place)
                                  .arg(column.size));
        }
        return text;
    }
    case FieldKind::Boolean:
        // "True", "Verdadero", "False" and "Falso" are recognized in any letter case. Any other
        // text must read as a number, and only zero gives false.
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.compare(u"True", Qt::CaseInsensitive) == 0 ||
                t.compare(u"Verdadero", Qt::CaseInsensitive) == 0)
                return true;
            if (t.compare(u"False", Qt::CaseInsensitive) == 0 ||
                t.compare(u"Falso", Qt::CaseInsensitive) == 0)
                return false;
            const auto n = regional::ToNumber(t);
            return n ? QVariant(*n != 0) : mismatch();
        }
        return value.toBool();
    // Values for fields of other kinds go to the field unchanged.
    case FieldKind::Other:
        break;
    }
    return value;
}

} // namespace hacendo::data
