/*
 * Tests SummariseByConcept, which totals income and expense for each defined concept over the
 * journal and the history within an inclusive date range and gives each concept's share of the
 * total as text. It also tests ConceptSummaryWindow, which shows that summary in a grid with three
 * total boxes, prints it through the spool and ends that report when it closes. The fixture
 * numbers entries in booking order through m_number and books the standard data in bookTheExample,
 * which concepts A, B and C and their worked totals are based on. openWindow must run before
 * calculate, gridLine or totals.
 */
#include "PinnedSettings.h"
#include "SpoolReader.h"
#include "WindowFixture.h"

#include "analysis/ConceptSummary.h"
#include "analysis/ConceptSummaryWindow.h"
#include "data/Database.h"
#include "data/Regional.h"
#include "widgets/Grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::analysis;
using test::Left;
using test::Right;
using test::typeInto;

namespace {

const QDate Jan1(2004, 1, 1);
const QDate Dec31(2004, 12, 31);

class ConceptSummaryTest : public test::WindowFixture {
protected:
    // The code and description are passed as bound parameters, not pasted into the SQL.
    void addConcept(const QString& code, const QString& description) {
        state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                                    {code, description});
    }
    // An entry in euros (its pesetas at 166,386 a euro).
    void add(const char* table, const QDate& date, const QString& code, double euros,
             const char* kind) {
        // Pre-increment gives every entry a distinct number, starting at 1, across both tables.
        addEntry(QString::fromLatin1(table), ++m_number, date, code, QStringLiteral("Apunte"),
                 regional::Round(euros * 166.386, 0), euros, QString::fromLatin1(kind));
    }
    ConceptSummary summarise(const QDate& first = Jan1, const QDate& last = Dec31) {
        return SummariseByConcept(state.company->db(), first, last, state.company->currency());
    }
    // Amounts are formatted with the grouping pattern so they compare as text; the shares are
    // already text.
    static QStringList figures(const ConceptLine& l) {
        return {l.code, regional::Format(l.income, u"###,###,##0.00"), l.incomeShare,
                regional::Format(l.expense, u"###,###,##0.00"), l.expenseShare};
    }

    // The summary window, its range typed and calculated.
    void openWindow() {
        window = workspace->open<ConceptSummaryWindow>(env);
        from = child<QLineEdit>("fechaini");
        to = child<QLineEdit>("fechafin");
        grid = child<widgets::Grid>("Grid1");
    }
    void calculate(const QString& first, const QString& last) {
        typeInto(from, first);
        typeInto(to, last);
        test::click(child<QPushButton>("SSCommand1"));
    }
    QStringList gridLine(int row) const {
        QStringList cells;
        for (int col = 0; col < grid->Cols(); ++col)
            cells.append(grid->textAt(row, col));
        return cells;
    }
    QStringList totals() const {
        return {child<QLineEdit>("Text1")->text(), child<QLineEdit>("Text2")->text(),
                child<QLineEdit>("Text3")->text()};
    }

    // Concepts A, B and C; in 2004 income 200,00 under A (journal and history), 50,00 under
    // B and expense 75,00 under A; C has no entry.
    void bookTheExample() {
        addConcept("A", "Alquiler");
        addConcept("B", "Banco");
        addConcept("C", "Comida");
        add("apuntes", QDate(2004, 3, 1), "A", 150, "I");
        add("hisapun", QDate(2004, 2, 1), "A", 50, "I");
        add("apuntes", QDate(2004, 3, 2), "B", 50, "I");
        add("hisapun", QDate(2004, 1, 5), "A", 75, "G");
    }

    qint64 m_number = 0;
    widgets::ChildWindow* window = nullptr;
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    widgets::Grid* grid = nullptr;
};

