// The entry search, the transfer window and the summary by concepts on companies of 10,000,
// 100,000 and 1,000,000 entries (500 concepts, thirty years up to today, in number order),
// each beside a bare SQLite connection doing the nearest plain work on the same file:
//  - search: the program's search (books::SearchEntries) and the search window, the bare
//    engine's LIKE '%piece%' (ASCII-only letter case, '%' and '_' as wildcards), and an FTS5
//    trigram index over the folded descriptions, checked to find the same entries;
//  - transfer: the transfer window moving the oldest 100,000 entries (the whole journal when
//    smaller) to the history, beside the same move as two bare statements;
//  - summary: half the entries moved to the history first; the program's sums and the summary
//    window for this year (the window's own range) and for all thirty years, beside the bare
//    engine's GROUP BY and one statement per concept, kind and book.
// Reads are the median of five runs; moves the best of three.

#include "BareSqlite.h"
#include "QuietMessages.h"
#include "SearchTexts.h"
#include "Timing.h"
#include "analysis/ConceptSummary.h"
#include "analysis/ConceptSummaryWindow.h"
#include "books/AppState.h"
#include "books/EntryQueries.h"
#include "books/History.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/JetSql.h"
#include "data/Regional.h"
#include "journal/EntrySearchWindow.h"
#include "journal/TransferWindow.h"
#include "report/ReportContext.h"
#include "widgets/Env.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace hacendo;

namespace {

// Concept codes C001 to C500; fill() writes them, and the per-concept summary loop walks the same
// range.
constexpr int Concepts = 500;
constexpr int Years = 30;
// Upper bound on the entries the transfer moves, so the largest journal does not move everything.
constexpr int MoveAtMost = 100000;

// `undo` runs after each timed run and outside the timing, so every run starts from the same data;
// returns the fastest run.
double best(int runs, const std::function<void()>& work, const std::function<void()>& undo) {
    double fastest = 1e18;
    for (int i = 0; i < runs; ++i) {
        fastest = std::min(fastest, bench::Millis(work));
        undo();
    }
    return fastest;
}

// Passes the byte length of the UTF-8 text. SQLITE_TRANSIENT makes SQLite copy it, because `utf8`
// is destroyed when the function returns.
void bindText(sqlite3_stmt* st, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The journal of `entries` entries, one day after another over thirty years up to today.
void fill(bench::BareSqlite& bare, int entries, const QDate& first, int days) {
    // Concepts and journal go into one transaction, so the file is written with a single commit.
    bare.exec("BEGIN");
    sqlite3_stmt* conceptRow = bare.prepare("INSERT INTO Conceptos VALUES (?, ?)");
    for (int c = 1; c <= Concepts; ++c) {
        // The code is zero-padded to three digits, so c = 7 gives "C007", the same form
        // printf('C%03d') produces for the journal rows below.
        bindText(conceptRow, 1, QStringLiteral("C%1").arg(c, 3, 10, QChar(u'0')));
        bindText(conceptRow, 2, QStringLiteral("Concepto %1").arg(c));
        sqlite3_step(conceptRow);
        sqlite3_reset(conceptRow);
    }
    sqlite3_finalize(conceptRow);
    const std::string description = bench::DescriptionOfRow();
    // Euros from 0.00 to 499.99; the multiplier spreads the amounts across consecutive rows.
    const std::string euros = "((i * 7919) % 50000) / 100.0";
    // The recursive CTE yields i = 1 to `entries`. The day offset (i - 1) * days / entries uses
    // integer division, so it stays below `days` and the last entry falls on or before today. The
    // concept is (i * 31) % 500 + 1, always within C001 to C500. Pesetas are the euros times
    // 166.386, rounded. Every third row is 'I' and the rest are 'G'.
    bare.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(entries) + ") INSERT INTO apuntes SELECT i, date('" +
              first.toString(Qt::ISODate).toStdString() + "', '+' || ((i - 1) * " +
              std::to_string(days) + " / " + std::to_string(entries) +
              ") || ' days'), printf('C%03d', (i * 31) % " + std::to_string(Concepts) + " + 1), " +
              description + ", round(" + euros + " * 166.386), " + euros +
              ", CASE WHEN i % 3 = 0 THEN 'I' ELSE 'G' END, '' FROM n");
    bare.exec("COMMIT");
}

// The date of entry `n` (from 1) of the journal as fill() writes it.
QDate dateOf(qint64 n, int entries, const QDate& first, int days) {
    // Repeats fill()'s day offset in C++. The 64-bit `n` matters: for 1,000,000 entries, (n - 1) *
    // days reaches about 1.1e10, which overflows a 32-bit int.
    return first.addDays(int((n - 1) * days / entries));
}

// An FTS5 trigram index over the descriptions folded as the program folds them, so that its
// phrase matches are exactly the folded substring matches; contains_text() then confirms.
void foldText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Case-folds with Qt, as the program's search folds text. The result is copied out, because
    // `utf8` dies at return.
    const QString folded =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                          sqlite3_value_bytes(argv[0]))
            .toCaseFolded();
    const QByteArray utf8 = folded.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The piece is folded like the indexed text, and embedded double quotes are doubled. Wrapping it
