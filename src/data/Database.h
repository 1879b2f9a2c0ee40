#pragma once

#include "data/EngineError.h"
#include "data/Recordset.h"
#include "data/TableDef.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace hacendo::data {

class Connection;
struct FileChanges;

// An open database file: the classic desktop engine's Database object on an SQLite file.
// Statements are written in the program's own SQL dialect (see JetSql.h); text that comes
// from the user is passed as a bound parameter ('?') and never spliced into the statement.
class Database final {
public:
    // Opens an existing file for reading and writing. Throws EngineError when the file is
    // missing or is not a database.
    static std::unique_ptr<Database> OpenDatabase(const QString& path);
    // Creates a new, empty database file; fails when the file exists.
    static std::unique_ptr<Database> CreateDatabase(const QString& path);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& Name() const { return m_path; }
    bool IsOpen() const;
    // Closes the file. Record sets opened on it fail from now on with a clear error.
    void Close();

    // A table name (types Table and Dynaset open the whole table in key order) or SQL text.
    // ForwardOnly gives the same rows in the same order, read one at a time as it moves on.
    Recordset OpenRecordset(const QString& source, RecordsetType type = RecordsetType::Default,
                            const QVariantList& params = {});
    // Runs a statement that returns no rows; the number of rows it changed.
    int Execute(const QString& sql, const QVariantList& params = {});

    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool InTransaction() const { return m_transactionDepth > 0; }

    // The user tables, in creation order.
    std::vector<TableDef> TableDefs();
    // One table by name (letter case ignored); throws ItemNotFound when there is none.
    TableDef TableDefs(const QString& name);
    TableDef CreateTableDef(const QString& name);
    // Creates the table with its fields, indexes and field properties, all at once.
    void AppendTableDef(const TableDef& def);

    // Writes a compacted copy of a closed database file to a new file.
    static void CompactDatabase(const QString& source, const QString& destination);
    // Repairs a closed database file in place. A sound file is left as it is. Otherwise the
    // repaired file (its indexes built anew, or every row that can still be read copied into
    // a fresh file) takes the damaged one's place in one rename, and the damaged file is kept
    // beside it as "<file>.dañado" ("<file>.dañado2", ... when that name is taken). Throws,
    // leaving the file as it was, when not one table can be read.
    static void RepairDatabase(const QString& path);

    std::shared_ptr<Connection> connection() const { return m_connection; }
    // Hears of every change committed to this file from now on, with the rows it touched;
    // see Connection::setChangeListener.
    void setChangeListener(std::function<void(const FileChanges&)> listener);

private:
    explicit Database(QString path, std::shared_ptr<Connection> connection);

    QString m_path;
    std::shared_ptr<Connection> m_connection;
    int m_transactionDepth = 0;
};

} // namespace hacendo::data
