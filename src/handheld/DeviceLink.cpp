#include "handheld/DeviceLink.h"

#include "data/DataFolder.h"
#include "data/FileSync.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace hacendo::handheld {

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
    int result;
};

QString quoted(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

int open(const QString& path, int flags, Connection& c) {
    if (!QFileInfo(path).isFile())
        return DeviceFileNotFound;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, flags, nullptr) != SQLITE_OK)
        return ReadFailed;
    sqlite3_busy_timeout(c.db, 5000);
    sqlite3_exec(c.db,
                 "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; "
                 "PRAGMA trusted_schema = OFF",
                 nullptr, nullptr, nullptr);
    return DeviceOk;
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
        throw Failed{ReadFailed};
    const QByteArray name = wanted.toUtf8();
    sqlite3_bind_text(st.st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st.st);
    if (rc == SQLITE_ROW)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)));
    if (rc != SQLITE_DONE)
        throw Failed{ReadFailed};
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
        throw Failed{ReadFailed};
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
        throw Failed{ReadFailed};
    return columns;
}

// Copies one table of `from` into `to`, inside the transaction open on `to`.
void copyTable(sqlite3* from, sqlite3* to, const QString& wanted, bool overwrite) {
    const QString source = tableName(from, wanted);
    if (source.isEmpty())
        throw Failed{TableNotFound};
    const std::vector<Column> columns = columnsOf(from, source);
    const QString existing = tableName(to, wanted);
    if (!existing.isEmpty()) {
        if (!overwrite)
            throw Failed{TableExists};
        if (!exec(to, QStringLiteral("DROP TABLE %1").arg(quoted(existing))))
            throw Failed{WriteFailed};
    }
    QStringList definitions, names, marks;
    for (const Column& c : columns) {
        definitions.append((quoted(c.name) + u' ' + c.type).trimmed());
        names.append(quoted(c.name));
        marks.append(QStringLiteral("?"));
    }
    if (!exec(to,
              QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(source), definitions.join(u", "))))
        throw Failed{WriteFailed};

    Statement read(from,
                   QStringLiteral("SELECT %1 FROM %2").arg(names.join(u", "), quoted(source)));
    Statement write(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(source), names.join(u", "), marks.join(u", ")));
    if (!read.ok())
        throw Failed{ReadFailed};
    if (!write.ok())
        throw Failed{WriteFailed};
    const int n = int(columns.size());
    int rc;
    while ((rc = sqlite3_step(read.st)) == SQLITE_ROW) {
        sqlite3_reset(write.st);
        for (int i = 0; i < n; ++i)
            sqlite3_bind_value(write.st, i + 1, sqlite3_column_value(read.st, i));
        if (sqlite3_step(write.st) != SQLITE_DONE)
            throw Failed{WriteFailed};
    }
    if (rc != SQLITE_DONE)
        throw Failed{ReadFailed};
}

// Whether the handheld's file can be exchanged: DeviceOk, or ReadFailed when its pages are
// damaged, or ForeignSchema when it carries triggers or views; `why` says it in Spanish.
int checkDeviceFile(sqlite3* db, QString* why = nullptr) {
    Statement check(db, QStringLiteral("PRAGMA quick_check"));
    if (!check.ok()) {
        if (why)
            *why = QStringLiteral("no es una base de datos o está dañado");
        return ReadFailed;
    }
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(check.st)) == SQLITE_ROW)
        lines.append(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.st, 0))));
    if (rc != SQLITE_DONE || lines != QStringList{QStringLiteral("ok")}) {
        if (why)
            *why = QStringLiteral("está dañado (%1)").arg(lines.join(u' ').left(200));
        return ReadFailed;
    }
    const QStringList foreign =
        data::schema::ForeignObjects(db, data::schema::SchemaOwner::TablesOnly);
    if (!foreign.isEmpty()) {
        if (why)
            *why = data::schema::ForeignObjectsProblem(foreign);
        return ForeignSchema;
    }
    return DeviceOk;
}

// The name the desktop database goes by on the handheld's connection when one of its tables is
// emptied in the same commit.
const QString DesktopSchema = QStringLiteral("escritorio");

bool attach(sqlite3* db, const QString& path) {
    Statement st(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(DesktopSchema));
    if (!st.ok())
        return false;
    const QByteArray name = QFile::encodeName(path);
    sqlite3_bind_text(st.st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.st) == SQLITE_DONE &&
           exec(db, QStringLiteral("PRAGMA %1.synchronous = FULL").arg(DesktopSchema));
}

