#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Exported files read back the way a spreadsheet reads them, for the tests to compare with
// what the program showed.
namespace hacendo::test {

// A CSV file: whether it starts with a UTF-8 byte-order mark, and its fields line by line,
// quotes taken off.
struct CsvFile {
    bool bom = false;
    QList<QStringList> lines;
};
CsvFile ReadCsv(const QString& path, QChar separator = u';');

// An OpenDocument spreadsheet: how its zip begins and what its first sheet holds. Cells are
// a double for a numeric cell, a QDate for a date cell, a QString for a text cell and an
// invalid QVariant for an empty one.
struct OdsFile {
    bool opened = false;
    bool mimetypeFirstAndStored = false; // "mimetype" at offset 30, its text right after it
    QStringList entries;                 // file names in the zip, in order
    QString manifest;
    QString sheetName;
    QList<QList<QVariant>> rows; // the heading row first
};
OdsFile ReadOds(const QString& path);

} // namespace hacendo::test
