// The forecast window and the four charts filled for one year of companies of 10,000, 100,000
// and 1,000,000 entries (journal and history, over thirty years, with a budget for every
// year), in their real windows offscreen, beside a bare SQLite connection running the same
// grouped sums on the same file. Each figure is the median and the worst over five years.
//
// Two layouts of the same entries: numbered in date order, as a company posts them (the
// history holds the years before mid-2019, the journal the rest), and numbered with no
// relation to their dates, each in the journal or the history at random, where the rows of a
// year lie scattered over the whole file.

#include "BareSqlite.h"
#include "books/AppState.h"
#include "charts/ConceptChartWindow.h"
#include "charts/Graph.h"
#include "charts/YearlyChartWindow.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "forecast/ForecastWindow.h"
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
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

using namespace hacendo;

namespace {

constexpr int FirstYear = 1994;
constexpr int Years = 30;
constexpr int Concepts = 40;
const int YearsToTry[] = {1994, 2001, 2008, 2019, 2023};
const QDate HistoryEnds(2019, 7, 1); // in date order, the history holds what comes before

QString conceptCode(int i) {
    return QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0'));
}

// Runs a query with a date range (and a year) bound, reading every row; the rows read.
int rows(sqlite3_stmt* st, const QDate& from, const QDate& to, int year = 0) {
    sqlite3_reset(st);
    if (year != 0)
        sqlite3_bind_int(st, 1, year);
    else
        bench::BareSqlite::bindRange(st, from, to);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++n;
    return n;
}

// Concepts, entries of random days, amounts, kinds and concepts in the journal or the history,
// and the twelve budget rows of every year.
void fill(const QString& path, int entries, bool inDateOrder) {
    bench::BareSqlite bare(path);
    bare.exec("BEGIN");
    sqlite3_stmt* conceptRow = bare.prepare("INSERT INTO Conceptos VALUES (?, ?)");
    for (int c = 0; c < Concepts; ++c) {
        const QByteArray code = conceptCode(c).toUtf8();
        sqlite3_bind_text(conceptRow, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(conceptRow, 2, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(conceptRow);
        sqlite3_reset(conceptRow);
    }
    sqlite3_finalize(conceptRow);
    sqlite3_stmt* journal =
        bare.prepare("INSERT INTO apuntes VALUES (?, ?, ?, 'Apunte', ?, ?, ?, '')");
    sqlite3_stmt* history =
        bare.prepare("INSERT INTO hisapun VALUES (?, ?, ?, 'Apunte', ?, ?, ?, '')");
    QRandomGenerator random(2024);
    const QDate first(FirstYear, 1, 1);
    const int days = int(first.daysTo(QDate(FirstYear + Years, 1, 1)));
    for (int i = 1; i <= entries; ++i) {
        const QDate day = inDateOrder ? first.addDays(qint64(i) * days / (entries + 1))
                                      : first.addDays(random.bounded(days));
        sqlite3_stmt* st = inDateOrder ? (day < HistoryEnds ? history : journal)
                                       : (random.bounded(2) == 0 ? journal : history);
        const double euros = random.bounded(50000) / 100.0;
        const QByteArray date = day.toString(Qt::ISODate).toUtf8();
        const QByteArray code = conceptCode(random.bounded(Concepts)).toUtf8();
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, regional::Round(euros * 166.386, 0));
        sqlite3_bind_double(st, 5, euros);
        sqlite3_bind_text(st, 6, random.bounded(3) == 0 ? "I" : "G", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(journal);
    sqlite3_finalize(history);
    sqlite3_stmt* budget = bare.prepare("INSERT INTO Prevision VALUES (?, ?, ?, ?)");
    for (int year = FirstYear; year < FirstYear + Years; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const double euros = random.bounded(300000) / 100.0 - 1000;
            sqlite3_bind_int(budget, 1, year);
            sqlite3_bind_int(budget, 2, month);
            sqlite3_bind_double(budget, 3, regional::Round(euros * 166.386, 0));
            sqlite3_bind_double(budget, 4, euros);
            sqlite3_step(budget);
            sqlite3_reset(budget);
        }
    }
    sqlite3_finalize(budget);
    bare.exec("COMMIT");
}

struct Figures {
    double median = 0, worst = 0;
};

// The work timed once for each year tried, `prepare` run untimed before each.
Figures timeYears(const std::function<void(int)>& prepare, const std::function<void(int)>& work) {
    // A first round untimed: fonts, styles and statements are made once.
    prepare(YearsToTry[0]);
    work(YearsToTry[0]);
    std::vector<double> ms;
    for (int year : YearsToTry) {
        prepare(year);
        QElapsedTimer t;
        t.start();
        work(year);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

const char* g_layout = "";

void print(int entries, const char* who, const char* what, const Figures& f) {
    std::printf("%9d  %-9s %-6s %-36s median %7.1f ms  worst %7.1f ms\n", entries, g_layout, who,
                what, f.median, f.worst);
    std::fflush(stdout);
}

void measure(int entries, widgets::Env& env, AppState& state) {
    // The forecast window loads a year when its year box is left.
    auto* forecastWindow = env.workspace.open<forecast::ForecastWindow>(env);
    auto* year = forecastWindow->findChild<QLineEdit*>("Text1");
    auto* january = forecastWindow->findChild<QLineEdit*>("Text2");
    const auto typeYear = [&](QLineEdit* box) {
        return [box](int y) {
            box->setFocus();
            QApplication::processEvents();
            box->setText(QString::number(y));
        };
    };
    print(entries, "window", "Form_prev, year left", timeYears(typeYear(year), [&](int) {
              january->setFocus();
              QApplication::processEvents();
          }));
    forecastWindow->unload();
    QApplication::processEvents();

    // Each yearly chart draws on its button, and is shown.
    for (const charts::YearlyChartKind* kind :
         {&charts::IncomeExpenseChart, &charts::ProfitChart, &charts::ForecastChart}) {
        widgets::ChildWindow* window = env.workspace.open(
            kind->name, [&] { return new charts::YearlyChartWindow(env, *kind); });
        auto* box = window->findChild<QLineEdit*>("Text1");
        auto* draw = window->findChild<QPushButton*>("SSCommand2");
        print(entries, "window", qPrintable(kind->name + QStringLiteral(", drawn and shown")),
              timeYears(typeYear(box), [&](int) {
                  draw->click();
                  QApplication::processEvents();
              }));
        window->unload();
        QApplication::processEvents();
    }

    // The concept chart over each whole year.
    auto* concepts = env.workspace.open<charts::ConceptChartWindow>(env);
    auto* from = concepts->findChild<QLineEdit*>("fechaini");
    auto* to = concepts->findChild<QLineEdit*>("fechafin");
    auto* draw = concepts->findChild<QPushButton*>("SSCommand1");
    print(entries, "window", "grapconcep, drawn and shown",
          timeYears(
              [&](int y) {
                  from->setText(QStringLiteral("01/01/%1").arg(y));
                  to->setText(QStringLiteral("31/12/%1").arg(y));
              },
              [&](int) {
                  draw->click();
                  QApplication::processEvents();
              }));
    concepts->unload();
    QApplication::processEvents();

    // The same sums on a bare connection: by month for both tables and the budget; by concept
    // for both tables and the concept list.
    bench::BareSqlite bare(state.company->path());
    std::vector<sqlite3_stmt*> byMonth, byConcept;
    for (const char* table : {"apuntes", "hisapun"}) {
        byMonth.push_back(bare.prepare(
            QStringLiteral("SELECT CAST(substr(fecha, 6, 2) AS INTEGER), deb_hab, SUM(euro) FROM "
                           "%1 WHERE fecha >= ? AND fecha <= ? GROUP BY 1, 2")
                .arg(QLatin1String(table))
                .toUtf8()
                .constData()));
        byConcept.push_back(bare.prepare(
            QStringLiteral("SELECT concepto, deb_hab, SUM(euro) FROM %1 WHERE fecha >= ? AND "
                           "fecha <= ? GROUP BY concepto, deb_hab")
                .arg(QLatin1String(table))
                .toUtf8()
                .constData()));
    }
    sqlite3_stmt* budget = bare.prepare("SELECT * FROM Prevision WHERE ano = ? ORDER BY ano, mes");
    sqlite3_stmt* conceptList = bare.prepare("SELECT * FROM Conceptos ORDER BY Codigo");
    const auto none = [](int) {};
    print(entries, "bare", "month sums, both tables, budget", timeYears(none, [&](int y) {
              for (sqlite3_stmt* st : byMonth)
                  rows(st, QDate(y, 1, 1), QDate(y, 12, 31));
              rows(budget, {}, {}, y);
          }));
    print(entries, "bare", "concept sums, both tables, concepts", timeYears(none, [&](int y) {
              for (sqlite3_stmt* st : byConcept)
                  rows(st, QDate(y, 1, 1), QDate(y, 12, 31));
              sqlite3_reset(conceptList);
              while (sqlite3_step(conceptList) == SQLITE_ROW) {
              }
          }));
    for (sqlite3_stmt* st : byMonth)
        sqlite3_finalize(st);
    for (sqlite3_stmt* st : byConcept)
        sqlite3_finalize(st);
    sqlite3_finalize(budget);
    sqlite3_finalize(conceptList);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The sizes to measure may be named on the command line ("forecast_bench 1000000").
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10'000, 100'000, 1'000'000};
    for (int entries : sizes) {
        for (bool inDateOrder : {true, false}) {
            g_layout = inDateOrder ? "in order" : "scattered";
            QTemporaryDir dir;
            if (!data::PrepareDataFolder(dir.path()).ready)
                return 1;
            AppState state;
            state.ProgramDir = dir.path();
            const QString companyFile = state.FilePath(data::CompanyOneFile);
            QElapsedTimer timer;
            timer.start();
            fill(companyFile, entries, inDateOrder);
            std::printf("company of %d entries over %d years, %s, written in %.1f s\n", entries,
                        Years, g_layout, double(timer.elapsed()) / 1000.0);
            state.company = books::Company::Open(companyFile, 1, QStringLiteral("Banco"));

            QMainWindow main;
            auto* area = new QMdiArea;
            main.setCentralWidget(area);
            main.resize(1366, 768);
            main.show();
            widgets::Workspace workspace(area);
            widgets::DialogMessageService messages;
            widgets::Env env{state, messages, workspace};
            measure(entries, env, state);
        }
    }
    return 0;
}
