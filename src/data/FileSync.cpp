/*
 * Opens the path with open(2) and flushes it with fsync, or, in StartWritingFile, only queues its
 * dirty pages with sync_file_range; each call opens and closes its own descriptor.
 */
#include "data/FileSync.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace hacendo::data {

namespace {

bool syncPath(const QString& path, int flags) {
    // O_CLOEXEC keeps the descriptor out of any child process started while it is open.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool SyncFile(const QString& path) {
    return syncPath(path, O_RDONLY);
}

bool StartWritingFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
    return true;
}

bool SyncDirectory(const QString& path) {
    return syncPath(path, O_RDONLY | O_DIRECTORY);
}

} // namespace hacendo::data
