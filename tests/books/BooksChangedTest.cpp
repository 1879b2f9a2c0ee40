/*
 * Checks the company's booksChanged signal. Commits made through the fixture's database are
 * gathered and told as one BooksChange once control is back in the event loop, naming the books,
 * entries and tables touched. Rollbacks, an outer transaction not yet committed, search-index
 * upkeep and a reopen tell nothing. Each test writes, calls settle to let queued work run, and
 * then inspects what heard collected.
 */
#include "BooksFixture.h"

#include "books/Company.h"
#include "books/Entries.h"
#include "books/EntryQueries.h"
#include "books/History.h"
#include "books/Transaction.h"
#include "data/Database.h"

#include <QCoreApplication>
#include <QList>
#include <gtest/gtest.h>

using namespace hacendo;
using books::Book;
using books::BooksChange;

namespace {

// Every booksChanged the open company sends, heard after the work returned to the event loop.
class BooksChangedTest : public test::BooksFixture {
protected:
    // The company is also the connection's context object, so the lambda goes away with the
    // company; heard keeps every change in the order it arrives.
    BooksChangedTest() {
        QObject::connect(state.company.get(), &books::Company::booksChanged, state.company.get(),
                         [this](const BooksChange& change) { heard.append(change); });
    }
    // One pass of the event loop delivers whatever the company has queued; tests call it after
    // their writes, and again to show that nothing further follows.
    void settle() { QCoreApplication::processEvents(); }

    QList<BooksChange> heard;
};

TEST_F(BooksChangedTest, APostedEntryIsNamedOnceTheWorkIsDone) {
    const qint64 number = books::PostEntry(db(), test::sampleEntry());
    EXPECT_TRUE(heard.isEmpty()) << "the listener hears of it only back in the event loop";
    settle();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].touches(Book::Journal));
    EXPECT_FALSE(heard[0].touches(Book::History));
    EXPECT_TRUE(heard[0].touchesFigures());
    EXPECT_EQ(heard[0].entries(Book::Journal), QList<qint64>{number});
}

TEST_F(BooksChangedTest, SeveralCommitsBeforeTheEventLoopComeAsOneChange) {
    const qint64 first = books::PostEntry(db(), test::sampleEntry());
    const qint64 second = books::PostEntry(db(), test::sampleEntry(QStringLiteral("Agua")));
    // A raw insert between the posts joins the same change: the table comes back as conceptos, in
    // lower case, next to apuntes and deshacer_pasos.
    db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('AGUA', 'Agua')"));
    settle();
    ASSERT_EQ(heard.size(), 1);
    // Entry numbers are listed in the order they were posted.
    EXPECT_EQ(heard[0].entries(Book::Journal), (QList<qint64>{first, second}));
    // Each post is a step of undo too.
    EXPECT_EQ(heard[0].tables(),
              (QStringList{QStringLiteral("apuntes"), QStringLiteral("conceptos"),
                           QStringLiteral("deshacer_pasos")}));
    // A second settle with no new writes shows the merged change was not queued twice.
    settle();
    EXPECT_EQ(heard.size(), 1) << "nothing more to tell";
}

// The search index is written when it is made or brought up to date, but that changes
// nothing a window shows; an entry posted afterwards is told with its own table only.
TEST_F(BooksChangedTest, TheSearchIndexsUpkeepIsNeverTold) {
    // The first search builds the index; settling afterwards must hear nothing.
    books::SearchEntries(db(), Book::Journal, QStringLiteral("luz"));
    settle();
    EXPECT_TRUE(heard.isEmpty());
    const qint64 number = books::PostEntry(db(), test::sampleEntry());
    // The second search brings the index up to date inside the same settle window as the post, so
    // the single change heard must still name no busqueda_ table.
    books::SearchEntries(db(), Book::Journal, QStringLiteral("luz"));
    settle();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].tables().contains(QStringLiteral("apuntes")));
    for (const QString& table : heard[0].tables())
        EXPECT_FALSE(table.startsWith(QStringLiteral("busqueda_"))) << table.toStdString();
    EXPECT_EQ(heard[0].entries(Book::Journal), QList<qint64>{number});
}

TEST_F(BooksChangedTest, WorkRolledBackIsNeverTold) {
    {
        // The Transaction leaves scope without a commit, so the post is rolled back and never
        // told.
        books::Transaction t(db());
        books::PostEntry(db(), test::sampleEntry());
        // Goes back without a commit.
    }
    // The same holds for a rollback through the database's own calls.
    db().BeginTrans();
    db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('AGUA', 'Agua')"));
    db().Rollback();
    settle();
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(BooksChangedTest, NothingIsToldUntilTheOutermostCommit) {
    // The outer BeginTrans holds the post's own commit back until CommitTrans; settling in between
    // shows that nothing is told early.
    db().BeginTrans();
    books::PostEntry(db(), test::sampleEntry()); // a savepoint inside the transaction
    settle();
    EXPECT_TRUE(heard.isEmpty());
    db().CommitTrans();
    settle();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].touches(Book::Journal));
}

TEST_F(BooksChangedTest, AMoveToTheHistoryNamesBothBooks) {
    // Thirty entries, one a day from 1 January 2004; settling and then clearing drops the change
    // their insert makes.
    putRange(Book::Journal, 1, 30, QDate(2004, 1, 1));
    settle();
    heard.clear();
    // 1 to 10 January covers entries 1 to 10, so the one change lists ten numbers in the history
    // book and the same ten leaving the journal.
    EXPECT_EQ(books::MoveEntries(db(), Book::Journal, QDate(2004, 1, 1), QDate(2004, 1, 10)), 10);
    settle();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].entries(Book::History).size(), 10);
    EXPECT_EQ(heard[0].entries(Book::Journal).size(), 10);
}

TEST_F(BooksChangedTest, TooManyEntriesToListMarkTheWholeBook) {
    // RowsListed + 1 rows in one statement is one more than a change lists, so the journal is
    // marked whole and no number is listed.
    putRange(Book::Journal, 1, data::FileChanges::RowsListed + 1, QDate(2004, 1, 1));
    settle();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].touches(Book::Journal));
    EXPECT_TRUE(heard[0].allEntries(Book::Journal));
    EXPECT_TRUE(heard[0].entries(Book::Journal).isEmpty());
}

TEST_F(BooksChangedTest, AReopenDropsWhatTheClosedFileHadNotToldAndWatchesTheNewFile) {
    books::PostEntry(db(), test::sampleEntry());
    // The post just made is still pending when the file closes; the reopen drops it, and a post on
    // the reopened file is then told on its own.
    state.company->reopen(state.company->path(), state.company->code(), state.company->name());
    settle();
    EXPECT_TRUE(heard.isEmpty()) << "reopened already says that everything may have changed";
    const qint64 number = books::PostEntry(db(), test::sampleEntry());
    settle();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].entries(Book::Journal), QList<qint64>{number});
}

} // namespace
