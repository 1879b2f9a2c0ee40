/*
 * Tests the undo and redo of steps, and the bin that deleted entries wait in. The fixture puts
 * journal entries 1 to 6 and history entries 7 to 9 and saves a monthly periodic definition with
 * code 1. It then deletes entry 2 three days before Today, which puts it in the bin and records
 * the first step. Many cases work on a second connection inside a transaction that they roll back,
 * so each starts from the same books. BooksSnapshot compares the books before and after, and
 * refusal turns an EngineError into its text.
 */
#include "books/Undo.h"
#include "BooksFixture.h"
#include "BooksSnapshot.h"
#include "books/Bin.h"
#include "books/Entries.h"
#include "books/History.h"
#include "books/PeriodicEntries.h"
#include "data/CompanyFile.h"
#include "data/Database.h"
#include "data/EngineError.h"

#include <functional>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::books;
using hacendo::data::EngineError;
using hacendo::test::sampleEntry;

namespace {

// The currency the periodic definition's amounts and its payment are worked out in.
const money::Currency Euros{QStringLiteral("E"), 166.386};
// A fixed today for deletions and bin ages, so results do not depend on the clock.
const QDate Today(2026, 12, 13);

class UndoTest : public test::BooksFixture {
protected:
    // Books with something of everything a step can touch: entries in both books, a
    // periodic definition with payments due, and an entry already in the bin.
    UndoTest() {
        // Journal entry n is dated n months after 1 January 2004, so entries 1 to 6 fall from
        // February to July 2004.
        for (qint64 n = 1; n <= 6; ++n)
            put(Book::Journal, n, QDate(2004, 1, 1).addMonths(int(n)));
        // History entries 7 to 9 fall in August, September and October 2003.
        for (qint64 n = 7; n <= 9; ++n)
            put(Book::History, n, QDate(2003, 1, 1).addMonths(int(n)));
        PeriodicDefinition def;
        def.code = 1;
        def.start = QDate(2004, 1, 1);
        def.payments = 3;
        def.conceptCode = QStringLiteral("ALQ");
        def.description = QStringLiteral("Alquiler del piso");
        def.period = PeriodText(Period::Monthly);
        def.setAmounts(RoundedAmounts(450, Euros));
        SaveDefinition(db(), def);
        // Records the step «borrar el apunte 2», which later tests find at the bottom of the undo
        // list, and leaves entry 2 as the bin's only entry.
        DeleteEntry(db(), Book::Journal, 2, Today.addDays(-3));
    }

    QStringList snapshot() { return test::BooksSnapshot(db()); }

