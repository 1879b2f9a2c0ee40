/*
 * Tests how the books number, store, change and delete entries. PostEntry and PostEntries give
 * each new entry one more than the highest number found in either the Journal or the History.
 * ChangeEntry and DeleteEntry act only on an entry that is still present, and InsertEntries keeps
 * the numbers it is given. Each test seeds rows through the fixture's put or addEntry, then checks
 * the outcome through numbers, rows, count and FindEntry. A second connection and a Transaction
 * show that the number is read from the file at each post, and that a refused or rolled-back post
 * leaves nothing written.
 */
#include "books/Entries.h"
#include "BooksFixture.h"
#include "books/Transaction.h"
#include "data/Database.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::books;
using hacendo::data::EngineError;
using hacendo::test::sampleEntry;

namespace {

class EntriesTest : public test::BooksFixture {};

// One numbering scenario: the highest number seeded in each book, and the number the next post
// must take; name labels the instance in test output.
struct NumberingCase {
    const char* name;
    qint64 journalHighest; // 0: empty
    // Same convention as journalHighest: 0 leaves the History without rows.
    qint64 historyHighest;
    qint64 expected;
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const NumberingCase& c, std::ostream* os) {
    *os << c.name;
}

class NumberingTest : public test::BooksFixture,
                      public ::testing::WithParamInterface<NumberingCase> {};

// Only the highest number of each book counts; a few lower ones sit below it.
TEST_P(NumberingTest, APostTakesOneMoreThanTheHighestOfBothBooks) {
    const NumberingCase& c = GetParam();
    // A lower number is seeded before the highest one, so the case shows that only the maximum
    // counts, not the row count or the order of insertion.
    if (c.journalHighest > 0) {
        put(Book::Journal, 1, QDate(2004, 1, 1));
        put(Book::Journal, c.journalHighest, QDate(2004, 1, 2));
    }
    if (c.historyHighest > 0) {
        put(Book::History, 2, QDate(2003, 1, 1));
        put(Book::History, c.historyHighest, QDate(2003, 1, 2));
    }
    // NextEntryNumber only reads; the post that follows must then take the same number.
    EXPECT_EQ(NextEntryNumber(db()), c.expected);
    EXPECT_EQ(PostEntry(db(), sampleEntry()), c.expected);
    // The posted entry lands in the Journal, even when the History holds the maximum.
    EXPECT_EQ(numbers(Book::Journal).last(), c.expected);
    // After the post the Journal holds the maximum, so the next number moves up by one.
    EXPECT_EQ(NextEntryNumber(db()), c.expected + 1);
}

// HistoryAhead has the Journal up to 57 and the History up to 120, giving 121; BothEmpty starts at
// 1; an empty book adds nothing, so EmptyJournal with the History at 57 gives 58.
INSTANTIATE_TEST_SUITE_P(Books, NumberingTest,
                         ::testing::Values(NumberingCase{"HistoryAhead", 57, 120, 121},
                                           NumberingCase{"JournalAhead", 130, 120, 131},
                                           NumberingCase{"BothEmpty", 0, 0, 1},
                                           NumberingCase{"EmptyJournal", 0, 57, 58},
                                           NumberingCase{"EmptyHistory", 40, 0, 41}),
                         [](const auto& info) { return std::string(info.param.name); });

// Numbers come from the current maximum, not from a kept counter. Deleting 3 leaves 2 as the
// highest, so the next post takes 3 again. Deleting 2 under the new highest 3 leaves a gap, so the
// next post takes 4.
TEST_F(EntriesTest, TheHighestNumberFreedIsGivenAgainButNoLowerOne) {
    for (int i = 0; i < 3; ++i)
        PostEntry(db(), sampleEntry());
    // ASSERT, because the later expectations rely on an empty fixture numbering from 1.
    ASSERT_EQ(numbers(Book::Journal), (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(DeleteEntry(db(), Book::Journal, 3));
    EXPECT_EQ(PostEntry(db(), sampleEntry()), 3);
    EXPECT_TRUE(DeleteEntry(db(), Book::Journal, 2));
    EXPECT_EQ(PostEntry(db(), sampleEntry()), 4);
}

// The same rule, checked on raw rows in apuntes and hisapun. 57 hisapun rows give 58, a stray
// 40000 in apuntes pushes the next number to 40001, and removing it brings the next number back to
// 59, because 58 is again the highest.
TEST_F(EntriesTest, NumbersFollowTheHighestOfJournalAndHistoryAndAreFreedByDeletingTheHighest) {
    EXPECT_EQ(NextEntryNumber(state.company->db()), 1);
    for (qint64 n = 1; n <= 57; ++n)
        addEntry(QStringLiteral("hisapun"), n, QDate(2003, 1, 1), QStringLiteral("X"),
                 QStringLiteral("x"), 1, 1, QStringLiteral("I"));
    EXPECT_EQ(NextEntryNumber(state.company->db()), 58);
    addEntry(QStringLiteral("apuntes"), 58, QDate(2003, 1, 1), QStringLiteral("X"),
             QStringLiteral("x"), 1, 1, QStringLiteral("I"));
    addEntry(QStringLiteral("apuntes"), 40000, QDate(2003, 1, 1), QStringLiteral("X"),
             QStringLiteral("x"), 1, 1, QStringLiteral("I"));
    EXPECT_EQ(NextEntryNumber(state.company->db()), 40001);
    // Deleted by plain SQL rather than DeleteEntry, showing that the number is recomputed from the
    // tables themselves.
    state.company->db().Execute(QStringLiteral("DELETE FROM apuntes WHERE apunte = 40000"));
    EXPECT_EQ(NextEntryNumber(state.company->db()), 59);
}

// Two connections on one file (another window of the program, a second copy of it) post in
// turn: neither keeps a number of its own, each takes the next one over both books.
TEST_F(EntriesTest, PostsFromTwoConnectionsNeverShareANumber) {
    // With the History's highest at 9, the first post from either connection takes 10.
    put(Book::History, 9, QDate(2003, 1, 1));
    // A second Database on the same file path; it shares only the file with db().
    auto other = data::Database::OpenDatabase(state.company->path());
    EXPECT_EQ(PostEntry(db(), sampleEntry()), 10);
    EXPECT_EQ(PostEntry(*other, sampleEntry()), 11);
    // The batch takes consecutive numbers after the other connection's 11.
    EXPECT_EQ(PostEntries(db(), {sampleEntry(), sampleEntry()}), (QList<qint64>{12, 13}));
    EXPECT_EQ(PostEntries(*other, {sampleEntry()}), QList<qint64>{14});
    // All five posts are in the Journal, with no gap and no repeat.
    EXPECT_EQ(numbers(Book::Journal), (QList<qint64>{10, 11, 12, 13, 14}));
}

TEST_F(EntriesTest, APostedEntryReadsBackFieldForField) {
    Entry typed = sampleEntry();
    typed.number = 999; // a posted entry always takes the next number
    typed.kind = EntryKind::Income;
    // Both books are empty, so the 999 set on the entry is ignored and the post takes 1.
    const qint64 number = PostEntry(db(), typed);
    ASSERT_EQ(number, 1);

    const std::optional<Entry> stored = FindEntry(db(), Book::Journal, number);
    ASSERT_TRUE(stored);
    // Every field except the number must survive the round trip.
    Entry expected = typed;
    expected.number = 1;
    EXPECT_EQ(*stored, expected);
    // Ten euros typed at 166,386 keep the ten euros and 1.664 pesetas.
    EXPECT_EQ(stored->euros, 10);
    EXPECT_EQ(stored->pesetas, 1664);

    // The row as the windows see it, field by field.
    data::Recordset row = db().OpenRecordset(QStringLiteral("apuntes"));
    // Income is stored as the letter I.
    EXPECT_EQ(row.Fields(EntryField::Kind).Text(), u"I");
    EXPECT_EQ(row.Fields(EntryField::Date).Text(), u"05/03/2004");
    EXPECT_EQ(row.Fields(EntryField::DocumentPath).Text(), typed.documentPath);
    EXPECT_EQ(ReadEntry(row), expected);
    // Posting writes only the Journal, so the same number is absent from the History.
    EXPECT_FALSE(FindEntry(db(), Book::History, number));
}

// WriteEntry fills the fields of the current row and ReadEntry reads them. The caller brackets
// each write with AddNew or Edit and then Update, as here for a new row and then for an edit of
// that row.
TEST_F(EntriesTest, AnEntryWrittenIntoARecordSetRowReadsBackTheSame) {
    Entry entry = sampleEntry();
    entry.number = 7;
    data::Recordset rows = db().OpenRecordset(QStringLiteral("hisapun"));
    rows.AddNew();
    WriteEntry(rows, entry);
    rows.Update();

    data::Recordset again = db().OpenRecordset(QStringLiteral("hisapun"));
    EXPECT_EQ(ReadEntry(again), entry);
    // Edit puts the existing row in edit mode before its fields are rewritten; Update stores them.
    again.Edit();
    entry.description = QStringLiteral("Luz de marzo");
    entry.kind = EntryKind::Income;
    WriteEntry(again, entry);
    again.Update();
    // FindEntry on the History with 7 finds the edited row, so the number written through
    // WriteEntry is the one it looks up.
    EXPECT_EQ(FindEntry(db(), Book::History, 7), entry);
}

// What the engine refuses is refused before anything is written, and the number stays free.
TEST_F(EntriesTest, AnEntryThatDoesNotFitItsFieldsIsRefusedWithNothingWritten) {
    // 31 characters is one more than the description field holds; the engine's error names the
    // field nomconcep.
    Entry tooLong = sampleEntry(QString(31, u'x'));
    try {
        PostEntry(db(), tooLong);
        FAIL() << "a 31-character description was stored";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), EngineError::FieldTooSmall);
        EXPECT_TRUE(e.text().contains(u"nomconcep"));
    }
    Entry noDate = sampleEntry();
    // A null QDate is refused as well; here only the error's type is checked.
    noDate.date = QDate();
    EXPECT_THROW(PostEntry(db(), noDate), EngineError);
    EXPECT_EQ(count(Book::Journal), 0);
    // 30 characters fit, and the number 1 shows that neither refused post used up a number.
    EXPECT_EQ(PostEntry(db(), sampleEntry(QString(30, u'x'))), 1);
}

// Batch numbering starts above the highest of both books: the History's 120 beats the Journal's
// 57, so five entries take 121 to 125.
TEST_F(EntriesTest, ABatchIsPostedWithConsecutiveNumbersAfterBothBooks) {
    put(Book::Journal, 57, QDate(2004, 1, 1));
    put(Book::History, 120, QDate(2003, 1, 1));
    QList<Entry> batch;
    for (int i = 0; i < 5; ++i)
        batch.append(sampleEntry(QStringLiteral("Lote %1").arg(i)));
    EXPECT_EQ(PostEntries(db(), batch), (QList<qint64>{121, 122, 123, 124, 125}));
    // Entry i of the batch gets 121 plus i, so 124 holds Lote 3.
    EXPECT_EQ(FindEntry(db(), Book::Journal, 124)->description, u"Lote 3");
    // The five posted entries plus the seeded 57.
    EXPECT_EQ(count(Book::Journal), 6);
}

// A batch is all or nothing. The third entry's code is too long, so none of the four entries is
// written and 121 is still next.
TEST_F(EntriesTest, ABatchWithOneBadEntryPostsNone) {
    put(Book::History, 120, QDate(2003, 1, 1));
    QList<Entry> batch(4, sampleEntry());
    batch[2].conceptCode = QStringLiteral("DEMASIADO"); // codes have five characters at most
    EXPECT_THROW(PostEntries(db(), batch), EngineError);
    EXPECT_EQ(count(Book::Journal), 0);
    EXPECT_EQ(NextEntryNumber(db()), 121);
    // An empty batch posts nothing and returns an empty list without throwing.
    EXPECT_TRUE(PostEntries(db(), {}).isEmpty());
}

// A caller joins a post to its own work; when that work goes back, so does the post.
TEST_F(EntriesTest, APostInsideATransactionGoesBackWithIt) {
    {
        // Destroyed at the closing brace without commit, the Transaction rolls back the three
        // posts made on the same connection.
        Transaction outer(db());
        // Posts inside the open transaction see each other's numbers, so the single post after the
        // batch takes 3.
        EXPECT_EQ(PostEntries(db(), {sampleEntry(), sampleEntry()}), (QList<qint64>{1, 2}));
        EXPECT_EQ(PostEntry(db(), sampleEntry()), 3);
    }
    EXPECT_EQ(count(Book::Journal), 0);
    {
        Transaction outer(db());
        PostEntry(db(), sampleEntry());
        // Once committed, the post stays. It took 1 because the rolled-back numbers were never
        // kept.
        outer.commit();
    }
    EXPECT_EQ(numbers(Book::Journal), QList<qint64>{1});
}

// ChangeEntry overwrites every field of entry 4, date and description included, and leaves the
// other rows alone.
TEST_F(EntriesTest, ChangingRewritesTheEntryKeepingItsNumber) {
    put(Book::Journal, 4, QDate(2004, 1, 1));
    put(Book::Journal, 5, QDate(2004, 1, 2));
    // mid(1) skips the first listed row, entry 4, and keeps entry 5's row for the comparison.
    const QStringList untouched = rows(Book::Journal).mid(1);
    // 29 February exists because 2004 is a leap year.
    Entry changed = sampleEntry(QStringLiteral("Luz corregida"), QDate(2004, 2, 29));
    changed.number = 4;
    EXPECT_TRUE(ChangeEntry(db(), Book::Journal, changed));
    EXPECT_EQ(FindEntry(db(), Book::Journal, 4), changed);
    EXPECT_EQ(rows(Book::Journal).mid(1), untouched);
}

// The entry was deleted or moved to the history by another window meanwhile: nothing else may
// be changed or deleted in its place.
TEST_F(EntriesTest, AnEntryNoLongerThereIsNeitherChangedNorDeleted) {
    // Number 5 is in neither book and 6 is only in the History. For both numbers, the Journal
    // calls return false and leave both tables unchanged.
    put(Book::Journal, 4, QDate(2004, 1, 1));
    put(Book::History, 6, QDate(2003, 1, 1));
    const QStringList journal = rows(Book::Journal);
    const QStringList history = rows(Book::History);
    Entry gone = sampleEntry();
    for (const qint64 number : {5, 6}) {
        gone.number = number;
        EXPECT_FALSE(ChangeEntry(db(), Book::Journal, gone)) << number;
        EXPECT_FALSE(DeleteEntry(db(), Book::Journal, number)) << number;
    }
    EXPECT_EQ(rows(Book::Journal), journal);
    EXPECT_EQ(rows(Book::History), history);
    // The failed ChangeEntry did not create entry 6 in the Journal either.
    EXPECT_FALSE(FindEntry(db(), Book::Journal, 6));
}

// InsertEntries writes the given numbers into the named book, unlike PostEntry, but refuses a
// number that the other book already holds.
TEST_F(EntriesTest, EntriesTakenOverKeepTheirNumbersUnlessTheOtherBookHasThem) {
    put(Book::Journal, 10, QDate(2004, 1, 1));
    Entry old = sampleEntry();
    old.number = 3;
    Entry clash = sampleEntry();
    clash.number = 10;
    InsertEntries(db(), Book::History, {old});
    EXPECT_EQ(FindEntry(db(), Book::History, 3), old);

    old.number = 4;
    try {
        // A batch of 4 and 10: 10 is in the Journal, so the whole call fails and 4 is not written
        // either.
        InsertEntries(db(), Book::History, {old, clash});
        FAIL() << "number 10 was stored in both books";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), EngineError::DuplicateKey);
        // The error text names the clashing number; the stream prints that text if the check
        // fails.
        EXPECT_TRUE(e.text().contains(u"10")) << e.text().toStdString();
    }
    EXPECT_EQ(numbers(Book::History), QList<qint64>{3});
}

} // namespace
