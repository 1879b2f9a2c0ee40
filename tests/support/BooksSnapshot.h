#pragma once

#include <QStringList>

namespace hacendo::data {
class Database;
}

namespace hacendo::test {

// Every row of every table of a company file but the steps of undo, each value with its
// stored type ("apuntes|5|'2004-03-05'|'LUZ'|...|10.0|..."), table by table, sorted: two
// snapshots are equal only when the books, the bin, the schedules and the imported statements
// are exactly as they were.
QStringList BooksSnapshot(data::Database& db);

} // namespace hacendo::test
