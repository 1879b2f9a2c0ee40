#include "WindowFixture.h"

#include "widgets/Grid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::widgets;

namespace {

TEST(GridTest, CellsAreReachedThroughRowAndCol) {
    Grid grid;
    grid.setCols(3);
    grid.setRows(4);
    grid.setRow(0);
    grid.setCol(1);
    grid.setText(QStringLiteral("Fecha"));
    grid.setRow(2);
    grid.setCol(2);
    grid.setText(QStringLiteral("1.234,50"));
    EXPECT_EQ(grid.textAt(0, 1), u"Fecha");
    EXPECT_EQ(grid.model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Fecha");
    EXPECT_EQ(grid.textAt(2, 2), u"1.234,50");
    EXPECT_EQ(grid.model().rowCount(), 3); // the heading row is the header
    grid.setColWidth(1, 1300);
    EXPECT_NEAR(grid.ColWidth(1), 1300, 15);
    grid.setColWidth(0, 200); // the journal's narrow "I" column
    EXPECT_NEAR(grid.ColWidth(0), 200, 15);
    grid.setColAlignment(2, 1);
    EXPECT_EQ(grid.model().data(grid.model().index(1, 2), Qt::TextAlignmentRole).toInt() &
                  Qt::AlignRight,
              Qt::AlignRight);
    EXPECT_EQ(grid.textAt(9, 9), QString());
}

TEST(GridTest, RefillingWithFewerRowsDropsTheRestAndKeepsTheWidths) {
    Grid grid;
    grid.setCols(2);
    grid.setColWidth(0, 654);
    grid.setRows(100);
    grid.setTextAt(99, 0, QStringLiteral("x"));
    grid.setRows(2);
    grid.setTextAt(1, 0, QString());
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.model().rowCount(), 1);
    EXPECT_EQ(grid.textAt(99, 0), QString());
    EXPECT_NEAR(grid.ColWidth(0), 654, 15);
}

class GridClicks : public test::WindowFixture {};

TEST_F(GridClicks, AClickMakesTheRowCurrentAndADoubleClickOpensIt) {
    Grid grid(main);
    grid.setCols(2);
    grid.setRows(4);
    for (int r = 1; r < 4; ++r)
        grid.setTextAt(r, 0, QString::number(r * 10));
    grid.resize(400, 300);
    grid.show();
    test::settle();
    QSignalSpy clicks(&grid, &Grid::clicked);
    QSignalSpy doubles(&grid, &Grid::doubleClicked);
    test::clickRow(grid, 2);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(grid.Row(), 2);
    grid.setCol(0);
    EXPECT_EQ(grid.Text(), u"20");
    test::doubleClickRow(grid, 3);
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(grid.Row(), 3);
}

} // namespace
