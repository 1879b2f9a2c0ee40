/*
 * Checks that the row counts a company file keeps for its two books, apuntes and hisapun, stay
 * equal to the real rows. A fixture builds company 2 with 3000 entries and opens it. Helpers read
 * the kept count, count the rows with COUNT(*), change the file through the sqlite3 program as an
 * outside writer, and zero pages to damage it. One test runs a chain of book work whose steps
 * build on each other and checks both books after each step. The others take the counts apart from
 * outside, replace rows behind the triggers, plant a foreign trigger, or hold a write lock during
 * an opening.
 */
#include "MaintenanceFixture.h"
#include "WindowFixture.h"

#include "books/Bin.h"
#include "books/Entries.h"
#include "books/EntryQueries.h"
#include "books/History.h"
#include "books/Undo.h"
#include "data/BookCounts.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "data/Money.h"
#include "import/StatementBooks.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"
#include "shell/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

using namespace hacendo;
using books::Book;

namespace {

// damagePages zeroes whole pages of this size, so each cleared stretch starts and ends on a page
// boundary of the file.
constexpr qint64 PageSize = 4096;

// The counts of both books kept in a company's file, through every piece of work that adds
// or takes away entries, on company 2.
class BookCountsTest : public test::WindowFixture {
protected:
    // The 3000 entries go in before the first open, so that opening meets a file that holds rows
    // but no counts yet; the concept LUZ is added so entry() can be posted against it.
    BookCountsTest() {
        test::MakeCompanyFile(folder, QStringLiteral("emp2.mdb"));
        test::AddEntries(file(), 3000);
        open();
        db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
    }
    QString file() const { return folder.file(QStringLiteral("emp2.mdb")); }
    void open() { state.company->reopen(file(), 2, QStringLiteral("Empresa")); }
    data::Database& db() { return state.company->db(); }

