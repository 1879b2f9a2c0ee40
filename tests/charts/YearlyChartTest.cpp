/*
 * Drives the yearly chart window for each chart kind through its widgets: a year typed into the
 * Text1 field and a press of SSCommand2 draw the graph, whose sets are then read back point by
 * point, twelve months each. Each test first fills the apuntes and hisapun tables with addEntry
 * and saves forecasts with budget, and only then opens and draws the window. The parameterised
 * suite runs the common behaviour over the three kinds. The last three tests check each kind's own
 * sums, including what is drawn after the working currency changes to pesetas.
 */
#include "PdfPages.h"
#include "WindowFixture.h"

#include "charts/Graph.h"
#include "charts/YearlyChartWindow.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "forecast/Forecast.h"
#include "report/Printer.h"

#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::charts;
using test::focusOn;
using test::typeInto;

namespace {

using Points = std::vector<float>;

class YearlyChartTest : public test::WindowFixture {
protected:
    // Opens the chart through the workspace under the kind's name, then finds the year field and
    // the graph by object name; the ASSERTs end only this helper, not the calling test.
    void open(const YearlyChartKind& kind) {
        window = workspace->open(kind.name, [&] { return new YearlyChartWindow(env, kind); });
        ASSERT_NE(window, nullptr);
        year = window->findChild<QLineEdit*>("Text1");
        graph = window->findChild<Graph*>("Graph1");
        ASSERT_NE(graph, nullptr);
    }

    // Types the year and presses SSCommand2, the Dibujar button, which the window answers by
    // drawing or, for a bad year, by keeping the focus on the field.
    void draw(const QString& text) {
        typeInto(year, text);
        test::click(button("SSCommand2"));
    }

    // The twelve values of a set, read back point by point from the graph.
    Points points(int set) {
        // Sets and points are numbered from 1, and each value is read by moving the graph's
        // current set and point, so reading leaves the graph on the last point of this set.
        graph->setCurrentSet(set);
        Points values;
        for (int point = 1; point <= graph->pointCount(); ++point) {
            graph->setCurrentPoint(point);
            values.push_back(graph->pointValue());
        }
        return values;
    }

    // Builds a twelve-month expectation from 1-based month and value pairs, with every other month
    // at 0; monthly({{6, 140}}) puts 140 at index 5.
    static Points monthly(std::initializer_list<std::pair<int, float>> months) {
        Points values(12, 0.0f);
        for (const auto& [month, value] : months)
            values[size_t(month - 1)] = value;
        return values;
    }

    // Saves a forecast for one year with every month at "0" except one, whose text is parsed in
    // the company's currency as typed, decimal comma included, as in "33,33".
    void budget(int forYear, int month, const QString& typed) {
        std::array<QString, 12> texts;
        texts.fill(QStringLiteral("0"));
        texts[size_t(month - 1)] = typed;
        forecast::SaveYear(state.company->db(), forYear,
                           *forecast::AmountsOf(texts, state.company->currency()));
    }

    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }

    widgets::ChildWindow* window = nullptr;
    QLineEdit* year = nullptr;
    Graph* graph = nullptr;
};

// Each chart by its name, with the number of its sets.
class EveryYearlyChart : public YearlyChartTest,
                         public ::testing::WithParamInterface<const YearlyChartKind*> {};

