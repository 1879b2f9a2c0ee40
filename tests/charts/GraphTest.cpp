/*
 * Exercises Graph, a chart widget addressed through a current set and a current point, both
 * counted from 1. A caller picks a cell and then reads or writes its value, label or legend.
 * Values are stored as float. Each draw mode call copies the values into the drawn() snapshot and
 * builds a Qt Charts series from it, as bars or a pie. The Print mode only emits printRequested.
 * Tests cover range checks, growing the point count, the snapshot, pie labels, printing turned to
 * the widget's shape, and the hover tool tip.
 */
#include "PdfPages.h"

#include "charts/Graph.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QPieSeries>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace hacendo::charts;

namespace {

// A graph of two sets of twelve points, as the yearly charts use it.
class GraphTest : public ::testing::Test {
protected:
    // Two sets of twelve points. The fixed size gives the chart room for the print and
    // mouse-position tests.
    GraphTest() {
        graph.setSetCount(2);
        graph.setPointCount(12);
        graph.resize(760, 430);
    }
    // The set and point must be chosen before setPointValue, which writes to whatever cell is
    // current.
    void write(int set, int point, double value) {
        graph.setCurrentSet(set);
        graph.setCurrentPoint(point);
        graph.setPointValue(value);
    }
    float read(int set, int point) {
        graph.setCurrentSet(set);
        graph.setCurrentPoint(point);
        return graph.pointValue();
    }
    Graph graph;
};

TEST_F(GraphTest, PointsHoldSinglePrecisionValuesBySetAndPoint) {
    EXPECT_EQ(graph.setCount(), 2);
    EXPECT_EQ(graph.pointCount(), 12);
    write(1, 1, 0.1);
    write(2, 12, -1234567.891);
    write(1, 12, 7);
    // 0.1 comes back as the float 0.1f, not as the double.
    EXPECT_EQ(read(1, 1), 0.1f);
    EXPECT_EQ(read(2, 12), float(-1234567.891));
    EXPECT_EQ(read(1, 12), 7.0f);
    EXPECT_EQ(read(2, 1), 0.0f);
    // Adding to the value read back, as the charts add their sums.
    graph.setCurrentSet(1);
    graph.setCurrentPoint(1);
    graph.setPointValue(graph.pointValue() + 0.2);
    // The sum is made in double from the float read back, then stored as float again.
    EXPECT_EQ(graph.pointValue(), float(double(0.1f) + 0.2));
}

TEST_F(GraphTest, ASetOrPointOutOfRangeChangesNothing) {
    write(1, 3, 5);
    // Point 13 is past the twelve points and set 0 is before the first, so both selections are
    // ignored and the current cell stays.
    graph.setCurrentPoint(13);
    EXPECT_EQ(graph.currentPoint(), 3);
    graph.setCurrentSet(0);
    EXPECT_EQ(graph.currentSet(), 1);
    graph.setPointValue(9);
    EXPECT_EQ(read(1, 3), 9.0f); // still the point chosen last
}

TEST_F(GraphTest, MorePointsKeepTheValuesAndLabelsThereAre) {
    graph.setSetCount(1);
    graph.setPointCount(2);
    graph.setCurrentPoint(1);
    graph.setPointValue(100);
    graph.setLabelText("100");
    graph.setLegendText("LUZ");
    // Growing from two points to three keeps point 1's value, label and legend. The new point
    // starts at 0 with an empty label.
    graph.setPointCount(3);
    EXPECT_EQ(read(1, 1), 100.0f);
    EXPECT_EQ(read(1, 3), 0.0f);
    graph.setCurrentPoint(1);
    EXPECT_EQ(graph.labelText(), "100");
    EXPECT_EQ(graph.legendText(), "LUZ");
    graph.setCurrentPoint(3);
    EXPECT_EQ(graph.labelText(), QString());
}

TEST_F(GraphTest, ADrawShowsTheValuesOfThatMomentUntilTheNextDraw) {
    graph.setSetLook(1, {"Ingresos", SetStyle::Bars, Qt::darkGreen, {}, {}});
    graph.setSetLook(2, {"Gastos", SetStyle::Bars, Qt::darkRed, {}, {}});
    graph.setTitle("Ingresos y Gastos");
    write(1, 3, 150);
    write(2, 3, 30);
    // Draw mode takes the snapshot and counts one draw. Later writes change the cells but not what
    // is drawn.
    graph.setDrawMode(Graph::Draw);
    EXPECT_EQ(graph.drawCount(), 1);
    write(1, 3, 999);
    graph.setTitle("otro");
    EXPECT_EQ(graph.drawn().values[0][2], 150.0f);
    EXPECT_EQ(graph.drawn().title, "Ingresos y Gastos");

    // The chart on screen: one bar set per data set, with its legend and values.
    const QList<QAbstractSeries*> series = graph.chart()->series();
    // One QBarSeries holds a bar set per data set, and point 3 sits at index 2.
    ASSERT_EQ(series.size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(series.front());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), "Ingresos");
    EXPECT_EQ(bars->barSets()[0]->at(2), 150);
    EXPECT_EQ(bars->barSets()[1]->at(2), 30);
    EXPECT_EQ(graph.chart()->title(), "Ingresos y Gastos");

