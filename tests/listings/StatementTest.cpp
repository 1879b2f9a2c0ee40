/*
 * Tests the yearly statement windows and the concept statement window: the month grid they open
 * with, the sums they fill in for a typed year in euros or pesetas, how a bad year keeps the
 * focus, and the one-page report they print to the spool. StatementTest opens a window through the
 * workspace, and shown keeps its year box and grid, which every other helper then reads. fillYear
 * types a year and clicks "SSCommand3" to fill the grid. StatementOn runs one test under two
 * systems' regional settings. ConceptStatementTest adds show, which sets the year and a concept
 * code before clicking "SSCommand1".
 */
#include "PinnedSettings.h"
#include "SpoolReader.h"
#include "WindowFixture.h"

#include "data/Database.h"
#include "listings/ConceptStatementWindow.h"
#include "listings/StatementYear.h"
#include "listings/YearlyStatementWindow.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Grid.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::listings;
using test::focusOn;
using test::Left;
using test::Right;
using test::typeInto;
using widgets::ChildWindow;

namespace {

class StatementTest : public test::WindowFixture {
protected:
    // The yearly statement of that kind, under its name.
    void openStatement(const StatementKind& kind) {
        // The factory lambda builds a YearlyStatementWindow of the given kind; the workspace
        // registers it under the kind's name, so two kinds give two open windows.
        shown(workspace->open(kind.name, [&] { return new YearlyStatementWindow(env, kind); }));
    }
    void openConceptStatement() { shown(workspace->open<ConceptStatementWindow>(env)); }
    // Every later helper goes through window, year and grid, so opening a second window points
    // them all at the new one.
    void shown(ChildWindow* w) {
        window = w;
        year = w->findChild<QLineEdit*>("Text1");
        grid = w->findChild<widgets::Grid*>("Grid1");
    }

    // Types the year and leaves the box, as the "Calcular" button makes one do.
    void fillYear(const QString& text) {
        typeInto(year, text);
        test::click(button("SSCommand3"));
    }

    // Every amount cell of the grid, line by line.
    QStringList amounts() const {
        QStringList cells;
        // Row 0 holds the headers and column 0 the month names, so both are skipped; with the
        // 14-row grid that leaves 13 rows × 3 columns = 39 cells, the size the tests compare
        // against.
        for (int row = 1; row < grid->Rows(); ++row) {
            for (int col = 1; col < 4; ++col)
                cells.append(grid->textAt(row, col));
        }
        return cells;
    }

    // Includes column 0, so row 0 gives the headers and rows 1 to 13 give a month or the totals
    // with its three sums.
    QStringList line(int row) const {
        return {grid->textAt(row, 0), grid->textAt(row, 1), grid->textAt(row, 2),
                grid->textAt(row, 3)};
    }

    // With "P" the sums show without decimals, e.g. "0" where euros show "0,00".
    void setPesetas() { setWorkingCurrency(QStringLiteral("P")); }

    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }

    QWidget* window = nullptr;
    QLineEdit* year = nullptr;
    widgets::Grid* grid = nullptr;
};

