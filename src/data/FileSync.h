#pragma once

#include <QString>

// Making written files survive a crash or power cut.
namespace hacendo::data {

// Flushes a written file to the disk; false when it cannot be opened or flushed.
bool SyncFile(const QString& path);
// Flushes a folder's entries, so that a file created or renamed in it stays.
bool SyncDirectory(const QString& path);

} // namespace hacendo::data