    // Runs the work and returns the text of the EngineError it throws, or an empty string when it
    // throws none.
    QString refusal(const std::function<QString()>& work) {
        try {
            work();
        } catch (const EngineError& e) {
            return e.text();
        }
        return {};
    }
};

// One kind of change: the name to trace, the step name expected in the undo list, and the change
// to make.
struct StepCase {
    const char* name;
    QString step; // what the menu calls it
    std::function<void(data::Database&)> change;
};

// Each kind of change to the books is one step: undone, the books are exactly as before it,
// every row of every table with its numbers, documents and kept values; redone, exactly as
// after it; and it can go back and forth again.
TEST_F(UndoTest, EachKindOfStepGoesBackAndForthLeavingTheBooksExactlyAsTheyWere) {
    // The expected names follow the fixture: a new post takes 10, one after the highest number, 9,
    // in the history.
    const StepCase cases[] = {
        {"post", QStringLiteral("añadir el apunte 10"),
         [](data::Database& db) { PostEntry(db, sampleEntry()); }},
        {"post a batch", QStringLiteral("añadir 3 apuntes"),
         [](data::Database& db) {
             PostEntries(db, {sampleEntry(), sampleEntry(QStringLiteral("Agua")),
                              sampleEntry(QStringLiteral("Gas"))});
         }},
        {"change", QStringLiteral("cambiar el apunte 3"),
         [](data::Database& db) {
             Entry e = sampleEntry(QStringLiteral("Cambiado"), QDate(2005, 5, 5));
             e.number = 3;
             e.documentPath = QStringLiteral("/otra/ruta.png");
             ASSERT_TRUE(ChangeEntry(db, Book::Journal, e));
         }},
        {"delete", QStringLiteral("borrar el apunte 4"),
         [](data::Database& db) { ASSERT_TRUE(DeleteEntry(db, Book::Journal, 4, Today)); }},
        {"delete from the history", QStringLiteral("borrar el apunte 8"),
         [](data::Database& db) { ASSERT_TRUE(DeleteEntry(db, Book::History, 8, Today)); }},
        {"periodic payment", QStringLiteral("insertar el apunte periódico 10"),
         [](data::Database& db) { ASSERT_EQ(PostScheduledEntry(db, 1, 2, Euros), 10); }},
        {"move to the history", QStringLiteral("pasar 3 apuntes al Histórico"),
         [](data::Database& db) {
             // Journal entries dated up to 31 May 2004 are 1, 3 and 4; entry 2 is in the bin.
             ASSERT_EQ(MoveEntries(db, Book::Journal, QDate(2004, 1, 1), QDate(2004, 5, 31)), 3);
         }},
        {"move back", QStringLiteral("pasar 2 apuntes del Histórico al Diario"),
         [](data::Database& db) {
             // History entries 7 and 8, dated August and September 2003; entry 9 falls in October.
             ASSERT_EQ(MoveEntries(db, Book::History, QDate(2003, 1, 1), QDate(2003, 9, 30)), 2);
         }},
        {"delete a year", QStringLiteral("eliminar el año 2003 del Histórico (3 apuntes)"),
         [](data::Database& db) { ASSERT_EQ(DeleteHistoryYear(db, 2003, {}, Today), 3); }},
        {"put back", QStringLiteral("recuperar el apunte 2 de la papelera"),
         [](data::Database& db) {
             const QList<BinEntry> bin = BinEntries(db, Today);
             ASSERT_EQ(bin.size(), 1);
             ASSERT_EQ(PutBack(db, {bin[0].id}).size(), 1);
         }},
    };
    const QString path = db().Name();
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A second connection on the same file, in a transaction that is rolled back at the end of
        // each case.
        auto copy = data::Database::OpenDatabase(path);
        copy->BeginTrans();
        const QStringList before = test::BooksSnapshot(*copy);
        c.change(*copy);
        const QStringList after = test::BooksSnapshot(*copy);
        // A change that left the books as they were would record no step, so each case must change
        // something.
        ASSERT_NE(before, after);
        EXPECT_EQ(StepToUndo(*copy), c.step);
        EXPECT_EQ(StepToRedo(*copy), QString());

        // Undo and Redo return the name of the step they acted on.
        EXPECT_EQ(Undo(*copy), c.step);
        EXPECT_EQ(test::BooksSnapshot(*copy), before);
        EXPECT_EQ(StepToRedo(*copy), c.step);
        EXPECT_EQ(Redo(*copy), c.step);
        EXPECT_EQ(test::BooksSnapshot(*copy), after);
        // A second undo after the redo checks that a step can go back and forth more than once.
        Undo(*copy);
        EXPECT_EQ(test::BooksSnapshot(*copy), before);
        // Each case starts from the same books.
        copy->Rollback();
    }
}

// Steps are kept in the file: after closing and reopening it, the deletion is still the step to
// undo, and undoing it restores the snapshot.
TEST_F(UndoTest, StepsSurviveClosingTheFile) {
    const QStringList before = snapshot();
    DeleteEntry(db(), Book::Journal, 5, Today);
    const QString path = db().Name();
    db().Close();

    auto reopened = data::Database::OpenDatabase(path);
    EXPECT_EQ(StepToUndo(*reopened), QStringLiteral("borrar el apunte 5"));
    Undo(*reopened);
    EXPECT_EQ(test::BooksSnapshot(*reopened), before);
}

