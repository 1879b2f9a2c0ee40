#include "data/Recordset.h"

#include "data/EngineError.h"
#include "data/JetSql.h"
#include "data/Regional.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unordered_map>
#include <vector>

namespace hacendo::data {

enum class EditMode { None, Add, Edit };

// One stored value, kept small: numbers and dates in place, text as a stretch of the record
// set's text buffer. A value becomes a QVariant only when a field is read, so walking a large
// table through a few of its fields costs only those fields.
struct Cell {
    // DateText: the text of a date field, read as a date (or as text, when it is none) only
    // when the cell is first used, so that opening a large table parses no dates.
    enum Kind : quint8 { Null, Integer, Real, Text, Date, DateText };
    Kind kind = Null;
    quint32 length = 0; // text bytes
    union {
        qint64 integer = 0;
        double real;
        qint64 offset; // text: where its UTF-8 bytes start
        qint64 julianDay;
    };
};

// Storage for the cells of a large record set. A table of a million rows holds over a hundred
// megabytes of cells, and touching that much fresh memory in 4 KB pages costs more than
// reading the rows from the file: blocks of several megabytes ask the system for 2 MB pages.
template <typename T> struct LargePageAllocator {
    using value_type = T;
    static constexpr size_t Page = size_t(2) << 20;
    static constexpr size_t Threshold = size_t(4) << 20;

    LargePageAllocator() = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < Threshold)
            return std::allocator<T>().allocate(n);
        const size_t rounded = (bytes + Page - 1) / Page * Page;
        void* p = std::aligned_alloc(Page, rounded);
        if (!p)
            throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) {
        if (n * sizeof(T) < Threshold)
            std::allocator<T>().deallocate(p, n);
        else
            std::free(p);
    }
    template <typename U> bool operator==(const LargePageAllocator<U>&) const { return true; }
};

struct RecordsetData {
    std::weak_ptr<Connection> connection;
    bool closed = false;
    QString table;  // the table written by AddNew, Edit and Delete; empty when read-only
    QString origin; // the table the rows come from, when it is known
    QString file;   // the database file, for messages
    std::vector<ColumnInfo> columns;
    int cols = 0;

    // All rows as read, row after row; deleted rows stay in place, marked.
    std::vector<Cell, LargePageAllocator<Cell>> cells;
    QByteArray text; // the bytes of every text cell
    std::vector<qint64> rowids;
    std::vector<char> deleted;
    qsizetype live = 0;
    qsizetype pos = -1; // -1 before the first row, rows() after the last

    EditMode mode = EditMode::None;
    std::vector<QVariant> buffer;
    std::vector<char> dirty;
    bool noMatch = false;
    std::unordered_map<qint64, qsizetype> rowOf; // built on the first FindFirst

    // A forward-only walk holds one row, row 0, read from the statement it keeps until the
    // rows run out; pos is 0 on a row and 1 past the last one (or after a failed read).
    bool forward = false;
    std::shared_ptr<Statement> walk;
    int walkFirst = 0;      // the statement's column of field 0
    qint64 walked = 0;      // rows read so far
    bool walkEnded = false; // the statement gave its last row, without a failure

    qsizetype rows() const { return qsizetype(rowids.size()); }

    // What the record set is, for messages: "la tabla «apuntes» del archivo «...»".
    QString what() const {
        if (!table.isEmpty())
            return QStringLiteral("la tabla «%1» del archivo «%2»").arg(table, file);
        if (!origin.isEmpty()) {
            return QStringLiteral("la consulta sobre la tabla «%1» del archivo «%2»")
                .arg(origin, file);
        }
        return QStringLiteral("la consulta sobre el archivo «%1»").arg(file);
    }

    // Fails unless the record set and its database are open.
    void ensureOpen() const {
        if (closed || connection.expired())
            check();
    }

