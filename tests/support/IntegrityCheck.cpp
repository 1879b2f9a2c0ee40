#include "IntegrityCheck.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>

namespace hacendo::test {

QString IntegrityCheck(const QString& path) {
    if (!QFile::exists(path))
        return QStringLiteral("no existe el archivo %1").arg(path);
    sqlite3* db = nullptr;
    // Opened read-write without the create flag, so a leftover journal can be rolled back and a
    // missing file is never created.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        // A failed open can still return a handle, which carries the message and must be closed.
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return why;
    }
    // Waits up to two seconds for another connection's lock rather than failing at once.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    QStringList lines;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            lines.append(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    }
    // A failed prepare or step adds its error after any lines already read.
    if (rc != SQLITE_DONE)
        lines.append(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return lines.join(u'\n');
}

} // namespace hacendo::test
