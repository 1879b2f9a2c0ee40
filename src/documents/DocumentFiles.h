#pragma once

#include <QString>

namespace hacendo::data {
class Database;
}

// The files of entries' document pictures.
namespace hacendo::documents {

// True when the path names an existing plain file, one a picture can be loaded from; false for
// "", a folder or a missing file.
bool IsDocumentFile(const QString& path);

// The file an acquisition into `path` may write without changing the picture of an entry
// that links to another scan: `path` itself unless an entry of the journal or the history
// links to it, otherwise the first numbered name beside it ("temppic1.bmp", "temppic2.bmp"
// ...) that no entry links to.
QString UnlinkedScanPath(data::Database& db, const QString& path);

} // namespace hacendo::documents
