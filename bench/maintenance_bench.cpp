// Backing up and compacting a company of 10,000, 100,000 and 1,000,000 entries: the backup of
// the data folder's databases (each copied as one committed state, flushed and renamed into
// place, with the documents its entries link to) beside `cp` of the same files followed by
// `sync`, the two taking turns, best of five; and the compaction (the safety
// copy plus VACUUM INTO) beside `cp` of the file and the `sqlite3` shell's VACUUM INTO on the
// same file. A fifth of the entries are deleted first, so there is free space to drop. The
// closing backup (the automatic copy of the day: the same copies, put beside the others to be
// checked) is measured beside the same `cp` and `sync`, and so is the check that follows at the
// next start without keeping the user waiting (integrity_check of each copy, its day's name,
// the rotation). The other figures are the best of three runs.
#include "Timing.h"
#include "data/DataFolder.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/Backup.h"
#include "maintenance/Compaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>

using namespace hacendo;

namespace {

constexpr int Runs = 3;

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(why);
    }
}

// Fills company 1's journal with `count` entries, ten a day, and deletes every fifth one.
void fill(const QString& file, int count) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open");
    const QByteArray sql =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                       "i < %1) INSERT INTO apuntes SELECT i, date('1990-01-01', '+' || (i / 10) "
                       "|| ' days'), 'VAR', 'Apunte de prueba ' || i, i * 100, i * 0.6, "
                       "CASE WHEN i % 3 = 0 THEN 'I' ELSE 'G' END, '' FROM n")
            .arg(count)
            .toUtf8();
    exec(db, "BEGIN");
    exec(db, sql.constData());
    exec(db, "DELETE FROM apuntes WHERE apunte % 5 = 0");
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw std::runtime_error(("failed: " + program).toStdString());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("%10s  %10s  %10s  %10s  %10s  %10s  %14s  %14s\n", "entries", "file (MB)",
                "backup ms", "closing ms", "check ms", "cp+sync ms", "compaction ms",
                "cp+VACUUM ms");
    for (int count : {10000, 100000, 1000000}) {
        QTemporaryDir folder;
        if (!data::PrepareDataFolder(folder.path()).ready)
            return 1;
        const QDir dir(folder.path());
        const QString company = dir.filePath(data::CompanyOneFile);
        fill(company, count);
        const double size = QFileInfo(company).size() / 1048576.0;

        const QString copies = dir.filePath(QStringLiteral("copias/"));
        QStringList files;
        for (const QString& name : dir.entryList({QStringLiteral("*.mdb")}, QDir::Files))
            files.append(dir.filePath(name));
        const QString plain = dir.filePath(QStringLiteral("cp"));
        QDir().mkpath(plain);
        // The backup and its baseline take turns, so both meet the same moments of the disk.
        double backup = 1e18, cp = 1e18;
        for (int turn = 0; turn < 5; ++turn) {
            backup = std::min(backup, bench::Millis([&] {
                                  const maintenance::CopyReport r =
                                      maintenance::BackupDatabases(folder.path(), copies);
                                  if (!r.failures.isEmpty())
                                      throw std::runtime_error("backup failed");
                              }));
            cp = std::min(cp, bench::Millis([&] {
                              run(QStringLiteral("cp"), files + QStringList{plain});
                              run(QStringLiteral("sync"), {});
                          }));
        }
        // Closing waits for the copy of the day only; the check and the rotation run at the
        // next start, in a thread of their own.
        const QString automatic = dir.filePath(QStringLiteral("automaticas"));
        double closing = 1e18, check = 1e18;
        for (int turn = 0; turn < Runs; ++turn) {
            closing = std::min(closing, bench::Millis([&] {
                                   if (!maintenance::MakeAutomaticCopy(folder.path(), automatic,
                                                                       QDate(2026, 12, 13))
                                            .made)
                                       throw std::runtime_error("closing backup failed");
                               }));
            check = std::min(
                check, bench::Millis([&] {
                    const std::atomic<bool> never{false};
                    if (maintenance::CheckAutomaticCopies(automatic, never).passed.size() != 1)
                        throw std::runtime_error("check failed");
                }));
        }

        const QString vacuumed = dir.filePath(QStringLiteral("vacuum.mdb"));
        const double compaction = bench::Best(Runs, [&] {
            const QString made = maintenance::CompactCompanyFile(company, folder.path());
            QFile::remove(made);
        });
        const double shell = bench::Best(Runs, [&] {
            QFile::remove(vacuumed);
            run(QStringLiteral("cp"), {company, dir.filePath(QStringLiteral("safety.bak"))});
            run(QStringLiteral("sqlite3"),
                {company, QStringLiteral("VACUUM INTO '%1'").arg(vacuumed)});
        });
        std::printf("%10d  %10.1f  %10.0f  %10.0f  %10.0f  %10.0f  %14.0f  %14.0f\n", count, size,
                    backup, closing, check, cp, compaction, shell);
        std::fflush(stdout);
    }
    return 0;
}