// Carries the tables from one database to the other in one transaction on the target. The
// handheld's file, either of the two, is checked before anything is read from it or written.
// `emptiedWithIt`, when given on a send to the handheld, names a table of the desktop database
// that is emptied in the very commit that changes the handheld's file: SQLite commits the two
// files together, so either both change or neither does.
int transfer(const QString& fromPath, const QString& toPath, const QString& tables, bool overwrite,
             bool fromHandheld, const QString& emptiedWithIt = {}) {
    const std::optional<QStringList> names = TableList(tables);
    if (!names)
        return BadTableList;
    Connection from, to;
    if (const int r = open(fromPath, SQLITE_OPEN_READONLY, from); r != DeviceOk)
        return r;
    if (const int r = open(toPath, SQLITE_OPEN_READWRITE, to); r != DeviceOk)
        return r;
    if (const int r = checkDeviceFile(fromHandheld ? from.db : to.db); r != DeviceOk)
        return r;
    QString emptied;
    if (!emptiedWithIt.isEmpty() && !fromHandheld) {
        try {
            emptied = tableName(from.db, emptiedWithIt);
        } catch (const Failed& f) {
            return f.result;
        }
        if (!emptied.isEmpty() && !attach(to.db, fromPath))
            return WriteFailed;
    }
    // The source is read as one state from start to end.
    if (!exec(from.db, QStringLiteral("BEGIN")) || !exec(to.db, QStringLiteral("BEGIN IMMEDIATE")))
        return WriteFailed;
    try {
        for (const QString& table : *names)
            copyTable(from.db, to.db, table, overwrite);
        // The reading ends before the desktop file is written through the other connection.
        exec(from.db, QStringLiteral("COMMIT"));
        if (!emptied.isEmpty() &&
            !exec(to.db, QStringLiteral("DELETE FROM %1.%2").arg(DesktopSchema, quoted(emptied))))
            throw Failed{WriteFailed};
    } catch (const Failed& f) {
        exec(to.db, QStringLiteral("ROLLBACK"));
        return f.result;
    }
    if (!exec(to.db, QStringLiteral("COMMIT"))) {
        exec(to.db, QStringLiteral("ROLLBACK"));
        return WriteFailed;
    }
    return DeviceOk;
}

// The handheld's file under its folder, or the result that says why it cannot be reached.
int handheldFile(const QString& handheldPath, QString& file) {
    const QString folder = data::DefaultDeviceFolder();
    if (!QFileInfo(folder).isDir())
        return DeviceNotConnected;
    const std::optional<QString> path = DeviceFilePath(folder, handheldPath);
    if (!path)
        return DevicePathRefused;
    file = *path;
    return DeviceOk;
}

} // namespace

QString DeviceFileProblem(const QString& handheldFilePath) {
    QString file;
    if (handheldFile(handheldFilePath, file) != DeviceOk)
        return {};
    Connection c;
    if (open(file, SQLITE_OPEN_READONLY, c) != DeviceOk)
        return {};
    QString why;
    if (checkDeviceFile(c.db, &why) == DeviceOk)
        return {};
    return QStringLiteral("El archivo «%1» de la PDA %2. No se ha pasado nada.")
        .arg(QDir::toNativeSeparators(file), why);
}

std::optional<QString> DeviceFilePath(const QString& deviceFolder, const QString& handheldPath) {
    QStringList parts;
    for (const QString& part :
         handheldPath.split(QRegularExpression(QStringLiteral(R"([\\/])")), Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..")
            return std::nullopt;
        parts.append(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    const QString root = QDir(deviceFolder).absolutePath();
    const QString path = QDir(root).filePath(parts.join(u'/'));
    // A link on the handheld must not lead to a file elsewhere on this computer.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    QFileInfo existing(path);
    while (!existing.exists() && existing.absoluteFilePath() != root)
        existing = QFileInfo(existing.absolutePath());
    const QString canonical = existing.canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonical.isEmpty() ||
        (canonical != canonicalRoot && !canonical.startsWith(canonicalRoot + u'/')))
        return std::nullopt;
    return path;
}

std::optional<QStringList> TableList(const QString& tables) {
    // Each table is a name and a field list, each ending in '.'; only whole tables are carried.
    if (!tables.endsWith(QStringLiteral("..")))
        return std::nullopt;
    const QStringList pieces = tables.left(tables.size() - 2).split(QStringLiteral(".."));
    QStringList names;
    for (const QString& name : pieces) {
        if (name.isEmpty() || name.contains(u'.'))
            return std::nullopt;
        names.append(name);
    }
    return names;
}

int DEVICETODESKTOP(const QString& desktopDatabase, const QString& tables, int /*synchronise*/,
                    int overwrite, const QString& handheldFilePath) {
    QString file;
    if (const int r = handheldFile(handheldFilePath, file); r != DeviceOk)
        return r;
    return transfer(file, desktopDatabase, tables, overwrite != 0, true);
}

int DESKTOPTODEVICE(const QString& desktopDatabase, const QString& tables, int /*synchronise*/,
                    int overwrite, const QString& handheldFilePath) {
    QString file;
    if (const int r = handheldFile(handheldFilePath, file); r != DeviceOk)
        return r;
    return transfer(desktopDatabase, file, tables, overwrite != 0, false);
}

int SendToDevice(const QString& desktopDatabase, const QString& tables,
                 const QString& handheldFilePath, const QString& emptiedWithIt) {
    QString file;
    if (const int r = handheldFile(handheldFilePath, file); r != DeviceOk)
        return r;
    return transfer(desktopDatabase, file, tables, true, false, emptiedWithIt);
}

} // namespace hacendo::handheld
