#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// A table on its way out of the program: its headings and rows of typed cells, handed over one
// row at a time so that a table of a million rows never sits in memory.
namespace hacendo::exporting {

// One cell: a text, a number written with a fixed count of decimals, a date, or nothing.
struct Cell {
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
    int decimals = 0;
    QDate date;

    static Cell Text(QString text);
    static Cell Number(double value, int decimals);
    static Cell Date(const QDate& date);
};
using Row = std::vector<Cell>;

// Hands every row of the table, in order, to the function it is given.
using RowSource = std::function<void(const std::function<void(const Row&)>& take)>;

struct Table {
    QString title;        // the sheet's name in a spreadsheet
    QStringList headings; // the first row
    RowSource rows;
    qint64 expectedRows = 0; // for the progress shown; 0 when unknown
};

// The files a table can be written to.
enum class Format { Csv, Ods };

// How far a long export has got: rows written so far.
using Progress = std::function<void(qint64 rows)>;

struct Outcome {
    bool ok = false;
    qint64 rows = 0;
    QString error; // in Spanish, for the user, when not ok
};

// Writes the table to `path` in the format. The file appears whole or not at all: it is
// written beside the target under another name and put in its place once complete, so an
// export that fails leaves an existing file as it was.
Outcome WriteTable(const Table& table, Format format, const QString& path,
                   const Progress& progress = {});

// The format a file name asks for by its extension (".csv", ".ods", letter case aside).
std::optional<Format> FormatOfName(const QString& path);

} // namespace hacendo::exporting
