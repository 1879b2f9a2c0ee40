/*
 * Tests ListConceptEntries, which picks the entries of one concept code from the journal table
 * "apuntes", from the history table "hisapun" or from both, within an inclusive date range,
 * keeping a running income, expense and balance. It also tests ConceptEntriesWindow, which shows
 * that list in a grid with three total boxes and prints it as a report that is read back from the
 * spool. The fixture defines the LUZ and AGUA concepts, writes entries through add, and calls the
 * listing with 2004 and LUZ as defaults. openWindow must run before calculate, column or totals,
 * which use the child widgets it stores.
 */
#include "SpoolReader.h"
#include "WindowFixture.h"

#include "analysis/ConceptEntries.h"
#include "analysis/ConceptEntriesWindow.h"
#include "books/History.h"
#include "data/Database.h"
#include "data/Regional.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::analysis;
using test::Left;
using test::Right;
using test::typeInto;

namespace {

// Default range for list(): the whole of 2004, both ends included.
const QDate Jan1(2004, 1, 1);
const QDate Dec31(2004, 12, 31);

class ConceptEntriesTest : public test::WindowFixture {
protected:
    // Every test starts with the concepts LUZ and AGUA defined.
    ConceptEntriesTest() {
        state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
        state.company->db().Execute(
            QStringLiteral("INSERT INTO Conceptos VALUES ('AGUA', 'Agua')"));
    }
    // An entry numbered `number`, in euros.
    void add(const char* table, qint64 number, const QDate& date, const char* code, double euros,
             const char* kind = "G") {
        // Pesetas are derived from euros at 166,386 and rounded to whole units, for example 20 €
        // gives 3327,72, stored as 3328. The description "Apunte n" is what the printed report
        // expects.
        addEntry(QString::fromLatin1(table), number, date, QString::fromLatin1(code),
                 QStringLiteral("Apunte %1").arg(number), regional::Round(euros * 166.386, 0),
                 euros, QString::fromLatin1(kind));
    }
    ConceptEntries list(EntrySource source, const QString& code = QStringLiteral("LUZ"),
                        const QDate& first = Jan1, const QDate& last = Dec31) {
        return ListConceptEntries(state.company->db(), source, code, first, last,
                                  state.company->currency());
    }
    // Keeps only the entry numbers, in list order, so tests can compare sorting.
    static QList<qint64> numbers(const ConceptEntries& l) {
        QList<qint64> out;
        for (const books::Entry& e : l.entries)
            out.append(e.number);
        return out;
    }

    void openWindow() {
        window = workspace->open<ConceptEntriesWindow>(env);
        combo = child<widgets::ConceptCombo>("DBCombo1");
        from = child<QLineEdit>("fechaini");
        to = child<QLineEdit>("fechafin");
        grid = child<widgets::Grid>("Grid1");
    }
    // Sets the concept, retypes both dates, selects the radio button named by option and clicks
    // SSCommand1. As the tests show, Option3 lists both books and Option2 only the history.
    void calculate(const QString& code, const char* option, const QString& first = "01/01/2004",
                   const QString& last = "31/12/2004") {
        combo->setCode(code);
        typeInto(from, first);
        typeInto(to, last);
        test::click(child<QRadioButton>(QString::fromLatin1(option)));
        test::click(child<QPushButton>("SSCommand1"));
    }
    // Starts at row 1 to skip the heading row.
    QStringList column(int col) const {
        QStringList cells;
        for (int row = 1; row < grid->Rows(); ++row)
            cells.append(grid->textAt(row, col));
        return cells;
    }
    // Text1, Text2 and Text3 hold income, expense and balance, in that order.
    QStringList totals() const {
        return {child<QLineEdit>("Text1")->text(), child<QLineEdit>("Text2")->text(),
                child<QLineEdit>("Text3")->text()};
    }