    Connection& check() const {
        if (closed) {
            throw EngineError(
                EngineError::DatabaseClosed,
                QStringLiteral("El conjunto de registros de %1 ya está cerrado.").arg(what()));
        }
        if (connection.expired()) {
            throw EngineError(EngineError::DatabaseClosed,
                              QStringLiteral("Se ha cerrado la base de datos del conjunto de "
                                             "registros de %1. Vuelva a abrir la ventana.")
                                  .arg(what()));
        }
        return *connection.lock();
    }

    [[noreturn]] void noCurrentRecord() const {
        throw EngineError(EngineError::NoCurrentRecord,
                          QStringLiteral("No hay registro activo en %1.").arg(what()));
    }

    void requireCurrent() {
        if (pos < 0 || pos >= rows())
            noCurrentRecord();
        if (deleted[size_t(pos)]) {
            throw EngineError(EngineError::RecordDeleted,
                              QStringLiteral("El registro se ha eliminado de %1.").arg(what()));
        }
    }

    void requireUpdatable() {
        if (forward) {
            throw EngineError(EngineError::NotUpdatable,
                              QStringLiteral("No se puede modificar %1: se ha abierto solo para "
                                             "leerla de principio a fin.")
                                  .arg(what()));
        }
        if (table.isEmpty()) {
            throw EngineError(EngineError::NotUpdatable,
                              QStringLiteral("No se puede modificar %1.").arg(what()));
        }
    }

    Cell& cell(qsizetype row, int col) {
        Cell& c = cells[size_t(row * cols + col)];
        if (c.kind == Cell::DateText)
            c = readDate(c);
        return c;
    }

    Cell readDate(const Cell& c) const {
        const QDate date = IsoDate(text.constData() + c.offset, c.length);
        Cell read = c;
        if (date.isValid()) {
            read.kind = Cell::Date;
            read.julianDay = date.toJulianDay();
        } else {
            read.kind = Cell::Text;
        }
        return read;
    }

    QString textOf(const Cell& c) const {
        return QString::fromUtf8(text.constData() + c.offset, c.length);
    }

    QVariant valueOf(const Cell& c, FieldKind kind) const {
        switch (c.kind) {
        case Cell::Null:
            break;
        case Cell::Integer:
            if (kind == FieldKind::Double)
                return double(c.integer);
            if (kind == FieldKind::Boolean)
                return c.integer != 0;
            return qlonglong(c.integer);
        case Cell::Real:
            return c.real;
        case Cell::Date:
            return QDate::fromJulianDay(c.julianDay);
        case Cell::Text:
            return textOf(c);
        case Cell::DateText:
            return valueOf(readDate(c), kind);
        }
        return QVariant();
    }

    Cell textCell(const char* bytes, qsizetype length) {
        Cell c;
        c.kind = Cell::Text;
        c.offset = text.size();
        c.length = quint32(length);
        text.append(bytes, length);
        return c;
    }

    Cell cellOf(const QVariant& v) {
        Cell c;
        if (!v.isValid() || v.isNull())
            return c;
        switch (v.typeId()) {
        case QMetaType::QDate:
            c.kind = Cell::Date;
            c.julianDay = v.toDate().toJulianDay();
            return c;
        case QMetaType::Double:
        case QMetaType::Float:
            c.kind = Cell::Real;
            c.real = v.toDouble();
            return c;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            c.kind = Cell::Integer;
            c.integer = v.toLongLong();
            return c;
        default: {
            const QByteArray utf8 = v.toString().toUtf8();
            return textCell(utf8.constData(), utf8.size());
        }
        }
    }

    // The cell of a column of the statement's current row, typed by the field's kind.
    Cell readCell(sqlite3_stmt* st, int column, FieldKind kind) {
        Cell c;
        switch (sqlite3_column_type(st, column)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            c.kind = Cell::Integer;
            c.integer = sqlite3_column_int64(st, column);
            break;
        case SQLITE_FLOAT:
            c.kind = Cell::Real;
            c.real = sqlite3_column_double(st, column);
            break;
        default: {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
            const int length = sqlite3_column_bytes(st, column);
            c = textCell(bytes, length);
            if (kind == FieldKind::Date)
                c.kind = Cell::DateText;
        }
        }
        return c;
    }

