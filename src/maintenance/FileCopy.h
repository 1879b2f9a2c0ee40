#pragma once

#include <QString>
#include <QStringList>

// Copying the program's files whole: a database as one committed state (see
// data::CopyDatabasePages), even while the file is being written; any other file byte for byte.
// A copy is written under a temporary name beside its target, flushed to the disk and only then
// renamed over the target, so that a copy cut short never replaces a good one.
namespace hacendo::maintenance {

// Copies `from` to `to`, replacing `to`. Throws data::EngineError with a Spanish text naming
// the file when the copy cannot be made; `to` is then left as it was.
void CopyDatabaseFile(const QString& from, const QString& to);

// The same copy in steps, for several databases copied together: written under its temporary
// name, then flushed, then put in place; the caller flushes the folder once all are in place.
// Each step throws as CopyDatabaseFile does, and a copy that fails a step leaves no temporary.
struct PendingCopy {
    QString from, to, temporary;
};
PendingCopy WriteDatabaseCopy(const QString& from, const QString& to);
void FlushCopy(const PendingCopy& copy);
void PlaceCopy(const PendingCopy& copy);
// Removes the temporary of a copy that will not be put in place.
void DropCopy(const PendingCopy& copy);

// Copies a file that no connection holds open byte for byte, the same way.
void CopyPlainFile(const QString& from, const QString& to);

// The files of a folder whose names match "*.mdb" (letter case ignored), by name; names only.
QStringList DatabaseFiles(const QString& folder);

// The temporary name a copy to `target` is written under.
QString CopyingName(const QString& target);

// A path as the user reads it in messages.
QString Shown(const QString& path);

} // namespace hacendo::maintenance
