/*
 * Tests moving entries between the Journal and the History with MoveEntries, and counting and
 * deleting one year of the History. Moves include both date limits and keep every field and
 * number. Given a progress callback, they run in steps that report how many are done out of the
 * total. A number clash, an engine error, a callback that throws and a callback that closes the
 * file must each leave both books unchanged, with no transaction left open. putRange seeds
 * thousands of rows so that the stepping and the ordering of rows are exercised.
 */
#include "books/History.h"
#include "BooksFixture.h"
#include "books/Entries.h"
#include "data/Database.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

using namespace hacendo;
using namespace hacendo::books;
using hacendo::data::EngineError;
using hacendo::test::sampleEntry;

namespace {

class HistoryTest : public test::BooksFixture {};

// Entries on 1 January and 31 December 2004 are inside the range and those one day outside are
// not, so 2, 3 and 4 move.
TEST_F(HistoryTest, AMoveTakesTheEntriesOfTheRangeWithBothLimitsAndKeepsThem) {
    put(Book::Journal, 1, QDate(2003, 12, 31));
    put(Book::Journal, 2, QDate(2004, 1, 1));
    put(Book::Journal, 3, QDate(2004, 6, 15));
    put(Book::Journal, 4, QDate(2004, 12, 31));
    put(Book::Journal, 5, QDate(2005, 1, 1));
    // mid(1, 3) below takes the rows of entries 2 to 4 from this listing, as they were before the
    // move.
    const QStringList before = rows(Book::Journal);

    EXPECT_EQ(MoveEntries(db(), Book::Journal, QDate(2004, 1, 1), QDate(2004, 12, 31)), 3);
    EXPECT_EQ(numbers(Book::Journal), (QList<qint64>{1, 5}));
    // Every field arrives as it was, number and document path included.
    EXPECT_EQ(rows(Book::History), before.mid(1, 3));

    // A second move of the same range finds nothing left to move.
    EXPECT_EQ(MoveEntries(db(), Book::Journal, QDate(2004, 1, 1), QDate(2004, 12, 31)), 0);
    // A range whose start is after its end moves nothing and does not throw.
    EXPECT_EQ(MoveEntries(db(), Book::History, QDate(2004, 12, 31), QDate(2004, 1, 1)), 0);
    // A one-day range, with both limits equal, moves the History's 15 June entry back to the
    // Journal.
    EXPECT_EQ(MoveEntries(db(), Book::History, QDate(2004, 6, 15), QDate(2004, 6, 15)), 1);
    EXPECT_EQ(numbers(Book::Journal), (QList<qint64>{1, 3, 5}));
    EXPECT_EQ(numbers(Book::History), (QList<qint64>{2, 4}));
}

// Moves keep numbers. With all 40 entries in the History the next post still takes 41, and after
// ten move back the highest is still 41, giving 42.
TEST_F(HistoryTest, NewEntriesAreNumberedAboveBothBooksAfterMovesEitherWay) {
    for (int i = 0; i < 40; ++i)
        PostEntry(db(), sampleEntry(QStringLiteral("Apunte"), QDate(2004, 1, 1).addDays(i)));
    EXPECT_EQ(MoveEntries(db(), Book::Journal, QDate(2004, 1, 1), QDate(2004, 12, 31)), 40);
    EXPECT_EQ(count(Book::Journal), 0);
    EXPECT_EQ(PostEntry(db(), sampleEntry()), 41);

    // 1 to 10 January covers the first ten days, which are entries 1 to 10.
    EXPECT_EQ(MoveEntries(db(), Book::History, QDate(2004, 1, 1), QDate(2004, 1, 10)), 10);
    EXPECT_EQ(numbers(Book::Journal).first(), 1);
    EXPECT_EQ(numbers(Book::History).first(), 11);
    EXPECT_EQ(PostEntry(db(), sampleEntry()), 42);
}

// More entries than a 16-bit counter holds, moved in steps that are reported as they go.
TEST_F(HistoryTest, ALargeMoveReportsItsProgressAndMovesEveryEntry) {
    // 40000 is above 32767, the largest signed 16-bit value.
    constexpr qint64 Many = 40000;
    // putRange dates the entries one day apart from the given date and gives each the document
    // path doc plus its number, as the checks on the last entry show.
    putRange(Book::Journal, 1, Many, QDate(1990, 1, 1));
    // Dated 2100, outside the range, so exactly one entry stays in the Journal.
    put(Book::Journal, Many + 1, QDate(2100, 1, 1));
    QList<qint64> reported;
    const qint64 moved = MoveEntries(db(), Book::Journal, QDate(1990, 1, 1), QDate(2099, 12, 31),
                                     [&](qint64 done, qint64 total) {
                                         // total is the count of entries in the range, not in the
                                         // whole book.
                                         EXPECT_EQ(total, Many);
                                         reported.append(done);
                                     });
    EXPECT_EQ(moved, Many);
    ASSERT_GT(reported.size(), 2);
    // Progress starts at 0, ends at the full count and never goes back.
    EXPECT_EQ(reported.first(), 0);
    EXPECT_EQ(reported.last(), Many);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(count(Book::History), Many);
    EXPECT_EQ(numbers(Book::Journal), QList<qint64>{Many + 1});
    const auto last = FindEntry(db(), Book::History, Many);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->date, QDate(1990, 1, 1).addDays(Many - 1));
    EXPECT_EQ(last->documentPath, QStringLiteral("doc%1").arg(Many));
}

