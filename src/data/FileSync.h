#pragma once

#include <QString>

// Making written files survive a crash or power cut.
namespace hacendo::data {

// Flushes a written file to the disk; false when it cannot be opened or flushed.
bool SyncFile(const QString& path);
// Starts writing a file to the disk without waiting for it: several files started this way and
// then flushed one by one reach the disk together, not one after the other. False when the
// file cannot be opened (a later SyncFile tells whether it reached the disk).
bool StartWritingFile(const QString& path);
// Flushes a folder's entries, so that a file created or renamed in it stays.
bool SyncDirectory(const QString& path);

} // namespace hacendo::data