TEST_F(ConceptSummaryTest, SharesOfEachConceptOverJournalAndHistory) {
    bookTheExample();
    const ConceptSummary s = summarise();
    ASSERT_EQ(s.lines.size(), 3u);
    // A: income 150 + 50 = 200 out of 250 is 80,00 %, and its 75 is all the expense, 100,00 %. B:
    // 50 / 250 = 20,00 %.
    EXPECT_EQ(figures(s.lines[0]), QStringList({"A", "200,00", "80,00", "75,00", "100,00"}));
    EXPECT_EQ(figures(s.lines[1]), QStringList({"B", "50,00", "20,00", "0,00", "0,00"}));
    EXPECT_EQ(figures(s.lines[2]), QStringList({"C", "0,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(s.lines[0].description, "Alquiler");
    EXPECT_EQ(s.income, 250);
    EXPECT_EQ(s.expense, 75);
    // Balance = 250 − 75 = 175.
    EXPECT_EQ(s.balance, 175);
}

TEST_F(ConceptSummaryTest, ARangeWithoutExpenseShowsZeroSharesAsText) {
    addConcept("A", "Alquiler");
    addConcept("B", "Banco");
    add("apuntes", QDate(2004, 3, 1), "A", 10, "I");
    const ConceptSummary s = summarise();
    ASSERT_EQ(s.lines.size(), 2u);
    for (const ConceptLine& line : s.lines)
        EXPECT_EQ(line.expenseShare, "00.00") << line.code.toStdString();
    EXPECT_EQ(s.lines[0].incomeShare, "100,00");
    EXPECT_EQ(s.lines[1].incomeShare, "0,00");
    // Nothing at all in the range: every share is the text.
    const ConceptSummary empty = summarise(QDate(2005, 1, 1), QDate(2005, 12, 31));
    for (const ConceptLine& line : empty.lines) {
        EXPECT_EQ(line.incomeShare, "00.00");
        EXPECT_EQ(line.expenseShare, "00.00");
    }
}

TEST_F(ConceptSummaryTest, BothDatesOfTheRangeCountAndNoOtherDay) {
    addConcept("A", "Alquiler");
    add("apuntes", QDate(2003, 12, 31), "A", 1, "I");
    add("apuntes", Jan1, "A", 10, "I");
    add("hisapun", Dec31, "A", 100, "I");
    add("hisapun", QDate(2005, 1, 1), "A", 1000, "I");
    const ConceptSummary s = summarise();
    // Only the two entries on the range's ends count: 10 + 100 = 110.
    EXPECT_EQ(s.income, 110);
    EXPECT_EQ(s.lines[0].income, 110);
}

// Totals count every entry of the range; a concept's line gathers its code in either letter
// case, as the files compare codes, and entries of a code with no concept appear in no line.
TEST_F(ConceptSummaryTest, EntriesOfAGoneConceptCountInTheTotalsOnly) {
    addConcept("Luz", "Electricidad");
    add("apuntes", QDate(2004, 5, 1), "LUZ", 30, "G");
    add("hisapun", QDate(2004, 6, 1), "luz", 10, "g");
    add("apuntes", QDate(2004, 5, 2), "OLD", 60, "G");
    const ConceptSummary s = summarise();
    // All three entries count in the totals: 30 + 10 + 60 = 100. The lowercase kind "g" is also
    // counted as expense.
    EXPECT_EQ(s.expense, 100);
    ASSERT_EQ(s.lines.size(), 1u);
    // The concept "Luz" takes LUZ and luz: 30 + 10 = 40, a 40,00 % share of 100; OLD has no
    // concept and no line.
    EXPECT_EQ(s.lines[0].expense, 40);
    EXPECT_EQ(s.lines[0].expenseShare, "40,00");
}

TEST_F(ConceptSummaryTest, PesetasAreSummedFromTheirOwnField) {
    setWorkingCurrency(QStringLiteral("P"));
    addConcept("A", "Alquiler");
    addEntry("apuntes", 1, QDate(2004, 3, 1), "A", "Renta", 166386, 1000, "I");
    addEntry("hisapun", 2, QDate(2004, 3, 1), "A", "Renta", 1, 0.01, "G");
    const ConceptSummary s = summarise();
    // In pesetas the stored pesetas are summed, not the converted euros: 166386 − 1 = 166385.
    EXPECT_EQ(s.income, 166386);
    EXPECT_EQ(s.expense, 1);
    EXPECT_EQ(s.balance, 166385);
}

TEST_F(ConceptSummaryTest, TheWindowShowsTheSummaryAndItsTotals) {
    bookTheExample();
    openWindow();
    EXPECT_EQ(from->text(), "01/01/" + QString::number(QDate::currentDate().year()));
    EXPECT_EQ(to->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    // Row 0 holds the column headings before any calculation.
    EXPECT_EQ(gridLine(0),
              QStringList({"Conc.", "Descripcion Concepto", "Ingresos", " % ", "Gastos", " % "}));
    EXPECT_EQ(totals(), QStringList({"0", "0", "0"}));

    calculate("01/01/2004", "31/12/2004");
    ASSERT_EQ(grid->Rows(), 4);
    EXPECT_EQ(gridLine(1), QStringList({"A", "Alquiler", "200,00", "80,00", "75,00", "100,00"}));
    // A whole share is read in full, not cut short by its narrow column.
    for (int col : {3, 5})
        EXPECT_GT(grid->columnWidth(col), grid->fontMetrics().horizontalAdvance("100,00")) << col;
    EXPECT_EQ(gridLine(2), QStringList({"B", "Banco", "50,00", "20,00", "0,00", "0,00"}));
    EXPECT_EQ(gridLine(3), QStringList({"C", "Comida", "0,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(totals(), QStringList({"250,00", "75,00", "175,00"}));
    EXPECT_FALSE(child<QLineEdit>("Text1")->isEnabled());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ConceptSummaryTest, ARefusedRangeKeepsTheGridAndZeroesTheTotals) {
    bookTheExample();
    openWindow();
    // A good calculation first, so each refused range can be checked against its grid row.
    calculate("01/01/2004", "31/12/2004");
    const QStringList before = gridLine(1);
    struct Case {
        const char* first;
        const char* last;
        const char* focused;
    } cases[] = {{"31/12/2004", "01/01/2004", "fechaini"},
                 {"32/1/2004", "31/12/2004", "fechaini"},
                 {"01/01/2004", "31/13/04", "fechafin"},
                 {"01/01/2004", "31/02/2004", "fechafin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " - " + c.last);
        calculate(QString::fromLatin1(c.first), QString::fromLatin1(c.last));
        // Each case retypes both boxes, so the focus and totals come from that case alone; the
        // grid keeps the earlier row and no message is shown.
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focused);
        EXPECT_EQ(gridLine(1), before);
        EXPECT_EQ(totals(), QStringList({"0", "0", "0"}));
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// With no concepts, a message is shown but the totals are still computed from all entries, and the
// grid keeps only its heading row and one blank row.
TEST_F(ConceptSummaryTest, WithoutConceptsTheTotalsShowAndTheUserIsTold) {
    add("apuntes", QDate(2004, 3, 1), "A", 10, "I");
    openWindow();
    calculate("01/01/2004", "31/12/2004");
    EXPECT_EQ(messages.texts(), QStringList{"No hay conceptos definidos"});
    EXPECT_EQ(messages.shown[0].title, "Hacendo");
    EXPECT_EQ(totals(), QStringList({"10,00", "0,00", "10,00"}));
    EXPECT_EQ(grid->Rows(), 2);
}

TEST_F(ConceptSummaryTest, ThePrintedSummary) {
    bookTheExample();
    openWindow();
    calculate("01/01/2004", "31/12/2004");
    test::click(child<QPushButton>("SSCommand3"));

    // One printed line: code and description left-aligned, the four figures right-aligned at y.
    auto line = [](const char* y, const char* code, const char* description, const char* income,
                   const char* incomeShare, const char* expense, const char* expenseShare) {
        const QString at = QString::fromLatin1(y);
        return Left("1134", at, code, 8, false) +
               Left("2268", at, QString::fromUtf8(description), 8, false) +
               Right("7371", at, income, 8, false) + Right("8221,5", at, incomeShare, 8, false) +
               Right("9639", at, expense, 8, false) + Right("10489,5", at, expenseShare, 8, false);
    };
    // Headings at y 850,5; the lines start at 1417,5 and go down 283,5 each; the hyphen rules are
    // at 2268 and the totals at 2551,5. Only the income and expense totals are printed.
    const QStringList expected =
        test::PageStart("Resumen por Conceptos del 01/01/2004 al 31/12/2004", "Casa Página - 1") +
        Left("1134", "850,5", "Código", 14, true) + Left("2835", "850,5", "Descripción", 14, true) +
        Left("6237", "850,5", "Ingresos", 14, true) + Left("7654,5", "850,5", "%", 14, true) +
        Left("8505", "850,5", "Gastos", 14, true) + Left("9922,5", "850,5", "%", 14, true) +
        line("1417,5", "A", "Alquiler", "200,00", "80,00", "75,00", "100,00") +
        line("1701", "B", "Banco", "50,00", "20,00", "0,00", "0,00") +
        line("1984,5", "C", "Comida", "0,00", "0,00", "0,00", "0,00") +
        Left("6237", "2268", "---------------", 12, true) +
        Left("8505", "2268", "---------------", 12, true) +
        Left("2835", "2551,5", "Total ..... ", 12, true) +
        Right("7371", "2551,5", "250,00", 12, true) + Right("9639", "2551,5", "75,00", 12, true) +
        test::PageEnd();
    EXPECT_EQ(test::SpoolLines(), expected);
}

// 42 concepts fill a page; the 43rd, the hyphen line and the totals go to page 2, under the
// headings again.
TEST_F(ConceptSummaryTest, FortyThreeConceptsPrintOnTwoPages) {
    // Codes C01 to C43, zero-padded; only C01 has an entry, an income of 10.
    for (int i = 1; i <= 43; ++i)
        addConcept(QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Concepto"));
    add("apuntes", QDate(2004, 3, 1), "C01", 10, "I");
    openWindow();
    calculate("01/01/2004", "31/12/2004");
    test::click(child<QPushButton>("SSCommand3"));

    const QStringList lines = test::SpoolLines();
    ASSERT_EQ(lines.count("#startpage"), 2);
    const qsizetype second = lines.lastIndexOf("#startpage");
    const QStringList first = lines.mid(0, second);
    // The 42nd line of a page is at test::Twips(2.5 + 0.5 × 41) = Twips(23).
    const QString last = test::Twips(23.0f);
    // Besides the six headings and the code and description of each of the 42 lines, page 1 holds
    // two more left-aligned texts.
    EXPECT_EQ(first.count("#txt_l"), 2 + 6 + 42 * 2);
    // C42 has no income or expense: its income share is "0,00" of a nonzero total and its expense
    // share is "00.00", since there is no expense at all.
    const QStringList row42 =
        Left("1134", last, "C42", 8, false) + Left("2268", last, "Concepto", 8, false) +
        Right("7371", last, "0,00", 8, false) + Right("8221,5", last, "0,00", 8, false) +
        Right("9639", last, "0,00", 8, false) + Right("10489,5", last, "00.00", 8, false) +
        test::PageEnd();
    EXPECT_EQ(first.mid(first.size() - row42.size()), row42);

    // On page 2, C43 takes the first line position 1417,5, and the rules and totals follow right
    // after it at 1701 and 1984,5.
    const QStringList expected =
        test::PageStart("Resumen por Conceptos del 01/01/2004 al 31/12/2004", "Casa Página - 2") +
        Left("1134", "850,5", "Código", 14, true) + Left("2835", "850,5", "Descripción", 14, true) +
        Left("6237", "850,5", "Ingresos", 14, true) + Left("7654,5", "850,5", "%", 14, true) +
        Left("8505", "850,5", "Gastos", 14, true) + Left("9922,5", "850,5", "%", 14, true) +
        Left("1134", "1417,5", "C43", 8, false) + Left("2268", "1417,5", "Concepto", 8, false) +
        Right("7371", "1417,5", "0,00", 8, false) + Right("8221,5", "1417,5", "0,00", 8, false) +
        Right("9639", "1417,5", "0,00", 8, false) + Right("10489,5", "1417,5", "00.00", 8, false) +
        Left("6237", "1701", "---------------", 12, true) +
        Left("8505", "1701", "---------------", 12, true) +
        Left("2835", "1984,5", "Total ..... ", 12, true) +
        Right("7371", "1984,5", "10,00", 12, true) + Right("9639", "1984,5", "0,00", 12, true) +
        test::PageEnd();
    EXPECT_EQ(lines.mid(second), expected);
}

TEST_F(ConceptSummaryTest, ClosingTheWindowEndsItsReport) {
    bookTheExample();
    openWindow();
    calculate("01/01/2004", "31/12/2004");
    test::click(child<QPushButton>("SSCommand3"));
    ASSERT_FALSE(test::SpoolLines().isEmpty());
    // Unlike the entries window, closing the summary leaves no window open and clears the spooled
    // report.
    test::click(child<QPushButton>("SSCommand2"));
    test::settle();
    EXPECT_EQ(workspace->openCount(), 0);
    EXPECT_TRUE(test::SpoolLines().isEmpty());
}

} // namespace
