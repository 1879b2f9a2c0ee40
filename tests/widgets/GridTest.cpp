/*
 * Tests Grid, a table addressed by row and column where row 0 holds the headings and each data row
 * is the model row one below. The cases cover cells the grid keeps itself, rows served by a
 * GridSource that the grid only reads, and a source's change reaching the view as row insertions,
 * removals or one reset. The last case covers clicks on rows in a shown window.
 */
#include "WindowFixture.h"

#include "widgets/Grid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using namespace hacendo;
using namespace hacendo::widgets;

namespace {

TEST(GridTest, CellsAreReachedThroughRowAndCol) {
    Grid grid;
    grid.setCols(3);
    grid.setRows(4);
    grid.setRow(0);
    grid.setCol(1);
    // setRow and setCol pick the cell that setText and Text work on.
    grid.setText(QStringLiteral("Fecha"));
    grid.setRow(2);
    grid.setCol(2);
    grid.setText(QStringLiteral("1.234,50"));
    EXPECT_EQ(grid.textAt(0, 1), u"Fecha");
    EXPECT_EQ(grid.model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Fecha");
    EXPECT_EQ(grid.textAt(2, 2), u"1.234,50");
    EXPECT_EQ(grid.model().rowCount(), 3); // the heading row is the header
    grid.setColWidth(1, 1300);
    // Widths read back within 15 of what was set, the margin the test allows for the round trip.
    EXPECT_NEAR(grid.ColWidth(1), 1300, 15);
    grid.setColWidth(0, 200); // the journal's narrow "I" column
    EXPECT_NEAR(grid.ColWidth(0), 200, 15);
    grid.setColAlignment(2, 1);
    // Alignment 1 right-aligns column 2, and model row 1 is grid row 2, where 1.234,50 was
    // written.
    EXPECT_EQ(grid.model().data(grid.model().index(1, 2), Qt::TextAlignmentRole).toInt() &
                  Qt::AlignRight,
              Qt::AlignRight);
    // A cell outside the grid reads as empty rather than failing.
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
    // Two grid rows leave one model row under the headings.
    EXPECT_EQ(grid.model().rowCount(), 1);
    EXPECT_EQ(grid.textAt(99, 0), QString());
    EXPECT_NEAR(grid.ColWidth(0), 654, 15);
}

// Rows made up from their place, counted as the test says.
class NumberedRows final : public GridSource {
public:
    int rows = 0;
    int rowCount() const override { return rows; }
    QString text(int row, int col) const override {
        // Each cell gives back its own grid row and column: grid row 1, column 1 reads r1c1.
        return QStringLiteral("r%1c%2").arg(row).arg(col);
    }
};

TEST(GridTest, RowsFromASourceAreReadLikeCellsUnderTheHeadingsKeptByTheGrid) {
    Grid grid;
    grid.setCols(2);
    grid.setRows(2);
    grid.setColWidth(1, 1300);
    grid.setTextAt(0, 0, QStringLiteral("Apunte"));
    auto rows = std::make_shared<NumberedRows>();
    rows->rows = 100000;
    grid.setSource(rows);

    // The grid adds its heading row to the source's count, so 100000 rows make 100001.
    EXPECT_EQ(grid.Rows(), 100001);
    EXPECT_EQ(grid.model().rowCount(), 100000);
    EXPECT_EQ(grid.textAt(0, 0), u"Apunte");
    EXPECT_EQ(grid.textAt(1, 1), u"r1c1");
    // The source is asked with grid row numbers, so the last row, 100000, gives r100000c0 and the
    // row after it is empty.
    EXPECT_EQ(grid.textAt(100000, 0), u"r100000c0");
    EXPECT_EQ(grid.textAt(100001, 0), QString());
    grid.setRow(99999);
    grid.setCol(1);
    EXPECT_EQ(grid.Text(), u"r99999c1");
    EXPECT_EQ(grid.model().data(grid.model().index(99998, 1), Qt::DisplayRole).toString(),
              u"r99999c1");
    grid.setText(QStringLiteral("x")); // the source's rows are not written here
    EXPECT_EQ(grid.Text(), u"r99999c1");
    EXPECT_NEAR(grid.ColWidth(1), 1300, 15);

    // Sized again, the grid holds its own cells and keeps the headings.
    grid.setRows(2);
    EXPECT_EQ(grid.source(), nullptr);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.textAt(0, 0), u"Apunte");
    EXPECT_EQ(grid.textAt(1, 1), QString());
    // Resizing also brings the current row back from 99999 to 1.
    EXPECT_EQ(grid.Row(), 1);
}

struct SourceChange {
    const char* name;
    int rowsBefore, row, removed, inserted;
    int rowsAfter;
};
void PrintTo(const SourceChange& c, std::ostream* out) {
    *out << c.name;
}

class GridSourceChanges : public ::testing::TestWithParam<SourceChange> {};

// Only the rows that changed are inserted or removed in the view; the count always ends as
// the source's, even when the change named does not add up to it.
TEST_P(GridSourceChanges, AreTakenRowByRow) {
    const SourceChange& c = GetParam();
    Grid grid;
    grid.setCols(2);
    auto rows = std::make_shared<NumberedRows>();
    rows->rows = c.rowsBefore;
    grid.setSource(rows);
    // The last row is made current so the check below can show it is pulled back when rows go.
    grid.setRow(c.rowsBefore);
    QSignalSpy removed(&grid.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&grid.model(), &QAbstractItemModel::modelReset);

    rows->rows = c.rowsAfter;
    // sourceChanged takes a grid row counted from 1: row 5 with one row removed makes rowsRemoved
    // report model rows 4 to 4.
    grid.sourceChanged(c.row, c.removed, c.inserted);

    EXPECT_EQ(grid.Rows(), c.rowsAfter + 1);
    EXPECT_EQ(grid.model().rowCount(), c.rowsAfter);
    EXPECT_LE(grid.Row(), c.rowsAfter);
    // A change that adds up, such as 10 - 1 + 0 = 9, arrives as row signals. CountThatDoesNotAddUp
    // has 10 - 0 + 1 = 11 against 4 rows, so the view is reset once instead.
    const bool addsUp = c.rowsBefore - c.removed + c.inserted == c.rowsAfter;
    EXPECT_EQ(reset.size(), addsUp ? 0 : 1);
    if (addsUp && c.removed > 0) {
        ASSERT_EQ(removed.size(), 1);
        // Arguments 1 and 2 of the signal are the first and last model rows affected.
        EXPECT_EQ(removed[0][1].toInt(), c.row - 1);
        EXPECT_EQ(removed[0][2].toInt(), c.row - 1 + c.removed - 1);
    }
    if (addsUp && c.inserted > 0) {
        ASSERT_EQ(inserted.size(), 1);
        EXPECT_EQ(inserted[0][1].toInt(), c.row - 1);
        EXPECT_EQ(inserted[0][2].toInt(), c.row - 1 + c.inserted - 1);
    }
}

// RowReplaced removes and inserts at model row 2. EveryRowGone leaves no rows, so the current row
// must end at 0 or below.
INSTANTIATE_TEST_SUITE_P(Grid, GridSourceChanges,
                         ::testing::Values(SourceChange{"NewRowAtTheTop", 10, 1, 0, 1, 11},
                                           SourceChange{"RowRemovedInTheMiddle", 10, 5, 1, 0, 9},
                                           SourceChange{"LastRowRemoved", 10, 10, 1, 0, 9},
                                           SourceChange{"RowReplaced", 10, 3, 1, 1, 10},
                                           SourceChange{"NothingChanged", 10, 1, 0, 0, 10},
                                           SourceChange{"EveryRowGone", 10, 1, 10, 0, 0},
                                           SourceChange{"CountThatDoesNotAddUp", 10, 1, 0, 1, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

class GridClicks : public test::WindowFixture {};

TEST_F(GridClicks, AClickMakesTheRowCurrentAndADoubleClickOpensIt) {
    // The grid is a child of the fixture's active main window, so the clicks reach a widget of
    // that window.
    Grid grid(main);
    grid.setCols(2);
    grid.setRows(4);
    // Grid rows 1 to 3 hold 10, 20 and 30, so row 2 reads "20".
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