    // Mode 5 prints and draws nothing; unknown modes do nothing.
    int printRequests = 0;
    QObject::connect(&graph, &Graph::printRequested, [&] { ++printRequests; });
    // Print emits one request and 7 is ignored, so neither changes the draw count. DrawShares then
    // draws the current 999.
    graph.setDrawMode(Graph::Print);
    graph.setDrawMode(7);
    EXPECT_EQ(printRequests, 1);
    EXPECT_EQ(graph.drawCount(), 1);
    graph.setDrawMode(Graph::DrawShares);
    EXPECT_EQ(graph.drawn().values[0][2], 999.0f);

    // Nothing of an earlier draw is left in the picture, also before the event loop runs.
    const qsizetype items = graph.chart()->scene()->items().size();
    graph.setDrawMode(Graph::Draw);
    EXPECT_EQ(graph.chart()->scene()->items().size(), items);
}

TEST_F(GraphTest, APieShowsEachPointsLabelAndNamesItByItsLegend) {
    graph.setKind(Graph::Kind::Pie);
    graph.setLabelSuffix(" %");
    graph.setSetCount(1);
    graph.setPointCount(3);
    const std::pair<const char*, double> points[] = {{"NOM", 75}, {"EXT", 25}, {"VAR", 0}};
    for (int k = 1; k <= 3; ++k) {
        graph.setCurrentPoint(k);
        graph.setLegendText(points[k - 1].first);
        graph.setPointValue(points[k - 1].second);
        graph.setLabelText(QString::number(points[k - 1].second));
    }
    // The pie's labels are each point's label text plus the suffix. Its percentage is 75 out of
    // 75+25+0, that is 0.75.
    graph.setDrawMode(Graph::DrawShares);
    auto* pie = qobject_cast<QPieSeries*>(graph.chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 3);
    EXPECT_EQ(pie->slices()[0]->label(), "75 %");
    EXPECT_DOUBLE_EQ(pie->slices()[0]->percentage(), 0.75);
    EXPECT_TRUE(pie->slices()[1]->isLabelVisible());
    EXPECT_FALSE(pie->slices()[2]->isLabelVisible()); // nothing to point at
    EXPECT_EQ(graph.drawn().legends, QStringList({"NOM", "EXT", "VAR"}));
}

TEST_F(GraphTest, PrintsTheDrawnChartOnOnePageTurnedToItsShape) {
    QTemporaryDir folder;
    struct Case {
        QSize size;
        bool landscape;
    };
    // A wide widget, 760 by 430, prints landscape, and a tall one, 400 by 600, prints portrait.
    // The printer is handed back in portrait either way.
    for (const Case& c : {Case{{760, 430}, true}, Case{{400, 600}, false}}) {
        graph.resize(c.size);
        graph.show();
        graph.setDrawMode(Graph::Draw);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(
            folder.filePath(QStringLiteral("grafico%1.pdf").arg(c.landscape)));
        printer.setPageSize(QPageSize(QPageSize::A4));
        ASSERT_TRUE(graph.print(printer));
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait); // put back
        const hacendo::test::PdfPages pdf = hacendo::test::ReadPdf(printer.outputFileName());
        EXPECT_EQ(pdf.pages, 1);
        EXPECT_EQ(pdf.landscape, c.landscape);
    }
}

} // namespace

namespace {

TEST_F(GraphTest, HoveringABarTellsItsMonthSetAndValue) {
    graph.setSetLook(1, {"Ingresos", SetStyle::Bars, Qt::darkGreen, {}, {}});
    graph.setSetLook(2, {"Gastos", SetStyle::Bars, Qt::darkRed, {}, {}});
    graph.setPointNames({"Ene", "Feb", "Mar"}, {"Enero", "Febrero", "Marzo"});
    graph.setValueText([](double v) { return QStringLiteral("<%1>").arg(v); });
    write(1, 3, 150);
    write(2, 3, 30);
    graph.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
    graph.setDrawMode(Graph::Draw);
    QApplication::processEvents();
    auto* view = graph.findChild<QChartView*>();
    ASSERT_NE(view, nullptr);
    auto* bars = qobject_cast<QBarSeries*>(graph.chart()->series().front());
    // x of 2 - 0.2 is the third category, index 2, shifted left onto the first set's bar. y of 75
    // is halfway up its 150.
    const QPointF inChart = graph.chart()->mapToPosition(QPointF(2 - 0.2, 75), bars);
    const QPoint at = view->mapFromScene(graph.chart()->mapToScene(inChart));
    QTest::mouseMove(view->viewport(), at);
    QApplication::processEvents();
    // The tool tip gives the long month name, the set's legend, and the value formatted by
    // setValueText.
    EXPECT_EQ(QToolTip::text(), "Marzo\nIngresos: <150>");
}

} // namespace
