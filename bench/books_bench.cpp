// The bookkeeping library on journals of 10,000, 100,000 and 1,000,000 entries: 1,000 entries
// posted one by one and as one batch, and 100,000 entries (the whole journal when it is
// smaller) moved to the history and back, beside a bare SQLite connection running the same
// statements on a copy of the same file, with the same journal mode and syncing. Every commit
// waits for the disk, so the batches and moves are taken three times and the best is shown.

#include "BareSqlite.h"
#include "Timing.h"
#include "books/Entries.h"
#include "books/History.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>

using namespace hacendo;

namespace {

// Entries posted in each posting test, one by one and as a batch.
constexpr int Posts = 1000;
constexpr int MoveAtMost = 100000;
constexpr int Runs = 3;
// Entry n falls on FirstDay + (n - 1) / 10.
const QDate FirstDay(1990, 1, 1);  // ten entries a day from here
// The day before FirstDay lies outside every moved range, so posted entries are never moved.
const QDate PostDay(1989, 12, 31); // posted entries stay out of the moves

// One above the highest number in either table. coalesce turns an empty table's NULL into 0, so a
// first post gets 1.
const char* const NextNumber = "(max(coalesce((SELECT max(apunte) FROM apuntes), 0), "
                               "coalesce((SELECT max(apunte) FROM hisapun), 0)) + 1)";

// With `oneTransaction` false, each insert commits on its own.
void barePosts(bench::BareSqlite& bare, bool oneTransaction) {
    const std::string sql = std::string("INSERT INTO apuntes (apunte, fecha, concepto, nomconcep, "
                                        "importe, euro, deb_hab, path) VALUES (") +
                            NextNumber + ", ?, ?, ?, ?, ?, ?, ?) RETURNING apunte";
    sqlite3_stmt* st = bare.prepare(sql.c_str());
    if (oneTransaction)
        bare.exec("BEGIN");
    for (int i = 0; i < Posts; ++i) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, "1989-12-31", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "LUZ", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, "Recibo de la luz", -1, SQLITE_STATIC);
        // 1664 is 10 euros at 166.386, rounded.
        sqlite3_bind_double(st, 4, 1664);
        sqlite3_bind_double(st, 5, 10);
        sqlite3_bind_text(st, 6, "G", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 7, "", -1, SQLITE_STATIC);
        // Drains the RETURNING row until the insert finishes.
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
    }
    if (oneTransaction)
        bare.exec("COMMIT");
    sqlite3_finalize(st);
}

