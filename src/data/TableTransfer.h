#pragma once

#include <QString>
#include <QStringList>

namespace hacendo::data {

// How a transfer of tables between two database files ended.
enum class TransferResult {
    Done,
    FileNotFound,  // either file is not there
    TableNotFound, // a table of the list is not in the database read from
    TableExists,   // the table is in the target already and overwriting is off
    ReadFailed,    // the database read from is damaged or is not a database
    WriteFailed,   // the target refused the change; it is left as it was
};

// Copies the tables named (found whatever their letter case) from the database file
// `fromPath` into `toPath`, all in one transaction on the target: afterwards either every
// table is there or the target is as it was. The source is read as one state. A table already
// in the target is replaced when `overwrite` is set. The new tables get the source's field
// names and plain field types only, never the definitions as the source writes them, so that
// nothing written in a file can make the other database run a statement of its choosing.
TransferResult CopyTables(const QString& fromPath, const QString& toPath, const QStringList& tables,
                          bool overwrite);

} // namespace hacendo::data
