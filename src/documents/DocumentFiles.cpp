/*
 * Tells document files from blank or missing paths, and picks a scan path that no entry links to.
 */
#include "documents/DocumentFiles.h"

#include "books/EntryQueries.h"

#include <QDir>
#include <QFileInfo>

namespace hacendo::documents {

bool IsDocumentFile(const QString& path) {
    if (path.trimmed().isEmpty())
        return false;
    return QFileInfo(path).isFile();
}

QString UnlinkedScanPath(data::Database& db, const QString& path) {
    if (!books::IsDocumentOfAnEntry(db, path))
        return path;
    const QFileInfo info(path);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // Counts up from 1 until a name is unlinked: with stem temppic and suffix .bmp it tries
    // temppic1.bmp, then temppic2.bmp.
    for (int n = 1;; ++n) {
        const QString numbered = info.dir().filePath(stem + QString::number(n) + suffix);
        if (!books::IsDocumentOfAnEntry(db, numbered))
            return numbered;
    }
}

} // namespace hacendo::documents