TEST_F(UndoTest, UndoGoesBackStepByStepAndANewChangeDropsWhatCouldBeRedone) {
    const QStringList start = snapshot();
    PostEntry(db(), sampleEntry());
    const QStringList posted = snapshot();
    DeleteEntry(db(), Book::Journal, 3, Today);

    // Undo takes the most recent step first.
    EXPECT_EQ(Undo(db()), QStringLiteral("borrar el apunte 3"));
    EXPECT_EQ(snapshot(), posted);
    EXPECT_EQ(Undo(db()), QStringLiteral("añadir el apunte 10"));
    EXPECT_EQ(snapshot(), start);
    // The step before these two is the deletion of the fixture.
    EXPECT_EQ(StepToUndo(db()), QStringLiteral("borrar el apunte 2"));
    // The step undone last is the first to redo.
    EXPECT_EQ(StepToRedo(db()), QStringLiteral("añadir el apunte 10"));

    // A new change after undoing clears what could be redone, and Redo then refuses with its
    // message.
    ChangeEntry(db(), Book::Journal, [] {
        Entry e = sampleEntry();
        e.number = 1;
        return e;
    }());
    EXPECT_EQ(StepToRedo(db()), QString());
    EXPECT_EQ(refusal([&] { return Redo(db()); }), QStringLiteral("No hay nada que rehacer."));
    EXPECT_EQ(StepToUndo(db()), QStringLiteral("cambiar el apunte 1"));
}

// Rows changed since by something that is not a step (another program, the conversion of old
// data) stop the undo whole, with the reason; nothing changes and the step stays.
TEST_F(UndoTest, AStepWhoseRowsChangedSinceIsRefusedAndNothingChanges) {
    // step records a step, since then changes its rows without recording one, and reason is the
    // refusal expected.
    struct Case {
        const char* name;
        std::function<void(data::Database&)> step;
        std::function<void(data::Database&)> since;
        QString reason;
    };
    const Case cases[] = {
        {"entry changed",
         [](data::Database& db) {
             Entry e = sampleEntry(QStringLiteral("Nuevo texto"));
             e.number = 3;
             ChangeEntry(db, Book::Journal, e);
         },
         [](data::Database& db) {
             // A direct UPDATE is not a step, so entry 3 no longer matches what the step left.
             db.Execute(QStringLiteral("UPDATE apuntes SET importe = 1 WHERE apunte = 3"));
         },
         QStringLiteral("No se puede deshacer «cambiar el apunte 3»: el apunte 3 ha cambiado "
                        "desde entonces. No se ha cambiado nada.")},
        {"number taken in the same book",
         [](data::Database& db) { DeleteEntry(db, Book::Journal, 6, Today); },
         [](data::Database& db) {
             Entry e = sampleEntry();
             e.number = 6;
             // InsertEntries records no step: the step to undo is still the deletion, as checked
             // below.
             InsertEntries(db, Book::Journal, {e});
         },
         QStringLiteral("No se puede deshacer «borrar el apunte 6»: el número 6 lo tiene ahora "
                        "otro apunte. No se ha cambiado nada.")},
        {"number taken in the other book",
         [](data::Database& db) { DeleteEntry(db, Book::Journal, 6, Today); },
         [](data::Database& db) {
             // Replaces the bin row for entry 6 with one for a different deletion time.
             db.Execute(QStringLiteral("DELETE FROM papelera WHERE apunte = 6"));
             db.Execute(QStringLiteral("INSERT INTO papelera (libro, apunte, borrado) VALUES "
                                       "('apuntes', 6, '2026-12-13 10:00:00')"));
         },
         QStringLiteral("No se puede deshacer «borrar el apunte 6»: el apunte 6 ya no está en la "
                        "papelera como estaba. No se ha cambiado nada.")},
        {"entry in both books",
         [](data::Database& db) { DeleteEntry(db, Book::Journal, 6, Today); },
         [](data::Database& db) {
             Entry e = sampleEntry();
             e.number = 6;
             // Entry 6 placed in the history: undoing the deletion would put it in both books.
             InsertEntries(db, Book::History, {e});
         },
         QStringLiteral("No se puede deshacer «borrar el apunte 6»: el apunte 6 estaría a la vez "
                        "en el Diario y en el Histórico. No se ha cambiado nada.")},
    };
    const QString path = db().Name();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = data::Database::OpenDatabase(path);
        copy->BeginTrans();
        c.step(*copy);
        const QString step = StepToUndo(*copy);
        c.since(*copy);
        const QStringList changed = test::BooksSnapshot(*copy);
        // The refusal leaves both the books and the step to undo unchanged.
        EXPECT_EQ(refusal([&] { return Undo(*copy); }), c.reason);
        EXPECT_EQ(test::BooksSnapshot(*copy), changed);
        EXPECT_EQ(StepToUndo(*copy), step);
        copy->Rollback();
    }
}