    widgets::ChildWindow* window = nullptr;
    widgets::ConceptCombo* combo = nullptr;
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    widgets::Grid* grid = nullptr;
};

// "Ambos": the journal's entries newest first, then the history's newest first.
TEST_F(ConceptEntriesTest, BothBooksListTheJournalFirstEachNewestFirst) {
    add("apuntes", 7, QDate(2004, 3, 1), "LUZ", 1);
    add("apuntes", 8, QDate(2004, 5, 1), "LUZ", 1);
    add("apuntes", 9, QDate(2004, 5, 1), "AGUA", 1);
    add("hisapun", 1, QDate(2004, 1, 10), "LUZ", 1);
    add("hisapun", 2, QDate(2004, 2, 10), "luz", 1);
    add("hisapun", 3, QDate(2004, 1, 20), "LUZ", 1);
    // Entry 2 is booked as "luz" but is still listed, so codes match in either letter case; entry
    // 9 belongs to AGUA and is left out. The history follows the journal: 2 (10 Feb), 3 (20 Jan),
    // 1 (10 Jan).
    EXPECT_EQ(numbers(list(EntrySource::Both)), (QList<qint64>{8, 7, 2, 3, 1}));
    EXPECT_EQ(numbers(list(EntrySource::Journal)), (QList<qint64>{8, 7}));
    EXPECT_EQ(numbers(list(EntrySource::History)), (QList<qint64>{2, 3, 1}));
}

TEST_F(ConceptEntriesTest, BothBooksWithAnEmptyJournalStartWithTheHistory) {
    add("hisapun", 1, QDate(2004, 1, 10), "LUZ", 1);
    add("hisapun", 2, QDate(2004, 2, 10), "LUZ", 1);
    EXPECT_EQ(numbers(list(EntrySource::Both)), (QList<qint64>{2, 1}));
}

// On the same date, the highest entry number comes first.
TEST_F(ConceptEntriesTest, EntriesOfOneDateComeHighestNumberFirst) {
    add("apuntes", 4, QDate(2004, 3, 1), "LUZ", 1);
    add("apuntes", 6, QDate(2004, 3, 1), "LUZ", 1);
    add("apuntes", 5, QDate(2004, 3, 1), "LUZ", 1);
    EXPECT_EQ(numbers(list(EntrySource::Journal)), (QList<qint64>{6, 5, 4}));
}

TEST_F(ConceptEntriesTest, BothDatesOfTheRangeAreListedAndNoOtherDay) {
    add("apuntes", 1, QDate(2003, 12, 31), "LUZ", 1);
    add("apuntes", 2, Jan1, "LUZ", 1);
    add("apuntes", 3, Dec31, "LUZ", 1);
    add("apuntes", 4, QDate(2005, 1, 1), "LUZ", 1);
    // 31/12/2003 and 01/01/2005 fall outside; both range ends are kept.
    EXPECT_EQ(numbers(list(EntrySource::Journal)), (QList<qint64>{3, 2}));
}

// Kind "I" adds to income and "G" to expense, across both books: balance = 100 − (30 + 20) = 50.
TEST_F(ConceptEntriesTest, RunningTotalsOfIncomeExpenseAndBalance) {
    add("apuntes", 1, QDate(2004, 3, 1), "LUZ", 100, "I");
    add("apuntes", 2, QDate(2004, 3, 2), "LUZ", 30, "G");
    add("hisapun", 3, QDate(2004, 3, 3), "LUZ", 20, "G");
    const ConceptEntries l = list(EntrySource::Both);
    EXPECT_EQ(l.income, 100);
    EXPECT_EQ(l.expense, 50);
    EXPECT_EQ(l.balance, 50);
}

// Each step adds an amount to the total as shown and shows the result rounded: three
// expenses of 0,004 leave the shown total at 0,00, where their exact sum would show 0,01.
TEST_F(ConceptEntriesTest, RunningTotalsAddUpTheShownValues) {
    for (qint64 n = 1; n <= 3; ++n)
        addEntry("apuntes", n, QDate(2004, 3, 1), "LUZ", "Céntimos", 1, 0.004, "G");
    // The income of 0,005 shows as 0,01, so the balance 0,01 − 0 is 0,01.
    addEntry("apuntes", 4, QDate(2004, 3, 1), "LUZ", "Media", 1, 0.005, "I");
    const ConceptEntries l = list(EntrySource::Journal);
    EXPECT_EQ(l.expense, 0);
    EXPECT_EQ(l.income, 0.01);
    EXPECT_EQ(l.balance, 0.01);
}

TEST_F(ConceptEntriesTest, EntriesMovedToTheHistoryAreListedThereOnly) {
    add("apuntes", 1, QDate(2004, 3, 1), "LUZ", 10);
    add("apuntes", 2, QDate(2004, 4, 1), "LUZ", 10);
    // Moves the journal's entries for the range into the history table.
    books::MoveEntries(state.company->db(), books::Book::Journal, Jan1, Dec31);
    EXPECT_TRUE(list(EntrySource::Journal).entries.empty());
    EXPECT_EQ(numbers(list(EntrySource::History)), (QList<qint64>{2, 1}));
}

TEST_F(ConceptEntriesTest, TheWindowListsTheEntriesAndTheirTotals) {
    add("apuntes", 1, QDate(2004, 3, 1), "LUZ", 100, "I");
    add("apuntes", 2, QDate(2004, 3, 2), "LUZ", 30, "G");
    add("hisapun", 3, QDate(2004, 3, 3), "LUZ", 20, "G");
    openWindow();
    // On opening, Option1 is checked, the range runs from 1 January of the current year to today,
    // and the totals show "0".
    EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_EQ(from->text(), "01/01/" + QString::number(QDate::currentDate().year()));
    EXPECT_EQ(to->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(totals(), QStringList({"0", "0", "0"}));

    calculate("LUZ", "Option3");
    EXPECT_EQ(column(0), QStringList({"2", "1", "3"}));
    EXPECT_EQ(column(1), QStringList({"02/03/2004", "01/03/2004", "03/03/2004"}));
    // Column 4 is headed "Importe" in euros; it is headed "Pesetas" once the working currency is
    // pesetas.
    EXPECT_EQ(column(4), QStringList({"30,00", "100,00", "20,00"}));
    EXPECT_EQ(column(5), QStringList({"G", "I", "G"}));
    EXPECT_EQ(grid->textAt(0, 4), "Importe");
    EXPECT_EQ(totals(), QStringList({"100,00", "50,00", "50,00"}));

    // Nothing found: the grid is emptied and the totals stay at 0.
    calculate("AGUA", "Option3");
    // An empty result leaves the heading row and one blank row.
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(column(0), QStringList{""});
    EXPECT_EQ(totals(), QStringList({"0", "0", "0"}));

    // The currency change takes effect on the next calculation, without reopening the window; 20 €
    // shows as its stored 3.328 pesetas.
    setWorkingCurrency(QStringLiteral("P"));
    calculate("LUZ", "Option2");
    EXPECT_EQ(column(0), QStringList({"3"}));
    EXPECT_EQ(grid->textAt(0, 4), "Pesetas");
    EXPECT_EQ(column(4), QStringList({"3.328"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ConceptEntriesTest, NoConceptOrABadRangeTakesTheFocusSilently) {
    add("apuntes", 1, QDate(2004, 3, 1), "LUZ", 100, "I");
    openWindow();
    calculate("LUZ", "Option1");
    ASSERT_EQ(column(0), QStringList({"1"}));

    // Each refusal moves focus to the box at fault: no concept to the combo, a start after the end
    // to fechaini, the impossible 31/4 to fechafin.
    calculate("", "Option1");
    EXPECT_TRUE(combo->hasFocus());
    calculate("LUZ", "Option1", "01/03/2004", "29/02/2004");
    EXPECT_TRUE(from->hasFocus());
    calculate("LUZ", "Option1", "01/03/2004", "31/4/2004");
    EXPECT_TRUE(to->hasFocus());
    // The grid keeps the last good result while the totals are set back to "0".
    EXPECT_EQ(column(0), QStringList({"1"}));
    EXPECT_EQ(totals(), QStringList({"0", "0", "0"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// 42 entries fill the first page; the last three and the two totals go to the second, under
// the headings again. Closing the window leaves the printed list alone.
TEST_F(ConceptEntriesTest, FortyFiveEntriesPrintOnTwoPages) {
    for (qint64 n = 1; n <= 45; ++n)
        add("apuntes", n, QDate(2004, 1, 1).addDays(int(n)), "LUZ", 2);
    openWindow();
    calculate("LUZ", "Option1");
    test::click(child<QPushButton>("SSCommand3"));

    // Headings are all at y 850,5 in size 14; the x positions are twips.
    const QStringList heads =
        Left("1134", "850,5", "Apunte", 14, true) + Left("2268", "850,5", "Fecha", 14, true) +
        Left("3402", "850,5", "Concep", 14, true) + Left("5103", "850,5", "Descripción", 14, true) +
        Left("8221,5", "850,5", "Importe", 14, true) + Left("9922,5", "850,5", "D/H", 14, true);
    // One printed row at height y. The list is newest first, so the first line holds entry 45.
    auto row = [](const QString& y, qint64 n) {
        return Left("1134", y, QString::number(n), 8, false) +
               Left("2268", y, QDate(2004, 1, 1).addDays(int(n)).toString("dd/MM/yyyy"), 8, false) +
               Left("3402", y, "LUZ", 8, false) +
               Left("5103", y, QStringLiteral("Apunte %1").arg(n), 8, false) +
               Right("9639", y, "2,00", 8, false) + Left("9922,5", y, "G", 8, false);
    };
    const QString title = "Apuntes por Conceptos del 01/01/2004 al 31/12/2004";
    QStringList expected = test::PageStart(title, "Casa Página - 1") + heads;
    for (int line = 0; line < 42; ++line)
        expected += row(test::Twips(2.5f + 0.5f * float(line)), 45 - line);
    expected += test::PageEnd();
    expected += test::PageStart(title, "Casa Página - 2") + heads;
    for (int line = 0; line < 3; ++line)
        expected += row(test::Twips(2.5f + 0.5f * float(line)), 3 - line);
    // Only the income and expense totals are printed, not the balance.
    expected += Left("2835", "2268", "Total Ingresos. 0,00", 12, true) +
                Left("2835", "2551,5", "Total Gastos.... 90,00", 12, true) + test::PageEnd();
    EXPECT_EQ(test::SpoolLines(), expected);

    // SSCommand2 closes the window; the preview stays open and the spooled report is unchanged.
    test::click(child<QPushButton>("SSCommand2"));
    test::settle();
    EXPECT_EQ(workspace->openCount(), 1); // the preview stays
    EXPECT_EQ(test::SpoolLines(), expected);
}

} // namespace
