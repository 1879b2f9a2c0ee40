#include "data/Database.h"

#include "data/FileSync.h"
#include "data/JetSql.h"
#include "data/SalvageReader.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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
        // What a file carries in its schema (a view, a trigger, a field's default) never calls
        // a function that could reach beyond the file.
        connection->exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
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

// Removes a copy being made by an earlier repair that was stopped, with its journal: a journal
// left beside a new file of the same name would be played back into it.
void removeUnfinished(const QString& repaired) {
    QFile::remove(repaired + QStringLiteral("-journal"));
    QFile::remove(repaired);
}

// The repaired copy is written without a journal and without waiting for the disk: it is of
// use only once it is whole, checked and flushed, and a copy left unfinished is thrown away.
void writeFreely(Connection& c) {
    c.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    c.exec(QStringLiteral("PRAGMA synchronous = OFF"));
}

// Copies a file byte for byte to a new name; false when that fails. Unlike QFile::copy it
// leaves no temporary file of another name behind if the process is stopped halfway. The
// caller flushes the copy to the disk when it needs it there.
bool copyFile(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    for (;;) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    out.close();
    return in.error() == QFileDevice::NoError && out.error() == QFileDevice::NoError;
}

// Makes the repaired copy from a byte copy of the damaged file with its indexes built anew;
// false when that does not give a sound file (the tables themselves are damaged).
bool rebuildIndexes(const QString& path, const QString& repaired) {
    if (!copyFile(path, repaired))
        return false;
    try {
        auto copy = Database::OpenDatabase(repaired);
        Connection& c = *copy->connection();
        writeFreely(c);
        c.exec(QStringLiteral("REINDEX"));
        return check(c, "PRAGMA integrity_check") == u"ok";
    } catch (const EngineError&) {
        return false;
    }
}

// Whether a schema statement read from a damaged file is the kind its entry says it is, so that
// nothing else found in the file is ever run.
bool createsItsKind(const SchemaEntry& entry) {
    static const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+(UNIQUE\s+)?(\w+)\s)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = create.match(entry.sql);
    return m.hasMatch() && m.captured(2).compare(entry.type, Qt::CaseInsensitive) == 0;
}

// Copies the rows of one table that the salvage reader can still read into the same table of
// the fresh file, under their own row numbers.
void copyRows(SalvageReader& reader, Connection& to, const QString& table, qint64 rootPage) {
    const TableInfo* info = to.tableInfo(table);
    if (!info)
        return;
    const int columns = int(info->columns.size());
    int key = -1; // the column that is the row number itself
    for (int i = 0; i < columns; ++i) {
        if (info->columns[size_t(i)].rowidKey)
            key = i;
    }
    // One statement for each number of values a row can have: rows written before a column
    // was added have fewer, and the rest take the column's default.
    std::vector<std::optional<Statement>> inserts(size_t(columns) + 1);
    auto insertFor = [&](int values) -> Statement& {
        std::optional<Statement>& st = inserts[size_t(values)];
        if (!st) {
            QStringList names;
            if (key < 0)
                names.append(QStringLiteral("rowid"));
            for (int i = 0; i < values; ++i)
                names.append(QuoteName(info->columns[size_t(i)].name));
            if (key >= values)
                names.append(QuoteName(info->columns[size_t(key)].name));
            const QStringList marks(names.size(), QStringLiteral("?"));
            st.emplace(
                to.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                               .arg(QuoteName(info->name), names.join(u", "), marks.join(u", "))));
        }
        return *st;
    };
    reader.readTable(rootPage, [&](qint64 rowid, const QVariantList& values) {
        if (values.size() > columns)
            return; // not a row of this table
        Statement& st = insertFor(int(values.size()));
        st.reset();
        int at = 1;
        if (key < 0)
            st.bind(at++, qlonglong(rowid));
        for (int i = 0; i < values.size(); ++i)
            st.bind(at++, i == key ? QVariant(qlonglong(rowid)) : values[i]);
        if (key >= values.size())
            st.bind(at++, qlonglong(rowid));
        try {
            st.step();
        } catch (const EngineError&) {
            // A value the table cannot hold: that row is left out, the others go on.
        }
    });
}

// Writes into a fresh file every table of the damaged one whose definition can be read, with
// every row that can still be read, then its indexes. Throws when not one table can be read:
// a file without tables is no repair.
void salvageInto(const QString& path, const QString& repaired) {
    SalvageReader reader(path);
    const std::vector<SchemaEntry> schema = reader.schema();
    auto copy = Database::CreateDatabase(repaired);
    Connection& to = *copy->connection();
    writeFreely(to);
    to.exec(QStringLiteral("BEGIN"));
    std::vector<const SchemaEntry*> tables;
    for (const SchemaEntry& entry : schema) {
        // The quick search's tables hold only what the books give again: the next search
        // makes them anew rather than trusting what a damaged file kept of them.
        if (entry.type != u"table" || entry.name.startsWith(u"sqlite_", Qt::CaseInsensitive) ||
            !createsItsKind(entry) || schema::IsSearchIndexTable(entry.name))
            continue;
        try {
            to.exec(entry.sql);
            tables.push_back(&entry);
        } catch (const EngineError&) {
            // A definition that was garbled: its rows have nowhere to go.
        }
    }
    if (tables.empty()) {
        copy->Close();
        removeUnfinished(repaired);
        throw EngineError(EngineError::NotADatabase,
                          QStringLiteral("No se ha podido reparar la base de datos «%1»: no se "
                                         "puede leer ninguna de sus tablas. El archivo queda "
                                         "como estaba.")
                              .arg(path));
    }
    to.schemaChanged();
    for (const SchemaEntry* table : tables)
        copyRows(reader, to, table->name, table->rootPage);
    for (const SchemaEntry& entry : schema) {
        // Indexes only: none of the triggers found is run. The books' counts come without
        // theirs, so the next opening counts the salvaged rows afresh.
        if (entry.type != u"index" || !createsItsKind(entry))
            continue;
        try {
            to.exec(entry.sql);
        } catch (const EngineError&) {
            // A unique index that the salvaged rows break is left out; no row is dropped.
        }
    }
    to.exec(QStringLiteral("COMMIT"));
    if (check(to, "PRAGMA integrity_check") != u"ok") {
        copy->Close();
        removeUnfinished(repaired);
        throw EngineError(EngineError::NotADatabase,
                          QStringLiteral("No se ha podido reparar la base de datos «%1». El "
                                         "archivo queda como estaba.")
                              .arg(path));
    }
}