// Copies the range and then deletes it, both bound to the same ISO dates, in one transaction.
void bareMove(bench::BareSqlite& bare, const char* from, const char* to, const QDate& first,
              const QDate& last) {
    const std::string fields = "apunte, fecha, concepto, nomconcep, importe, euro, deb_hab, path";
    const std::string where = std::string(" WHERE fecha >= ?1 AND fecha <= ?2");
    bare.exec("BEGIN");
    for (const std::string& sql : {"INSERT INTO " + std::string(to) + " (" + fields + ") SELECT " +
                                       fields + " FROM " + from + where,
                                   "DELETE FROM " + std::string(from) + where}) {
        sqlite3_stmt* st = bare.prepare(sql.c_str());
        bare.bindRange(st, first, last);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    bare.exec("COMMIT");
}

void fillJournal(const QString& path, int entries) {
    bench::BareSqlite bare(path);
    // The synchronous setting applies to this connection only, and the connection closes when the
    // function returns, so the timed connections keep full syncing.
    bare.exec("PRAGMA synchronous = OFF");
    bare.exec("BEGIN");
    sqlite3_stmt* st = bare.prepare("INSERT INTO apuntes VALUES (?, ?, ?, ?, ?, ?, ?, '')");
    const char* codes[] = {"LUZ", "AGUA", "NOM", "COMP", "GAS"};
    const char* texts[] = {"Recibo de la luz", "Recibo del agua", "Nomina del mes",
                           "Compra semanal en el mercado", "Gasolina"};
    for (int n = 1; n <= entries; ++n) {
        const QByteArray date = FirstDay.addDays((n - 1) / 10).toString(Qt::ISODate).toUtf8();
        // n * 37 stays within int for a million entries; euros run from 0.00 to 999.99.
        const double euros = (n * 37 % 100000) / 100.0;
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, n);
        sqlite3_bind_text(st, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, codes[n % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, texts[n % 5], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 5, money::PesetasOf(euros, 166.386));
        sqlite3_bind_double(st, 6, euros);
        // Multiples of 7 are 'I'; every other entry is 'G'.
        sqlite3_bind_text(st, 7, n % 7 ? "G" : "I", -1, SQLITE_STATIC);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    bare.exec("COMMIT");
}

struct Figures {
    double oneByOne = 0, batch = 0, move = 0, moveBack = 0;
};

// Posting one by one is a thousand commits already: it runs once. The rest runs three times.
Figures measure(const std::function<void()>& oneByOne, const std::function<void()>& batch,
                const std::function<void()>& move, const std::function<void()>& moveBack) {
    Figures f;
    f.oneByOne = bench::Millis(oneByOne);
    f.batch = bench::Best(Runs, batch);
    f.move = f.moveBack = 1e18;
    for (int i = 0; i < Runs; ++i) {
        f.move = std::min(f.move, bench::Millis(move));
        f.moveBack = std::min(f.moveBack, bench::Millis(moveBack));
    }
    return f;
}

void print(const char* what, const Figures& f) {
    std::printf("  %-32s %9.1f %9.1f %9.1f %9.1f\n", what, f.oneByOne, f.batch, f.move, f.moveBack);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    books::Entry entry;
    entry.date = PostDay;
    entry.conceptCode = QStringLiteral("LUZ");
    entry.description = QStringLiteral("Recibo de la luz");
    entry.setAmounts(money::FromValue(10, money::Currency{}));
    const QList<books::Entry> batch(Posts, entry);

    std::printf("times in ms; posts of %d entries one by one (each its own commit) and as one\n"
                "batch; moves of %d entries or the whole journal, to the history in one step\n"
                "and back in steps of a hundredth, as a window with a progress bar moves them\n",
                Posts, MoveAtMost);
    std::printf("  %-32s %9s %9s %9s %9s\n", "", "one by 1", "batch", "to hist.", "back");
    for (const int entries : {10000, 100000, 1000000}) {
        // One filled template is copied twice, so the library and the bare connection start from
        // identical files.
        const QString template_ = dir.filePath(QStringLiteral("plantilla%1.mdb").arg(entries));
        data::schema::CreateCompanyDatabase(template_, money::Currency{});
        fillJournal(template_, entries);
        const int moving = std::min(entries, MoveAtMost);
        // At ten entries a day, moving = 100,000 gives last = FirstDay + 9,999. Entries 99,991 to
        // 100,000 share that day and entry 100,001 falls on the next, so exactly 100,000 are
        // moved.
        const QDate last = FirstDay.addDays((moving - 1) / 10);

        const QString ours = dir.filePath(QStringLiteral("libro%1.mdb").arg(entries));
        const QString bare = dir.filePath(QStringLiteral("sqlite%1.mdb").arg(entries));
        QFile::copy(template_, ours);
        QFile::copy(template_, bare);
        QFile::remove(template_);

        Figures library;
        qint64 moved = 0;
        {
            // Scoped, so the database closes before its file is removed.
            auto db = data::Database::OpenDatabase(ours);
            library = measure(
                [&] {
                    for (int i = 0; i < Posts; ++i)
                        books::PostEntry(*db, entry);
                },
                [&] { books::PostEntries(*db, batch); },
                [&] { moved = books::MoveEntries(*db, books::Book::Journal, FirstDay, last); },
                [&] {
                    // An empty progress callback, so the move back runs in steps as the window's
                    // progress bar drives it.
                    books::MoveEntries(*db, books::Book::History, FirstDay, last,
                                       [](qint64, qint64) {});
                });
        }
        Figures baseline;
        {
            // Opens with the rollback journal and full syncing, as BareSqlite always sets.
            bench::BareSqlite db(bare);
            baseline = measure([&] { barePosts(db, false); }, [&] { barePosts(db, true); },
                               [&] { bareMove(db, "apuntes", "hisapun", FirstDay, last); },
                               [&] { bareMove(db, "hisapun", "apuntes", FirstDay, last); });
        }
        QFile::remove(ours);
        QFile::remove(bare);

        // `moved` is the count from the library's last move.
        std::printf("journal of %d entries (%lld moved)\n", entries, moved);
        print("books library", library);
        print("bare SQLite, same statements", baseline);
    }
    return 0;
}
