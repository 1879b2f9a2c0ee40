#pragma once

#include <QHash>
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

// Sets the counts' triggers aside, inside a transaction, for work on many rows that knows how
// many rows each statement added or took away: its statements then pay nothing per row for
// the counts. putBack() writes those counts and makes the triggers again in the same
// transaction, so no other program ever sees the file without them; a transaction given up
// takes both changes back. On a file without the counts whole it does nothing.
class CountsSetAside final {
public:
    // Throws EngineError when the file cannot be written.
    explicit CountsSetAside(Connection& c);
    CountsSetAside(const CountsSetAside&) = delete;
    CountsSetAside& operator=(const CountsSetAside&) = delete;

    // Rows added to the book's table since (taken away when below zero).
    void add(const QString& bookTable, qint64 rows);
    // Writes the counts and makes the triggers again; called before the transaction commits.
    // Throws EngineError.
    void putBack();

private:
    Connection& m_c;
    bool m_aside = false;
    QHash<QString, qint64> m_added; // by the book's table in lower case
};

} // namespace hacendo::data
