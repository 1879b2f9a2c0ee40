/*
 * Tests how a read Statement is reviewed against, and posted into, a company's books. LineKeys
 * gives each line a stable key, ReviewLines uses the keys and the journal to mark each line New,
 * Imported, InJournal or DeletedBefore, and ImportStatement posts the ticked LineChoices, links
 * lines to entries and returns an ImportSummary. The fixture builds statements from Norma 43
 * files, seeds three concepts and offers helpers that tick only the new lines. Further tests cover
 * concept checks, a failure halfway, moves to the history, the concept proposer, reopening the
 * file and undoing a whole import.
 */
#include "import/StatementBooks.h"
#include "BooksSnapshot.h"
#include "StatementFiles.h"
#include "TempFolder.h"
#include "books/Entries.h"
#include "books/History.h"
#include "books/Undo.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "import/ConceptProposer.h"
#include "import/Csv.h"
#include "import/Norma43.h"

#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::import;
using books::EntryKind;
namespace n43 = hacendo::test::n43;

namespace {

// A movement of the statements below: day of January 2004, cents, 'G' or 'I', bank text.
struct Move {
    int day;
    qint64 cents;
    // Any value other than 'G' is written with the credit key.
    char kind;
    const char* text;
};

// Reads the built file back through ReadNorma43, so the lines carry what the real reader gives;
// the file name is the one an undo step quotes.
Statement statementOf(const QList<Move>& moves, const QString& file = QStringLiteral("e.n43")) {
    QStringList records;
    for (const Move& m : moves) {
        const QString date = QStringLiteral("0401%1").arg(m.day, 2, 10, QLatin1Char('0'));
        records.append(
            n43::move(date, date, QStringLiteral("99"), m.kind == 'G' ? '1' : '2', m.cents));
        records.append(n43::text(1, QString::fromUtf8(m.text)));
    }
    return ReadNorma43(n43::file(n43::account(records)), file);
}

class StatementBooksTest : public test::StateFixture {
protected:
    StatementBooksTest() {
        for (const char* code : {"LUZ", "SUPER", "NOMI"})
            db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                         {QString::fromLatin1(code), QStringLiteral("Concepto %1").arg(code)});
    }
    data::Database& db() { return state.company->db(); }

    // Computes the keys afresh on each call, so repeated calls show the books as they are at that
    // moment.
    QList<LineState> states(const Statement& s) {
        QList<LineState> out;
        for (const LineReview& r : ReviewLines(db(), s, LineKeys(s)))
            out.append(r.state);
        return out;
    }

    // Ticks the lines that are new, each under SUPER with the bank's text.
    QList<LineChoice> tickNew(const Statement& s) {
        QList<LineChoice> choices;
        const QList<LineReview> reviews = ReviewLines(db(), s, LineKeys(s));
        // Every line gets a choice in statement order, but only New ones are ticked; the
        // description is EntryDescription applied to the bank text.
        for (qsizetype i = 0; i < s.lines.size(); ++i)
            choices.append({reviews[i].state == LineState::New, QStringLiteral("SUPER"),
                            EntryDescription(s.lines[i].description), false});
        return choices;
    }

    // Posts in the company's currency; the summary gives the posted and alreadyThere counts and
    // the new entry numbers.
    ImportSummary importNew(const Statement& s) {
        return ImportStatement(db(), state.company->currency(), s, tickNew(s));
    }

    qint64 count(const QString& table) {
        data::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return rs.Fields(0).Integer();
    }
};

using S = LineState;

TEST_F(StatementBooksTest, ImportingTheSameFileTwiceAddsNothing) {
    const Statement s = statementOf({{5, 4530, 'G', "RECIBO LUZ"}, {7, 1999, 'G', "MERCADONA"}});
    EXPECT_EQ(states(s), (QList<S>{S::New, S::New}));
    const ImportSummary first = importNew(s);
    EXPECT_EQ(first.posted, 2);
    EXPECT_EQ(count("apuntes"), 2);
    // Once posted, the same file reviews as Imported, so a second import ticks nothing and counts
    // both as already there.
    EXPECT_EQ(states(s), (QList<S>{S::Imported, S::Imported}));
    const ImportSummary again = importNew(s);
    EXPECT_EQ(again.posted, 0);
    EXPECT_EQ(again.alreadyThere, 2);
    EXPECT_EQ(count("apuntes"), 2);
}

