// Fills the yearly statements on a company of 1,000,000 entries, journal and history, spread
// over thirty years, and prints how long each fill takes in its real window.
#include "books/AppState.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "listings/ConceptStatementWindow.h"
#include "listings/YearlyStatementWindow.h"
#include "report/ReportContext.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Env.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace hacendo;

namespace {

// Each entry goes to the journal or the history by a coin toss. Rows are written RowsPerInsert at
// a time in one multi-row INSERT, so 1,000,000 entries make 2,000 batches.
constexpr int Entries = 1'000'000;
constexpr int FirstYear = 1994;
constexpr int Years = 30;
constexpr int Concepts = 40;
constexpr int RowsPerInsert = 500;

// Two digits, zero-padded: 7 gives "C07".
QString conceptCode(int i) {
    return QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0'));
}

// Entries of random days, amounts, kinds and concepts, each in the journal or the history.
void fill(data::Database& db) {
    // The fixed seed makes every run write the same company.
    QRandomGenerator random(2024);
    for (int c = 0; c < Concepts; ++c)
        db.Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                   {conceptCode(c), QStringLiteral("Concepto %1").arg(c)});
    const QDate first(FirstYear, 1, 1);
    // The days from 1994-01-01 to 2024-01-01, so `first.addDays(random.bounded(days))` always
    // falls between 1994 and 2023.
    const int days = int(first.daysTo(QDate(FirstYear + Years, 1, 1)));
    // Seven bound values per row; the eighth column is always written as an empty string.
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, '')");
    // One transaction around the whole fill, instead of one commit per INSERT.
    db.BeginTrans();
    for (int done = 0; done < Entries; done += RowsPerInsert) {
        QVariantList journal, history;
        int journalRows = 0, historyRows = 0;
        for (int i = done; i < done + RowsPerInsert; ++i) {
            const double euros = random.bounded(50000) / 100.0;
            const bool inJournal = random.bounded(2) == 0;
            QVariantList& params = inJournal ? journal : history;
            (inJournal ? journalRows : historyRows) += 1;
            // The values follow the column order of both tables. The pesetas are the euros times
            // 166.386, rounded to a whole number: 123.45 euros gives 20540.35, which is stored as
            // 20540. The kind is "I" for about one row in three and "G" for the rest.
            params << i + 1 << first.addDays(random.bounded(days))
                   << conceptCode(random.bounded(Concepts))
                   << QStringLiteral("Apunte %1").arg(i + 1) << regional::Round(euros * 166.386, 0)
                   << euros << (random.bounded(3) == 0 ? QStringLiteral("I") : QStringLiteral("G"));
        }
        auto insert = [&](const char* table, const QVariantList& params, int rows) {
            // A batch can send every row to one table; an empty `params` list would otherwise give
            // an INSERT with nothing after VALUES.
            if (rows == 0)
                return;
            // `rows` copies of the placeholder group, joined by commas, so the count of
            // placeholders matches the values in `params`.
            QStringList values(rows, row);
            db.Execute(QStringLiteral("INSERT INTO %1 VALUES %2")
                           .arg(QLatin1String(table), values.join(u',')),
                       params);
        };
        insert("apuntes", journal, journalRows);
        insert("hisapun", history, historyRows);
    }
    db.CommitTrans();
}

struct Figures {
    double median = 0, worst = 0;
};