// Each kind opens on the current year, with a year field of four characters at most, one graph set
// per entry in the kind's sets and twelve points per set.
TEST_P(EveryYearlyChart, OpensOnThisYearWithItsSetsOfTwelveMonths) {
    open(*GetParam());
    EXPECT_EQ(window->objectName(), GetParam()->name);
    EXPECT_EQ(window->windowTitle(), GetParam()->caption);
    EXPECT_EQ(year->text(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(year->maxLength(), 4);
    EXPECT_EQ(graph->setCount(), int(GetParam()->sets.size()));
    EXPECT_EQ(graph->pointCount(), 12);
    EXPECT_EQ(button("SSCommand2")->text(), "&Dibujar");
    EXPECT_EQ(button("SSCommand3")->text(), "&Imprimir");
    EXPECT_EQ(button("SSCommand1")->text(), "&Salir");
}

TEST_P(EveryYearlyChart, AYearWithoutEntriesDrawsEveryPointAtZero) {
    // An entry a day before 2004, an entry a day after it and a 2005 forecast must all stay out of
    // a 2004 chart, so the graph draws exactly once and every set is all zeros.
    addEntry("apuntes", 1, QDate(2003, 12, 31), "NOM", "Nomina", 16639, 100, "I");
    addEntry("hisapun", 2, QDate(2005, 1, 1), "NOM", "Nomina", 16639, 100, "G");
    budget(2005, 1, "50");
    open(*GetParam());
    const int before = graph->drawCount();
    draw("2004");
    EXPECT_EQ(graph->drawCount(), before + 1);
    for (int set = 1; set <= graph->setCount(); ++set)
        EXPECT_EQ(points(set), Points(12, 0.0f)) << set;
}

TEST_P(EveryYearlyChart, DrawingTwiceGivesTheSameChart) {
    // Cent amounts in both tables and a decimal forecast, so any rounding that differed between
    // draws would show; a second click must give the same values, and the graph's stored drawing
    // must match what is read back.
    addEntry("apuntes", 1, QDate(2004, 2, 1), "NOM", "Nomina", 16639, 100.10, "I");
    addEntry("apuntes", 2, QDate(2004, 2, 2), "LUZ", "Luz", 4992, 30.03, "G");
    addEntry("hisapun", 3, QDate(2004, 2, 3), "NOM", "Extra", 8319, 50.05, "I");
    addEntry("hisapun", 4, QDate(2004, 2, 4), "LUZ", "Luz", 4992, 30.03, "G");
    budget(2004, 2, "33,33");
    open(*GetParam());
    draw("2004");
    std::vector<Points> first;
    for (int set = 1; set <= graph->setCount(); ++set)
        first.push_back(points(set));
    test::click(button("SSCommand2"));
    for (int set = 1; set <= graph->setCount(); ++set)
        EXPECT_EQ(points(set), first[size_t(set - 1)]) << set;
    EXPECT_EQ(graph->drawn().values, first);
}

// A year that is not a whole calendar year keeps the focus and draws nothing.
TEST_P(EveryYearlyChart, AYearThatIsNotAYearKeepsTheFocusAndDrawsNothing) {
    open(*GetParam());
    const int before = graph->drawCount();
    // Letters, 1899, a decimal and an empty field are each refused without any message, and the
    // graph's draw count never moves.
    for (const char* text : {"abcd", "1899", "20,5", ""}) {
        typeInto(year, QString::fromUtf8(text));
        test::click(button("SSCommand2"));
        EXPECT_TRUE(year->hasFocus()) << text;
    }
    EXPECT_EQ(graph->drawCount(), before);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Printing puts the drawn chart on one landscape page of the main window's printer, a PDF
// file where there is no printer.
TEST_P(EveryYearlyChart, PrintsTheChartOnOneLandscapePage) {
    open(*GetParam());
    draw("2004");
    const QString pdf = folder.file(QStringLiteral("grafico.pdf"));
    // The queued name answers the printer's question for a file. The PDF must then hold one
    // landscape page whose text includes the company's name.
    messages.fileNames.enqueue(pdf);
    report::PrinterOf(env).setOutputFileName(QString()); // the file's name is asked
    test::click(button("SSCommand3"));
    const test::PdfPages printed = test::ReadPdf(pdf);
    EXPECT_EQ(printed.pages, 1);
    EXPECT_TRUE(printed.landscape);
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains(state.company->name())) << text.toStdString();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A chart on screen when another company's books take the file's place shows theirs: here
// books without entries or forecasts, so every point falls to 0.
TEST_P(EveryYearlyChart, ADrawnChartFollowsAnotherCompanysBooks) {
    // Nonzero figures come first, so the later zeros prove a redraw. The company is then reopened
    // on a fresh copy of the template as code 3, and settle lets the window react before drawn()
    // is read.
    addEntry("apuntes", 1, QDate(2004, 2, 1), "NOM", "Nomina", 16639, 100, "I");
    addEntry("hisapun", 2, QDate(2004, 2, 2), "LUZ", "Luz", 4992, 30, "G");
    budget(2004, 2, "10");
    open(*GetParam());
    draw("2004");
    ASSERT_NE(points(1), Points(12, 0.0f));
    const QString other = folder.file(data::CompanyFileName(3));
    ASSERT_TRUE(QFile::copy(folder.file(data::TemplateFile), other));
    state.company->reopen(other, 3, QStringLiteral("Tienda"));
    test::settle();
    for (int set = 1; set <= graph->setCount(); ++set)
        EXPECT_EQ(graph->drawn().values[size_t(set - 1)], Points(12, 0.0f)) << set;
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Each instance is named after the kind's name.
INSTANTIATE_TEST_SUITE_P(Charts, EveryYearlyChart,
                         ::testing::Values(&IncomeExpenseChart, &ProfitChart, &ForecastChart),
                         [](const auto& info) { return info.param->name.toStdString(); });

TEST_F(YearlyChartTest, IncomeAndExpenseCountTheHistoryWithTheJournal) {
    // June counts 100 from apuntes and 40 from hisapun, 140 in all; July counts 30 and 5, 35 in
    // all.
    addEntry("apuntes", 1, QDate(2004, 6, 1), "NOM", "Nomina", 16639, 100, "I");
    addEntry("hisapun", 2, QDate(2004, 6, 2), "NOM", "Extra", 6656, 40, "I");
    addEntry("hisapun", 3, QDate(2004, 7, 2), "LUZ", "Luz", 4992, 30, "G");
    addEntry("apuntes", 4, QDate(2004, 7, 3), "LUZ", "Luz", 832, 5, "G");
    open(IncomeExpenseChart);
    draw("2004");
    EXPECT_EQ(points(1), monthly({{6, 140}}));
    EXPECT_EQ(points(2), monthly({{7, 35}}));

    // In pesetas the peseta amounts: a chart drawn is drawn again when the currency changes.
    const int draws = graph->drawCount();
    // The peseta amounts: June 16639 + 6656 = 23295, July 4992 + 832 = 5824.
    setWorkingCurrency(QStringLiteral("P"));
    EXPECT_EQ(graph->drawCount(), draws + 1);
    EXPECT_EQ(points(1), monthly({{6, 23295}}));
    EXPECT_EQ(points(2), monthly({{7, 5824}}));
}

TEST_F(YearlyChartTest, ProfitIsIncomeLessExpenseAMonthWithOnlyExpenseBelowZero) {
    // Profit is taken month by month across both tables: January 100, February -30, March 100 + 10
    // - 150 = -40.
    addEntry("apuntes", 1, QDate(2004, 1, 10), "NOM", "Nomina", 16639, 100, "I");
    addEntry("apuntes", 2, QDate(2004, 2, 10), "LUZ", "Luz", 4992, 30, "G");
    addEntry("hisapun", 3, QDate(2004, 3, 10), "NOM", "Nomina", 16639, 100, "I");
    addEntry("hisapun", 4, QDate(2004, 3, 11), "LUZ", "Luz", 24958, 150, "G");
    addEntry("apuntes", 5, QDate(2004, 3, 12), "NOM", "Nomina", 1664, 10, "I");
    open(ProfitChart);
    draw("2004");
    EXPECT_EQ(points(1), monthly({{1, 100}, {2, -30}, {3, -40}}));
}

TEST_F(YearlyChartTest, TheForecastSetBesideTheRealProfit) {
    // Set 1 is the forecast, 100 in March; set 2 is the real profit, 100 + 50 - 30 = 120.
    addEntry("apuntes", 1, QDate(2004, 3, 5), "NOM", "Nomina", 16639, 100, "I");
    addEntry("hisapun", 2, QDate(2004, 3, 6), "NOM", "Extra", 8319, 50, "I");
    addEntry("apuntes", 3, QDate(2004, 3, 7), "LUZ", "Luz", 4992, 30, "G");
    budget(2004, 3, "100");
    open(ForecastChart);
    draw("2004");
    EXPECT_EQ(points(1), monthly({{3, 100}}));
    EXPECT_EQ(points(2), monthly({{3, 120}}));

    // The peseta column of the forecast in pesetas.
    setWorkingCurrency(QStringLiteral("P"));
    // Here the button is clicked again after the change; the real profit in pesetas is 16639 +
    // 8319 - 4992 = 19966.
    test::click(button("SSCommand2"));
    EXPECT_EQ(points(1), monthly({{3, 16639}}));
    EXPECT_EQ(points(2), monthly({{3, 19966}}));

    // A year without a forecast draws the forecast at 0 and the profit from the entries.
    addEntry("apuntes", 4, QDate(2005, 8, 1), "NOM", "Nomina", 1664, 10, "I");
    // Back to euros before drawing, so August shows the 10 of the euro column and not its 1664
    // pesetas.
    setWorkingCurrency(QStringLiteral("E"));
    draw("2005");
    EXPECT_EQ(points(1), Points(12, 0.0f));
    EXPECT_EQ(points(2), monthly({{8, 10}}));
}

} // namespace