// Days 6 and 7 overlap the first file, so only day 8 is posted: 3 + 1 = 4 entries.
TEST_F(StatementBooksTest, AnOverlappingFileAddsOnlyItsNewLines) {
    importNew(statementOf({{5, 100, 'G', "A"}, {6, 200, 'G', "B"}, {7, 300, 'G', "C"}}));
    const Statement next =
        statementOf({{6, 200, 'G', "B"}, {7, 300, 'G', "C"}, {8, 400, 'G', "D"}});
    EXPECT_EQ(states(next), (QList<S>{S::Imported, S::Imported, S::New}));
    EXPECT_EQ(importNew(next).posted, 1);
    EXPECT_EQ(count("apuntes"), 4);
}

TEST_F(StatementBooksTest, IdenticalLinesOfOneFileAreBothImportedAndRecognisedAgain) {
    const Statement s = statementOf({{5, 250, 'G', "CAFE"}, {5, 250, 'G', "CAFE"}});
    const QStringList keys = LineKeys(s);
    // Equal lines still get distinct keys, and a second reading gives the same keys, so each is
    // matched to its own earlier line.
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(LineKeys(s), keys) << "keys must not change from one reading to the next";
    EXPECT_EQ(importNew(s).posted, 2);
    EXPECT_EQ(states(s), (QList<S>{S::Imported, S::Imported}));
    // A later file with three such coffees brings only the third.
    const Statement three =
        statementOf({{5, 250, 'G', "CAFE"}, {5, 250, 'G', "CAFE"}, {5, 250, 'G', "CAFE"}});
    // The first two keys of the three-line file equal those already imported; the third is new.
    EXPECT_EQ(states(three), (QList<S>{S::Imported, S::Imported, S::New}));
}

TEST_F(StatementBooksTest, ALineWhoseEntryWasDeletedIsNeverBroughtBackSilently) {
    const Statement s = statementOf({{5, 100, 'G', "A"}, {6, 200, 'G', "B"}});
    const ImportSummary done = importNew(s);
    ASSERT_TRUE(books::DeleteEntry(db(), books::Book::Journal, done.numbers[1]));
    // Its number is free again and goes to an entry typed by hand.
    EXPECT_EQ(
        books::PostEntry(
            db(), {0, QDate(2004, 2, 1), "LUZ", "Otra cosa", 1000, 6.01, EntryKind::Expense, {}}),
        done.numbers[1]);
    // Though its number now holds another entry, the line is neither taken as imported to it nor
    // as new: it is DeletedBefore and left unticked.
    EXPECT_EQ(states(s), (QList<S>{S::Imported, S::DeletedBefore}));
    const ImportSummary again = importNew(s);
    EXPECT_EQ(again.posted, 0);
    // alreadyThere counts the imported line and the deleted one alike.
    EXPECT_EQ(again.alreadyThere, 2);
    // Ticked on purpose, it is posted again and counts as imported from then on.
    QList<LineChoice> choices = tickNew(s);
    choices[1].post = true;
    EXPECT_EQ(ImportStatement(db(), state.company->currency(), s, choices).posted, 1);
    EXPECT_EQ(states(s), (QList<S>{S::Imported, S::Imported}));
}

TEST_F(StatementBooksTest, EntriesTypedByHandAreFoundWithinFourDays) {
    // Typed by hand: 45,30 of expense on the 9th, 12,00 of income on the 10th.
    addEntry("apuntes", 1, QDate(2004, 1, 9), "LUZ", "Luz", 7537, 45.30, "G");
    addEntry("apuntes", 2, QDate(2004, 1, 10), "NOMI", "Paga", 1997, 12.00, "I");
    // A hand-typed entry matches a line of the same kind and exact amount up to four days either
    // side; five days, another kind or one cent more leave the line New with entry 0.
    struct Case {
        const char* name;
        Move move;
        LineState state;
        qint64 entry;
    };
    const Case cases[] = {
        {"same day", {9, 4530, 'G', "LUZ"}, S::InJournal, 1},
        {"four days before", {5, 4530, 'G', "LUZ"}, S::InJournal, 1},
        {"four days after", {13, 4530, 'G', "LUZ"}, S::InJournal, 1},
        {"five days before", {4, 4530, 'G', "LUZ"}, S::New, 0},
        {"another kind", {9, 4530, 'I', "LUZ"}, S::New, 0},
        {"a cent more", {9, 4531, 'G', "LUZ"}, S::New, 0},
        {"income", {11, 1200, 'I', "PAGA"}, S::InJournal, 2},
    };
    for (const Case& c : cases) {
        const Statement s = statementOf({c.move});
        const QList<LineReview> r = ReviewLines(db(), s, LineKeys(s));
        EXPECT_EQ(r[0].state, c.state) << c.name;
        EXPECT_EQ(r[0].entry, c.entry) << c.name;
    }
}

