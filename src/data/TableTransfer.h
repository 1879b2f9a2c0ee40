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
    ForeignSchema, // the file from outside carries triggers or views: it is left untouched
};

// Which of the two files of a transfer comes from outside the program (another program made
// it) and is checked whole before anything is read from it or written to it.
enum class OutsideFile { Neither, Source, Target };

// What a transfer carries and how.
struct TableCopy {
    QStringList tables; // found in the source whatever their letter case
    bool overwrite = false;
    OutsideFile outside = OutsideFile::Neither;
    // A table of the source emptied in the very commit that changes the target (none when
    // empty, or when the source has no such table): SQLite commits the two files together, so
    // either both change or neither does, even when the program is stopped halfway.
    QString emptiedInSource;
};

// Copies the tables named from the database file `fromPath` into `toPath`, all in one
// transaction on the target: afterwards either every table is there or the target is as it
// was. The source is read as one state. A table already in the target is replaced when
// `overwrite` is set. The new tables get the source's field names and plain field types only,
// never the definitions as the source writes them, so that nothing written in a file can make
// the other database run a statement of its choosing; neither file's own functions are
// trusted either. A file from outside whose pages are damaged gives ReadFailed, one with
// triggers or views ForeignSchema.
TransferResult CopyTables(const QString& fromPath, const QString& toPath, const TableCopy& copy);

// Why the database file at `path`, from outside, cannot take part in a transfer, in Spanish
// and to follow the file's name: "está dañado (…)", "tiene lo que Hacendo no crea: …"; "" when
// it can, or when it cannot be opened at all.
QString OutsideFileProblem(const QString& path);

} // namespace hacendo::data
