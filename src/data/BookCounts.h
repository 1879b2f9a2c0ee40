#pragma once

#include <QString>
#include <optional>

namespace hacendo::data {

class Connection;
class Database;

// The rows of the journal and of the history, counted by triggers in the company file so
// that a window reads the count without walking the book.

// Makes the counts and their triggers in a file that lacks any of them (an older file, a
// repaired one, or one whose triggers another program dropped) and counts every book afresh,
// all in one transaction; a file that has them whole is not touched. A file that cannot be
// written now is left as it was, and its books are counted when asked. Never fails.
void KeepBookCounts(Database& db);

// The rows of the book's table as the file's counts hold them; none when the file lacks any
// of the counts' objects, or they are not exactly the program's, so that the caller counts the
// rows instead. Throws EngineError when the file cannot be read.
std::optional<qint64> StoredRowCount(Connection& c, const QString& bookTable);

} // namespace hacendo::data