// Numbers out of date order, and one day with more entries than a step holds: moved in steps,
// every entry arrives whole and the progress still ends at the total.
TEST_F(HistoryTest, AMoveInStepsTakesCrowdedDaysWholeWhateverTheNumbersOrder) {
    // Rewrites the dates with raw SQL so that date order no longer follows number order. The 1200
    // even-numbered entries from 602 to 3000 all share 2000-06-01, and entries 1 to 600 run
    // backwards in time.
    putRange(Book::Journal, 1, 3000, QDate(2000, 1, 1));
    db().connection()->exec(QStringLiteral("UPDATE apuntes SET fecha = '2000-06-01' WHERE "
                                           "apunte % 2 = 0"));
    // SQLite date arithmetic: entry 1 falls on 2009-12-31, and each higher number one day earlier.
    db().connection()->exec(QStringLiteral("UPDATE apuntes SET fecha = date('2010-01-01', '-' || "
                                           "apunte || ' days') WHERE apunte <= 600"));
    const QStringList before = rows(Book::Journal);
    QList<qint64> reported;
    EXPECT_EQ(MoveEntries(db(), Book::Journal, QDate(1990, 1, 1), QDate(2099, 12, 31),
                          [&](qint64 done, qint64 total) {
                              EXPECT_EQ(total, 3000);
                              reported.append(done);
                          }),
              3000);
    ASSERT_GT(reported.size(), 2);
    EXPECT_EQ(reported.last(), 3000);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(count(Book::Journal), 0);
    // The History ends with exactly the Journal's former rows, so no entry of the crowded day was
    // split off, lost or doubled between steps.
    EXPECT_EQ(rows(Book::History), before);
}

