#include "SpoolReader.h"

#include "listings/ListingPages.h"
#include "report/ReportWriter.h"
#include "report/Spool.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::listings;
using test::Left;
using test::Right;

namespace {

// The listing's pages written straight into a spool, with no window.
class ListingPagesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    report::Spool spool{folder.path()};
    report::ReportWriter writer{spool};
    const money::Currency euros{QStringLiteral("E"), 166.386};
};

TEST_F(ListingPagesTest, EachDateEndsWithItsTotalsAndTheNextStartsAfterABlankLine) {
    ListingPages pages(writer, QStringLiteral("Casa"), QStringLiteral("Listado"), 5.0f, euros);
    pages.entry(QDate(2004, 3, 1), QStringLiteral("Nomina"), 100, true);
    pages.entry(QDate(2004, 3, 1), QStringLiteral("Pan"), 1.5, false);
    pages.entry(QDate(2004, 3, 2), QStringLiteral("Luz"), 40, false);
    pages.finish();

    const QStringList lines = spool.lines();
    auto holds = [&](const QStringList& part) {
        for (qsizetype i = 0; i + part.size() <= lines.size(); ++i) {
            if (lines.mid(i, part.size()) == part)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(holds(Left("2835", "1984,5", "Total fecha 01-03-2004", 12, true) +
                      Right("7371", "1984,5", "100,00", 12, true) +
                      Right("9639", "1984,5", "1,50", 12, true)));
    // Two lines on: the second date's entry, then its own totals, income back at 0.
    EXPECT_TRUE(holds(Left("1134", "2551,5", "02-03-2004", 8, false)));
    EXPECT_TRUE(holds(Left("2835", "3118,5", "Total fecha 02-03-2004", 12, true) +
                      Right("7371", "3118,5", "0,00", 12, true) +
                      Right("9639", "3118,5", "40,00", 12, true)));
    EXPECT_EQ(spool.pageCount(), 1);
}

TEST_F(ListingPagesTest, APageHoldsFortyTwoEntryLines) {
    for (int entries : {42, 43}) {
        SCOPED_TRACE(entries);
        writer.PrvReset();
        ListingPages pages(writer, QStringLiteral("Casa"), QStringLiteral("Listado"), 5.0f, euros);
        for (int i = 0; i < entries; ++i)
            pages.entry(QDate(2004, 3, 1), QStringLiteral("apunte"), 1, false);
        pages.finish();
        // The 42nd entry fills the page: its date's total goes to the top of the next one.
        EXPECT_EQ(spool.pageCount(), 2);
        EXPECT_EQ(spool.pageLines(2).contains(QStringLiteral("Total fecha 01-03-2004")), true);
    }
}

} // namespace