    [[noreturn]] void forwardOnly(const QString& refused) const {
        throw EngineError(EngineError::NotSupported,
                          QStringLiteral("No se puede %1 en %2: se lee una sola vez, del primer "
                                         "registro al último.")
                              .arg(refused, what()));
    }

    // Reads the walk's next row into row 0; false when there are no more. A failure ends the
    // walk with no current row, so that nothing read before it passes for the current row.
    bool stepForward() {
        if (!walk)
            return false;
        text.resize(0);
        bool row = false;
        try {
            row = walk->step();
        } catch (...) {
            walk.reset();
            pos = rows();
            throw;
        }
        if (!row) {
            // Finished at once: the statement's read of the file ends here, not when the
            // record set goes.
            walkEnded = true;
            walk.reset();
            return false;
        }
        sqlite3_stmt* handle = walk->handle();
        rowids[0] = walkFirst ? sqlite3_column_int64(handle, 0) : walked;
        for (int i = 0; i < cols; ++i)
            cells[size_t(i)] = readCell(handle, i + walkFirst, columns[size_t(i)].kind);
        ++walked;
        return true;
    }

    qsizetype firstLive() const {
        qsizetype i = 0;
        while (i < rows() && deleted[size_t(i)])
            ++i;
        return i;
    }
    qsizetype lastLive() const {
        qsizetype i = rows() - 1;
        while (i >= 0 && deleted[size_t(i)])
            --i;
        return i;
    }

    void appendRow(qint64 rowid, const std::vector<QVariant>& values) {
        for (const QVariant& v : values)
            cells.push_back(cellOf(v));
        rowids.push_back(rowid);
        deleted.push_back(0);
        ++live;
        if (!rowOf.empty())
            rowOf.insert_or_assign(rowid, rows() - 1);
    }
};