// A clash found only in a late step still names the lowest number taken, and moves nothing.
TEST_F(HistoryTest, AClashInALateStepNamesTheLowestNumberAndMovesNothing) {
    // The History already holds 4990 and 4700. The lower one, 4700, must be the number named,
    // whichever step reaches it first.
    putRange(Book::Journal, 1, 5000, QDate(2000, 1, 1));
    put(Book::History, 4990, QDate(1980, 1, 1));
    put(Book::History, 4700, QDate(1980, 1, 2));
    const QStringList journal = rows(Book::Journal);
    const QStringList history = rows(Book::History);
    // The move runs once in a single pass with an empty Progress and once in steps with a
    // do-nothing callback; both runs must give the same error.
    for (const bool inSteps : {false, true}) {
        try {
            MoveEntries(db(), Book::Journal, QDate(2000, 1, 1), QDate(2099, 12, 31),
                        inSteps ? Progress([](qint64, qint64) {}) : Progress());
            ADD_FAILURE() << "entries moved over the history's own";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.number(), EngineError::DuplicateKey);
            EXPECT_EQ(e.text(),
                      u"El apunte 4700 ya está en el Historico. No se ha pasado ningún apunte.");
        }
        EXPECT_EQ(rows(Book::Journal), journal);
        EXPECT_EQ(rows(Book::History), history);
        EXPECT_FALSE(db().InTransaction());
    }
}

// Ways a move can fail after it has started; each must leave both books as they were.
enum class Failure { NumberInBothBooks, EngineErrorHalfWay, ProgressCancels, FileClosedHalfWay };

// One failure mode, with a name for gtest's output.
struct FailureCase {
    const char* name;
    Failure failure;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedMoveTest : public test::BooksFixture,
                       public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedMoveTest, LeavesBothBooksAsTheyWere) {
    // 5000 Journal entries beside a History holding only 9000, which clashes with none of them
    // unless a case changes it.
    putRange(Book::Journal, 1, 5000, QDate(2000, 1, 1));
    put(Book::History, 9000, QDate(1999, 1, 1));
    Progress progress = [](qint64, qint64) {};
    switch (GetParam().failure) {
    case Failure::NumberInBothBooks:
        // A file where one number sits in both books, as an interrupted copy may leave it.
        db().connection()->exec(QStringLiteral("UPDATE hisapun SET apunte = 4321"));
        break;
    case Failure::EngineErrorHalfWay:
        // The history refuses one row far into the move, after whole steps have gone.
        db().connection()->exec(
            QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON hisapun WHEN NEW.apunte = 4321 "
                           "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
        break;
    case Failure::ProgressCancels:
        progress = [](qint64 done, qint64) {
            // Throws once 3000 entries are reported done, after several steps have already run.
            if (done >= 3000)
                throw std::runtime_error("cancelado");
        };
        break;
    case Failure::FileClosedHalfWay:
        // The watcher lets the program run, and the file is closed (a company switch).
        progress = [this](qint64 done, qint64) {
            // Closes the connection under the running move.
            if (done >= 3000)
                db().Close();
        };
        break;
    }
    const QStringList journal = rows(Book::Journal);
    const QStringList history = rows(Book::History);

    EXPECT_ANY_THROW(
        MoveEntries(db(), Book::Journal, QDate(2000, 1, 1), QDate(2099, 12, 31), progress));
    // Only FileClosedHalfWay leaves the database closed; reopening it lets the file itself be
    // inspected.
    if (!db().IsOpen())
        state.company->reopen(state.company->path(), 1, state.company->name());
    // Rows read after a reopen come from the file, so nothing partial was committed.
    EXPECT_EQ(rows(Book::Journal), journal);
    EXPECT_EQ(rows(Book::History), history);
    EXPECT_FALSE(db().InTransaction());

    // The books stay usable: with the cause gone, the same move goes through.
    db().connection()->exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    // Puts the History row back to 9000 in every case, undoing the NumberInBothBooks change.
    db().connection()->exec(QStringLiteral("UPDATE hisapun SET apunte = 9000"));
    EXPECT_EQ(MoveEntries(db(), Book::Journal, QDate(2000, 1, 1), QDate(2099, 12, 31)), 5000);
}

INSTANTIATE_TEST_SUITE_P(
    Books, FailedMoveTest,
    ::testing::Values(FailureCase{"NumberInBothBooks", Failure::NumberInBothBooks},
                      FailureCase{"EngineErrorHalfWay", Failure::EngineErrorHalfWay},
                      FailureCase{"ProgressCancels", Failure::ProgressCancels},
                      FailureCase{"FileClosedHalfWay", Failure::FileClosedHalfWay}),
    [](const auto& info) { return std::string(info.param.name); });

// The message names the number and says that no entry was moved.
TEST_F(HistoryTest, AClashNamesTheNumberAndTheBook) {
    put(Book::Journal, 8, QDate(2004, 5, 1));
    put(Book::History, 8, QDate(2001, 5, 1));
    try {
        MoveEntries(db(), Book::Journal, QDate(2004, 1, 1), QDate(2004, 12, 31));
        FAIL() << "entry 8 was moved over the history's entry 8";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), EngineError::DuplicateKey);
        EXPECT_EQ(e.text(), u"El apunte 8 ya está en el Historico. No se ha pasado ningún apunte.");
    }
}