// in double quotes makes FTS5 read it as one phrase, so characters such as '%' or an apostrophe
// are not taken as query syntax.
QString phrase(const QString& piece) {
    QString quoted = piece.toCaseFolded();
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the windows be created and clicked without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The journal sizes to run: those named on the command line, or all three.
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};

    // The windows under test open into this shown MDI area through the Workspace.
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1280, 900);
    main.show();
    widgets::Workspace workspace(area);
    bench::QuietMessages messages;
    // Line buffering makes each result row appear as soon as it is printed, even when output is
    // piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const QDate today = QDate::currentDate();
    // Starting one day after the same date thirty years back, and counting both ends in `days`,
    // makes first to today exactly thirty years.
    const QDate first = today.addYears(-Years).addDays(1);
    const int days = int(first.daysTo(today)) + 1;
    // "luz" is stored as both LUZ and luz; PENSIÓN needs folding beyond ASCII; "o'brien" and "50%"
    // match only the rare text, one with a quote and one with a LIKE wildcard; "zzz" matches
    // nothing.
    const QStringList pieces = {QStringLiteral("luz"), QStringLiteral("PENSIÓN"),
                                QStringLiteral("o'brien"), QStringLiteral("50%"),
                                QStringLiteral("zzz")};

    for (const int entries : sizes) {
        // A fresh folder for each size; the program exits with 1 if it cannot be prepared.
        QTemporaryDir dir;
        if (!data::PrepareDataFolder(dir.path()).ready)
            return 1;
        AppState state;
        state.ProgramDir = dir.path();
        const QString companyFile = state.FilePath(data::CompanyOneFile);
        // The bare connection writes the journal before the program opens the company, so the
        // program sees the finished tables.
        bench::BareSqlite bare(companyFile);
        const double written = bench::Millis([&] { fill(bare, entries, first, days); });
        // A second connection with the program's own functions, for the index: the first
        // keeps the bare engine's LIKE. The index lives in a file of its own beside the
        // company's, so that dropping it leaves the company file as it was.
        bench::BareSqlite indexed(companyFile);
        // The index database is attached only to the second connection, so the bare connection
        // never sees it.
        indexed.exec("ATTACH DATABASE '" +
                     QFile::encodeName(dir.filePath(QStringLiteral("busqueda.db"))).toStdString() +
                     "' AS indice");
        state.company = books::Company::Open(companyFile, 1, QStringLiteral("Banco"));
        // 166.386 is the same factor fill() used for the pesetas column.
        state.company->setCurrency({QStringLiteral("E"), 166.386});
        data::Database& db = state.company->db();
        widgets::Env env{state, messages, workspace};
        report::ReportContext::Give(env);
        std::printf("\n== %d entries in the journal, %d concepts, written in %.1f s\n", entries,
                    Concepts, written / 1000.0);

        // Search.
        data::jetsql::RegisterFunctions(indexed.db());
        sqlite3_create_function(indexed.db(), "fold_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                nullptr, foldText, nullptr, nullptr);
        // The company's page count is read before the index exists; the size line below multiplies
        // page counts by 4096 bytes.
        const long long companyPages = indexed.scalar("PRAGMA main.page_count");
        const double built = bench::Millis([&] {
            indexed.exec("BEGIN");
            // content='' stores only the trigram postings and not the text. case_sensitive 1 works
            // because fold_text has already folded the text.
            indexed.exec("CREATE VIRTUAL TABLE indice.busqueda USING fts5(texto, content='', "
                         "tokenize='trigram case_sensitive 1')");
            // The rowid is the entry number, so index hits join straight back to apuntes.
            indexed.exec("INSERT INTO indice.busqueda (rowid, texto) SELECT apunte, "
                         "fold_text(nomconcep) FROM apuntes");
            indexed.exec("COMMIT");
        });
        const long long indexPages = indexed.scalar("PRAGMA indice.page_count");
        std::printf("search: FTS5 trigram index built in %.0f ms, %.1f MB (%.0f%% of the company "
                    "file)\n",
                    built, double(indexPages) * 4096 / 1e6,
                    100.0 * double(indexPages) / double(companyPages));
        sqlite3_stmt* like =
            bare.prepare("SELECT * FROM apuntes WHERE nomconcep LIKE ?1 ORDER BY apunte");
        // The index narrows the candidates by the folded phrase; contains_text with the raw piece
        // (?2) confirms each row. Ordering by number makes the list comparable with the program's
        // results.
        sqlite3_stmt* trigram = indexed.prepare(
            "SELECT * FROM apuntes WHERE apunte IN (SELECT rowid FROM indice.busqueda WHERE "
            "busqueda MATCH ?1) AND contains_text(nomconcep, ?2) ORDER BY apunte");
        auto* search = workspace.open<journal::EntrySearchWindow>(env);
        // The window's controls are found by object name, so renaming them breaks this lookup.
        auto* text1 = search->findChild<QLineEdit*>("Text1");
        auto* find = search->findChild<QPushButton*>("Buscar");
        std::printf("%-9s %8s %10s %10s %12s %12s %s\n", "piece", "found", "program", "window",
                    "bare LIKE", "FTS5+check", "same entries");
        for (const QString& piece : pieces) {
            std::vector<books::Entry> found;
            // `found` keeps the last run's result for the comparison below.
            const double program = bench::Median(
                5, [&] { found = books::SearchEntries(db, books::Book::Journal, piece); });
            text1->setText(piece);
            const double window = bench::Median(3, [&] { find->click(); });
            long long bareRows = 0;
            const double plain = bench::Median(5, [&] {
                // Binding is inside the timed work. readAll resets the statement, so the next run
                // can step it again.
                bindText(like, 1, u'%' + piece + u'%');
                bareRows = bare.readAll(like);
            });
            std::vector<qint64> viaIndex;
            const double fts = bench::Median(5, [&] {
                // Cleared at the start of each run, so only the last run's numbers are compared.
                viaIndex.clear();
                bindText(trigram, 1, phrase(piece));
                bindText(trigram, 2, piece);
                while (sqlite3_step(trigram) == SQLITE_ROW) {
                    for (int c = 0; c < sqlite3_column_count(trigram); ++c)
                        sqlite3_column_text(trigram, c);
                    // Column 0 is the first column of apuntes, which fill() set to the row number
                    // `i`.
                    viaIndex.push_back(sqlite3_column_int64(trigram, 0));
                }
                sqlite3_reset(trigram);
            });
            std::vector<qint64> plainNumbers;
            for (const books::Entry& e : found)
                plainNumbers.push_back(e.number);
            // "yes" needs the same numbers in the same order. The bare LIKE count is shown apart,
            // because its ASCII-only case and wildcards can match a different set; "50%" becomes
            // '%50%%', which also matches any appended number containing 50.
            std::printf("%-9s %8zu %7.1f ms %7.1f ms %9.1f ms %9.1f ms %s (bare LIKE: %lld)\n",
                        qPrintable(piece), found.size(), program, window, plain, fts,
                        plainNumbers == viaIndex ? "yes" : "NO", bareRows);
        }
        search->unload();
        // Lets pending events run before the statements are finalized and the index is detached.
        QApplication::processEvents();
        sqlite3_finalize(like);
        sqlite3_finalize(trigram);
        indexed.exec("DETACH DATABASE indice");

        // Transfer.
        const int moving = std::min(entries, MoveAtMost);
        // Several entries can share a day, and the whole last day is moved. With 1,000,000 entries
        // about 91 fall on each day, so `moved` can exceed `moving` and is read from the program's
        // own move.
        const QDate lastMoved = dateOf(moving, entries, first, days);
        auto* transfer = workspace.open<journal::TransferWindow>(env);
        // The window takes dates typed as dd/mm/yyyy.
        transfer->findChild<QLineEdit*>("fechaini")
            ->setText(regional::Format(first, u"dd/mm/yyyy"));
        transfer->findChild<QLineEdit*>("Fechafin")
            ->setText(regional::Format(lastMoved, u"dd/mm/yyyy"));
        auto* run = transfer->findChild<QPushButton*>("SSCommand2");
        auto moveBack = [&] { books::MoveEntries(db, books::Book::History, first, lastMoved); };
        // An untimed move gives the real count, and moving back restores the journal before the
        // timed clicks.
        const qint64 moved = books::MoveEntries(db, books::Book::Journal, first, lastMoved);
        moveBack();
        const double window = best(
            3, [&] { run->click(); }, moveBack);
        // ISO date literals compare as text in date order, matching how fill() stored the dates.
        const std::string where = " WHERE fecha >= '" + first.toString(Qt::ISODate).toStdString() +
                                  "' AND fecha <= '" +
                                  lastMoved.toString(Qt::ISODate).toStdString() + "'";
        // The same move as one transaction of two statements, undone the opposite way outside the
        // timing.
        const double plain = best(
            3,
            [&] {
                bare.exec("BEGIN");
                bare.exec("INSERT INTO hisapun SELECT * FROM apuntes" + where);
                bare.exec("DELETE FROM apuntes" + where);
                bare.exec("COMMIT");
            },
            [&] {
                bare.exec("BEGIN");
                bare.exec("INSERT INTO apuntes SELECT * FROM hisapun" + where);
                bare.exec("DELETE FROM hisapun" + where);
                bare.exec("COMMIT");
            });
        transfer->unload();
        QApplication::processEvents();
        std::printf(
            "transfer of %lld entries to the history: window %.0f ms, bare SQLite %.0f ms\n",
            static_cast<long long>(moved), window, plain);

        // Summary by concepts, over journal and history half and half.
        books::MoveEntries(db, books::Book::Journal, first,
                           dateOf(entries / 2, entries, first, days));
        const QDate yearStart(today.year(), 1, 1);
        auto* summary = workspace.open<analysis::ConceptSummaryWindow>(env);
        auto* from = summary->findChild<QLineEdit*>("fechaini");
        auto* to = summary->findChild<QLineEdit*>("fechafin");
        auto* calculate = summary->findChild<QPushButton*>("SSCommand1");
        std::printf("%-20s %8s %10s %10s %16s %16s\n", "summary range", "entries", "program",
                    "window", "bare GROUP BY", "bare 2,000 stmts");
        struct Range {
            const char* name;
            QDate first;
        };
        for (const Range& range :
             {Range{"this year", yearStart}, Range{"all thirty years", first}}) {
            const std::string in =
                " WHERE fecha >= '" + range.first.toString(Qt::ISODate).toStdString() +
                "' AND fecha <= '" + today.toString(Qt::ISODate).toStdString() + "'";
            // The count covers both tables, since the summary adds journal and history.
            const long long inRange = bare.scalar("SELECT COUNT(*) FROM apuntes" + in) +
                                      bare.scalar("SELECT COUNT(*) FROM hisapun" + in);
            const double program = bench::Median(5, [&] {
                // The result is discarded; only the time matters.
                analysis::SummariseByConcept(db, range.first, today, state.company->currency());
            });
            from->setText(regional::Format(range.first, u"dd/mm/yyyy"));
            to->setText(regional::Format(today, u"dd/mm/yyyy"));
            const double window = bench::Median(3, [&] { calculate->click(); });
            // One grouped statement per table, with every row consumed by readAll.
            const double grouped = bench::Median(5, [&] {
                for (const char* table : {"apuntes", "hisapun"}) {
                    sqlite3_stmt* st =
                        bare.prepare(std::string("SELECT concepto, deb_hab, SUM(euro) FROM ") +
                                     table + in + " GROUP BY concepto, deb_hab");
                    bare.readAll(st);
                    sqlite3_finalize(st);
                }
            });
            // Timed once rather than as a median: 2 tables × 500 concepts × 2 kinds make 2,000
            // executions. Each table's statement is prepared once and rebound for each execution.
            const double perConcept = bench::Millis([&] {
                for (const char* table : {"apuntes", "hisapun"}) {
                    sqlite3_stmt* st = bare.prepare(std::string("SELECT SUM(euro) FROM ") + table +
                                                    in + " AND deb_hab = ?1 AND concepto = ?2");
                    for (int c = 1; c <= Concepts; ++c) {
                        for (const char* kind : {"I", "G"}) {
                            // SQLITE_STATIC is enough here, because `kind` points to string
                            // literals that outlive the statement.
                            sqlite3_bind_text(st, 1, kind, -1, SQLITE_STATIC);
                            bindText(st, 2, QStringLiteral("C%1").arg(c, 3, 10, QChar(u'0')));
                            bare.readAll(st);
                        }
                    }
                    sqlite3_finalize(st);
                }
            });
            std::printf("%-20s %8lld %7.1f ms %7.1f ms %13.1f ms %13.1f ms\n", range.name, inRange,
                        program, window, grouped, perConcept);
        }
        summary->unload();
        QApplication::processEvents();
        // The company is closed before the next size's folder replaces this one.
        state.company.reset();
    }
    return 0;
}
