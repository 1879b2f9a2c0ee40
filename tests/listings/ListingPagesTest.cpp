/*
 * Drives ListingPages directly on a ReportWriter over a spool in a temporary folder, with no
 * window involved, and reads the written lines back. The tests add entries date by date, call
 * finish, and then look for blocks of Left/Right lines at given positions or with given page
 * numbers. Each entry row sits 283,5 below the one before. The fourth argument of entry puts the
 * amount in the income column (7371) when true, or the expense column (9639) when false. One test
 * also passes a fitting function for the description column.
 */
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
    // Members are built in declaration order: the folder must exist before the spool, and the
    // spool before the writer that writes to it.
    QTemporaryDir folder;
    report::Spool spool{folder.path()};
    report::ReportWriter writer{spool};
    const money::Currency euros{QStringLiteral("E"), 166.386};
};

TEST_F(ListingPagesTest, EachDateEndsWithItsTotalsAndTheRangeEndsWithItsOwn) {
    // With true, "Nomina" goes to income; "Pan" and "Luz" are expenses. The totals shown are
    // 100,00 | 1,50 for the first date and 100,00 | 41,50 for the whole period.
    ListingPages pages(writer, QStringLiteral("Casa"), QStringLiteral("Listado"), 5.0f, euros);
    pages.entry(QDate(2004, 3, 1), QStringLiteral("Nomina"), 100, true);
    pages.entry(QDate(2004, 3, 1), QStringLiteral("Pan"), 1.5, false);
    pages.entry(QDate(2004, 3, 2), QStringLiteral("Luz"), 40, false);
    pages.finish();

    const QStringList lines = spool.lines();
    // True when part appears as consecutive lines anywhere in the spool, so each block is found
    // without depending on what surrounds it.
    auto holds = [&](const QStringList& part) {
        for (qsizetype i = 0; i + part.size() <= lines.size(); ++i) {
            if (lines.mid(i, part.size()) == part)
                return true;
        }
        return false;
    };
    // The first entry sits below the headings, at 2,5 cm.
    EXPECT_TRUE(holds(Left("1134", "1417,5", "01-03-2004", 8, false)));
    // The date total carries income 100,00 and expense 1,50, both in bold size 12 at the same
    // height.
    EXPECT_TRUE(holds(Left("2835", "2268", "Total fecha 01-03-2004", 12, true) +
                      Right("7371", "2268", "100,00", 12, true) +
                      Right("9639", "2268", "1,50", 12, true)));
    // After a blank line: the second date's entry, then its own totals, income back at 0.
    EXPECT_TRUE(holds(Left("1134", "2835", "02-03-2004", 8, false)));
    // The second date's income restarts at 0,00, which shows the per-date sums are reset when the
    // date changes.
    EXPECT_TRUE(holds(Left("2835", "3402", "Total fecha 02-03-2004", 12, true) +
                      Right("7371", "3402", "0,00", 12, true) +
                      Right("9639", "3402", "40,00", 12, true)));
    // The period total sits three steps below the last date total and sums both dates: expenses
    // 1,50 + 40 = 41,50.
    EXPECT_TRUE(holds(Left("2835", "4252,5", "Total del periodo", 12, true) +
                      Right("7371", "4252,5", "100,00", 12, true) +
                      Right("9639", "4252,5", "41,50", 12, true)));
    EXPECT_EQ(spool.pageCount(), 1);
}

// A page holds 42 entries with their date's total; one more and the total follows them over.
TEST_F(ListingPagesTest, ADateKeepsItsTotalOnItsPageWhileItFits) {
    struct Case {
        int entries;
        int totalPage;
    };
    // Both cases end up with two pages, because the period total never fits on page 1. What
    // differs is where the date total lands.
    for (const Case c : {Case{42, 1}, Case{43, 2}}) {
        SCOPED_TRACE(c.entries);
        // Both cases share the fixture's writer and spool, so the writer is reset before each one.
        writer.PrvReset();
        ListingPages pages(writer, QStringLiteral("Casa"), QStringLiteral("Listado"), 5.0f, euros);
        for (int i = 0; i < c.entries; ++i)
            pages.entry(QDate(2004, 3, 1), QStringLiteral("apunte"), 1, false);
        pages.finish();
        EXPECT_EQ(spool.pageCount(), 2);
        EXPECT_TRUE(
            spool.pageLines(c.totalPage).contains(QStringLiteral("Total fecha 01-03-2004")));
        EXPECT_TRUE(spool.pageLines(2).contains(QStringLiteral("Total del periodo")));
    }
}

TEST_F(ListingPagesTest, DescriptionsAreFittedToTheirColumn) {
    // The fitter receives the description text and the column width in centimetres. This one keeps
    // four characters and adds an ellipsis.
    ListingPages pages(writer, QStringLiteral("Casa"), QStringLiteral("Listado"), 5.0f, euros,
                       [](const QString& text, double widthCm) {
                           EXPECT_DOUBLE_EQ(widthCm, 5.8);
                           return text.left(4) + u'…';
                       });
    // The description "Mercadona Valencia" comes out as "Merc…".
    pages.entry(QDate(2004, 3, 1), QStringLiteral("Mercadona Valencia"), 10, false);
    pages.finish();
    EXPECT_TRUE(spool.lines().contains(QStringLiteral("Merc…")));
}

} // namespace
