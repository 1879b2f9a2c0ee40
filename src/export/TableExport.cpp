/*
 * Builds typed cells, tells a format from a file's extension, and writes a table to disk through a
 * TableWriter. WriteTable opens a temporary file beside the target, lets the CSV or ODS writer
 * fill it while the table's RowSource hands rows over one at a time, then syncs it, sets its
 * permissions and renames it over the target. The rename comes only after begin, every row, finish
 * and the sync have all succeeded. Otherwise the temporary file is left for QTemporaryFile to
 * remove and the target stays untouched.
 */
#include "data/FileSync.h"
#include "data/Regional.h"
#include "export/Table.h"
#include "export/TableWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

namespace hacendo::exporting {

Cell Cell::Text(QString text) {
    Cell cell;
    cell.kind = Kind::Text;
    cell.text = std::move(text);
    return cell;
}

Cell Cell::Number(double value, int decimals) {
    Cell cell;
    cell.kind = Kind::Number;
    cell.number = value;
    cell.decimals = decimals;
    return cell;
}

Cell Cell::Date(const QDate& date) {
    Cell cell;
    cell.kind = Kind::Date;
    cell.date = date;
    return cell;
}

// The suffix is the text after the last dot, lowered: "Libro.CSV" gives Csv, while "copia.ods.bak"
// or a name with no dot gives nothing.
std::optional<Format> FormatOfName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    if (suffix == QLatin1String("ods"))
        return Format::Ods;
    return std::nullopt;
}

Outcome WriteTable(const Table& table, Format format, const QString& path,
                   const Progress& progress) {
    Outcome outcome;
    const QFileInfo target(path);
    // A name of our own beside the target, so that the finished file takes the target's place
    // in one step on the same disk.
    QTemporaryFile partial(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    // Failing here means the folder itself refused a new file, so the message names the folder
    // rather than the target.
    if (!partial.open()) {
        outcome.error =
            QStringLiteral("No se puede escribir en la carpeta %1\n%2")
                .arg(QDir::toNativeSeparators(target.absolutePath()), partial.errorString());
        return outcome;
    }
    // Only the path is kept and the handle closed, so the writer can open the file by name;
    // `partial` still owns the file and removes it when it goes out of scope unless told
    // otherwise.
    const QString partialPath = partial.fileName();
    partial.close();

    // Any format other than Csv gets the ODS writer.
    std::unique_ptr<TableWriter> writer =
        format == Format::Csv ? MakeCsvWriter(partialPath) : MakeOdsWriter(partialPath);
    bool ok = writer->begin(table);
    if (ok && table.rows) {
        // After the first failed row, later rows from the source are ignored. Progress is reported
        // at 10000, 20000 and so on, so a table under 10000 rows reports none.
        table.rows([&](const Row& row) {
            if (!ok)
                return;
            ok = writer->row(row);
            ++outcome.rows;
            if (progress && outcome.rows % 10000 == 0)
                progress(outcome.rows);
        });
    }
    // finish is called only when begin and every row succeeded.
    ok = ok && writer->finish();
    // The error text is read before the writer is destroyed, and destruction comes before the file
    // is synced and renamed.
    const QString writeError = writer->error();
    writer.reset();
    // A failed sync leaves writeError empty, which is why the message below falls back to a text
    // of its own.
    if (ok && !data::SyncFile(partialPath)) {
        ok = false;
    }
    if (ok) {
        // A temporary file is created readable by its owner only; this gives the exported file
        // owner read-write and read for everyone else.
        QFile::setPermissions(partialPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
        std::error_code error;
        // The rename replaces any existing target. If it fails, `partial` still removes the
        // temporary file on leaving.
        std::filesystem::rename(partialPath.toStdString(), target.absoluteFilePath().toStdString(),
                                error);
        if (error) {
            outcome.error = QStringLiteral("No se puede guardar %1\n%2")
                                .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                                     QString::fromStdString(error.message()));
            return outcome;
        }
        // The file now lives under the target's name, so `partial` must not try to remove anything
        // when it is destroyed.
        partial.setAutoRemove(false);
        // Syncs the folder so that the rename itself reaches the disk; its result does not change
        // the outcome.
        data::SyncDirectory(target.absolutePath());
        outcome.ok = true;
        return outcome;
    }
    outcome.error = QStringLiteral("No se puede escribir %1\n%2")
                        .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                             writeError.isEmpty() ? QStringLiteral("el disco no acepta los datos")
                                                  : writeError);
    return outcome;
}

} // namespace hacendo::exporting
