// The transfer of entries between the journal and the history, on journals of 10,000, 100,000
// and 1,000,000 entries (`transfer_bench 100000` runs one size): 100,000 entries (the whole
// journal when smaller) moved to the history and back as the transfer window moves them, in
// steps with a progress report, and in one step; beside the same move as two bare statements
// on a copy of the same file, the search index made in it first as a search makes it. More
// bare runs show what each piece of the program's cost takes: the same statements with every
// row recorded through SQLite's session extension and the changes kept in the file (what undo
// keeps of a step) or not kept, and the same statements on a copy with the file's triggers
// dropped. The runs take turns; the best of five is shown, on the clock and in processor time.

#define SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include "BareSqlite.h"
#include "Timing.h"
#include "books/History.h"
#include "books/SearchIndex.h"
#include "data/BookCounts.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <vector>

using namespace hacendo;

namespace {

constexpr int MoveAtMost = 100000;
constexpr int Runs = 5;
const QDate FirstDay(1990, 1, 1); // ten entries a day from here

void statements(bench::BareSqlite& bare, const char* from, const char* to, const QDate& first,
                const QDate& last) {
    const std::string fields = "apunte, fecha, concepto, nomconcep, importe, euro, deb_hab, path";
    const std::string where = " WHERE fecha >= ?1 AND fecha <= ?2";
    for (const std::string& sql : {"INSERT INTO " + std::string(to) + " (" + fields + ") SELECT " +
                                       fields + " FROM " + from + where,
                                   "DELETE FROM " + std::string(from) + where}) {
        sqlite3_stmt* st = bare.prepare(sql);
        bare.bindRange(st, first, last);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
}

qint64 changesetBytes = 0; // the size of the last changes recorded

// The two statements in one transaction.
void bareMove(bench::BareSqlite& bare, const char* from, const char* to, const QDate& first,
              const QDate& last) {
    bare.exec("BEGIN");
    statements(bare, from, to, first, last);
    bare.exec("COMMIT");
}

// The same, with both tables' rows recorded and the changes kept in a table of the file.
void recordedMove(bench::BareSqlite& bare, const char* from, const char* to, const QDate& first,
                  const QDate& last, bool kept = true) {
    bare.exec("CREATE TABLE IF NOT EXISTS banco_cambios (paso INTEGER PRIMARY KEY, cambios BLOB)");
    bare.exec("BEGIN");
    sqlite3_session* session = nullptr;
    sqlite3session_create(bare.db(), "main", &session);
    sqlite3session_attach(session, "apuntes");
    sqlite3session_attach(session, "hisapun");
    statements(bare, from, to, first, last);
    int size = 0;
    void* bytes = nullptr;
    sqlite3session_changeset(session, &size, &bytes);
    if (kept) {
        sqlite3_stmt* keep = bare.prepare("INSERT INTO banco_cambios (cambios) VALUES (?)");
        sqlite3_bind_blob(keep, 1, bytes, size, SQLITE_STATIC);
        sqlite3_step(keep);
        sqlite3_finalize(keep);
    }
    changesetBytes = size;
    sqlite3_free(bytes);
    sqlite3session_delete(session);
    bare.exec("COMMIT");
}

void dropTriggers(bench::BareSqlite& bare) {
    std::vector<std::string> names;
    sqlite3_stmt* st = bare.prepare("SELECT name FROM sqlite_master WHERE type = 'trigger'");
    while (sqlite3_step(st) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& name : names)
        bare.exec("DROP TRIGGER \"" + name + "\"");
}

void fillJournal(const QString& path, int entries) {
    bench::BareSqlite bare(path);
    bare.exec("PRAGMA synchronous = OFF");
    bare.exec("BEGIN");
    sqlite3_stmt* st = bare.prepare("INSERT INTO apuntes (apunte, fecha, concepto, nomconcep, "
                                    "importe, euro, deb_hab, path) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                    "'')");
    const char* codes[] = {"LUZ", "AGUA", "NOM", "COMP", "GAS"};
    const char* texts[] = {"Recibo de la luz", "Recibo del agua", "Nómina del mes",
                           "Compra semanal en el mercado", "Gasolina"};
    for (int n = 1; n <= entries; ++n) {
        const QByteArray date = FirstDay.addDays((n - 1) / 10).toString(Qt::ISODate).toUtf8();
        const double euros = (n * 37 % 100000) / 100.0;
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, n);
        sqlite3_bind_text(st, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, codes[n % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, texts[n % 5], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 5, money::PesetasOf(euros, 166.386));
        sqlite3_bind_double(st, 6, euros);
        sqlite3_bind_text(st, 7, n % 7 ? "G" : "I", -1, SQLITE_STATIC);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    bare.exec("COMMIT");
}

// The processor time this thread has taken, in ms: under a loaded machine it swings far less
// than the time on the clock.
double cpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Pair {
    double there = 1e18, back = 1e18;       // on the clock
    double cpuThere = 1e18, cpuBack = 1e18; // processor time
};

void print(const char* what, const Pair& p, const Pair& base) {
    std::printf("  %-40s %8.1f %8.1f  %5.2fx %5.2fx  | %7.1f %7.1f  %5.2fx %5.2fx\n", what, p.there,
                p.back, p.there / base.there, p.back / base.back, p.cpuThere, p.cpuBack,
                p.cpuThere / base.cpuThere, p.cpuBack / base.cpuBack);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    std::vector<int> sizes = {10000, 100000, 1000000};
    if (argc > 1)
        sizes = {std::atoi(argv[1])};
    std::printf("times in ms, best of %d; %d entries (or the whole journal) moved to the history\n"
                "and back, in steps of a hundredth with a progress report and in one step\n",
                Runs, MoveAtMost);
    std::printf("  %-40s %8s %8s  %13s  | %15s  %13s\n", "", "to hist.", "back", "ratio",
                "processor", "ratio");
    for (const int entries : sizes) {
        const QString template_ = dir.filePath(QStringLiteral("plantilla%1.mdb").arg(entries));
        data::schema::CreateCompanyDatabase(template_, money::Currency{});
        fillJournal(template_, entries);
        {
            // A company that has been searched keeps the search index and its triggers, and
            // one the program has opened keeps the counts of its books and theirs.
            auto db = data::Database::OpenDatabase(template_);
            books::UpdateSearchIndex(*db);
            data::KeepBookCounts(*db);
        }
        const int moving = std::min(entries, MoveAtMost);
        const QDate last = FirstDay.addDays((moving - 1) / 10);

        const QString ours = dir.filePath(QStringLiteral("libro%1.mdb").arg(entries));
        const QString bare = dir.filePath(QStringLiteral("sqlite%1.mdb").arg(entries));
        const QString recorded = dir.filePath(QStringLiteral("sesion%1.mdb").arg(entries));
        const QString bareNoTriggers = dir.filePath(QStringLiteral("sin%1.mdb").arg(entries));
        for (const QString& copy : {ours, bare, recorded, bareNoTriggers})
            QFile::copy(template_, copy);
        QFile::remove(template_);

        Pair library, window, baseline, session, sessionNotKept, noTriggers;
        qint64 moved = 0;
        {
            auto db = data::Database::OpenDatabase(ours);
            bench::BareSqlite plain(bare), rec(recorded), without(bareNoTriggers);
            dropTriggers(without);
            auto take = [](Pair& p, const std::function<void()>& there,
                           const std::function<void()>& back) {
                double cpu = cpuMillis();
                p.there = std::min(p.there, bench::Millis(there));
                p.cpuThere = std::min(p.cpuThere, cpuMillis() - cpu);
                cpu = cpuMillis();
                p.back = std::min(p.back, bench::Millis(back));
                p.cpuBack = std::min(p.cpuBack, cpuMillis() - cpu);
            };
            for (int run = 0; run < Runs; ++run) {
                take(
                    library,
                    [&] { moved = books::MoveEntries(*db, books::Book::Journal, FirstDay, last); },
                    [&] { books::MoveEntries(*db, books::Book::History, FirstDay, last); });
                take(
                    window,
                    [&] {
                        books::MoveEntries(*db, books::Book::Journal, FirstDay, last,
                                           [](qint64, qint64) {});
                    },
                    [&] {
                        books::MoveEntries(*db, books::Book::History, FirstDay, last,
                                           [](qint64, qint64) {});
                    });
                take(
                    baseline, [&] { bareMove(plain, "apuntes", "hisapun", FirstDay, last); },
                    [&] { bareMove(plain, "hisapun", "apuntes", FirstDay, last); });
                take(
                    session, [&] { recordedMove(rec, "apuntes", "hisapun", FirstDay, last); },
                    [&] { recordedMove(rec, "hisapun", "apuntes", FirstDay, last); });
                take(
                    sessionNotKept,
                    [&] { recordedMove(rec, "apuntes", "hisapun", FirstDay, last, false); },
                    [&] { recordedMove(rec, "hisapun", "apuntes", FirstDay, last, false); });
                take(
                    noTriggers, [&] { bareMove(without, "apuntes", "hisapun", FirstDay, last); },
                    [&] { bareMove(without, "hisapun", "apuntes", FirstDay, last); });
            }
        }
        for (const QString& copy : {ours, bare, recorded, bareNoTriggers})
            QFile::remove(copy);

        std::printf("journal of %d entries (%lld moved)\n", entries, moved);
        print("program, in steps (the transfer window)", window, baseline);
        print("program, in one step", library, baseline);
        print("bare: two statements (baseline)", baseline, baseline);
        print("bare: two statements, rows recorded", session, baseline);
        print("bare: rows recorded, changes not kept", sessionNotKept, baseline);
        std::printf("  changes recorded: %.1f MB\n", changesetBytes / 1e6);
        print("bare: two statements, no triggers", noTriggers, baseline);
    }
    return 0;
}
