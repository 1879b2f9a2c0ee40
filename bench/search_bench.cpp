// The entry search on companies of 10,000, 100,000 and 1,000,000 entries (thirty years up to
// today, in number order, forty kinds of description with accents and one rare one), each
// beside bare SQLite doing the nearest plain work on the same file:
//  - the program's search (books::SearchEntries, every entry found read), the numbers of the
//    entries found alone (books::SearchNumbers, what the window asks for) and the search window
//    (the numbers, then the first screen of rows read and drawn), for pieces of three letters
//    and more (found through the file's index) and of two (read row by row);
//  - the numbers the program's index gives on a bare connection, nothing else read;
//  - the scan the program ran before the index, every description folded and compared
//    (contains_text() on a bare connection), which must find the same entries;
//  - the bare engine's LIKE '%piece%' (ASCII-only letter case, '%' and '_' as wildcards), and
//    a bare FTS5 trigram index of the raw descriptions in a file of its own (its own letter
//    case folding, no accents folded, nothing checked);
//  - the index made on the first search of a file without one, and brought up to date on the
//    first search after 100,000 entries (the whole journal when smaller) moved to the history;
//  - the resident memory before the first search, after it, and after ten and twenty more in
//    the window.
// Reads are the median of five runs. `search_bench 100000` runs one size.

#include "BareSqlite.h"
#include "QuietMessages.h"
#include "SearchTexts.h"
#include "Timing.h"
#include "books/AppState.h"
#include "books/EntryQueries.h"
#include "books/History.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/JetSql.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "data/TextSearch.h"
#include "journal/EntrySearchWindow.h"
#include "widgets/Env.h"
#include "widgets/Grid.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace hacendo;