// A year runs from 1 January to 31 December inclusive, so entries 2, 3 and 4 go, while the
// Journal's entry from the same year stays.
TEST_F(HistoryTest, DeletingAYearTakesItsFirstAndLastDayAndThenFindsNothing) {
    put(Book::History, 1, QDate(2003, 12, 31));
    put(Book::History, 2, QDate(2004, 1, 1));
    put(Book::History, 3, QDate(2004, 7, 1));
    put(Book::History, 4, QDate(2004, 12, 31));
    put(Book::History, 5, QDate(2005, 1, 1));
    put(Book::Journal, 6, QDate(2004, 7, 1));
    const QStringList journal = rows(Book::Journal);

    EXPECT_EQ(CountHistoryYear(db(), 2004), 3);
    EXPECT_EQ(DeleteHistoryYear(db(), 2004), 3);
    EXPECT_EQ(numbers(Book::History), (QList<qint64>{1, 5}));
    EXPECT_EQ(rows(Book::Journal), journal);

    EXPECT_EQ(CountHistoryYear(db(), 2004), 0);
    EXPECT_EQ(DeleteHistoryYear(db(), 2004), 0);
    // Year 0 matches nothing and deletes nothing.
    EXPECT_EQ(DeleteHistoryYear(db(), 0), 0);
    EXPECT_EQ(count(Book::History), 2);
}

// 3000 entries from 1999-01-01 put 366 entries in 2000. Each of the three runs from first to first
// + 365 holds 366 entries, 2000-01-01 to 2000-12-31, so 2000 holds 4 × 366 = 1464.
TEST_F(HistoryTest, ALargeYearIsDeletedInStepsOrNotAtAll) {
    putRange(Book::History, 1, 3000, QDate(1999, 1, 1));
    for (const qint64 first : {10001, 20001, 30001})
        putRange(Book::History, first, first + 365, QDate(2000, 1, 1));
    ASSERT_EQ(CountHistoryYear(db(), 2000), 4 * 366);

    const QStringList before = rows(Book::History);
    // The callback throws after the first step has been reported, and the whole deletion goes
    // back, that step included.
    EXPECT_ANY_THROW(DeleteHistoryYear(db(), 2000, [](qint64 done, qint64) {
        if (done > 0)
            throw std::runtime_error("cancelado");
    }));
    EXPECT_EQ(rows(Book::History), before);

    QList<qint64> reported;
    EXPECT_EQ(DeleteHistoryYear(db(), 2000, [&](qint64 done, qint64) { reported.append(done); }),
              4 * 366);
    // 0 before the start, 1000 after the first step, then 1464 at the end.
    EXPECT_EQ(reported, (QList<qint64>{0, 1000, 4 * 366}));
    EXPECT_EQ(count(Book::History), 3000 - 366);
    // The neighbouring years keep their 365 entries each.
    EXPECT_EQ(CountHistoryYear(db(), 1999), 365);
    EXPECT_EQ(CountHistoryYear(db(), 2001), 365);
}

} // namespace
