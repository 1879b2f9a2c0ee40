#pragma once

#include <QString>

namespace hacendo::data {

// How an online copy of a database file ended.
enum class OnlineCopyResult {
    Copied,       // the copy is whole at the target and its connection closed
    NotADatabase, // the source cannot be read as a database: nothing is left at the target
    Failed,       // the copy could not be made; the reason says why, in Spanish
};

// Copies the database file `from` page by page through SQLite's online backup into the new
// file `to`. The source is read under one read lock from start to end, so the copy is the file
// as one transaction left it, even while another program writes to it. The copy has no journal
// of its own and is not flushed: the caller flushes it and puts it in place.
OnlineCopyResult CopyDatabasePages(const QString& from, const QString& to, QString& reason);

} // namespace hacendo::data
