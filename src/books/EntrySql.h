#pragma once

#include "books/Entry.h"
#include "data/Connection.h"

#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

namespace hacendo::data {
class Database;
}

// What posting and moving share on the SQL side: the open connection of a database, the
// fields an entry table has, and an entry's values made ready for them. Windows use the
// functions of Entries.h and History.h instead.
namespace hacendo::books::sql {

// The database's connection, kept alive by the caller while it works even if the database is
// closed meanwhile; throws EngineError when the database is closed already.
std::shared_ptr<data::Connection> ConnectionOf(data::Database& db);

// The fields of the journal or the history as the file has them.
struct EntryTable {
    QString quotedName;
    QString place; // "de la tabla «apuntes» del archivo «…»", for messages
    std::vector<data::ColumnInfo> columns; // the entry's fields, path included where present

    // The quoted names of the fields from `first` on, separated by commas.
    QString fieldList(int first = 0) const;
    // As many '?' as fields from `first` on.
    QString marks(int first = 0) const;
    int fieldCount() const { return int(columns.size()); }
    // The quoted name of the entry number field.
    QString number() const { return data::QuoteName(columns.front().name); }
};
// Throws EngineError when the table is missing or lacks entry fields.
EntryTable Describe(data::Connection& connection, Book book);

// The entry's values for the fields from `first` on, converted and checked as the engine does
// for a record set (a text too long for its field is refused with the engine's message).
QVariantList Values(const EntryTable& table, const Entry& entry, int first = 0);

// The highest entry number over both books plus one, as an SQL expression.
QString NextNumberExpression();

} // namespace hacendo::books::sql
