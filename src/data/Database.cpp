#include "data/Database.h"

#include "data/FileSync.h"
#include "data/JetSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <sqlite3.h>

namespace hacendo::data {

namespace {

// Opens an SQLite connection with the program's settings: its SQL functions, a short wait
// on a locked file, and a rollback journal synced in full so that a committed change
// survives a crash.
std::shared_ptr<Connection> connect(const QString& path, int flags) {
    sqlite3* db = nullptr;
    // A connection is used by one thread only: SQLite need not lock it at every call.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw EngineError(EngineError::FileNotFound,
                          QStringLiteral("No se puede abrir el archivo «%1».").arg(path));
    }
    auto connection = std::make_shared<Connection>(db);
    jetsql::RegisterFunctions(db);
    sqlite3_busy_timeout(db, 2000);
    try {
        connection->exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        connection->exec(QStringLiteral("PRAGMA synchronous = FULL"));
        connection->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const EngineError& e) {
        if (e.number() == EngineError::NotADatabase) {
            throw EngineError(EngineError::NotADatabase,
                              QStringLiteral("El archivo «%1» no es una base de datos de Hacendo "
                                             "o está dañado.")
                                  .arg(path));
        }
        throw;
    }
    return connection;
}

// The answer of an integrity check: "ok" for a sound file. A check that cannot even read
// the file answers with the engine's error.
QString check(Connection& c, const char* pragma) {
    try {
        Statement st = c.prepare(QString::fromLatin1(pragma));
        QStringList lines;
        while (st.step())
            lines.append(st.value(0, FieldKind::Text).toString());
        return lines.join(u'\n');
    } catch (const EngineError& e) {
        return e.text();
    }
}

QString freeName(const QString& wanted) {
    QString name = wanted;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = wanted + QString::number(n);
    return name;
}

// Copies the rows of one table that can still be read, in row-number order. A damaged part
// of the file is stepped over by seeking further and further past the last row read.
void salvageTable(Connection& from, Connection& to, const QString& table) {
    Statement names =
        to.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    names.bind({table});
    QStringList columns;
    while (names.step())
        columns.append(QuoteName(names.value(0, FieldKind::Text).toString()));
    const QStringList marks(columns.size() + 1, QStringLiteral("?"));
    Statement insert =
        to.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
                       .arg(QuoteName(table), columns.join(u", "), marks.join(u", ")));
    bool started = false;
    qint64 last = 0;
    qint64 skip = 0;
    for (int attempt = 0; attempt < 64; ++attempt) {
        try {
            Statement read = from.prepare(
                QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid > ? ORDER BY rowid")
                    .arg(QuoteName(table)));
            read.bind(1, started ? qlonglong(last + skip) : std::numeric_limits<qlonglong>::min());
            while (read.step()) {
                QVariantList values;
                for (int i = 0; i <= columns.size(); ++i)
                    values.append(read.value(i, FieldKind::Other));
                insert.reset();
                insert.bind(values);
                insert.step();
                last = read.integer(0);
                started = true;
                skip = 0;
            }
            return;
        } catch (const EngineError&) {
            started = true;
            skip = skip == 0 ? 1 : skip * 4;
        }
    }
}

} // namespace

Database::Database(QString path, std::shared_ptr<Connection> connection)
    : m_path(std::move(path)), m_connection(std::move(connection)) {}

Database::~Database() {
    Close();
}

std::unique_ptr<Database> Database::OpenDatabase(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        throw EngineError(EngineError::FileNotFound,
                          QStringLiteral("No se encuentra el archivo «%1».").arg(path));
    }
    auto connection = connect(path, SQLITE_OPEN_READWRITE);
    return std::unique_ptr<Database>(new Database(path, std::move(connection)));
}

std::unique_ptr<Database> Database::CreateDatabase(const QString& path) {
    if (QFileInfo::exists(path)) {
        throw EngineError(EngineError::DatabaseExists,
                          QStringLiteral("La base de datos «%1» ya existe.").arg(path));
    }
    auto connection = connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    return std::unique_ptr<Database>(new Database(path, std::move(connection)));
}

bool Database::IsOpen() const {
    return m_connection != nullptr;
}

void Database::Close() {
    if (!m_connection)
        return;
    if (m_transactionDepth > 0) {
        try {
            m_connection->exec(QStringLiteral("ROLLBACK"));
        } catch (const EngineError&) {
            // Closing discards the open transaction either way.
        }
        m_transactionDepth = 0;
    }
    m_connection.reset();
}

static Connection& open(const std::shared_ptr<Connection>& c, const QString& path) {
    if (!c) {
        throw EngineError(EngineError::DatabaseClosed,
                          QStringLiteral("La base de datos «%1» está cerrada.").arg(path));
    }
    return *c;
}

Recordset Database::OpenRecordset(const QString& source, RecordsetType type,
                                  const QVariantList& params) {
    open(m_connection, m_path);
    return Recordset::open(m_connection, source, type, params);
}

int Database::Execute(const QString& sql, const QVariantList& params) {
    Connection& c = open(m_connection, m_path);
    c.exec(jetsql::Translate(sql), params);
    return c.changes();
}

void Database::BeginTrans() {
    Connection& c = open(m_connection, m_path);
    c.exec(m_transactionDepth == 0 ? QStringLiteral("BEGIN")
                                   : QStringLiteral("SAVEPOINT t%1").arg(m_transactionDepth));
    ++m_transactionDepth;
}