TEST_F(StatementBooksTest, AnEntryTypedByHandMatchesOneLineOnlyAndIsRememberedAsLinked) {
    addEntry("apuntes", 1, QDate(2004, 1, 9), "LUZ", "Luz", 7537, 45.30, "G");
    const Statement s = statementOf({{8, 4530, 'G', "LUZ"}, {9, 4530, 'G', "LUZ"}});
    const QList<LineReview> r = ReviewLines(db(), s, LineKeys(s));
    // The nearer date wins the entry; the other line is new.
    EXPECT_EQ(r[0].state, S::New);
    EXPECT_EQ(r[1].state, S::InJournal);
    const ImportSummary done = importNew(s);
    // The day 9 line is linked to entry 1, not posted; only the day 8 line is posted.
    EXPECT_EQ(done.posted, 1);
    EXPECT_EQ(done.alreadyThere, 1);
    // Both lines are known now, and the entry typed by hand is linked: it matches no other
    // line of a later statement.
    EXPECT_EQ(states(s), (QList<S>{S::Imported, S::Imported}));
    const Statement other = statementOf({{10, 4530, 'G', "LUZ OTRA"}});
    // One day from the entry, this line would match a free entry; it stays New because the entry
    // is already linked.
    EXPECT_EQ(states(other), (QList<S>{S::New}));
}

TEST_F(StatementBooksTest, AMatchedLineTickedIsPostedAnyway) {
    // Ticking a matched line posts a second entry beside the typed one.
    addEntry("apuntes", 1, QDate(2004, 1, 9), "LUZ", "Luz", 7537, 45.30, "G");
    const Statement s = statementOf({{9, 4530, 'G', "LUZ"}});
    QList<LineChoice> choices = tickNew(s);
    choices[0].post = true;
    const ImportSummary done = ImportStatement(db(), state.company->currency(), s, choices);
    EXPECT_EQ(done.posted, 1);
    EXPECT_EQ(count("apuntes"), 2);
    EXPECT_EQ(states(s), (QList<S>{S::Imported}));
}

TEST_F(StatementBooksTest, PostedEntriesCarryTheChoicesAndTheBanksEurosExactly) {
    const Statement s = statementOf({{5, 1999, 'G', "MERCADONA VALENCIA"}});
    CreateImportTables(db());
    // Runs once per working currency letter; the links are cleared between runs, so the same line
    // is New and posted again.
    for (const QString& letter : {QStringLiteral("E"), QStringLiteral("P")}) {
        setWorkingCurrency(letter);
        db().Execute(QStringLiteral("DELETE FROM extracto_apuntes"));
        // A lower-case code is accepted and kept as typed.
        QList<LineChoice> choices{{true, QStringLiteral("super"), QStringLiteral("Compra"), true}};
        const ImportSummary done = ImportStatement(db(), state.company->currency(), s, choices);
        const auto entry = books::FindEntry(db(), books::Book::Journal, done.numbers[0]);
        ASSERT_TRUE(entry);
        // Euros come from the bank's cents the same in either working currency.
        EXPECT_EQ(entry->euros, 19.99) << letter.toStdString();
        EXPECT_EQ(entry->pesetas, 3326) << letter.toStdString(); // 19,99 × 166,386
        EXPECT_EQ(entry->kind, EntryKind::Expense);
        EXPECT_EQ(entry->conceptCode, u"super");
        EXPECT_EQ(entry->description, u"Compra");
        EXPECT_EQ(entry->date, QDate(2004, 1, 5));
    }
}

