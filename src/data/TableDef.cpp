/*
 * Translates between TableDef definitions (the classic engine's type numbers, table-scoped index
 * names, text properties of fields) and an SQLite file's schema. typeText writes a type as a
 * declaration that typeOfDeclared can read back, and index names gain the table's name as a prefix
 * in the file and lose it on reading. Field properties live in the MSysProperties table, which is
 * made on first use and keyed by table, field and property. A definition read by loadTableDef
 * keeps a weak link to its connection, so its Append methods change the file at once. A new
 * definition only gathers fields and indexes in memory until createTable issues its statements.
 */
#include "data/TableDef.h"

#include "data/Connection.h"
#include "data/EngineError.h"

#include <QRegularExpression>

namespace hacendo::data {

namespace {

// Text and any unknown type become TEXT with a size: a size of 0 or less gives TEXT(255) COLLATE
// NOCASE. Text and memo compare without letter case.
QString typeText(const FieldDef& f) {
    switch (f.type) {
    case dbBoolean:
        return QStringLiteral("BIT");
    case dbByte:
        return QStringLiteral("BYTE");
    case dbInteger:
        return QStringLiteral("SMALLINT");
    case dbLong:
        return QStringLiteral("INTEGER");
    case dbCurrency:
        return QStringLiteral("CURRENCY");
    case dbSingle:
        return QStringLiteral("SINGLE");
    case dbDouble:
        return QStringLiteral("DOUBLE");
    case dbDate:
        return QStringLiteral("DATE");
    case dbMemo:
        return QStringLiteral("LONGTEXT COLLATE NOCASE");
    case dbText:
    default:
        return QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(f.size > 0 ? f.size : DefaultTextSize);
    }
}

// base is the declaration before any '(' in capitals, so "text(50)" gives "TEXT". Names the engine
// writes are matched first, and REAL reads back as dbSingle. Everything else, such as INTEGER,
// DOUBLE and DATE, takes its type from the kind kindOfDeclaredType gives, which also receives the
// size pointer.
int typeOfDeclared(const QString& declared, int* size) {
    const QString base = declared.section(u'(', 0, 0).trimmed().toUpper();
    const FieldKind kind = kindOfDeclaredType(declared, size);
    if (base == u"BIT" || base == u"BOOLEAN")
        return dbBoolean;
    if (base == u"BYTE")
        return dbByte;
    if (base == u"SMALLINT")
        return dbInteger;
    if (base == u"CURRENCY")
        return dbCurrency;
    if (base == u"SINGLE" || base == u"REAL")
        return dbSingle;
    if (base == u"LONGTEXT" || base == u"MEMO")
        return dbMemo;
    switch (kind) {
    case FieldKind::Integer:
        return dbLong;
    case FieldKind::Double:
        return dbDouble;
    case FieldKind::Date:
        return dbDate;
    default:
        return dbText;
    }
}

// Index names belong to their table here, but to the whole file in SQLite.
QString fileIndexName(const QString& table, const QString& index) {
    // Table "apuntes" with index "Fecha" gives "apuntes_Fecha", so two tables can each have an
    // index called "Fecha".
    return table + u'_' + index;
}

// Reverses fileIndexName, ignoring letter case: "apuntes_Fecha" gives "Fecha". A name without the
// prefix comes back unchanged.
QString tableIndexName(const QString& table, const QString& stored) {
    const QString prefix = table + u'_';
    return stored.startsWith(prefix, Qt::CaseInsensitive) ? stored.mid(prefix.size()) : stored;
}

// IF NOT EXISTS lets every store call this first. The three-column key holds one value per
// property of a field, and NOCASE stops names that differ only in letter case from making a second
// row.
void ensurePropertiesTable(Connection& c) {
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ObjectName TEXT COLLATE NOCASE, "
                          "FieldName TEXT COLLATE NOCASE, Name TEXT COLLATE NOCASE, Value TEXT, "
                          "PRIMARY KEY (ObjectName, FieldName, Name))")
               .arg(QLatin1String(PropertiesTable)));
}

void storeProperty(Connection& c, const QString& table, const QString& field, const QString& name,
                   const QString& value) {
    ensurePropertiesTable(c);
    // OR REPLACE makes storing a property again overwrite its earlier value instead of failing on
    // the key.
    c.exec(QStringLiteral("INSERT OR REPLACE INTO %1 VALUES (?, ?, ?, ?)")
               .arg(QLatin1String(PropertiesTable)),
           {table, field, name, value});
}

void storeFieldProperties(Connection& c, const QString& table, const FieldDef& f) {
    // Only a true AllowZeroLength gets a row, because loadTableDef reads a missing row as false.
    if (f.allowZeroLength)
        storeProperty(c, table, f.name, QStringLiteral("AllowZeroLength"), QStringLiteral("True"));
    for (const auto& [name, value] : f.properties)
        storeProperty(c, table, f.name, name, value);
}

} // namespace

