// Undo and redo of steps of 1,000 entries on journals of 100,000 and 1,000,000 entries: 1,000
// entries moved to the history, posted as one batch, and a year of 1,000 history entries
// deleted into the bin; each step is taken back and played again three times and the best is
// shown. Beside it, a bare SQLite connection making the same change to the same rows by hand
// in one transaction on a copy of the same file (the rows put back, then taken away again).

#include "BareSqlite.h"
#include "Timing.h"
#include "books/Entries.h"
#include "books/History.h"
#include "books/Undo.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace hacendo;

namespace {

constexpr int StepEntries = 1000;
constexpr int Runs = 3;
const QDate FirstDay(1990, 1, 1); // ten entries a day from here

void fillJournal(const QString& path, int entries) {
    bench::BareSqlite bare(path);
    bare.exec("PRAGMA synchronous = OFF");
    bare.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(entries) +
              ") INSERT INTO apuntes SELECT i, date('1990-01-01', '+' || ((i - 1) / 10) || ' "
              "days'), 'LUZ', 'Recibo de la luz', 1664, 10, 'G', '' FROM n");
    // A year of history with 1,000 entries, numbered above the journal.
    bare.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
              "INSERT INTO hisapun SELECT " +
              std::to_string(entries) +
              " + i, date('1980-01-01', '+' || ((i - 1) / 3) || ' days'), 'AGUA', 'Agua', 832, "
              "5, 'G', '' FROM n");
}

// One step's figures in ms: the step itself is timed once, while undo and redo each keep the best
// of Runs rounds.
struct Figures {
    double step = 0, undo = 0, redo = 0;
};

void print(const char* who, const Figures& f) {
    std::printf("  %-34s %9.1f %9.1f %9.1f\n", who, f.step, f.undo, f.redo);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    books::Entry entry;
    // The entry is dated the day before the journal's first day, so each copy in the batch lands
    // ahead of every filled entry.
    entry.date = QDate(1989, 12, 31);
    entry.conceptCode = QStringLiteral("LUZ");
    entry.description = QStringLiteral("Recibo de la luz");
    entry.setAmounts(money::FromValue(10, money::Currency{}));
    // A batch of StepEntries copies of that one entry, posted together as a single step.
    const QList<books::Entry> batch(StepEntries, entry);
    // FirstDay plus 99 days, 10 April 1990: entries 1 to 1,000 fall on those days at ten a day,
    // the same rows the bare move picks with `moved`.
    const QDate lastMoved = FirstDay.addDays(StepEntries / 10 - 1);

    std::printf("times in ms, best of %d; steps of %d entries: the step made, undone, redone\n",
                Runs, StepEntries);
    for (const int entries : {100000, 1000000}) {
        const QString ours = dir.filePath(QStringLiteral("libro%1.mdb").arg(entries));
        const QString bare = dir.filePath(QStringLiteral("sqlite%1.mdb").arg(entries));
        data::schema::CreateCompanyDatabase(ours, money::Currency{});
        fillJournal(ours, entries);
        // The bare copy is taken after filling, so both files start from the same rows.
        QFile::copy(ours, bare);
        std::printf("journal of %d entries                 %9s %9s %9s\n", entries, "step", "undo",
                    "redo");

        auto db = data::Database::OpenDatabase(ours);
        // Each round undoes and then redoes, so after the loop the step stands; the last Undo
        // takes it back, and the next step starts from the books as filled.
        auto library = [&](const std::function<void()>& step) {
            Figures f;
            f.step = bench::Millis(step);
            f.undo = 1e18;
            f.redo = 1e18;
            for (int i = 0; i < Runs; ++i) {
                f.undo = std::min(f.undo, bench::Millis([&] { books::Undo(*db); }));
                f.redo = std::min(f.redo, bench::Millis([&] { books::Redo(*db); }));
            }
            books::Undo(*db);
            return f;
        };
        bench::BareSqlite raw(bare);
        // Same rhythm by hand: `back` plays the undo and `step` again the redo, and the closing
        // `back` leaves the copy as it was before the step.
        auto byHand = [&](const std::string& step, const std::string& back) {
            Figures f;
            f.step = bench::Millis([&] { raw.exec("BEGIN; " + step + "; COMMIT"); });
            f.undo = f.redo = 1e18;
            for (int i = 0; i < Runs; ++i) {
                f.undo = std::min(f.undo,
                                  bench::Millis([&] { raw.exec("BEGIN; " + back + "; COMMIT"); }));
                f.redo = std::min(f.redo,
                                  bench::Millis([&] { raw.exec("BEGIN; " + step + "; COMMIT"); }));
            }
            raw.exec("BEGIN; " + back + "; COMMIT");
            return f;
        };
        // Picks entries 1 to 1,000, the ones dated up to lastMoved.
        const std::string moved = "apunte <= " + std::to_string(StepEntries);
        // Rows posted by hand are numbered entries + 1000 + i, above the history's entries + 1 to
        // entries + 1000; with 100,000 entries, the history holds 100,001 to 101,000 and the batch
        // 101,001 to 102,000.
        const std::string posted = "apunte > " + std::to_string(entries + 1000);
        // History dates run at three a day to at most 333 days past 1 January 1980, so this year
        // holds all 1,000 history entries.
        const std::string year = "fecha >= '1980-01-01' AND fecha <= '1980-12-31'";

        print("move to history: books library",
              library([&] { books::MoveEntries(*db, books::Book::Journal, FirstDay, lastMoved); }));
        // SELECT * copies whole rows between the two tables, so it relies on journal and history
        // having the same columns in the same order.
        print("move to history: bare SQLite",
              byHand("INSERT INTO hisapun SELECT * FROM apuntes WHERE " + moved +
                         "; DELETE FROM apuntes WHERE " + moved,
                     "INSERT INTO apuntes SELECT * FROM hisapun WHERE " + moved +
                         "; DELETE FROM hisapun WHERE " + moved));
        print("batch post: books library", library([&] { books::PostEntries(*db, batch); }));
        print("batch post: bare SQLite",
              byHand("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     "1000) INSERT INTO apuntes SELECT " +
                         std::to_string(entries + 1000) +
                         " + i, '1989-12-31', 'LUZ', 'Recibo de la luz', 1664, 10, 'G', '' "
                         "FROM n",
                     "DELETE FROM apuntes WHERE " + posted));
        print("delete a year: books library",
              library([&] { books::DeleteHistoryYear(*db, 1980); }));
        // `kept` is made empty with hisapun's columns by WHERE 0; IF NOT EXISTS lets the redo
        // rounds reuse it, and `back` empties it after putting the rows back so each redo starts
        // with none kept.
        print("delete a year: bare SQLite",
              byHand("CREATE TABLE IF NOT EXISTS kept AS SELECT * FROM hisapun WHERE 0; INSERT "
                     "INTO kept SELECT * FROM hisapun WHERE " +
                         year + "; DELETE FROM hisapun WHERE " + year,
                     "INSERT INTO hisapun SELECT * FROM kept; DELETE FROM kept"));
        // The program's connection is closed before its file is removed.
        db->Close();
        QFile::remove(ours);
        QFile::remove(bare);
    }
    return 0;
}