TEST_F(UndoTest, TheLastHundredStepsAreKept) {
    db().BeginTrans(); // one commit to the disk at the end, not two hundred
    // Five more posts than KeptSteps, so the oldest posts and the fixture's deletion fall off the
    // list.
    for (int i = 0; i < KeptSteps + 5; ++i)
        PostEntry(db(), sampleEntry(QStringLiteral("Apunte %1").arg(i)));
    int undone = 0;
    // Undoes until no step is left; only KeptSteps of them can be undone.
    while (!StepToUndo(db()).isEmpty()) {
        Undo(db());
        ++undone;
    }
    EXPECT_EQ(undone, KeptSteps);
    // Journal entries 1 and 3 to 6 from the fixture, with entry 2 in the bin, plus the first five
    // posted, whose steps were dropped.
    EXPECT_EQ(count(Book::Journal), 5 + 5) << "the fixture's five and the first five posted";
    EXPECT_EQ(refusal([&] { return Undo(db()); }), QStringLiteral("No hay nada que deshacer."));
    db().Rollback();
}

// Calls that change nothing record no step: a missing entry, a range with no entries and a year
// with none.
TEST_F(UndoTest, NothingChangedIsNoStep) {
    const QString step = StepToUndo(db());
    EXPECT_FALSE(DeleteEntry(db(), Book::Journal, 99, Today));
    EXPECT_EQ(MoveEntries(db(), Book::Journal, QDate(1990, 1, 1), QDate(1990, 12, 31)), 0);
    EXPECT_EQ(DeleteHistoryYear(db(), 1990, {}, Today), 0);
    EXPECT_EQ(StepToUndo(db()), step);
}

// A file that holds steps and a bin is the program's own: it opens as a company, and its
// compacted copy keeps the steps, which still undo there.
TEST_F(UndoTest, AFileWithStepsAndABinOpensAndItsCompactedCopyKeepsThem) {
    // Moves entries 1 and 3, dated February and April 2004, as the step «pasar 2 apuntes al
    // Histórico».
    MoveEntries(db(), Book::Journal, QDate(2004, 1, 1), QDate(2004, 4, 30));
    const QString path = db().Name();
    db().Close();
    QString cannotSave;
    // The file with its steps and bin must open as a company file.
    auto reopened = data::OpenCompanyFile(path, &cannotSave);
    ASSERT_NE(reopened, nullptr);
    reopened->Close();

    const QString compacted = folder.file(QStringLiteral("compactado.mdb"));
    // On the compacted copy the move still undoes, the fixture's deletion is next in the list, and
    // the bin still holds entry 2.
    data::Database::CompactDatabase(path, compacted);
    auto copy = data::OpenCompanyFile(compacted, &cannotSave);
    EXPECT_EQ(StepToUndo(*copy), QStringLiteral("pasar 2 apuntes al Histórico"));
    Undo(*copy);
    EXPECT_EQ(StepToUndo(*copy), QStringLiteral("borrar el apunte 2"));
    EXPECT_EQ(BinEntries(*copy, Today).size(), 1);
}