// Returns the first value whose name matches, ignoring letter case, or an empty string when there
// is none. AllowZeroLength is never in this list when the definition was loaded from a file.
QString FieldDef::Property(const QString& propertyName) const {
    for (const auto& [name, value] : properties) {
        if (name.compare(propertyName, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

QString TableDef::where() const {
    // m_file is empty until loadTableDef binds the definition to a file.
    if (m_file.isEmpty())
        return QStringLiteral("la tabla «%1»").arg(m_name);
    return QStringLiteral("la tabla «%1» del archivo «%2»").arg(m_name, m_file);
}

FieldDef TableDef::CreateField(const QString& name, int type, int size) const {
    FieldDef f;
    f.name = name;
    f.type = type;
    // The size is kept only for text: CreateField("Nombre", dbText) gives 255, while
    // CreateField("Importe", dbCurrency, 8) gives 0. The field joins the table only through
    // AppendField.
    f.size = type == dbText ? (size > 0 ? size : DefaultTextSize) : 0;
    return f;
}

const FieldDef& TableDef::Fields(const QString& name) const {
    for (const FieldDef& f : m_fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    throw EngineError(EngineError::ItemNotFound,
                      QStringLiteral("No existe el campo «%1» en %2.").arg(name, where()));
}

void TableDef::AppendField(const FieldDef& field) {
    // Names are checked, ignoring letter case, before the file is touched, so a duplicate throws
    // with nothing changed.
    for (const FieldDef& f : m_fields) {
        if (f.name.compare(field.name, Qt::CaseInsensitive) == 0) {
            throw EngineError(
                EngineError::Other,
                QStringLiteral("El campo «%1» ya existe en %2.").arg(field.name, where()));
        }
    }
    // A loaded definition adds the column now. The savepoint makes the column and its properties
    // one unit that also nests inside a caller's transaction. The field enters m_fields only after
    // the file accepts it.
    if (auto c = m_connection.lock()) {
        c->exec(QStringLiteral("SAVEPOINT append_field"));
        try {
            c->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(QuoteName(m_name), QuoteName(field.name), typeText(field)));
            storeFieldProperties(*c, m_name, field);
            c->exec(QStringLiteral("RELEASE append_field"));
        } catch (...) {
            // ROLLBACK TO undoes the column and properties but leaves the savepoint open, so it
            // must still be released. schemaChanged runs on both paths because the ALTER may
            // already have run.
            c->exec(QStringLiteral("ROLLBACK TO append_field"));
            c->exec(QStringLiteral("RELEASE append_field"));
            c->schemaChanged();
            throw;
        }
        c->schemaChanged();
    }
    m_fields.push_back(field);
}

IndexDef TableDef::CreateIndex(const QString& name) const {
    IndexDef i;
    i.name = name;
    return i;
}

void TableDef::AppendIndex(const IndexDef& index) {
    if (auto c = m_connection.lock()) {
        // SQLite cannot add a primary key to a table that exists. A primary key can only be part
        // of a definition before createTable.
        if (index.primary) {
            throw EngineError(EngineError::Other,
                              QStringLiteral("No se puede añadir una clave principal a %1, que "
                                             "ya existe.")
                                  .arg(where()));
        }
        QStringList cols;
        for (const QString& f : index.fields)
            cols.append(QuoteName(f));
        // The index is made in the file under its prefixed name; IndexDef keeps the table's own
        // name.
        c->exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                         QuoteName(fileIndexName(m_name, index.name)), QuoteName(m_name),
                         cols.join(u", ")));
        c->schemaChanged();
    }
    m_indexes.push_back(index);
}

void TableDef::AppendProperty(const QString& field, const QString& name, const QString& value) {
    for (FieldDef& f : m_fields) {
        if (f.name.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        // Matches the first field by name, ignoring letter case. The file overwrites an earlier
        // value of the same name, while the in-memory list gains another entry.
        if (auto c = m_connection.lock())
            storeProperty(*c, m_name, f.name, name, value);
        f.properties.emplace_back(name, value);
        return;
    }
    Fields(field); // throws: no such field
}

// Fields go in order, then each primary index as a named constraint. Keeping the name in the
// stored SQL is what lets RefreshIndexes find it again.
QString TableDef::createStatement() const {
    QStringList parts;
    for (const FieldDef& f : m_fields)
        parts.append(QuoteName(f.name) + u' ' + typeText(f));
    for (const IndexDef& i : m_indexes) {
        if (!i.primary)
            continue;
        QStringList cols;
        for (const QString& f : i.fields)
            cols.append(QuoteName(f));
        parts.append(QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                         .arg(QuoteName(i.name), cols.join(u", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteName(m_name), parts.join(u", "));
}

// Primary indexes are left out because createStatement already made them as constraints.
QStringList TableDef::indexStatements() const {
    QStringList out;
    for (const IndexDef& i : m_indexes) {
        if (i.primary)
            continue;
        QStringList cols;
        for (const QString& f : i.fields)
            cols.append(QuoteName(f));
        out.append(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                       .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(),
                            QuoteName(fileIndexName(m_name, i.name)), QuoteName(m_name),
                            cols.join(u", ")));
    }
    return out;
}

// Without a live connection the in-memory indexes stay as they are. Otherwise the list is rebuilt
// from the file.
void TableDef::RefreshIndexes() {
    auto c = m_connection.lock();
    if (!c)
        return;
    m_indexes.clear();
    Statement sql = c->prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' "
                                              "AND name = ?"));
    sql.bind({m_name});
    const QString create = sql.step() ? sql.value(0, FieldKind::Text).toString() : QString();
    static const QRegularExpression pkName(
        QStringLiteral(R"re(CONSTRAINT\s+"?([^"\s]+)"?\s+PRIMARY\s+KEY)re"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = pkName.match(create);
    // The primary key's name comes from the CONSTRAINT clause of the stored CREATE TABLE, and is
    // "PrimaryKey" when the table has none.
    const QString primaryName = m.hasMatch() ? m.captured(1) : QStringLiteral("PrimaryKey");

    bool primaryListed = false;
    Statement list = c->prepare(QStringLiteral("SELECT name, \"unique\", origin FROM "
                                               "pragma_index_list(?) ORDER BY seq DESC"));
    list.bind({m_name});
    while (list.step()) {
        IndexDef index;
        const QString name = list.value(0, FieldKind::Text).toString();
        index.unique = list.integer(1) != 0;
        // Origin "pk" marks the index SQLite makes for a PRIMARY KEY constraint. Its automatic
        // name is swapped for the constraint's name.
        index.primary = list.value(2, FieldKind::Text).toString() == u"pk";
        index.name = index.primary ? primaryName : tableIndexName(m_name, name);
        primaryListed = primaryListed || index.primary;
        Statement cols =
            c->prepare(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
        cols.bind({name});
        while (cols.step())
            index.fields.append(cols.value(0, FieldKind::Text).toString());
        m_indexes.push_back(index);
    }
    if (!primaryListed) {
        // An INTEGER PRIMARY KEY is the row number itself and has no index of its own.
        Statement pk =
            c->prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0"));
        pk.bind({m_name});
        // Only the first key column is read, and the key goes to the front of the list.
        if (pk.step()) {
            IndexDef index;
            index.name = primaryName;
            index.primary = index.unique = true;
            index.fields.append(pk.value(0, FieldKind::Text).toString());
            m_indexes.insert(m_indexes.begin(), index);
        }
    }
}

// Fields come in column order, with types read back from their declarations. Properties are read
// only when the properties table exists. AllowZeroLength sets its flag and others go to the list,
// while rows whose field is gone are ignored. Indexes are read last.
TableDef loadTableDef(const std::shared_ptr<Connection>& connection, const QString& name) {
    TableDef def;
    Connection& c = *connection;
    def.m_connection = connection;
    def.m_file = c.file();
    def.m_name = name;
    Statement cols =
        c.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"));
    cols.bind({name});
    while (cols.step()) {
        FieldDef f;
        f.name = cols.value(0, FieldKind::Text).toString();
        f.type = typeOfDeclared(cols.value(1, FieldKind::Text).toString(), &f.size);
        def.m_fields.push_back(f);
    }
    if (c.tableInfo(QLatin1String(PropertiesTable))) {
        Statement props = c.prepare(QStringLiteral("SELECT FieldName, Name, Value FROM %1 WHERE "
                                                   "ObjectName = ?")
                                        .arg(QLatin1String(PropertiesTable)));
        props.bind({name});
        while (props.step()) {
            const QString field = props.value(0, FieldKind::Text).toString();
            const QString prop = props.value(1, FieldKind::Text).toString();
            const QString value = props.value(2, FieldKind::Text).toString();
            for (FieldDef& f : def.m_fields) {
                if (f.name.compare(field, Qt::CaseInsensitive) != 0)
                    continue;
                if (prop.compare(u"AllowZeroLength", Qt::CaseInsensitive) == 0)
                    f.allowZeroLength = value == u"True";
                else
                    f.properties.emplace_back(prop, value);
            }
        }
    }
    def.RefreshIndexes();
    return def;
}

void createTable(Connection& c, const TableDef& def) {
    // The table is made first, then its other indexes, then the properties, which create the
    // properties table when it is missing. All of this runs in the caller's transaction.
    c.exec(def.createStatement());
    for (const QString& sql : def.indexStatements())
        c.exec(sql);
    for (const FieldDef& f : def.Fields())
        storeFieldProperties(c, def.Name(), f);
}

} // namespace hacendo::data