TEST_F(StatementBooksTest, LinesWithoutAValidConceptAreRefusedAndNothingIsPosted) {
    // CheckChoices returns the message for a bad ticked line, and ImportStatement throws
    // EngineError with the same text and posts nothing; the line number is 1-based and the date is
    // day/month/year.
    const Statement s = statementOf({{5, 100, 'G', "A"}, {6, 200, 'G', "B"}});
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"", "La línea 2 (06/01/2004, B) no tiene concepto. Elija uno o desmárquela."},
        {"XYZ", "La línea 2 (06/01/2004, B) tiene el concepto «XYZ», que no existe. Elija otro o "
                "desmárquela."},
    };
    for (const Case& c : cases) {
        QList<LineChoice> choices = tickNew(s);
        choices[1].conceptCode = QString::fromLatin1(c.code);
        EXPECT_EQ(CheckChoices(db(), s, choices), QString::fromUtf8(c.message));
        try {
            ImportStatement(db(), state.company->currency(), s, choices);
            ADD_FAILURE() << "posted with concept «" << c.code << "»";
        } catch (const data::EngineError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(count("apuntes"), 0);
    }
}

TEST_F(StatementBooksTest, AFailureHalfWayLeavesEverythingAsItWas) {
    CreateImportTables(db());
    importNew(statementOf({{3, 50, 'G', "ANTES"}}));
    // The link of the third line cannot be written.
    db().Execute(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON extracto_apuntes WHEN "
                                "(SELECT COUNT(*) FROM extracto_apuntes) >= 3 BEGIN SELECT "
                                "RAISE(ABORT, 'disco lleno'); END"));
    const Statement s = statementOf({{5, 100, 'G', "A"}, {6, 200, 'G', "B"}, {7, 300, 'G', "C"}});
    EXPECT_THROW(importNew(s), data::EngineError);
    // Every table is back to the first import's single row and the lines are New again, so the
    // whole import is rolled back.
    EXPECT_EQ(count("apuntes"), 1);
    EXPECT_EQ(count("extractos"), 1);
    EXPECT_EQ(count("extracto_lineas"), 1);
    EXPECT_EQ(count("extracto_apuntes"), 1);
    EXPECT_EQ(states(s), (QList<S>{S::New, S::New, S::New}));
}

TEST_F(StatementBooksTest, EntriesMovedToTheHistoryKeepTheirLinks) {
    // The first move takes both entries out of the journal and the second brings them back, so
    // deleting the history year finds none of them; moved out again and deleted, both lines become
    // DeletedBefore.
    const Statement s = statementOf({{5, 100, 'G', "A"}, {6, 200, 'G', "B"}});
    importNew(s);
    EXPECT_EQ(
        books::MoveEntries(db(), books::Book::Journal, QDate(2004, 1, 1), QDate(2004, 12, 31)), 2);
    EXPECT_EQ(states(s), (QList<S>{S::Imported, S::Imported}));
    books::MoveEntries(db(), books::Book::History, QDate(2004, 1, 1), QDate(2004, 12, 31));
    EXPECT_EQ(states(s), (QList<S>{S::Imported, S::Imported}));
    books::DeleteHistoryYear(db(), 2004);
    EXPECT_EQ(states(s), (QList<S>{S::Imported, S::Imported})) << "the journal was not touched";
    books::MoveEntries(db(), books::Book::Journal, QDate(2004, 1, 1), QDate(2004, 12, 31));
    books::DeleteHistoryYear(db(), 2004);
    EXPECT_EQ(states(s), (QList<S>{S::DeletedBefore, S::DeletedBefore}));
}

TEST_F(StatementBooksTest, TheLastConceptChosenForABankTextIsProposedNextTime) {
    // LastConceptProposer matches the earlier text in spite of case and doubled spaces and
    // proposes the last concept and description chosen; an unknown text gets no concept and its
    // own text as description.
    const Statement s = statementOf({{5, 1999, 'G', "COMPRA MERCADONA"}, {6, 5, 'G', "OTRA"}});
    QList<LineChoice> choices = tickNew(s);
    choices[0].conceptCode = QStringLiteral("SUPER");
    choices[0].description = QStringLiteral("Supermercado");
    ImportStatement(db(), state.company->currency(), s, choices);
    const Statement next =
        statementOf({{20, 2500, 'G', "compra  mercadona"}, {21, 9, 'G', "NUEVA"}});
    LastConceptProposer proposer(db());
    const QList<Proposal> p = proposer.propose(next);
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].conceptCode, u"SUPER");
    EXPECT_EQ(p[0].description, u"Supermercado");
    EXPECT_EQ(p[1].conceptCode, u"");
    EXPECT_EQ(p[1].description, u"NUEVA");
}