namespace {

// The table a statement reads from: the first one after FROM.
QString statementTable(const QString& sql) {
    static const QRegularExpression from(QStringLiteral(R"(\bFROM\s+(\[[^\]]+\]|"[^"]+"|\w+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString name = from.match(sql).captured(1);
    if (name.startsWith(u'[') || name.startsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    return name;
}

bool isTableName(const QString& source) {
    static const QRegularExpression name(QStringLiteral(R"(^\s*(\w+|\[[^\]]+\])\s*$)"));
    return name.match(source).hasMatch();
}

QString bareName(const QString& source) {
    QString s = source.trimmed();
    if (s.startsWith(u'['))
        s = s.mid(1, s.size() - 2);
    return s;
}

} // namespace

Recordset Recordset::open(const std::shared_ptr<Connection>& connection, const QString& source,
                          RecordsetType type, const QVariantList& params) {
    auto d = std::make_shared<RecordsetData>();
    d->connection = connection;
    Connection& c = *connection;
    d->file = c.file();

    QString sql;
    const TableInfo* info = nullptr;
    if (isTableName(source)) {
        info = c.tableInfo(bareName(source));
        if (!info) {
            throw EngineError(EngineError::ItemNotFound,
                              QStringLiteral("No existe la tabla «%1» en el archivo «%2».")
                                  .arg(bareName(source), d->file));
        }
        sql = QStringLiteral("SELECT rowid, * FROM %1 ORDER BY %2")
                  .arg(QuoteName(info->name), info->keyOrder);
    } else {
        const QString translated = jetsql::Translate(source);
        const jetsql::SimpleSelect simple = jetsql::AnalyseSelect(translated);
        if (!simple.table.isEmpty())
            info = c.tableInfo(simple.table);
        d->origin = info ? info->name : statementTable(translated);
        if (info) {
            QString rest = simple.rest;
            while (rest.endsWith(u';') || (!rest.isEmpty() && rest.back().isSpace()))
                rest.chop(1);
            sql = QStringLiteral("SELECT %1.rowid, %1.* FROM %2%3")
                      .arg(QuoteName(info->name), simple.tableToken, rest);
            if (!simple.hasOrderBy)
                sql += QStringLiteral(" ORDER BY ") + info->keyOrder;
        } else {
            sql = translated;
        }
    }
    // Whole tables and their views behave alike here, except for a forward-only walk.
    Statement st = c.prepare(sql);
    st.bind(params);
    const int first = info ? 1 : 0; // column 0 is the row number when the rows can be written
    d->cols = st.columnCount() - first;
    d->columns.reserve(size_t(d->cols));
    for (int i = 0; i < d->cols; ++i) {
        if (info && size_t(i) < info->columns.size()) {
            d->columns.push_back(info->columns[size_t(i)]);
        } else {
            ColumnInfo col;
            col.name = st.columnName(i + first);
            col.kind = kindOfDeclaredType(st.columnDeclaredType(i + first), &col.size);
            d->columns.push_back(col);
        }
    }
    if (info)
        d->table = d->origin = info->name;

    if (type == RecordsetType::ForwardOnly) {
        d->forward = true;
        d->walk = std::make_shared<Statement>(std::move(st));
        c.keepUntilClosed(d->walk);
        d->walkFirst = first;
        d->cells.resize(size_t(d->cols));
        d->rowids.assign(1, 0);
        d->deleted.assign(1, 0);
        if (d->stepForward()) {
            d->live = 1;
            d->pos = 0;
        } else {
            d->cells.clear();
            d->rowids.clear();
            d->deleted.clear();
        }
        Recordset rs;
        rs.m_data = std::move(d);
        return rs;
    }

    if (info && isTableName(source)) {
        // A whole table: its rows are counted first (SQLite counts them on its smallest index,
        // far quicker than reading them), so that the cells are laid out once rather than
        // copied over and over as they grow.
        Statement count =
            c.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(QuoteName(info->name)));
        if (count.step()) {
            const auto rows = size_t(std::max<qint64>(0, count.integer(0)));
            d->rowids.reserve(rows);
            d->cells.reserve(rows * size_t(d->cols));
        }
    }
    sqlite3_stmt* handle = st.handle();
    const size_t expected = d->rowids.capacity();
    while (st.step()) {
        d->rowids.push_back(info ? sqlite3_column_int64(handle, 0) : d->rows());
        for (int i = 0; i < d->cols; ++i)
            d->cells.push_back(d->readCell(handle, i + first, d->columns[size_t(i)].kind));
        // The text of the first rows tells how much the whole table will want.
        if (d->rowids.size() == 1024 && expected > 2048)
            d->text.reserve(qsizetype(double(d->text.size()) / 1024 * double(expected) * 1.1));
    }
    d->deleted.assign(d->rowids.size(), 0);
    d->live = d->rows();
    d->pos = d->live > 0 ? 0 : -1;

    Recordset rs;
    rs.m_data = std::move(d);
    return rs;
}

RecordsetData& Recordset::data() const {
    if (!m_data) {
        // Never opened: there is no table to name.
        throw EngineError(EngineError::DatabaseClosed,
                          QStringLiteral("El conjunto de registros no está abierto."));
    }
    m_data->ensureOpen();
    return *m_data;
}

bool Recordset::Eof() const {
    const RecordsetData& d = data();
    return d.live == 0 || d.pos >= d.rows();
}

bool Recordset::Bof() const {
    const RecordsetData& d = data();
    return d.live == 0 || d.pos < 0;
}

void Recordset::MoveFirst() {
    RecordsetData& d = data();
    if (d.live == 0)
        d.noCurrentRecord();
    if (d.forward) {
        // Already on the first row, there is nowhere to go back to.
        if (d.walked != 1 || d.pos != 0)
            d.forwardOnly(QStringLiteral("volver al primer registro"));
        d.mode = EditMode::None;
        return;
    }
    d.mode = EditMode::None;
    d.pos = d.firstLive();
}

void Recordset::MoveLast() {
    RecordsetData& d = data();
    if (d.forward)
        d.forwardOnly(QStringLiteral("saltar al último registro"));
    if (d.live == 0)
        d.noCurrentRecord();
    d.mode = EditMode::None;
    d.pos = d.lastLive();
}

void Recordset::MoveNext() {
    RecordsetData& d = data();
    if (d.live == 0 || d.pos >= d.rows())
        d.noCurrentRecord();
    d.mode = EditMode::None;
    if (d.forward) {
        if (!d.stepForward())
            d.pos = d.rows();
        return;
    }
    do {
        ++d.pos;
    } while (d.pos < d.rows() && d.deleted[size_t(d.pos)]);
}

void Recordset::MovePrevious() {
    RecordsetData& d = data();
    if (d.forward)
        d.forwardOnly(QStringLiteral("volver al registro anterior"));
    if (d.live == 0 || d.pos < 0)
        d.noCurrentRecord();
    d.mode = EditMode::None;
    do {
        --d.pos;
    } while (d.pos >= 0 && d.deleted[size_t(d.pos)]);
}

int Recordset::RecordCount() const {
    const RecordsetData& d = data();
    if (d.forward) {
        if (!d.walkEnded) {
            throw EngineError(EngineError::NotSupported,
                              QStringLiteral("Aún no se sabe cuántos registros tiene %1: se "
                                             "cuentan al llegar al último.")
                                  .arg(d.what()));
        }
        return int(d.walked);
    }
    return int(d.live);
}

int Recordset::AbsolutePosition() const {
    const RecordsetData& d = data();
    if (d.forward)
        return d.live > 0 && d.pos == 0 ? int(d.walked - 1) : -1;
    if (d.pos < 0 || d.pos >= d.rows() || d.deleted[size_t(d.pos)])
        return -1;
    if (d.live == d.rows())
        return int(d.pos);
    return int(std::count(d.deleted.begin(), d.deleted.begin() + d.pos, 0));
}

void Recordset::SetAbsolutePosition(int position) {
    RecordsetData& d = data();
    if (d.forward) {
        if (d.live == 0 || d.pos != 0 || position != d.walked - 1)
            d.forwardOnly(QStringLiteral("saltar a otro registro"));
        d.mode = EditMode::None;
        return;
    }
    if (position < 0 || position >= d.live)
        d.noCurrentRecord();
    d.mode = EditMode::None;
    if (d.live == d.rows()) {
        d.pos = position;
        return;
    }
    qsizetype i = 0;
    for (int seen = -1;; ++i) {
        if (!d.deleted[size_t(i)] && ++seen == position)
            break;
    }
    d.pos = i;
}

void Recordset::FindFirst(const QString& criterion, const QVariantList& params) {
    RecordsetData& d = data();
    Connection& c = d.check();
    if (d.forward)
        d.forwardOnly(QStringLiteral("buscar un registro"));
    if (d.table.isEmpty()) {
        throw EngineError(EngineError::NotUpdatable,
                          QStringLiteral("No se puede buscar en %1.").arg(d.what()));
    }
    d.mode = EditMode::None;
    if (d.rowOf.empty()) {
        d.rowOf.reserve(size_t(d.rows()));
        for (qsizetype i = 0; i < d.rows(); ++i)
            d.rowOf.emplace(d.rowids[size_t(i)], i);
    }
    Statement st = c.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2")
                                 .arg(QuoteName(d.table), jetsql::Translate(criterion)));
    st.bind(params);
    qsizetype best = d.rows();
    while (st.step()) {
        const auto it = d.rowOf.find(st.integer(0));
        if (it != d.rowOf.end() && !d.deleted[size_t(it->second)] && it->second < best)
            best = it->second;
    }
    d.noMatch = best == d.rows();
    if (!d.noMatch)
        d.pos = best;
}

bool Recordset::NoMatch() const {
    return data().noMatch;
}

int Recordset::FieldCount() const {
    return data().cols;
}

Field Recordset::Fields(int index) const {
    RecordsetData& d = data();
    if (index < 0 || index >= d.cols) {
        throw EngineError(
            EngineError::ItemNotFound,
            QStringLiteral("No existe el campo número %1 en %2.").arg(index).arg(d.what()));
    }
    return Field(m_data, index);
}

Field Recordset::Fields(const QString& name) const {
    RecordsetData& d = data();
    for (int i = 0; i < d.cols; ++i) {
        if (d.columns[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return Field(m_data, i);
    }
    throw EngineError(EngineError::ItemNotFound,
                      QStringLiteral("No existe el campo «%1» en %2.").arg(name, d.what()));
}

void Recordset::AddNew() {
    RecordsetData& d = data();
    d.requireUpdatable();
    d.mode = EditMode::Add;
    d.buffer.assign(size_t(d.cols), QVariant());
    d.dirty.assign(size_t(d.cols), 0);
}

void Recordset::Edit() {
    RecordsetData& d = data();
    d.requireUpdatable();
    d.requireCurrent();
    d.mode = EditMode::Edit;
    d.buffer.clear();
    for (int i = 0; i < d.cols; ++i)
        d.buffer.push_back(d.valueOf(d.cell(d.pos, i), d.columns[size_t(i)].kind));
    d.dirty.assign(size_t(d.cols), 0);
}

void Recordset::Update() {
    RecordsetData& d = data();
    Connection& c = d.check();
    if (d.mode == EditMode::None) {
        throw EngineError(EngineError::UpdateWithoutEdit,
                          QStringLiteral("Update sin AddNew ni Edit en %1.").arg(d.what()));
    }
    QStringList names;
    QVariantList values;
    for (int i = 0; i < d.cols; ++i) {
        if (d.dirty[size_t(i)]) {
            names.append(QuoteName(d.columns[size_t(i)].name));
            values.append(d.buffer[size_t(i)]);
        }
    }
    if (d.mode == EditMode::Add) {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(d.table));
        } else {
            QStringList marks(names.size(), QStringLiteral("?"));
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuoteName(d.table), names.join(u", "), marks.join(u", "));
        }
        c.exec(sql, values);
        const qint64 rowid = c.lastInsertRowid();
        for (int i = 0; i < d.cols; ++i) {
            if (d.columns[size_t(i)].rowidKey && d.buffer[size_t(i)].isNull())
                d.buffer[size_t(i)] = qlonglong(rowid);
        }
        d.appendRow(rowid, d.buffer);
    } else {
        if (!names.isEmpty()) {
            values.append(qlonglong(d.rowids[size_t(d.pos)]));
            c.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                       .arg(QuoteName(d.table), names.join(QStringLiteral(" = ?, "))),
                   values);
            if (c.changes() == 0) {
                throw EngineError(EngineError::RecordDeleted,
                                  QStringLiteral("El registro ya no existe en %1: otra ventana lo "
                                                 "ha eliminado o movido.")
                                      .arg(d.what()));
            }
        }
        for (int i = 0; i < d.cols; ++i) {
            if (d.dirty[size_t(i)])
                d.cell(d.pos, i) = d.cellOf(d.buffer[size_t(i)]);
        }
        // A changed key moves the row to another number.
        for (int i = 0; i < d.cols; ++i) {
            if (d.columns[size_t(i)].rowidKey && d.dirty[size_t(i)]) {
                d.rowOf.erase(d.rowids[size_t(d.pos)]);
                d.rowids[size_t(d.pos)] = d.buffer[size_t(i)].toLongLong();
                if (!d.rowOf.empty())
                    d.rowOf.insert_or_assign(d.rowids[size_t(d.pos)], d.pos);
            }
        }
    }
    d.mode = EditMode::None;
    d.buffer.clear();
    d.dirty.clear();
}