namespace {

constexpr int Years = 30;
constexpr int MoveAtMost = 100000;

void bindText(sqlite3_stmt* st, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The journal of `entries` entries, one day after another over thirty years up to today.
void fill(bench::BareSqlite& bare, int entries, const QDate& first, int days) {
    const std::string description = bench::DescriptionOfRow();
    const std::string euros = "((i * 7919) % 50000) / 100.0";
    bare.exec("BEGIN");
    bare.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(entries) + ") INSERT INTO apuntes SELECT i, date('" +
              first.toString(Qt::ISODate).toStdString() + "', '+' || ((i - 1) * " +
              std::to_string(days) + " / " + std::to_string(entries) +
              ") || ' days'), printf('C%03d', i % 500 + 1), " + description + ", round(" + euros +
              " * 166.386), " + euros + ", CASE WHEN i % 3 = 0 THEN 'I' ELSE 'G' END, '' FROM n");
    bare.exec("COMMIT");
}

// The resident memory of this process, in MB.
double residentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

// The numbers of the rows a statement gives, every column read.
std::vector<qint64> numbersOf(sqlite3_stmt* st) {
    std::vector<qint64> numbers;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
        numbers.push_back(sqlite3_column_int64(st, 0));
    }
    sqlite3_reset(st);
    return numbers;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1280, 900);
    main.show();
    widgets::Workspace workspace(area);
    bench::QuietMessages messages;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const QDate today = QDate::currentDate();
    const QDate first = today.addYears(-Years).addDays(1);
    const int days = int(first.daysTo(today)) + 1;
    const QStringList pieces = {QStringLiteral("luz"),     QStringLiteral("PENSIÓN"),
                                QStringLiteral("o'brien"), QStringLiteral("50%"),
                                QStringLiteral("zzz"),     QStringLiteral("lu")};

    for (const int entries : sizes) {
        QTemporaryDir dir;
        if (!data::PrepareDataFolder(dir.path()).ready)
            return 1;
        AppState state;
        state.ProgramDir = dir.path();
        const QString companyFile = state.FilePath(data::CompanyOneFile);
        bench::BareSqlite bare(companyFile);
        const double written = bench::Millis([&] { fill(bare, entries, first, days); });
        const long long companyPages = bare.scalar("PRAGMA page_count");
        std::printf("\n== %d entries in the journal, written in %.1f s, %.1f MB\n", entries,
                    written / 1000.0, double(companyPages) * 4096 / 1e6);

        // The scan as the program ran it before, on a connection with the program's functions.
        bench::BareSqlite scanning(companyFile);
        data::jetsql::RegisterFunctions(scanning.db());
        sqlite3_stmt* scan = scanning.prepare(
            "SELECT * FROM apuntes WHERE contains_text(nomconcep, ?1) ORDER BY apunte");
        // Bare FTS5: its own trigram index of the raw descriptions, in a file of its own.
        bench::BareSqlite fts(companyFile);
        fts.exec(
            "ATTACH DATABASE '" +
            QFile::encodeName(QDir(dir.path()).filePath(QStringLiteral("fts.db"))).toStdString() +
            "' AS bare");
        const double ftsBuilt = bench::Millis([&] {
            fts.exec("BEGIN");
            fts.exec("CREATE VIRTUAL TABLE bare.t USING fts5(texto, content='', "
                     "tokenize='trigram')");
            fts.exec("INSERT INTO bare.t (rowid, texto) SELECT apunte, nomconcep FROM apuntes");
            fts.exec("COMMIT");
        });
        sqlite3_stmt* bareFts = fts.prepare("SELECT * FROM apuntes WHERE rowid IN (SELECT rowid "
                                            "FROM bare.t WHERE t MATCH ?1) ORDER BY apunte");
        sqlite3_stmt* like =
            bare.prepare("SELECT * FROM apuntes WHERE nomconcep LIKE ?1 ORDER BY apunte");

        state.company = books::Company::Open(companyFile, 1, QStringLiteral("Banco"));
        state.company->setCurrency({QStringLiteral("E"), 166.386});
        data::Database& db = state.company->db();
        widgets::Env env{state, messages, workspace};
        const double before = residentMb();
        const double made = bench::Millis(
            [&] { books::SearchEntries(db, books::Book::Journal, QStringLiteral("luz")); });
        const double afterFirst = residentMb();
        const long long withIndex = bare.scalar("PRAGMA page_count");
        std::printf("index made on the first search in %.0f ms, file %.1f MB (+%.0f%%); bare "
                    "FTS5 index built in %.0f ms\n",
                    made, double(withIndex) * 4096 / 1e6,
                    100.0 * double(withIndex - companyPages) / double(companyPages), ftsBuilt);

        // The numbers alone from the program's index, on a bare connection.
        sqlite3_stmt* indexNumbers = fts.prepare(
            ("SELECT rowid FROM " +
             data::schema::SearchIndexTable(QStringLiteral("apuntes")).toStdString() + " WHERE " +
             data::schema::SearchIndexTable(QStringLiteral("apuntes")).toStdString() + " MATCH ?1")
                .c_str());

        auto* search = workspace.open<journal::EntrySearchWindow>(env);
        auto* grid = search->findChild<widgets::Grid*>("Grid1");
        auto* text1 = search->findChild<QLineEdit*>("Text1");
        auto* find = search->findChild<QPushButton*>("Buscar");
        std::printf("%-9s %8s %10s %10s %10s %12s %12s %12s %12s %s\n", "piece", "found", "program",
                    "numbers", "window", "before:scan", "bare LIKE", "bare FTS5", "bare index",
                    "same as scan");
        for (const QString& piece : pieces) {
            std::vector<books::Entry> found;
            const double program = bench::Median(
                5, [&] { found = books::SearchEntries(db, books::Book::Journal, piece); });
            std::vector<qint64> numbersOnly;
            const double numbersTime = bench::Median(
                5, [&] { numbersOnly = books::SearchNumbers(db, books::Book::Journal, piece); });
            text1->setText(piece);
            // A click, and the rows on screen drawn as the user sees them (and read, should
            // the offscreen platform not draw them).
            const double window = bench::Median(5, [&] {
                find->click();
                grid->viewport()->repaint();
                for (int r = 1; r < std::min(grid->Rows(), 41); ++r) {
                    for (int c = 0; c < grid->Cols(); ++c)
                        grid->textAt(r, c);
                }
            });
            // The window lists the same entries: as many rows, and the first screen's numbers.
            bool windowSame = grid->Rows() - 1 == int(numbersOnly.size()) || numbersOnly.empty();
            for (int r = 1; windowSame && r <= std::min<int>(40, int(numbersOnly.size())); ++r)
                windowSame =
                    grid->textAt(r, 0).trimmed().toLongLong() == numbersOnly[size_t(r - 1)];
            long long indexRows = 0;
            const double indexOnly = bench::Median(5, [&] {
                QString phrase = data::SearchFolded(piece);
                phrase.replace(u'"', QStringLiteral("\"\""));
                bindText(indexNumbers, 1, u'"' + phrase + u'"');
                indexRows = 0;
                while (sqlite3_step(indexNumbers) == SQLITE_ROW)
                    ++indexRows;
                sqlite3_reset(indexNumbers);
            });
            std::vector<qint64> scanned;
            const double before = bench::Median(5, [&] {
                bindText(scan, 1, piece);
                scanned = numbersOf(scan);
            });
            long long likeRows = 0;
            const double plain = bench::Median(5, [&] {
                bindText(like, 1, u'%' + piece + u'%');
                likeRows = bench::BareSqlite::readAll(like);
            });
            long long ftsRows = 0;
            const double bareIndex = bench::Median(5, [&] {
                QString phrase = piece;
                phrase.replace(u'"', QStringLiteral("\"\""));
                bindText(bareFts, 1, u'"' + phrase + u'"');
                ftsRows = bench::BareSqlite::readAll(bareFts);
            });
            std::vector<qint64> numbers;
            for (const books::Entry& e : found)
                numbers.push_back(e.number);
            std::printf("%-9s %8zu %7.1f ms %7.1f ms %7.1f ms %9.1f ms %9.1f ms %9.1f ms %9.1f ms "
                        "%s (LIKE %lld, FTS5 %lld, index %lld)\n",
                        qPrintable(piece), found.size(), program, numbersTime, window, before,
                        plain, bareIndex, indexOnly,
                        numbers == scanned && numbersOnly == scanned && windowSame ? "yes" : "NO",
                        likeRows, ftsRows, indexRows);
        }
        // Ten searches in the window, then ten more: what the first ten leave (the grid, the
        // engine's page cache) must not grow again in the next ten.
        auto tenSearches = [&] {
            for (int i = 0; i < 10; ++i) {
                text1->setText(pieces[i % pieces.size()]);
                find->click();
            }
            return residentMb();
        };
        const double afterTen = tenSearches();
        const double afterTwenty = tenSearches();
        std::printf("resident memory: %.1f MB before the first search, %.1f MB after it, %.1f MB "
                    "after 10 more in the window, %.1f MB after 20\n",
                    before, afterFirst, afterTen, afterTwenty);

        const int moving = std::min(entries, MoveAtMost);
        const QDate lastMoved = first.addDays(int(qint64(moving - 1) * days / entries));
        const qint64 moved = books::MoveEntries(db, books::Book::Journal, first, lastMoved);
        const double afterMove = bench::Millis(
            [&] { books::SearchEntries(db, books::Book::Journal, QStringLiteral("luz")); });
        const double nextOne = bench::Millis(
            [&] { books::SearchEntries(db, books::Book::Journal, QStringLiteral("luz")); });
        std::printf("first search after %lld entries moved to the history: %.0f ms (the next "
                    "one %.1f ms)\n",
                    static_cast<long long>(moved), afterMove, nextOne);

        search->unload();
        QApplication::processEvents();
        sqlite3_finalize(scan);
        sqlite3_finalize(bareFts);
        sqlite3_finalize(indexNumbers);
        sqlite3_finalize(like);
        state.company.reset();
    }
    return 0;
}