    books::Entry entry() {
        books::Entry e;
        e.date = QDate(2026, 1, 1);
        e.conceptCode = QStringLiteral("LUZ");
        e.description = QStringLiteral("Recibo de la luz");
        e.setAmounts(money::FromTyped(QStringLiteral("12,50"), state.company->currency()).value());
        return e;
    }
    // Reads the count the file itself keeps for a book; the tests expect no value when the
    // triggers keeping it are gone, or when the counts could not be made at opening.
    std::optional<qint64> stored(Book book) {
        return data::StoredRowCount(*db().connection(), books::TableName(book));
    }
    // Counts the book's rows directly, as the reference every kept count is checked against.
    qint64 rows(Book book) {
        data::Recordset n = db().OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM %1").arg(books::TableName(book)));
        return n.Fields(0).Integer();
    }
    // The file's own counts are there, and both they and what the windows are told match
    // the rows of each book.
    void expectCountsRight(const std::string& after) {
        for (Book book : {Book::Journal, Book::History}) {
            const std::string which = after + ", " + books::TableName(book).toStdString();
            EXPECT_EQ(stored(book), std::optional<qint64>(rows(book))) << which;
            EXPECT_EQ(books::SpanOfNumbers(db(), book).count, rows(book)) << which;
        }
    }
    // Runs statements through the sqlite3 program, as another program writing the file.
    void outside(const QString& statements) {
        QProcess shell;
        // The file and the statements go as the program's two arguments; a run longer than 30
        // seconds or a nonzero exit fails the test, showing sqlite3's error output.
        shell.start(QStringLiteral("sqlite3"), {file(), statements});
        ASSERT_TRUE(shell.waitForFinished(30000));
        ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    }
    // Zeroes three consecutive pages, starting at the page count divided by from; with a file of
    // 300 pages and from 3, that is pages 100, 101 and 102.
    void damagePages(int from) {
        QByteArray damaged = test::Bytes(file());
        const qint64 pages = damaged.size() / PageSize;
        for (qint64 p = pages / from; p < pages / from + 3; ++p)
            std::fill(damaged.begin() + p * PageSize, damaged.begin() + (p + 1) * PageSize, '\0');
        test::WriteBytes(file(), damaged);
    }
    // Builds a statement with one account and five lines, dated 1 to 5 January 2026 and worth 4531
    // to 4535 cents, each one chosen and filed under LUZ; all five must be posted.
    void importStatement() {
        import::Statement s;
        s.file = QStringLiteral("e.n43");
        import::Account account;
        account.id = QStringLiteral("2100-0418-0200051332");
        s.accounts.append(account);
        QList<import::LineChoice> choices;
        for (int day = 1; day <= 5; ++day) {
            import::StatementLine line;
            line.operationDate = line.valueDate = QDate(2026, 1, day);
            line.cents = 4530 + day;
            line.description = QStringLiteral("RECIBO LUZ %1").arg(day);
            s.lines.append(line);
            choices.append({true, QStringLiteral("LUZ"), line.description, false});
        }
        ASSERT_EQ(import::ImportStatement(db(), state.company->currency(), s, choices).posted, 5);
    }
};

TEST_F(BookCountsTest, StayEqualToTheRowsThroughEveryWorkOnTheBooks) {
    const QString backup = folder.file(QStringLiteral("copia"));
    struct Work {
        const char* name;
        std::function<void()> run;
    };
    // The steps run in this order and each works on what the earlier ones left: the undo and redo
    // act on the move before them, the putting back on the year just deleted, and the restore on
    // the backup taken before the last posting.
    const std::vector<Work> works = {
        {"opening a file without counts", [] {}},
        {"posting one entry", [&] { books::PostEntry(db(), entry()); }},
        {"moving years to the history",
         [&] {
             EXPECT_GT(
                 books::MoveEntries(db(), Book::Journal, QDate(2004, 1, 1), QDate(2007, 12, 31)),
                 1000);
         }},
        {"undoing the move", [&] { books::Undo(db()); }},
        {"redoing the move", [&] { books::Redo(db()); }},
        {"moving part of it back",
         [&] { books::MoveEntries(db(), Book::History, QDate(2006, 1, 1), QDate(2007, 12, 31)); }},
        {"moving in steps, as the transfer window does",
         [&] {
             // Passing a progress callback, even an empty one, takes the stepped way of moving
             // that the transfer window uses.
             books::MoveEntries(db(), Book::Journal, QDate(2008, 1, 1), QDate(2008, 12, 31),
                                [](qint64, qint64) {});
         }},
        {"a move refused because a number is taken in the history",
         [&] {
             // One row dated June 2009 or later is copied into hisapun first, so the move of 2009
             // meets a number already there and must throw; the counts are then checked as after
             // any other step.
             db().Execute(QStringLiteral("INSERT INTO hisapun SELECT * FROM apuntes WHERE "
                                         "fecha >= '2009-06-01' LIMIT 1"));
             EXPECT_THROW(books::MoveEntries(db(), Book::Journal, QDate(2009, 1, 1),
                                             QDate(2009, 12, 31), [](qint64, qint64) {}),
                          data::EngineError);
         }},
        {"deleting a history year into the bin",
         [&] { EXPECT_GT(books::DeleteHistoryYear(db(), 2005), 0); }},
        {"putting it back from the bin",
         [&] {
             // Every entry the bin lists as of today is put back.
             QList<qint64> ids;
             for (const books::BinEntry& e : books::BinEntries(db(), QDate::currentDate()))
                 ids.append(e.id);
             books::PutBack(db(), ids);
         }},
        {"deleting one entry", [&] { books::DeleteEntry(db(), Book::Journal, 2500); }},
        {"importing a bank statement", [&] { importStatement(); }},
        {"another program adding and deleting entries",
         [&] {
             // Copies the apuntes rows numbered up to 200 under numbers 100000 higher and deletes
             // the hisapun rows whose number is a multiple of 7, all through sqlite3, so only the
             // file's own triggers can keep the counts right.
             outside(QStringLiteral("INSERT INTO apuntes SELECT apunte + 100000, fecha, "
                                    "concepto, nomconcep, importe, euro, deb_hab, path FROM "
                                    "apuntes WHERE apunte <= 200; DELETE FROM hisapun WHERE "
                                    "apunte % 7 = 0;"));
         }},
        {"compaction", [&] { ASSERT_TRUE(shell::RunCommand(u"compactar", env)); }},
        {"taking a backup",
         [&] {
             ASSERT_TRUE(QDir().mkpath(backup));
             ASSERT_TRUE(QFile::copy(file(), QDir(backup).filePath(QStringLiteral("emp2.mdb"))));
         }},
        {"posting after the backup", [&] { books::PostEntry(db(), entry()); }},
        {"restoring the backup",
         [&] {
             // The company is switched to company one before the restore replaces the folder's
             // files, and emp2.mdb is opened again afterwards.
             state.company->reopen(folder.file(data::CompanyOneFile), 1, QStringLiteral("Casa"));
             maintenance::PrepareRestore(backup + u'/', folder.path(), QDate(2026, 12, 13));
             maintenance::ApplyRestore(folder.path());
             open();
         }},
        {"repairing a damaged file",
         [&] {
             // Three pages a third of the way in are zeroed before the repair, and the company
             // must be open again after it.
             damagePages(3);
             ASSERT_TRUE(shell::RunCommand(u"reparar", env));
             ASSERT_TRUE(state.company->isOpen());
         }},
    };
    for (const Work& work : works) {
        work.run();
        expectCountsRight(work.name);
    }
    // Both books end with rows, so the equalities checked above were not met by two empty books.
    EXPECT_GT(rows(Book::Journal), 0);
    EXPECT_GT(rows(Book::History), 0);
}

// Until the next opening, a file whose counts another program took apart is counted row by
// row; the opening makes them again from the rows.
TEST_F(BookCountsTest, AFileWhoseTriggersWereDroppedIsCountedAndGetsThemBackOnOpening) {
    // Three ways another program takes the counts apart: dropping one trigger; dropping all four
    // triggers along with the count table; and setting a wrong count, then dropping a trigger.
    const char* const dropped[] = {
        "DROP TRIGGER recuento_apuntes_alta",
        "DROP TRIGGER recuento_hisapun_baja; DROP TRIGGER recuento_hisapun_alta; DROP TRIGGER "
        "recuento_apuntes_alta; DROP TRIGGER recuento_apuntes_baja; DROP TABLE recuento_libros",
        "UPDATE recuento_libros SET filas = 7 WHERE libro = 'apuntes'; DROP TRIGGER "
        "recuento_apuntes_baja",
    };
    int round = 0;
    for (const char* statements : dropped) {
        ++round;
        // Each round copies the rows numbered 1 to 10 under numbers round × 100000 higher and
        // deletes ten rows from round × 20 on; in round 2, that adds 200001 to 200010 and deletes
        // 40 to 49.
        outside(QString::fromUtf8(statements) +
                QStringLiteral("; INSERT INTO apuntes SELECT apunte + %1, fecha, concepto, "
                               "nomconcep, importe, euro, deb_hab, path FROM apuntes WHERE apunte "
                               "<= 10; DELETE FROM apuntes WHERE apunte BETWEEN %2 AND %2 + 9;")
                    .arg(round * 100000)
                    .arg(round * 20));
        // With the file's counts broken, no kept count is given, and both the span and
        // CountEntries must match the rows; opening again must make the counts afresh.
        EXPECT_EQ(stored(Book::Journal), std::nullopt) << statements;
        EXPECT_EQ(books::SpanOfNumbers(db(), Book::Journal).count, rows(Book::Journal))
            << statements;
        EXPECT_EQ(books::CountEntries(db(), Book::Journal), rows(Book::Journal)) << statements;
        open();
        expectCountsRight(statements);
    }
}

// A trigger under a count's name that is not the program's would run on the user's books.
TEST_F(BookCountsTest, AnotherTriggerUnderACountsNameIsRefused) {
    // The new trigger keeps the name of one of the count triggers, but deletes every hisapun row
    // instead.
    outside(QStringLiteral("DROP TRIGGER recuento_apuntes_baja; CREATE TRIGGER "
                           "recuento_apuntes_baja AFTER DELETE ON apuntes BEGIN DELETE FROM "
                           "hisapun; END"));
    // Switching to company one first makes the open() below a fresh opening of emp2.mdb.
    state.company->reopen(folder.file(data::CompanyOneFile), 1, QStringLiteral("Casa"));
    try {
        open();
        ADD_FAILURE() << "the file was opened";
    } catch (const data::EngineError& e) {
        // The opening must fail with an error that names the trigger.
        EXPECT_TRUE(e.text().contains(u"el desencadenador «recuento_apuntes_baja»"))
            << e.text().toStdString();
    }
}

// Another program's INSERT OR REPLACE deletes the row it replaces without telling the
// triggers: a count that cannot be right is not used.
TEST_F(BookCountsTest, ACountThatCannotBeRightGivesWayToCountingTheRows) {
    // Replacing rows 1 to 5 with themselves fires the insert trigger five times but no delete
    // trigger, so the kept count reads 3005 against 3000 rows; the span must still report 3000
    // rows numbered 1 to 3000.
    outside(QStringLiteral("INSERT OR REPLACE INTO apuntes SELECT * FROM apuntes WHERE apunte "
                           "<= 5"));
    ASSERT_EQ(stored(Book::Journal), std::optional<qint64>(3005));
    const books::NumberSpan span = books::SpanOfNumbers(db(), Book::Journal);
    EXPECT_EQ(span.count, 3000);
    EXPECT_EQ(span.lowest, 1);
    EXPECT_EQ(span.highest, 3000);

    // With the hisapun count set to 0, adding three rows leaves a count that agrees with the rows.
    outside(QStringLiteral("UPDATE recuento_libros SET filas = 0 WHERE libro = 'hisapun'; "
                           "INSERT INTO hisapun SELECT * FROM apuntes WHERE apunte <= 3;"));
    EXPECT_EQ(books::SpanOfNumbers(db(), Book::History).count, 3);
    // Setting it to 5 and deleting the three rows leaves a kept count of 2 against no rows, and
    // the span must report 0.
    outside(QStringLiteral("UPDATE recuento_libros SET filas = 5 WHERE libro = 'hisapun'; "
                           "DELETE FROM hisapun;"));
    ASSERT_EQ(stored(Book::History), std::optional<qint64>(2));
    EXPECT_EQ(books::SpanOfNumbers(db(), Book::History).count, 0);
}

// Opened while another program holds the file, the counts cannot be made: the books are
// counted row by row until an opening can make them.
TEST_F(BookCountsTest, AFileHeldByAnotherProgramOnOpeningIsCountedRowByRow) {
    // One trigger is dropped so that the next opening has counts to make, which it cannot do while
    // another connection holds a write transaction on the file.
    outside(QStringLiteral("DROP TRIGGER recuento_hisapun_baja"));
    state.company->reopen(folder.file(data::CompanyOneFile), 1, QStringLiteral("Casa"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, before open() runs.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    open();
    // Without counts made, both books must still be counted from their rows: 3000 in apuntes and
    // none in hisapun.
    EXPECT_EQ(stored(Book::Journal), std::nullopt);
    EXPECT_EQ(books::SpanOfNumbers(db(), Book::Journal).count, 3000);
    EXPECT_EQ(books::SpanOfNumbers(db(), Book::History).count, 0);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Once the lock is released, a new opening makes the counts.
    open();
    expectCountsRight("opened again");
}

} // namespace