void Recordset::CancelUpdate() {
    RecordsetData& d = data();
    d.mode = EditMode::None;
    d.buffer.clear();
    d.dirty.clear();
}

void Recordset::Delete() {
    RecordsetData& d = data();
    Connection& c = d.check();
    d.requireUpdatable();
    d.requireCurrent();
    d.mode = EditMode::None;
    c.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(QuoteName(d.table)),
           {qlonglong(d.rowids[size_t(d.pos)])});
    // The file may give the same row number to a row added later (a company code used again),
    // so the deleted row must no longer answer to it.
    d.rowOf.erase(d.rowids[size_t(d.pos)]);
    d.deleted[size_t(d.pos)] = 1;
    --d.live;
}

void Recordset::Close() {
    if (!m_data)
        return;
    // The rows go; what the record set was stays, to be named if it is used again.
    RecordsetData& d = *m_data;
    d.closed = true;
    d.walk.reset();
    d.cells = {};
    d.text = {};
    d.rowids = {};
    d.deleted = {};
    d.rowOf = {};
    d.buffer = {};
    d.dirty = {};
    d.live = 0;
    d.pos = -1;
    d.mode = EditMode::None;
}

bool Recordset::IsUpdatable() const {
    const RecordsetData& d = data();
    return !d.forward && !d.table.isEmpty();
}

