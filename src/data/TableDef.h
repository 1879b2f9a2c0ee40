#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace hacendo::data {

class Connection;

// Field types by the classic engine's numbers, as CreateField takes them.
enum FieldType {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbMemo = 12,
};

// A text field made without a size holds up to this many characters.
inline constexpr int DefaultTextSize = 255;

// A field of a table definition, with its data-definition properties.
struct FieldDef {
    QString name;
    int type = dbText;
    int size = 0; // text fields only
    bool allowZeroLength = false;
    std::vector<std::pair<QString, QString>> properties; // e.g. {"InputMask", "Password"}

    QString Property(const QString& propertyName) const;
};

struct IndexDef {
    QString name;
    bool primary = false;
    bool unique = false;
    QStringList fields;
};

// A table's definition: its fields in order, its indexes and the fields' properties. A new
// definition is built with CreateField and CreateIndex and created by
// Database::AppendTableDef; one that was read from a database changes it at once
// (AppendField adds a column, AppendProperty stores a field property).
class TableDef final {
public:
    explicit TableDef(QString name = QString()) : m_name(std::move(name)) {}

    const QString& Name() const { return m_name; }

    FieldDef CreateField(const QString& name, int type, int size = 0) const;
    void AppendField(const FieldDef& field);
    const std::vector<FieldDef>& Fields() const& { return m_fields; }
    std::vector<FieldDef> Fields() && { return std::move(m_fields); }
    // A field by name (letter case ignored); throws ItemNotFound when there is none.
    const FieldDef& Fields(const QString& name) const;

    IndexDef CreateIndex(const QString& name) const;
    void AppendIndex(const IndexDef& index);
    const std::vector<IndexDef>& Indexes() const& { return m_indexes; }
    std::vector<IndexDef> Indexes() && { return std::move(m_indexes); }
    void RefreshIndexes();

    // A text property of a field, such as InputMask.
    void AppendProperty(const QString& field, const QString& name, const QString& value);

    // The statement that creates this table, and those that create its other indexes.
    QString createStatement() const;
    QStringList indexStatements() const;

private:
    friend TableDef loadTableDef(const std::shared_ptr<Connection>& connection,
                                 const QString& name);
    // The table, and its file once it exists, for messages.
    QString where() const;

    std::weak_ptr<Connection> m_connection; // empty until the table exists
    QString m_file;
    QString m_name;
    std::vector<FieldDef> m_fields;
    std::vector<IndexDef> m_indexes;
};

// The definition of an existing table, bound to its connection.
TableDef loadTableDef(const std::shared_ptr<Connection>& connection, const QString& name);
// Creates a new table from its definition (inside the caller's transaction).
void createTable(Connection& connection, const TableDef& def);

// The table that keeps field properties; the engine hides it from the table list.
inline constexpr const char* PropertiesTable = "MSysProperties";

} // namespace hacendo::data