// Keeps the damaged file under the first free name "<file>.dañado", "<file>.dañado2", ... as a
// second name of the same file, or as a copy where the disk has no second names. A repair
// stopped after this step has already kept it, and it is not kept twice.
void keepDamaged(const QString& path) {
    const QByteArray from = QFile::encodeName(path);
    struct stat original {};
    if (::stat(from.constData(), &original) != 0) {
        throw EngineError(EngineError::FileNotFound,
                          QStringLiteral("No se encuentra el archivo «%1».").arg(path));
    }
    for (int n = 1; n < 1000; ++n) {
        const QString kept =
            path + QStringLiteral(".dañado") + (n > 1 ? QString::number(n) : QString());
        const QByteArray to = QFile::encodeName(kept);
        struct stat existing {};
        if (::stat(to.constData(), &existing) == 0) {
            if (existing.st_dev == original.st_dev && existing.st_ino == original.st_ino)
                return;
            continue;
        }
        if (::link(from.constData(), to.constData()) == 0)
            return;
        if (errno == EEXIST)
            continue;
        // The copy takes the kept name only when it is whole.
        const QString partial = kept + QStringLiteral(".parcial");
        QFile::remove(partial);
        if (copyFile(path, partial) && SyncFile(partial) &&
            ::rename(QFile::encodeName(partial).constData(), to.constData()) == 0)
            return;
        QFile::remove(partial);
        break;
    }
    throw EngineError(EngineError::IoError,
                      QStringLiteral("No se ha podido guardar una copia del archivo dañado «%1»; "
                                     "no se ha cambiado nada.")
                          .arg(path));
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

void Database::setChangeListener(std::function<void(const FileChanges&)> listener) {
    if (m_connection)
        m_connection->setChangeListener(std::move(listener));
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
                          QStringLiteral("No hay ninguna transacción que confirmar en la base de "
                                         "datos «%1».")
                              .arg(m_path));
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
                          QStringLiteral("No hay ninguna transacción que deshacer en la base de "
                                         "datos «%1».")
                              .arg(m_path));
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
        throw EngineError(
            EngineError::ItemNotFound,
            QStringLiteral("No existe la tabla «%1» en el archivo «%2».").arg(name, m_path));
    }
    return loadTableDef(m_connection, info->name);
}

TableDef Database::CreateTableDef(const QString& name) {
    return TableDef(name);
}

void Database::AppendTableDef(const TableDef& def) {
    Connection& c = open(m_connection, m_path);
    if (c.tableInfo(def.Name())) {
        throw EngineError(
            EngineError::Other,
            QStringLiteral("La tabla «%1» ya existe en el archivo «%2».").arg(def.Name(), m_path));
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
    if (!QFileInfo(path).isFile()) {
        throw EngineError(EngineError::FileNotFound,
                          QStringLiteral("No se encuentra el archivo «%1».").arg(path));
    }
    // The engine looks first: opening the file plays back a change left unfinished beside it,
    // and a sound file is left exactly as it is.
    try {
        auto db = OpenDatabase(path);
        if (check(*db->connection(), "PRAGMA quick_check") == u"ok")
            return;
    } catch (const EngineError&) {
        // The engine cannot even read the file's schema; its pages are read one by one below.
    }

    // The repaired file is made under another name and only then takes the damaged one's
    // place, in one rename: at every moment one whole file or the other is there.
    const QString repaired = path + QStringLiteral(".reparando");
    removeUnfinished(repaired);
    if (!rebuildIndexes(path, repaired)) {
        removeUnfinished(repaired);
        salvageInto(path, repaired);
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!SyncFile(repaired) || !SyncDirectory(folder)) {
        throw EngineError(EngineError::IoError,
                          QStringLiteral("No se ha podido escribir en el disco «%1»; la base de "
                                         "datos dañada «%2» sigue como estaba.")
                              .arg(repaired, path));
    }
    keepDamaged(path);
    SyncDirectory(folder);
    if (::rename(QFile::encodeName(repaired).constData(), QFile::encodeName(path).constData()) !=
        0) {
        throw EngineError(EngineError::IoError,
                          QStringLiteral("No se ha podido sustituir la base de datos dañada «%1»; "
                                         "la copia reparada está en «%2».")
                              .arg(path, repaired));
    }
    SyncDirectory(folder);
}

} // namespace hacendo::data