QVariant Field::Value() const {
    RecordsetData& d = *m_data;
    d.ensureOpen();
    if (d.mode != EditMode::None)
        return d.buffer[size_t(m_index)];
    d.requireCurrent();
    return d.valueOf(d.cell(d.pos, m_index), d.columns[size_t(m_index)].kind);
}

void Field::SetValue(const QVariant& value) {
    RecordsetData& d = *m_data;
    d.ensureOpen();
    if (d.mode == EditMode::None) {
        throw EngineError(EngineError::UpdateWithoutEdit,
                          QStringLiteral("Hay que llamar a AddNew o Edit antes de cambiar el "
                                         "campo «%1» de %2.")
                              .arg(d.columns[size_t(m_index)].name, d.what()));
    }
    d.buffer[size_t(m_index)] =
        convertForField(d.columns[size_t(m_index)], value, QStringLiteral("de ") + d.what());
    d.dirty[size_t(m_index)] = 1;
}

QString Field::Name() const {
    return m_data->columns[size_t(m_index)].name;
}

FieldKind Field::Kind() const {
    return m_data->columns[size_t(m_index)].kind;
}

int Field::Size() const {
    return m_data->columns[size_t(m_index)].size;
}

// The cell of the current row, or null while the row is being added or edited (its values
// are then in the edit buffer).
const Cell* Field::cell() const {
    RecordsetData& d = *m_data;
    d.ensureOpen();
    if (d.mode != EditMode::None)
        return nullptr;
    d.requireCurrent();
    return &d.cell(d.pos, m_index);
}