void Database::CommitTrans() {
    Connection& c = open(m_connection, m_path);
    if (m_transactionDepth == 0) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("No hay ninguna transacción que confirmar."));
    }
    const int depth = m_transactionDepth - 1;
    try {
        c.exec(depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE t%1").arg(depth));
    } catch (const EngineError&) {
        // A commit that fails leaves nothing half-written: the whole transaction goes back.
        try {
            c.exec(QStringLiteral("ROLLBACK"));
        } catch (const EngineError&) {
        }
        m_transactionDepth = 0;
        c.schemaChanged();
        throw;
    }
    m_transactionDepth = depth;
}

void Database::Rollback() {
    Connection& c = open(m_connection, m_path);
    if (m_transactionDepth == 0) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("No hay ninguna transacción que deshacer."));
    }
    const int depth = m_transactionDepth - 1;
    if (depth == 0) {
        c.exec(QStringLiteral("ROLLBACK"));
    } else {
        c.exec(QStringLiteral("ROLLBACK TO t%1").arg(depth));
        c.exec(QStringLiteral("RELEASE t%1").arg(depth));
    }
    m_transactionDepth = depth;
    c.schemaChanged();
}

std::vector<TableDef> Database::TableDefs() {
    Connection& c = open(m_connection, m_path);
    Statement st = c.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT GLOB 'sqlite_*' "
        "AND name NOT GLOB 'MSys*' ORDER BY rowid"));
    QStringList names;
    while (st.step())
        names.append(st.value(0, FieldKind::Text).toString());
    std::vector<TableDef> defs;
    for (const QString& name : names)
        defs.push_back(loadTableDef(m_connection, name));
    return defs;
}

TableDef Database::TableDefs(const QString& name) {
    Connection& c = open(m_connection, m_path);
    const TableInfo* info = c.tableInfo(name);
    if (!info || info->name.startsWith(QLatin1String("MSys"))) {
        throw EngineError(EngineError::ItemNotFound,
                          QStringLiteral("No existe la tabla «%1».").arg(name));
    }
    return loadTableDef(m_connection, info->name);
}

TableDef Database::CreateTableDef(const QString& name) {
    return TableDef(name);
}

void Database::AppendTableDef(const TableDef& def) {
    Connection& c = open(m_connection, m_path);
    if (c.tableInfo(def.Name())) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("La tabla «%1» ya existe.").arg(def.Name()));
    }
    c.exec(QStringLiteral("SAVEPOINT append_table"));
    try {
        createTable(c, def);
        c.exec(QStringLiteral("RELEASE append_table"));
    } catch (...) {
        c.exec(QStringLiteral("ROLLBACK TO append_table"));
        c.exec(QStringLiteral("RELEASE append_table"));
        c.schemaChanged();
        throw;
    }
    c.schemaChanged();
}

void Database::CompactDatabase(const QString& source, const QString& destination) {
    if (QFileInfo::exists(destination)) {
        throw EngineError(EngineError::DatabaseExists,
                          QStringLiteral("El archivo «%1» ya existe.").arg(destination));
    }
    auto db = OpenDatabase(source);
    db->connection()->exec(QStringLiteral("VACUUM INTO ?"), {destination});
    db->Close();
    if (!SyncFile(destination)) {
        throw EngineError(
            EngineError::IoError,
            QStringLiteral("No se ha podido escribir en el disco «%1».").arg(destination));
    }
}

void Database::RepairDatabase(const QString& path) {
    auto damaged = OpenDatabase(path);
    Connection& old = *damaged->connection();
    if (check(old, "PRAGMA quick_check") == u"ok")
        return;
    try {
        old.exec(QStringLiteral("REINDEX"));
        if (check(old, "PRAGMA integrity_check") == u"ok")
            return;
    } catch (const EngineError&) {
        // The tables themselves are damaged: copy what can be read.
    }

    const QString fresh = path + QStringLiteral(".reparando");
    QFile::remove(fresh);
    {
        auto copy = CreateDatabase(fresh);
        Connection& to = *copy->connection();
        to.exec(QStringLiteral("BEGIN"));
        Statement schema = old.prepare(
            QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                           "name NOT GLOB 'sqlite_*' ORDER BY type = 'table' DESC, rowid"));
        QStringList tables;
        QStringList indexes;
        while (schema.step()) {
            const QString sql = schema.value(2, FieldKind::Text).toString();
            if (schema.value(0, FieldKind::Text).toString() == u"table") {
                to.exec(sql);
                tables.append(schema.value(1, FieldKind::Text).toString());
            } else {
                indexes.append(sql);
            }
        }
        for (const QString& table : tables)
            salvageTable(old, to, table);
        for (const QString& sql : indexes) {
            try {
                to.exec(sql);
            } catch (const EngineError&) {
                // A unique index that the salvaged rows break is left out; no row is dropped.
            }
        }
        to.exec(QStringLiteral("COMMIT"));
        if (check(to, "PRAGMA integrity_check") != u"ok") {
            copy->Close();
            QFile::remove(fresh);
            throw EngineError(
                EngineError::NotADatabase,
                QStringLiteral("No se ha podido reparar la base de datos «%1».").arg(path));
        }
    }
    damaged->Close();
    SyncFile(fresh);
    const QString kept = freeName(path + QStringLiteral(".dañado"));
    if (!QFile::rename(path, kept) || !QFile::rename(fresh, path)) {
        throw EngineError(EngineError::IoError,
                          QStringLiteral("No se ha podido sustituir la base de datos dañada «%1»; "
                                         "la copia reparada está en «%2».")
                              .arg(path, fresh));
    }
    SyncDirectory(QFileInfo(path).absolutePath());
}

} // namespace hacendo::data
