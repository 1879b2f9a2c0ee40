/*
 * Checks that FoundEntries turns a list of entry numbers found by a search into one-based grid
 * rows. Their cells are read lazily, through a reader handed the numbers of a block, and formatted
 * with the company's currency. The fixture builds the rows from books::SearchNumbers and a reader
 * on books::EntriesHolding, both for the text "luz". Rows out of range, entries gone or changed
 * since the search, failed reads and reads after forget() all show blank text.
 */
#include "TempFolder.h"

#include "books/EntryQueries.h"
#include "data/Database.h"
#include "journal/FoundEntries.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace hacendo;
using namespace hacendo::journal;
using books::EntryColumn;

namespace {

// Two hundred entries found among four hundred, read block by block as a grid would.
class FoundEntriesTest : public test::StateFixture {
protected:
    FoundEntriesTest() {
        // Entries 1 to 400, each dated i days after 1 January 2000 and worth 10; only the even
        // ones have a description holding "luz", so the search finds 200 numbers, 2, 4, … 400, in
        // that order.
        db().Execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO apuntes SELECT i, date('2000-01-01', '+' || i || ' days'), 'LUZ', "
            "CASE i % 2 WHEN 0 THEN 'Recibo de la luz ' || i ELSE 'Agua ' || i END, 1664, 10, "
            "'G', '' FROM n"));
    }
    data::Database& db() { return state.company->db(); }
    FoundEntries found() {
        return FoundEntries(
            books::SearchNumbers(db(), books::Book::Journal, QStringLiteral("luz")),
            [this](const std::vector<qint64>& numbers) {
                return books::EntriesHolding(db(), books::Book::Journal, numbers,
                                             QStringLiteral("luz"));
            },
            state.company->currency());
    }
};

TEST_F(FoundEntriesTest, RowsAreTheEntriesFoundInEveryBlockAndTheirRowsAreKnownByNumber) {
    const FoundEntries rows = found();
    ASSERT_EQ(rows.rowCount(), 200);
    for (int row : {1, 64, 65, 128, 129, 200}) {
        // Row r holds entry 2r because the found numbers are the even ones in order; row 65, for
        // example, is entry 130.
        EXPECT_EQ(rows.text(row, EntryColumn::Number), QString::number(2 * row)) << row;
        EXPECT_EQ(rows.text(row, EntryColumn::Description),
                  QStringLiteral("Recibo de la luz %1").arg(2 * row))
            << row;
        EXPECT_EQ(rows.text(row, EntryColumn::Amount), u"10,00") << row;
        EXPECT_EQ(rows.rowOf(2 * row), row);
    }
    // Entry 2 is dated two days after 1 January 2000, shown day first.
    EXPECT_EQ(rows.text(1, EntryColumn::Date), u"03/01/2000");
    EXPECT_EQ(rows.text(0, EntryColumn::Number), u"");
    EXPECT_EQ(rows.text(201, EntryColumn::Number), u"");
    // Entry 3 has "Agua" in its description, so it was never found and has no row.
    EXPECT_EQ(rows.rowOf(3), 0);
}

// What another program took away or rewrote after the search is never shown as found.
TEST_F(FoundEntriesTest, AnEntryGoneOrNoLongerHoldingThePieceShowsBlank) {
    const FoundEntries rows = found();
    db().Execute(QStringLiteral("DELETE FROM apuntes WHERE apunte = 10"));
    db().Execute(QStringLiteral("UPDATE apuntes SET nomconcep = 'Gas' WHERE apunte = 300"));
    // Entry 10 was row 5 and entry 300 was row 150; those rows blank out while rows 4 and 151
    // beside them still read normally.
    EXPECT_EQ(rows.text(5, EntryColumn::Number), u"");
    EXPECT_EQ(rows.text(150, EntryColumn::Description), u"");
    EXPECT_EQ(rows.text(4, EntryColumn::Number), u"8");
    EXPECT_EQ(rows.text(151, EntryColumn::Number), u"302");
}

// A block that cannot be read shows blank and is read again when next asked for; once the file
// is closing, nothing more is read.
TEST_F(FoundEntriesTest, ABlockThatCannotBeReadIsReadAgainAndNothingIsReadAfterTheFileCloses) {
    bool failing = true;
    int reads = 0;
    FoundEntries rows(
        {2, 4, 6},
        [&](const std::vector<qint64>& numbers) {
            ++reads;
            if (failing)
                throw std::runtime_error("locked");
            return books::EntriesHolding(db(), books::Book::Journal, numbers,
                                         QStringLiteral("luz"));
        },
        state.company->currency());
    EXPECT_EQ(rows.text(1, EntryColumn::Number), u"");
    failing = false;
    EXPECT_EQ(rows.text(1, EntryColumn::Number), u"2");
    EXPECT_EQ(rows.text(3, EntryColumn::Number), u"6");
    // Only two reads happen: the failed one, and the one for row 1 that also brought row 3, so all
    // three numbers came in one block.
    EXPECT_EQ(reads, 2);

    rows.forget();
    // After forget() the row shows blank and the reader is not called again.
    EXPECT_EQ(rows.text(2, EntryColumn::Number), u"");
    EXPECT_EQ(reads, 2);
}

} // namespace