bool Field::IsNull() const {
    const Cell* c = cell();
    return c ? c->kind == Cell::Null : Value().isNull();
}

QString Field::Text() const {
    const Cell* c = cell();
    if (c && c->kind == Cell::Text)
        return m_data->textOf(*c);
    const QVariant v = c ? m_data->valueOf(*c, Kind()) : Value();
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return regional::Format(v.toDate(), u"dd/mm/yyyy");
    if (v.typeId() == QMetaType::Double)
        return regional::Str(v.toDouble());
    return v.toString();
}

double Field::Number() const {
    if (const Cell* c = cell()) {
        switch (c->kind) {
        case Cell::Real:
            return c->real;
        case Cell::Integer:
            return double(c->integer);
        case Cell::Text:
            return regional::ToNumber(m_data->textOf(*c)).value_or(0);
        default:
            return 0;
        }
    }
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return regional::ToNumber(v.toString()).value_or(0);
    return v.toDouble();
}

qint64 Field::Integer() const {
    if (const Cell* c = cell()) {
        if (c->kind == Cell::Integer)
            return c->integer;
        if (c->kind == Cell::Real)
            return qint64(std::llround(c->real));
    }
    const QVariant v = Value();
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

QDate Field::Date() const {
    if (const Cell* c = cell(); c && c->kind == Cell::Date)
        return QDate::fromJulianDay(c->julianDay);
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return regional::ToDate(v.toString()).value_or(QDate());
    return v.toDate();
}

} // namespace hacendo::data