// Sorts a copy of the times. The median is the element at size/2, which is the upper middle one
// for an even count; for five years it is the third fastest. The worst is the largest time.
Figures summary(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!data::PrepareDataFolder(dir.path()).ready)
        return 1;
    AppState state;
    state.ProgramDir = dir.path();
    state.company =
        books::Company::Open(state.FilePath(data::CompanyOneFile), 1, QStringLiteral("Banco"));

    QElapsedTimer timer;
    timer.start();
    fill(state.company->db());
    std::printf("company of %d entries over %d years written in %.1f s\n", Entries, Years,
                double(timer.elapsed()) / 1000.0);

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1280, 900);
    main.show();
    widgets::Workspace workspace(area);
    widgets::DialogMessageService messages;
    widgets::Env env{state, messages, workspace};
    report::ReportContext::Give(env);

    // Five years spread over the thirty that were filled.
    const int yearsToTry[] = {1994, 2001, 2008, 2015, 2023};
    // Sets the currency first so the fill uses it. For each year, the year box gets focus and
    // pending events are processed so that the focus change has taken effect. The year is then
    // typed and `run` moves focus away or clicks a button to start the fill. Only `run` is timed;
    // the processEvents after it handles what the fill left pending, outside the timing.
    auto timeFill = [&](auto* window, const char* name, const char* currency, auto&& run) {
        state.company->setCurrency({QString::fromLatin1(currency), 166.386});
        auto* year = window->template findChild<QLineEdit*>("Text1");
        std::vector<double> ms;
        for (int y : yearsToTry) {
            year->setFocus();
            QApplication::processEvents();
            year->setText(QString::number(y));
            QElapsedTimer t;
            t.start();
            run();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            QApplication::processEvents();
        }
        const Figures f = summary(ms);
        std::printf("%-12s %-8s fill: median %6.1f ms, worst %6.1f ms over %zu years\n", name,
                    currency, f.median, f.worst, ms.size());
    };
    // A statement fills when its year box is left.
    auto statement = [&](auto* window, const char* name) {
        auto* grid = window->template findChild<widgets::Grid*>("Grid1");
        for (const char* currency : {"E", "P"})
            timeFill(window, name, currency, [&] { grid->setFocus(); });
        // The grid's row 13, columns 1 and 3, after the last fill (year 2023, currency P), printed
        // so the figures can be seen.
        std::printf("%-12s %s\n", "",
                    qPrintable(grid->textAt(13, 1) + QStringLiteral(" / ") + grid->textAt(13, 3)));
        // The window is closed and its events processed before the next statement kind opens.
        window->unload();
        QApplication::processEvents();
    };
    for (const listings::StatementKind* kind :
         {&listings::JournalStatement, &listings::HistoryStatement, &listings::TotalStatement}) {
        statement(workspace.open(kind->name,
                                 [&] { return new listings::YearlyStatementWindow(env, *kind); }),
                  qPrintable(kind->name));
    }

    // For comparison: the same figures taken with one statement per month and kind.
    {
        // Two tables, twelve months and two kinds make 48 queries per year. Each recordset is
        // opened and closed without its sum being read, so only the running of the queries is
        // timed.
        state.company->setCurrency({QStringLiteral("E"), 166.386});
        std::vector<double> ms;
        for (int y : yearsToTry) {
            QElapsedTimer t;
            t.start();
            for (const char* table : {"apuntes", "hisapun"}) {
                for (int m = 1; m <= 12; ++m) {
                    for (const char* kind : {"I", "G"}) {
                        data::Recordset rs = state.company->db().OpenRecordset(
                            QStringLiteral("SELECT SUM([euro]) FROM %1 WHERE YEAR([fecha])=%2 AND "
                                           "MONTH([fecha]) = %3  AND [deb_hab] = '%4' ")
                                .arg(QLatin1String(table))
                                .arg(y)
                                .arg(m)
                                .arg(QLatin1String(kind)));
                        rs.Close();
                    }
                }
            }
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const Figures f = summary(ms);
        std::printf("%-12s %-8s sums only, 48 statements: median %6.1f ms, worst %6.1f ms\n",
                    "(by month)", "E", f.median, f.worst);
    }

    auto* byConcept = workspace.open<listings::ConceptStatementWindow>(env);
    // The concept statement is taken for concept C07 in both currencies.
    byConcept->findChild<widgets::ConceptCombo*>("DBCombo1")->setCode(conceptCode(7));
    auto* show = byConcept->findChild<QPushButton*>("SSCommand1");
    for (const char* currency : {"E", "P"})
        timeFill(byConcept, "ingasconcep", currency, [&] { show->click(); });
    return 0;
}