TEST_F(StatementTest, OpensWithTheMonthGridAndThisYear) {
    openStatement(JournalStatement);
    EXPECT_EQ(year->text(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(year->maxLength(), 4);
    // One header row, twelve months and the totals in row 13.
    ASSERT_EQ(grid->Rows(), 14);
    ASSERT_EQ(grid->Cols(), 4);
    EXPECT_EQ(line(0), QStringList({"MES", "INGRESOS", "GASTOS", "BENEFICIOS"}));
    EXPECT_EQ(grid->textAt(1, 0), "ENERO");
    EXPECT_EQ(grid->textAt(9, 0), "SEPTIEMBRE");
    EXPECT_EQ(grid->textAt(12, 0), "DICIEMBRE");
    EXPECT_EQ(grid->textAt(13, 0), "TOTALES");
    for (int col = 0; col < 4; ++col)
        EXPECT_NEAR(grid->ColWidth(col), 1400, 15);
    EXPECT_EQ(amounts(), QStringList(39, QString()));
}

TEST_F(StatementTest, AYearWithoutEntriesShowsZeroEverywhere) {
    // The only entry falls in 2003, so every 2004 sum is zero in either currency's format.
    addEntry("apuntes", 1, QDate(2003, 12, 31), "NOM", "Nomina", 100, 0.6, "I");
    struct Case {
        const char* currency;
        const char* zero;
    } cases[] = {{"E", "0,00"}, {"P", "0"}};
    openStatement(JournalStatement);
    for (const Case& c : cases) {
        setWorkingCurrency(QString::fromLatin1(c.currency));
        fillYear("2004");
        EXPECT_EQ(amounts(), QStringList(39, c.zero)) << c.currency;
    }
}

TEST_F(StatementTest, ProfitOfTheMonthAndTheYear) {
    // The sixth argument is the euro amount shown here. January: 1.000,50 − 250,25 = 750,25.
    // December: −500,00. Year: 1.000,50 − 750,25 = 250,25. The "hisapun" entry stays out of the
    // journal statement.
    addEntry("apuntes", 1, QDate(2004, 1, 10), "NOM", "Nomina", 166469, 1000.50, "I");
    addEntry("apuntes", 2, QDate(2004, 1, 31), "LUZ", "Luz", 41638, 250.25, "G");
    addEntry("apuntes", 3, QDate(2004, 12, 31), "LUZ", "Luz", 83193, 500, "G");
    addEntry("hisapun", 4, QDate(2004, 1, 10), "NOM", "No cuenta en el diario", 16639, 100, "I");
    openStatement(JournalStatement);
    fillYear("2004");
    EXPECT_EQ(line(1), QStringList({"ENERO", "1.000,50", "250,25", "750,25"}));
    EXPECT_EQ(line(2), QStringList({"FEBRERO", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(line(12), QStringList({"DICIEMBRE", "0,00", "500,00", "-500,00"}));
    EXPECT_EQ(line(13), QStringList({"TOTALES", "1.000,50", "750,25", "250,25"}));
    // Headers of the three sums are right-aligned; the month column's is not.
    for (int col = 0; col < 4; ++col) {
        const QVariant align =
            grid->model().data(grid->model().index(0, col), Qt::TextAlignmentRole);
        EXPECT_EQ(align.toInt() & Qt::AlignRight, col == 0 ? 0 : int(Qt::AlignRight)) << col;
    }
}

TEST_F(StatementTest, TheHistoryAloneOrAddedToTheJournal) {
    setPesetas();
    addEntry("apuntes", 1, QDate(2004, 6, 1), "NOM", "Nomina", 100, 0.6, "I");
    addEntry("hisapun", 2, QDate(2004, 6, 2), "NOM", "Nomina", 40, 0.24, "I");
    addEntry("hisapun", 3, QDate(2004, 7, 2), "LUZ", "Luz", 30, 0.18, "G");

    // History only: June 40 in, July 30 out, so the year is 40 − 30 = 10.
    openStatement(HistoryStatement);
    fillYear("2004");
    EXPECT_EQ(line(6), QStringList({"JUNIO", "40", "0", "40"}));
    EXPECT_EQ(line(13), QStringList({"TOTALES", "40", "30", "10"}));

    // Journal plus history: June 100 + 40 = 140, and the year is 140 − 30 = 110. The history
    // window stays open, so two windows are counted.
    openStatement(TotalStatement);
    fillYear("2004");
    EXPECT_EQ(line(6), QStringList({"JUNIO", "140", "0", "140"}));
    EXPECT_EQ(line(7), QStringList({"JULIO", "0", "30", "-30"}));
    EXPECT_EQ(line(13), QStringList({"TOTALES", "140", "30", "110"}));
    EXPECT_EQ(workspace->openCount(), 2);
}

// The statements under each system's regional conventions.
class StatementOn : public StatementTest,
                    public ::testing::WithParamInterface<test::NamedSettings> {};

// Entries stored from typed dates, as the entry window stores them, count in the month typed
// whatever the system's own order, and the year reads alike on every system.
TEST_P(StatementOn, EntriesCountInTheMonthTheirDateNames) {
    // The system settings are set before the entries are stored, so each date string is read under
    // that system's conventions.
    state.regional.set(GetParam().settings);
    setPesetas();
    struct Typed {
        const char* date;
        double pesetas;
        const char* kind;
    };
    qint64 number = 0;
    // Fields 0, 1, 4 and 6 take the number, the typed date, the pesetas and the kind. "12-01-2004"
    // is expected in January and the two slash dates in March (100 + 250 = 350), so both forms are
    // day first on both systems.
    for (const Typed& t : {Typed{"05/03/2004", 100, "I"}, Typed{"25/03/2004", 250, "I"},
                           Typed{"12-01-2004", 30, "G"}}) {
        SCOPED_TRACE(t.date);
        data::Recordset rs = state.company->db().OpenRecordset(QStringLiteral("apuntes"),
                                                               data::RecordsetType::Table);
        rs.AddNew();
        rs.Fields(0).SetValue(++number);
        EXPECT_NO_THROW(rs.Fields(1).SetValue(QString::fromLatin1(t.date)));
        rs.Fields(4).SetValue(t.pesetas);
        rs.Fields(6).SetValue(QString::fromLatin1(t.kind));
        rs.Update();
    }
    openStatement(JournalStatement);
    // The box opens with this year, read as a year on either system.
    EXPECT_EQ(YearOf(year->text()), QDate::currentDate().year());
    fillYear("2004");
    EXPECT_FALSE(year->hasFocus());
    EXPECT_EQ(line(1), QStringList({"ENERO", "0", "30", "-30"}));
    EXPECT_EQ(line(3), QStringList({"MARZO", "350", "0", "350"}));
    EXPECT_EQ(line(5), QStringList({"MAYO", "0", "0", "0"}));
    EXPECT_EQ(line(12), QStringList({"DICIEMBRE", "0", "0", "0"}));
    EXPECT_EQ(line(13), QStringList({"TOTALES", "350", "30", "320"}));
}

INSTANTIATE_TEST_SUITE_P(Systems, StatementOn,
                         ::testing::Values(test::SpanishSystem, test::EnglishSystem),
                         test::NameOfCase());

TEST_F(StatementTest, AYearThatIsNotANumberKeepsTheFocusAndFillsNothing) {
    openStatement(JournalStatement);
    // Letters, an empty box and a decimal comma are each refused: the focus cannot leave for the
    // grid and no cell fills.
    for (const QString bad : {"abcd", "", "20,5"}) {
        typeInto(year, bad);
        focusOn(grid);
        EXPECT_TRUE(year->hasFocus()) << bad.toStdString();
        EXPECT_EQ(amounts(), QStringList(39, QString())) << bad.toStdString();
    }
    // Once a valid year is typed, leaving the box is enough to fill the grid; with no entries the
    // year's profit is "0,00".
    typeInto(year, "2004");
    focusOn(grid);
    EXPECT_EQ(grid->textAt(13, 3), "0,00");
}

TEST_F(StatementTest, EnterInTheYearFillsTheGrid) {
    openStatement(JournalStatement);
    typeInto(year, "2004");
    // Return acts as leaving the box: the focus moves on and the grid fills.
    test::pressKey(year, Qt::Key_Return);
    EXPECT_FALSE(year->hasFocus());
    EXPECT_EQ(grid->textAt(1, 1), "0,00");
}

TEST_F(StatementTest, AYearTypedAsTheWindowOpensTakesThePlaceOfThisYear) {
    // The box opens holding this year in its four characters: a year typed at once replaces
    // it instead of being dropped.
    const std::pair<const char*, std::function<void()>> windows[] = {
        {"yearly statement", [this] { openStatement(JournalStatement); }},
        {"concept statement", [this] { openConceptStatement(); }}};
    // Each window is unloaded and the loop settles before the next one opens.
    for (const auto& [name, open] : windows) {
        open();
        test::settle();
        ASSERT_TRUE(year->hasFocus()) << name;
        // The box is four characters long and already full, so the typed year must replace its
        // text to fit.
        test::typeAtFocus(QStringLiteral("2004"));
        EXPECT_EQ(year->text(), u"2004") << name;
        dynamic_cast<ChildWindow*>(window)->unload();
        test::settle();
    }
}

TEST_F(StatementTest, TheReportPrintsTheGridOnOnePage) {
    addEntry("hisapun", 1, QDate(2004, 1, 10), "NOM", "Nomina", 166469, 1000.50, "I");
    addEntry("apuntes", 2, QDate(2004, 1, 31), "LUZ", "Luz", 41638, 250.25, "G");
    openStatement(TotalStatement);
    typeInto(year, "2004");
    // Pressing "Imprimir" leaves the year box: the grid fills, then prints.
    test::click(button("SSCommand2"));

    // Header cells sit at y 850,5 and month rows start at 1701, 283,5 apart; TOTALES lands at 1701
    // + 12 × 283,5 = 5103. Names start at x 567; the sums line up at 4536, 7371 and 10206.
    const QStringList lines = test::SpoolLines();
    const QStringList expected =
        test::PageStart("Ingresos y Gastos Totales del 2004", "Casa Página - 1") +
        Left("567", "850,5", "Mes", 14, true) + Left("3402", "850,5", "Ingresos", 14, true) +
        Left("6237", "850,5", "Gastos", 14, true) +
        Left("8788,5", "850,5", "Beneficios", 14, true) + Left("567", "1701", "ENERO", 8, false) +
        Right("4536", "1701", "1.000,50", 8, false) + Right("7371", "1701", "250,25", 8, false) +
        Right("10206", "1701", "750,25", 8, false) + Left("567", "1984,5", "FEBRERO", 8, false) +
        Right("4536", "1984,5", "0,00", 8, false) + Right("7371", "1984,5", "0,00", 8, false) +
        Right("10206", "1984,5", "0,00", 8, false);
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    const QStringList end = Left("567", "5103", "TOTALES", 8, false) +
                            Right("4536", "5103", "1.000,50", 8, false) +
                            Right("7371", "5103", "250,25", 8, false) +
                            Right("10206", "5103", "750,25", 8, false) + test::PageEnd();
    EXPECT_EQ(lines.mid(lines.size() - end.size()), end);
    // Counts 12 lines for each cell: 4 header cells plus 13 rows of 4 cells, 48 + 624 = 672 lines
    // between page start and end.
    EXPECT_EQ(lines.size(),
              test::PageStart("", "").size() + 4 * 12 + 13 * 4 * 12 + test::PageEnd().size());
}

// Before any calculation there is nothing to print: the user hears so instead of getting an
// empty page.
TEST_F(StatementTest, ImprimirBeforeAnyCalculationSaysThereIsNothingToPrint) {
    openStatement(HistoryStatement);
    test::SpoolLines(); // whatever an earlier report left
    const QStringList before = test::SpoolLines();
    button("SSCommand2")->click(); // the year box is never left
    EXPECT_EQ(messages.texts(), QStringList{"No hay nada que imprimir: escriba el año y pulse "
                                            "«Calcular»."});
    // Nothing reached the spool and the grid stayed empty.
    EXPECT_EQ(test::SpoolLines(), before);
    EXPECT_EQ(amounts(), QStringList(39, QString()));
}

// With the focus in the year box, Alt+C calculates the year typed, as a click on
// "Calcular" does.
TEST_F(StatementTest, AltCInTheYearBoxCalculatesTheYearTyped) {
    addEntry("apuntes", 1, QDate(2004, 1, 31), "LUZ", "Luz", 41638, 250.25, "G");
    openStatement(JournalStatement);
    typeInto(year, "2004");
    ASSERT_TRUE(year->hasFocus());
    // The grid fills with no message shown, the same result a click on "Calcular" gives.
    QTest::keyClick(year, Qt::Key_C, Qt::AltModifier);
    test::settle();
    EXPECT_EQ(line(1), (QStringList{"ENERO", "0,00", "250,25", "-250,25"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(StatementTest, SalirClosesAndLeavesTheSpool) {
    openStatement(JournalStatement);
    fillYear("2004");
    // The report is printed first so the spool holds lines before the window is closed.
    button("SSCommand2")->click();
    const QStringList before = test::SpoolLines();
    ASSERT_FALSE(before.isEmpty());
    test::click(button("SSCommand1"));
    // After "SSCommand1" the window is gone, and the spool keeps what was printed.
    EXPECT_EQ(workspace->find(u"Ingas"), nullptr);
    EXPECT_EQ(test::SpoolLines(), before);
}

// The statement of one concept.
class ConceptStatementTest : public StatementTest {
protected:
    // Year and concept are set before the click on "SSCommand1", the button whose tooltip is
    // "Mostrar Datos".
    void show(const QString& yearText, const QString& code) {
        typeInto(year, yearText);
        auto* combo = child<widgets::ConceptCombo>("DBCombo1");
        combo->setCode(code);
        test::click(button("SSCommand1"));
    }
};

TEST_F(ConceptStatementTest, JournalAndHistoryOfOneConcept) {
    setPesetas();
    // Only LUZ entries of 2004 count, from the journal and the history alike: March 100 + 50 = 150
    // in, August 30 out. The AGUA entry and the 2005 entry stay out.
    state.company->db().Execute("INSERT INTO Conceptos VALUES ('LUZ', 'Luz'), ('AGUA', 'Agua')");
    addEntry("apuntes", 1, QDate(2004, 3, 3), "LUZ", "Luz", 100, 0.6, "I");
    addEntry("hisapun", 2, QDate(2004, 3, 4), "LUZ", "Luz", 50, 0.3, "I");
    addEntry("apuntes", 3, QDate(2004, 3, 5), "AGUA", "Agua", 70, 0.42, "I");
    addEntry("hisapun", 4, QDate(2005, 3, 4), "LUZ", "Luz", 20, 0.12, "I");
    addEntry("hisapun", 5, QDate(2004, 8, 4), "LUZ", "Luz", 30, 0.18, "G");
    openConceptStatement();
    auto* combo = child<widgets::ConceptCombo>("DBCombo1");
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(button("SSCommand1")->toolTip(), "Mostrar Datos");

    show("2004", "LUZ");
    EXPECT_EQ(line(3), QStringList({"MARZO", "150", "0", "150"}));
    EXPECT_EQ(line(8), QStringList({"AGOSTO", "0", "30", "-30"}));
    EXPECT_EQ(line(13), QStringList({"TOTALES", "150", "30", "120"}));

    // No concept chosen, or one with an apostrophe: nothing of it, every sum 0.
    for (const QString code : {"", "O'K"}) {
        show("2004", code);
        EXPECT_EQ(amounts(), QStringList(39, "0")) << code.toStdString();
        EXPECT_TRUE(messages.shown.isEmpty());
    }
}

TEST_F(ConceptStatementTest, AYearThatIsNotANumberLeavesTheGridAsItWas) {
    openConceptStatement();
    show("2004", "LUZ");
    const QStringList before = amounts();
    // With no entries every sum is "0,00"; the later year "x" keeps the focus in the box and
    // leaves these cells unchanged.
    EXPECT_EQ(before, QStringList(39, "0,00"));
    show("x", "LUZ");
    EXPECT_TRUE(year->hasFocus());
    EXPECT_EQ(amounts(), before);
}

} // namespace
