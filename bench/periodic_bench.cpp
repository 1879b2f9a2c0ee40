// Periodic entries on schedules of 10,000, 100,000 and 1,000,000 payments: a definition of
// 1,000 payments saved with its whole schedule in one transaction, and the pending entries
// window opened with every payment due (its list read, its grid filled and drawn offscreen);
// beside a bare SQLite connection running the same statements on a copy of the same file,
// with the same journal mode and syncing. Every commit waits for the disk, so each save is
// taken three times and the best is shown; the window is opened three times too.

#include "BareSqlite.h"
#include "QuietMessages.h"
#include "Timing.h"
#include "books/AppState.h"
#include "books/PeriodicEntries.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "periodic/PendingEntriesWindow.h"
#include "widgets/Env.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>

using namespace hacendo;

namespace {

// Each timed save writes one definition with this many payments, and the bare connection's save
// matches it.
constexpr int Payments = 1000;
constexpr int Runs = 3;
const QDate FirstDay(1990, 1, 1); // the scheduled payments spread from here over 30 years
// 10,950 days: payment n falls FirstDay + n * Days / payments days on, so 10,000 payments land
// about 1.1 days apart and a million land many to a day, all before the end of 2019.
constexpr int Days = 30 * 365;
const QDate SaveDay(2030, 1, 30); // saved schedules fall after every payment due

// Definitions of 100 payments each, spread evenly over thirty years from FirstDay on: every
// one is due.
void fillSchedules(const QString& path, int payments) {
    bench::BareSqlite bare(path);
    // Syncing is off only for this untimed fill; the timed saves run with the file's own settings.
    bare.exec("PRAGMA synchronous = OFF");
    bare.exec("BEGIN");
    sqlite3_stmt* def = bare.prepare(
        "INSERT INTO period VALUES (?, ?, 100, 'LUZ', 'Recibo de la luz', 'Semanal', 1664, 'G', "
        "10)");
    sqlite3_stmt* pay = bare.prepare(
        "INSERT INTO perapun VALUES (?, ?, ?, 'LUZ', 'Recibo de la luz', 1664, 'G', 10)");
    for (int n = 0; n < payments; ++n) {
        // Blocks of 100 payments share a definition, so 10,000 payments make codes 1 to 100 and a
        // million make codes 1 to 10,000.
        const int code = n / 100 + 1;
        // The product is taken in qint64 because n * Days reaches about 1.1e10 for a million
        // payments, beyond the range of int.
        const QByteArray date =
            FirstDay.addDays(qint64(n) * Days / payments).toString(Qt::ISODate).toUtf8();
        // A definition row is written as its block starts, taking the date of its first payment as
        // its start.
        if (n % 100 == 0) {
            // A stepped statement must be reset before it is bound and stepped again.
            sqlite3_reset(def);
            sqlite3_bind_int(def, 1, code);
            // SQLITE_TRANSIENT makes SQLite copy the text, since `date` is destroyed at the end of
            // each pass of the loop.
            sqlite3_bind_text(def, 2, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(def);
        }
        sqlite3_reset(pay);
        sqlite3_bind_int(pay, 1, code);
        // Payment numbers run 1 to 100 within each definition.
        sqlite3_bind_int(pay, 2, n % 100 + 1);
        sqlite3_bind_text(pay, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(pay);
    }
    sqlite3_finalize(def);
    sqlite3_finalize(pay);
    bare.exec("COMMIT");
}

// The code is a parameter so that each timed save writes a definition code not yet in the file.
books::PeriodicDefinition definition(qint64 code) {
    books::PeriodicDefinition def;
    def.code = code;
    def.start = SaveDay;
    def.payments = Payments;
    def.conceptCode = QStringLiteral("ALQ");
    def.description = QStringLiteral("Alquiler del piso");
    def.period = books::PeriodText(books::Period::Monthly);
    def.setAmounts(books::RoundedAmounts(650, money::Currency{}));
    return def;
}

// The same schedule written by hand: the definition, then its payments, in one transaction.
void bareSave(bench::BareSqlite& bare, qint64 code) {
    // The dates come from the same schedule function the library uses, so both sides write the
    // same 1,000 rows.
    const QList<QDate> dates = books::ScheduleDates(SaveDay, Payments, books::Period::Monthly);
    bare.exec("BEGIN");
    sqlite3_stmt* def = bare.prepare("INSERT INTO period VALUES (?, '2030-01-30', 1000, 'ALQ', "
                                     "'Alquiler del piso', 'Mensual', 108151, 'G', 650)");
    sqlite3_bind_int64(def, 1, code);
    sqlite3_step(def);
    sqlite3_finalize(def);
    sqlite3_stmt* pay = bare.prepare("INSERT INTO perapun VALUES (?, ?, ?, 'ALQ', 'Alquiler del "
                                     "piso', 108151, 'G', 650)");
    for (int i = 0; i < Payments; ++i) {
        const QByteArray date = dates[i].toString(Qt::ISODate).toUtf8();
        sqlite3_reset(pay);
        sqlite3_bind_int64(pay, 1, code);
        sqlite3_bind_int(pay, 2, i + 1);
        sqlite3_bind_text(pay, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(pay);
    }
    sqlite3_finalize(pay);
    bare.exec("COMMIT");
}

// Every payment due, read by hand into memory as the window's list holds them.
qint64 bareDue(bench::BareSqlite& bare) {
    // The filter and order are the ones the window's list is read with, so both sides return the
    // same rows in the same order.
    sqlite3_stmt* st = bare.prepare("SELECT codigo, numero, fecha, Concep, Descri, cantidad, "
                                    "ingas, euro FROM perapun WHERE fecha <= ? ORDER BY fecha, "
                                    "codigo, numero");
    // Filled payments all fall before 2020 and saved ones start on SaveDay in 2030, so while the
    // clock stands before 2030 exactly the filled payments are due.
    const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toUtf8();
    sqlite3_bind_text(st, 1, today.constData(), -1, SQLITE_TRANSIENT);
    QList<books::ScheduledEntry> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        books::ScheduledEntry e;
        e.code = sqlite3_column_int64(st, 0);
        e.number = sqlite3_column_int64(st, 1);
        e.date = QDate::fromString(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))),
            Qt::ISODate);
        e.conceptCode =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        e.description =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
        e.pesetas = sqlite3_column_double(st, 5);
        e.euros = sqlite3_column_double(st, 7);
        rows.append(e);
    }
    sqlite3_finalize(st);
    // Only the count is returned; main checks it against the number of payments filled.
    return rows.size();
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the window and its grid be created and drawn with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1280, 900);
    // The main window is shown and its events processed before the workspace opens windows inside
    // the MDI area.
    main.show();
    QApplication::processEvents();
    widgets::Workspace workspace(area);
    // Messages are counted instead of shown; any message at all makes the run fail at the end.
    bench::QuietMessages messages;

    std::printf("times in ms, best of %d; a save writes a definition of %d payments with its\n"
                "whole schedule in one transaction; the window lists every payment due\n",
                Runs, Payments);
    std::printf("  %-30s %9s %9s %9s\n", "", "save", "list due", "window");
    for (const int payments : {10000, 100000, 1000000}) {
        const QString ours = dir.filePath(QStringLiteral("libro%1.mdb").arg(payments));
        const QString bare = dir.filePath(QStringLiteral("sqlite%1.mdb").arg(payments));
        data::schema::CreateCompanyDatabase(ours, money::Currency{});
        fillSchedules(ours, payments);
        // The bare side works on a byte copy, so it starts from the same rows as the library and
        // its saves never meet the library's.
        QFile::copy(ours, bare);
        // The first code after the filled ones, e.g. 1,001 for 100,000 payments; the run number is
        // added so each of the three saves gets a fresh code.
        const qint64 firstFree = payments / 100 + 1;

        AppState state;
        state.ProgramDir = dir.path();
        state.company = books::Company::Open(ours, 1, QStringLiteral("Casa"));
        widgets::Env env{state, messages, workspace};

        const double save = bench::Best(Runs, [&](int run) {
            books::SaveDefinition(state.company->db(), definition(firstFree + run));
        });
        qint64 listed = 0;
        const double list = bench::Best(Runs, [&](int) {
            listed = books::DueEntries(state.company->db(), QDate::currentDate()).size();
        });
        int rows = 0;
        const double window = bench::Best(Runs, [&](int) {
            auto* pending = workspace.open<periodic::PendingEntriesWindow>(env);
            QApplication::processEvents(); // the grid is drawn
            if (!pending)
                throw std::runtime_error("la ventana no se abrió");
            rows = pending->findChild<widgets::Grid*>(QStringLiteral("Grid2"))->Rows() - 1;
            // The window is unloaded each run so the next run opens and fills a new one.
            pending->unload();
            QApplication::processEvents();
        });
        // The company is released before its file is removed below.
        state.company.reset();

        double bareSaveMs = 0, bareListMs = 0;
        qint64 bareListed = 0;
        {
            bench::BareSqlite db(bare);
            bareSaveMs = bench::Best(Runs, [&](int run) { bareSave(db, firstFree + run); });
            bareListMs = bench::Best(Runs, [&](int) { bareListed = bareDue(db); });
        }
        QFile::remove(ours);
        QFile::remove(bare);

        std::printf("schedule of %d payments (%lld due, %d listed in the window)\n", payments,
                    static_cast<long long>(listed), rows);
        std::printf("  %-30s %9.1f %9.1f %9.1f\n", "books library and the window", save, list,
                    window);
        std::printf("  %-30s %9.1f %9.1f %9s\n", "bare SQLite, same statements", bareSaveMs,
                    bareListMs, "");
        // Every filled payment must be listed by the library, by the bare query and in the
        // window's grid, and none of the saved 2030 payments.
        if (listed != payments || bareListed != payments || rows != payments) {
            std::fprintf(stderr, "no se listaron todos los pagos\n");
            return 1;
        }
    }
    // The exit status also fails if any message was raised during the runs.
    return messages.shown == 0 ? 0 : 1;
}
