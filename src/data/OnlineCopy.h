#pragma once

#include <QString>

namespace hacendo::data {

// How an online copy of a database file ended.
enum class OnlineCopyResult {
    Copied,       // the copy is whole at the target and its connection closed
    NotADatabase, // the source cannot be read as a database: nothing is left at the target
    // The source carries a change cut short (its journal beside it) that cannot be rolled back
    // where it lies, because the file or its folder cannot be written: nothing is left at the
    // target. Copy the file and its journal byte for byte and roll the copy back instead.
    InterruptedReadOnly,
    Failed, // the copy could not be made; the reason says why, in Spanish
};

// Copies the database file `from` into the new file `to`: its bytes in big blocks, read through
// SQLite's own handle of the file (a file in WAL mode goes page by page through SQLite's online
// backup instead). A change cut short by a crash or a power cut is rolled back first, as any
// opening for writing does, so the copy is the last committed state; a file that cannot be
// written is read as it is. The source is read under one read lock from start to end, so the
// copy is the file as one transaction left it, even while another program writes to it. The
// copy has no journal of its own and is not flushed: the caller flushes it and puts it in place.
OnlineCopyResult CopyDatabasePages(const QString& from, const QString& to, QString& reason);

// Rolls back the change cut short in the database file at `path` whose journal lies beside it,
// by opening it for writing and reading its schema. False, with the reason, when it cannot.
bool RollBackInterruptedChange(const QString& path, QString& reason);

} // namespace hacendo::data