TEST_F(StatementBooksTest, ACompanyFileWithImportedStatementsOpensAgain) {
    importNew(statementOf({{5, 100, 'G', "A"}}));
    // A layout is remembered too, so both kinds of import data are in the file when it is reopened
    // and then opened a second time.
    RememberLayout(db(), "Fecha;Importe\n05/01/2004;1,00\n",
                   PreviewCsv("Fecha;Importe\n05/01/2004;1,00\n").guess);
    const QString path = state.company->path();
    state.company->reopen(path, 1, QStringLiteral("Casa"));
    auto again = books::Company::Open(path, 1, QStringLiteral("Casa"));
    ASSERT_NE(again, nullptr);
    const Statement s = statementOf({{5, 100, 'G', "A"}});
    EXPECT_EQ(ReviewLines(again->db(), s, LineKeys(s))[0].state, LineState::Imported);
}

TEST_F(StatementBooksTest, AFileWithoutImportTablesReviewsAllNew) {
    // With no CreateImportTables call before, review and proposals still give one result per line.
    const Statement s = statementOf({{5, 100, 'G', "A"}});
    EXPECT_EQ(states(s), (QList<S>{S::New}));
    LastConceptProposer proposer(db());
    EXPECT_EQ(proposer.propose(s).size(), 1);
}

// An import is one step of undo: undone, the books, the statements, their lines and the links
// of the lines to entries are exactly as before, and the lines are new again; redone, exactly
// as after. A line posted again after its entry was deleted, and one found typed by hand, go
// back and forth with it.
TEST_F(StatementBooksTest, AnImportIsOneStepThatUndoTakesBackWithItsLinks) {
    const Statement first = statementOf({{5, 100, 'G', "A"}, {6, 200, 'G', "B"}});
    const ImportSummary done = importNew(first);
    ASSERT_TRUE(books::DeleteEntry(db(), books::Book::Journal, done.numbers[1]));
    addEntry("apuntes", 40, QDate(2004, 1, 9), "LUZ", "Luz", 7537, 45.30, "G");
    const Statement s = statementOf(
        {{5, 100, 'G', "A"}, {6, 200, 'G', "B"}, {7, 300, 'G', "C"}, {9, 4530, 'G', "LUZ"}},
        QStringLiteral("/home/ana/extractos/enero.n43"));
    // All four states at once: imported, deleted before, new, and found typed by hand.
    const QList<S> statesBefore{S::Imported, S::DeletedBefore, S::New, S::InJournal};
    ASSERT_EQ(states(s), statesBefore);
    QList<LineChoice> choices = tickNew(s);
    choices[1].post = true; // posted again on purpose

    // Snapshots of the books before and after, to compare with the results of undo and redo.
    const QStringList before = test::BooksSnapshot(db());
    const ImportSummary summary = ImportStatement(db(), state.company->currency(), s, choices);
    // Two are posted, C and B again; the typed LUZ entry is linked, not posted.
    ASSERT_EQ(summary.posted, 2);
    const QStringList after = test::BooksSnapshot(db());
    const QList<S> statesAfter = states(s);
    // The undo step names the file without its folder.
    EXPECT_EQ(books::StepToUndo(db()), QStringLiteral("importar el extracto «enero.n43»"));

    EXPECT_EQ(books::Undo(db()), QStringLiteral("importar el extracto «enero.n43»"));
    EXPECT_EQ(test::BooksSnapshot(db()), before);
    // Undo restores the review states too, so the re-posted line and the linked one go back with
    // it.
    EXPECT_EQ(states(s), statesBefore);
    books::Redo(db());
    EXPECT_EQ(test::BooksSnapshot(db()), after);
    EXPECT_EQ(states(s), statesAfter);
}

} // namespace