class BinTest : public UndoTest {};

TEST_F(BinTest, DeletedEntriesWaitInTheBinWithTheirBookAndDayAndLeaveItAfterThirtyDays) {
    // Entry 5 is deleted today and the three entries of history year 2003 thirty days ago; with
    // the fixture's entry 2 that makes five in the bin.
    DeleteEntry(db(), Book::Journal, 5, Today);
    DeleteHistoryYear(db(), 2003, {}, Today.addDays(-30));
    QList<BinEntry> bin = BinEntries(db(), Today);
    ASSERT_EQ(bin.size(), 1 + 1 + 3);
    // The newest deletion comes first: 5, then 2 from three days ago, then the year from the
    // history.
    EXPECT_EQ(bin[0].entry.number, 5) << "the last deleted first";
    EXPECT_EQ(bin[0].book, Book::Journal);
    EXPECT_EQ(bin[0].deleted.date(), Today);
    EXPECT_EQ(bin[0].entry.description, QStringLiteral("Apunte 5"));
    EXPECT_EQ(bin[0].entry.euros, 5);
    EXPECT_EQ(bin[1].entry.number, 2);
    EXPECT_EQ(bin[4].book, Book::History);
    EXPECT_EQ(bin[4].deleted.date(), Today.addDays(-30));

    // Thirty days on the history's year is still there; the day after it is gone for good.
    EXPECT_EQ(BinEntries(db(), Today).size(), 5);
    // A deletion exactly thirty days old still shows on Today and is gone a day later, leaving 5
    // and 2.
    EXPECT_EQ(BinEntries(db(), Today.addDays(1)).size(), 2);
}

TEST_F(BinTest, AnEntryComesBackUnderItsOwnNumberWhenFreeOtherwiseUnderTheNext) {
    const QStringList withEntry3 = rows(Book::Journal);
    DeleteEntry(db(), Book::Journal, 3, Today);
    DeleteEntry(db(), Book::History, 9, Today);
    // 9 was the highest: the next entry takes its number.
    EXPECT_EQ(PostEntry(db(), sampleEntry()), 9);

    QList<qint64> ids;
    // Every bin entry except the fixture's entry 2, that is the ones for 3 and 9.
    for (const BinEntry& e : BinEntries(db(), Today)) {
        if (e.entry.number != 2)
            ids.append(e.id);
    }
    const QList<PutBackEntry> back = PutBack(db(), ids);
    ASSERT_EQ(back.size(), 2);
    // Number 9 is now taken by the new post, so history entry 9 comes back as 10, the next free
    // number; number 3 is free, so entry 3 keeps it.
    EXPECT_EQ(back[0].was, 9);
    EXPECT_EQ(back[0].now, 10);
    EXPECT_EQ(back[0].book, Book::History);
    EXPECT_EQ(back[1].was, 3);
    EXPECT_EQ(back[1].now, 3);
    EXPECT_EQ(numbers(Book::History), (QList<qint64>{7, 8, 10}));
    QStringList journal = rows(Book::Journal);
    journal.removeLast(); // the entry posted as 9
    EXPECT_EQ(journal, withEntry3) << "entry 3 is back as it was, document included";
    EXPECT_EQ(BinEntries(db(), Today).size(), 1);
    // Putting back several entries at once is a single step.
    EXPECT_EQ(StepToUndo(db()), QStringLiteral("recuperar 2 apuntes de la papelera"));
    // A second put back with the same ids finds nothing left in the bin.
    EXPECT_TRUE(PutBack(db(), ids).isEmpty()) << "no longer in the bin";
}

} // namespace
