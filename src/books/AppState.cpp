/*
 * Joins a file name onto the data folder.
 */
#include "books/AppState.h"

#include <QDir>

namespace hacendo {

QString AppState::FilePath(const QString& name) const {
    return QDir(ProgramDir).filePath(name);
}

} // namespace hacendo
