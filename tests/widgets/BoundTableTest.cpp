/*
 * Tests the bound grid editing a company's Conceptos table through its model. Typing into the
 * blank last row stores a record at once. Column 0 stops typing at five characters. A refused row
 * is reported through the scripted messages and leaves the table as it was, and Delete removes the
 * current row.
 */
#include "WindowFixture.h"

#include "widgets/BoundTable.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::widgets;

namespace {

class Bound : public test::WindowFixture {
protected:
    Bound() {
        model = new BoundTableModel(state.company->db(), QStringLiteral("Conceptos"),
                                    {QStringLiteral("Codigo"), QStringLiteral("Descripcion")},
                                    messages, main);
        model->setParent(main); // freed with the window, as the windows that use it do
        grid = new BoundGrid(main);
        grid->setBoundModel(model);
        // Column 0, the code, takes at most 5 characters, and the typing-limit test relies on
        // this.
        grid->setTypingLimit(0, 5);
        main->setCentralWidget(grid);
        test::settle();
    }

    void typeCell(int row, int col, const QString& text) {
        typed = test::typeCell(*grid, row, col, text);
    }

    BoundTableModel* model;
    BoundGrid* grid;
    QString typed;
};

TEST_F(Bound, ANewRowIsTypedIntoTheEmptyRowAndWrittenAtOnce) {
    // The empty table shows only the blank row that new entries are typed into.
    EXPECT_EQ(model->rowCount(), 1);
    typeCell(0, 0, QStringLiteral("LUZ"));
    typeCell(0, 1, QStringLiteral("Recibo de la luz"));
    // With both cells typed, the row is stored and a new blank row follows it.
    EXPECT_EQ(model->rowCount(), 2);
    auto rs = state.company->db().OpenRecordset(QStringLiteral("Conceptos"));
    EXPECT_EQ(rs.Fields(0).Text(), u"LUZ");
    EXPECT_EQ(rs.Fields(1).Text(), u"Recibo de la luz");
}

TEST_F(Bound, TypingStopsAtTheLimitButNotForBlanksAtTheEnds) {
    typeCell(0, 0, QStringLiteral("ABCDEFG"));
    EXPECT_EQ(typed, u"ABCDE");
    typeCell(1, 0, QStringLiteral("  XYZ"));
    EXPECT_EQ(typed, u"  XYZ");
}

TEST_F(Bound, ARefusedRowIsExplainedAndNothingChanges) {
    typeCell(0, 0, QStringLiteral("LUZ"));
    // The second LUZ repeats the stored code, so the row is refused, and the one message names the
    // Codigo column.
    typeCell(1, 0, QStringLiteral("LUZ"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(u"Codigo"));
    EXPECT_EQ(model->storedRows(), 1);
    EXPECT_EQ(state.company->db().OpenRecordset(QStringLiteral("Conceptos")).RecordCount(), 1);
}

TEST_F(Bound, DeleteRemovesTheSelectedRow) {
    typeCell(0, 0, QStringLiteral("LUZ"));
    typeCell(1, 0, QStringLiteral("AGUA"));
    grid->setCurrentIndex(model->index(0, 0)); // AGUA comes first: the code is the key
    test::pressKey(grid, Qt::Key_Delete);
    EXPECT_EQ(model->storedRows(), 1);
    auto rs = state.company->db().OpenRecordset(QStringLiteral("Conceptos"));
    EXPECT_EQ(rs.RecordCount(), 1);
}

} // namespace
