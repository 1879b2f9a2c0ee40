// Opens the entry window on journals of 10,000, 100,000 and 1,000,000 entries (numbered
// without gaps, and with one entry in twenty deleted) and reports how long the window takes
// to open with its grid filled and drawn, how long a refill takes, how long the grid takes to
// scroll to the end and by pages, and the resident memory; beside a plain program walking the
// same rows, newest first, through SQLite's C API on the same file.
//
// `journal_bench` runs every size, each window in a process of its own so that memory
// figures do not mix; `journal_bench 100000` runs one size; `journal_bench --make FOLDER
// 100000 gaps` (or `none`) leaves such a company in FOLDER.
#include "QuietMessages.h"
#include "books/AppState.h"
#include "books/Entries.h"
#include "data/Connection.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "journal/EntryWindow.h"
#include "widgets/Env.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace hacendo;

namespace {

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The company's file in a fresh data folder, with its journal of `entries` entries; with
// gaps, every twentieth number is left out.
void makeCompany(const QString& folder, int entries, bool gaps) {
    if (!data::PrepareDataFolder(folder).ready)
        throw std::runtime_error("no se pudo preparar la carpeta de datos");
    auto company = books::Company::Open(QDir(folder).filePath(data::CompanyOneFile), 1,
                                        QStringLiteral("Casa"));
    sqlite3* db = company->db().connection()->db();
    const char* codes[] = {"LUZ", "AGUA", "NOM", "COMP", "GAS"};
    const char* texts[] = {"Recibo de la luz", "Recibo del agua", "Nómina del mes",
                           "Compra semanal en el mercado", "Gasolina"};
    for (int i = 0; i < 5; ++i)
        company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                              {QString::fromUtf8(codes[i]), QString::fromUtf8(texts[i])});
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO apuntes VALUES (?, ?, ?, ?, ?, ?, ?, '')", -1, &insert,
                       nullptr);
    const QDate first(1990, 1, 1);
    for (int n = 1, made = 0; made < entries; ++n) {
        if (gaps && n % 20 == 0)
            continue;
        ++made;
        const double euros = (n * 37 % 100000) / 100.0;
        const QByteArray date = first.addDays(n / 30).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_int64(insert, 1, n);
        sqlite3_bind_text(insert, 2, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, codes[n % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, texts[n % 5], -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 5, std::round(euros * 166.386));
        sqlite3_bind_double(insert, 6, euros);
        sqlite3_bind_text(insert, 7, n % 7 == 0 ? "I" : "G", 1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The bare baseline: every row of the journal, newest first, every column read.
double bareWalkMs(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM apuntes ORDER BY apunte DESC", -1, &s, nullptr);
    long long check = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        check += sqlite3_column_int64(s, 0);
        for (int c : {1, 2, 3, 6, 7})
            check += sqlite3_column_bytes(s, c);
        check += static_cast<long long>(sqlite3_column_double(s, 4) + sqlite3_column_double(s, 5));
    }
    sqlite3_finalize(s);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    if (check == 42)
        std::printf(" ");
    return ms;
}

// One window on one file, in this process; prints one line of figures.
int measure(const QString& folder, int entries) {
    AppState state;
    state.ProgramDir = folder;
    state.company = books::Company::Open(QDir(folder).filePath(data::CompanyOneFile), 1,
                                         QStringLiteral("Casa"));

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1280, 900);
    main.show();
    QApplication::processEvents();
    widgets::Workspace workspace(area);
    bench::QuietMessages messages;
    widgets::Env env{state, messages, workspace};

    const long before = residentKb();
    QElapsedTimer timer;
    timer.start();
    auto* window = workspace.open<journal::EntryWindow>(env);
    QApplication::processEvents(); // the grid is drawn
    const double openMs = timer.nsecsElapsed() / 1e6;
    if (!window) {
        std::fprintf(stderr, "la ventana no se abrió\n");
        return 1;
    }
    auto* grid = window->findChild<widgets::Grid*>(QStringLiteral("Grid1"));
    grid->repaint();

    timer.restart();
    window->fillGrid();
    QApplication::processEvents();
    grid->repaint();
    const double refillMs = timer.nsecsElapsed() / 1e6;

    // An entry posted elsewhere, then the refill that shows it at the top.
    books::Entry posted;
    posted.date = QDate(2026, 1, 1);
    posted.conceptCode = QStringLiteral("LUZ");
    posted.description = QStringLiteral("Recibo de la luz");
    posted.setAmounts(money::FromTyped(QStringLiteral("12,50"), state.company->currency()).value());
    books::PostEntry(state.company->db(), posted);
    timer.restart();
    window->fillGrid();
    QApplication::processEvents();
    grid->repaint();
    const double afterPostMs = timer.nsecsElapsed() / 1e6;
    const long withWindow = residentKb();

    // The scroll bar dragged to the middle, then to the end, then Page Up held for fifty
    // pages.
    timer.restart();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    grid->repaint();
    const double middleMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->repaint();
    const double endMs = timer.nsecsElapsed() / 1e6;
    grid->setFocus();
    grid->setCurrentIndex(grid->model().index(grid->model().rowCount() - 1, 0));
    double worstPageMs = 0;
    for (int i = 0; i < 50; ++i) {
        timer.restart();
        QTest::keyClick(grid, Qt::Key_PageUp);
        grid->repaint();
        worstPageMs = std::max(worstPageMs, timer.nsecsElapsed() / 1e6);
    }
    const QString bottom = grid->textAt(grid->Rows() - 1, 0);

    // The parent reads these figures back with a point: they are written without the C
    // library's locale, which writes a comma under a Spanish one.
    auto ms = [](double value, int decimals) { return QString::number(value, 'f', decimals); };
    std::printf("%d\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%ld\t%ld\t%ld\t%s\t%s\n", entries, grid->Rows(),
                qPrintable(grid->textAt(1, 0)), qPrintable(bottom), qPrintable(ms(openMs, 1)),
                qPrintable(ms(refillMs, 1)), qPrintable(ms(endMs, 2)),
                qPrintable(ms(worstPageMs, 2)), before, withWindow, peakKb(),
                qPrintable(ms(afterPostMs, 1)), qPrintable(ms(middleMs, 2)));
    return messages.shown == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    if (argc == 4 && qstrcmp(argv[1], "--window") == 0)
        return measure(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    // A company left in a folder, to look at the window by hand or under a profiler.
    if (argc == 5 && qstrcmp(argv[1], "--make") == 0) {
        makeCompany(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                    qstrcmp(argv[4], "gaps") == 0);
        return 0;
    }

    std::vector<int> sizes = {10000, 100000, 1000000};
    if (argc == 2)
        sizes = {QByteArray(argv[1]).toInt()};

    std::printf("Entry window (times in ms, best of three runs; memory in MB resident)\n");
    std::printf("%-10s %-6s %8s %9s %8s %8s %8s %8s %8s %7s %9s %8s %8s\n", "entries", "gaps",
                "C walk", "open", "refill", "posted", "middle", "to end", "page", "before",
                "window", "peak", "rows");
    for (const int entries : sizes) {
        for (const bool gaps : {false, true}) {
            QTemporaryDir dir;
            try {
                makeCompany(dir.path(), entries, gaps);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
            double bare = 1e300;
            for (int i = 0; i < 3; ++i)
                bare = std::min(bare, bareWalkMs(QDir(dir.path()).filePath(data::CompanyOneFile)));
            QStringList best;
            for (int run = 0; run < 3; ++run) {
                QProcess p;
                p.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--window"), dir.path(), QString::number(entries)});
                p.waitForFinished(-1);
                const QStringList fields =
                    QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split('\t');
                if (p.exitCode() != 0 || fields.size() != 13) {
                    std::fprintf(stderr, "la ventana falló: %s\n",
                                 p.readAllStandardError().constData());
                    return 1;
                }
                if (best.isEmpty() || fields[4].toDouble() < best[4].toDouble())
                    best = fields;
            }
            auto mb = [](const QString& kb) { return kb.toDouble() / 1024.0; };
            std::printf("%-10d %-6s %8.1f %9s %8s %8s %8s %8s %8s %7.0f %9.0f %8.0f %8s  (top %s, "
                        "bottom %s)\n",
                        entries, gaps ? "1/20" : "none", bare, qPrintable(best[4]),
                        qPrintable(best[5]), qPrintable(best[11]), qPrintable(best[12]),
                        qPrintable(best[6]), qPrintable(best[7]), mb(best[8]), mb(best[9]),
                        mb(best[10]), qPrintable(best[1]), qPrintable(best[2]),
                        qPrintable(best[3]));
            std::fflush(stdout);
        }
    }
    return 0;
}
