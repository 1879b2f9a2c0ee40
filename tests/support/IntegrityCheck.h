#pragma once

#include <QString>

namespace hacendo::test {

// SQLite's integrity check of a database file: "ok" when the file is sound, otherwise the
// problems it lists (or why the file cannot be read). A journal left by a killed writer is
// rolled back first, as any connection does on opening.
QString IntegrityCheck(const QString& path);

} // namespace hacendo::test
