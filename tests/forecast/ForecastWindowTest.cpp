/*
 * Drives the forecast window through its widgets as a user would. It finds each widget by object
 * name, types, moves the focus, clicks tabs and buttons, and then checks both the screen and the
 * Prevision rows in the company file. Leaving the year box is what loads a year: the text is
 * checked, the year's twelve rows are made if missing, and the month fields and both comparison
 * grids are filled. Save and restore come on when a year loads, and go off while the year box has
 * the focus or a comparison tab is clicked. A second suite repeats a save under each system
 * language in test::SystemLanguages.
 */
#include "SystemLocale.h"
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "forecast/ForecastWindow.h"
#include "widgets/Grid.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::forecast;
using test::focusOn;
using test::typeInto;

namespace {

class ForecastWindowTest : public test::WindowFixture {
protected:
    // Opening in the constructor puts the window on screen before each case, with the focus in the
    // year box.
    ForecastWindowTest() { open(); }

    // Text1 is the year, Text2 to Text13 the months, Grid1 the real figures, Grid2 the
    // differences, SSCommand2 save and SSCommand3 restore; a missing name leaves a null pointer.
    void open() {
        window = workspace->open<ForecastWindow>(env);
        year = window->findChild<QLineEdit*>("Text1");
        tabs = window->findChild<QTabWidget*>("SSTab1");
        actual = window->findChild<widgets::Grid*>("Grid1");
        differences = window->findChild<widgets::Grid*>("Grid2");
        save = window->findChild<QPushButton*>("SSCommand2");
        restore = window->findChild<QPushButton*>("SSCommand3");
        test::settle();
    }

    // Month m runs from 1 to 12 and is the field Text(m+1), because Text1 is the year box, so
    // month(1) is Text2 and month(12) is Text13.
    QLineEdit* month(int m) const {
        return window->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(m + 1));
    }

    // Types the year and leaves the box for the entry tab's first field, as Tab would.
    void chooseYear(const QString& text) {
        typeInto(year, text);
        // Moving the focus away is what makes the window check and load the year; typing alone
        // loads nothing.
        focusOn(month(1));
    }

    void clickTab(int tab) {
        QTabBar* bar = tabs->tabBar();
        // The click lands in the centre of the tab's rectangle so it reaches the window as a real
        // mouse click on the tab bar, and settle lets the resulting events run.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        test::settle();
    }

    // One grid row as its four column texts: row 0 is the header, rows 1 to 12 the months and row
    // 13 the totals.
    QStringList line(const widgets::Grid* grid, int row) const {
        return {grid->textAt(row, 0), grid->textAt(row, 1), grid->textAt(row, 2),
                grid->textAt(row, 3)};
    }

    QStringList monthTexts() const {
        QStringList texts;
        for (int m = 1; m <= 12; ++m)
            texts.append(month(m)->text());
        return texts;
    }

    int forecastRows() {
        data::Recordset rs =
            state.company->db().OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Prevision"));
        return int(rs.Fields(0).Integer());
    }

    // Both helpers need the two buttons to agree, so when one is on and the other off, neither
    // returns true.
    bool buttonsOn() const { return save->isEnabled() && restore->isEnabled(); }
    bool buttonsOff() const { return !save->isEnabled() && !restore->isEnabled(); }

    ForecastWindow* window = nullptr;
    QLineEdit* year = nullptr;
    QTabWidget* tabs = nullptr;
    widgets::Grid* actual = nullptr;
    widgets::Grid* differences = nullptr;
    QPushButton* save = nullptr;
    QPushButton* restore = nullptr;
};

TEST_F(ForecastWindowTest, OpensOnThisYearWithThreeTabsAndTheButtonsOff) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "Form_prev");
    EXPECT_EQ(window->windowTitle(), "Previsiones");
    EXPECT_EQ(year->text(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(year->maxLength(), 4);
    EXPECT_TRUE(year->hasFocus());
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Entrada Datos");
    EXPECT_EQ(tabs->tabText(1), "Valores Actuales");
    EXPECT_EQ(tabs->tabText(2), "Diferencias");
    EXPECT_EQ(tabs->currentIndex(), 0);
    const QStringList months = {"Enero",      "Febrero", "Marzo",     "Abril",
                                "Mayo",       "Junio",   "Julio",     "Agosto",
                                "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    for (int m = 1; m <= 12; ++m) {
        auto* label = window->findChild<QLabel*>(QStringLiteral("Label%1").arg(m + 1));
        ASSERT_NE(label, nullptr) << m;
        EXPECT_EQ(label->text(), months[m - 1]);
        EXPECT_EQ(label->buddy(), month(m));
        EXPECT_EQ(month(m)->maxLength(), 12);
        EXPECT_TRUE(month(m)->alignment() & Qt::AlignRight);
    }
    EXPECT_EQ(window->findChild<QLabel*>("Label1")->text(), "Seleccione Año");
    EXPECT_EQ(line(actual, 0), QStringList({"MES", "INGRESOS", "GASTOS", "BENEFICIOS"}));
    EXPECT_EQ(line(differences, 0), QStringList({"MES", "PREVISION", "REAL", "DIFERENCIA"}));
    for (const widgets::Grid* grid : {actual, differences}) {
        // Fourteen rows are a header, twelve months and the totals, which puts March on row 3.
        EXPECT_EQ(grid->Rows(), 14);
        EXPECT_EQ(grid->textAt(3, 0), "MARZO");
        EXPECT_EQ(grid->textAt(13, 0), "TOTALES");
    }
    EXPECT_EQ(save->text(), "&Actualizar");
    EXPECT_EQ(restore->text(), "&Deshacer");
    EXPECT_EQ(window->findChild<QPushButton*>("SSCommand1")->text(), "&Salir");
    EXPECT_TRUE(buttonsOff());
    EXPECT_EQ(forecastRows(), 0); // opening chooses nothing yet
}

TEST_F(ForecastWindowTest, ChoosingAYearMakesItsTwelveZeroRowsOnlyTheFirstTime) {
    chooseYear("2004");
    EXPECT_EQ(forecastRows(), 12);
    // In euros a zero shows with two decimals after a comma.
    EXPECT_EQ(monthTexts(), QStringList(12, "0,00"));
    EXPECT_EQ(line(differences, 13), QStringList({"TOTALES", "0,00", "0,00", "0,00"}));
    EXPECT_TRUE(buttonsOn());
    // Loading 2004 again finds its rows and adds none, while 2005 adds twelve of its own.
    chooseYear("2004");
    EXPECT_EQ(forecastRows(), 12);
    chooseYear("2005");
    EXPECT_EQ(forecastRows(), 24);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A year typed wrong keeps the focus and reaches no statement: no rows, no figures.
TEST_F(ForecastWindowTest, AYearThatIsNotAWholeCalendarYearKeepsTheFocus) {
    // Letters, years outside 1900 to 2999, a fraction and an empty box each send the focus back to
    // the year box, with the buttons still off.
    for (const char* text : {"abcd", "1899", "3000", "20,5", ""}) {
        typeInto(year, QString::fromUtf8(text));
        focusOn(month(1));
        EXPECT_TRUE(year->hasFocus()) << text;
        EXPECT_TRUE(buttonsOff()) << text;
    }
    EXPECT_EQ(forecastRows(), 0);
    EXPECT_EQ(month(1)->text(), QString());
    EXPECT_EQ(actual->textAt(1, 1), QString());
}

TEST_F(ForecastWindowTest, TheRealFiguresCountJournalAndHistoryAndTheDifferenceTheBudget) {
    // March 2004 gets 100 and 50 euros marked I, one in each table, and 30 marked G; the 2005
    // entry stays out of the 2004 figures.
    addEntry("apuntes", 1, QDate(2004, 3, 5), "NOM", "Nomina", 16639, 100, "I");
    addEntry("hisapun", 2, QDate(2004, 3, 6), "NOM", "Extra", 8319, 50, "I");
    addEntry("apuntes", 3, QDate(2004, 3, 7), "LUZ", "Luz", 4992, 30, "G");
    addEntry("apuntes", 4, QDate(2005, 3, 7), "LUZ", "Otro año", 4992, 30, "G");
    chooseYear("2004");
    typeInto(month(3), "100");
    test::click(save);

    // Income from both tables is 100 + 50 = 150, expenses are 30 and the profit is 150 - 30 = 120.
    EXPECT_EQ(line(actual, 3), QStringList({"MARZO", "150,00", "30,00", "120,00"}));
    EXPECT_EQ(line(actual, 4), QStringList({"ABRIL", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(line(actual, 13), QStringList({"TOTALES", "150,00", "30,00", "120,00"}));
    // The real column is the profit, so the difference is 120 minus the forecast 100, which gives
    // 20.
    EXPECT_EQ(line(differences, 3), QStringList({"MARZO", "100,00", "120,00", "20,00"}));
    EXPECT_EQ(line(differences, 13), QStringList({"TOTALES", "100,00", "120,00", "20,00"}));
    EXPECT_EQ(line(differences, 1), QStringList({"ENERO", "0,00", "0,00", "0,00"}));

    // Loaded again, from the file.
    chooseYear("2004");
    // The stored euros come back with two decimals after a comma.
    EXPECT_EQ(month(3)->text(), "100,00");
    EXPECT_EQ(line(differences, 3), QStringList({"MARZO", "100,00", "120,00", "20,00"}));
}

// A new working currency shows the year on screen in it at once; nothing is stored anew.
TEST_F(ForecastWindowTest, TheYearOnScreenFollowsTheWorkingCurrency) {
    addEntry("apuntes", 1, QDate(2004, 3, 5), "NOM", "Nomina", 16639, 100, "I");
    addEntry("hisapun", 2, QDate(2004, 3, 6), "NOM", "Extra", 8319, 50, "I");
    addEntry("apuntes", 3, QDate(2004, 3, 7), "LUZ", "Luz", 4992, 30, "G");
    chooseYear("2004");
    typeInto(month(3), "100");
    test::click(save);
    // Pesetas refill the screen from the stored pesetas figures: forecast 16639, income 16639 +
    // 8319 = 24958, expenses 4992, profit 19966 and difference 19966 - 16639 = 3327, shown with a
    // dot between the thousands.
    setWorkingCurrency(QStringLiteral("P"));
    EXPECT_EQ(month(3)->text(), "16.639");
    EXPECT_EQ(line(actual, 3), QStringList({"MARZO", "24.958", "4.992", "19.966"}));
    EXPECT_EQ(line(differences, 3), QStringList({"MARZO", "16.639", "19.966", "3.327"}));
    // Restore also gives back the pesetas figure, and the unchanged row count shows it stored
    // nothing.
    test::click(restore);
    EXPECT_EQ(month(3)->text(), "16.639");
    EXPECT_EQ(forecastRows(), 12);
}

// Another company's books opened in the file's place: the year on screen shows theirs at once,
// and a save writes into them alone.
TEST_F(ForecastWindowTest, TheYearOnScreenFollowsAnotherCompanysBooks) {
    addEntry("apuntes", 1, QDate(2004, 3, 5), "NOM", "Nomina", 16639, 100, "I");
    chooseYear("2004");
    typeInto(month(3), "100");
    test::click(save);
    // The first file's path is kept so that its April row can be checked at the end.
    const QString first = state.company->path();
    const QString other = folder.file(data::CompanyFileName(3));
    // The new company file starts as a copy of the template and gets one March entry of 50 euros,
    // written on its own connection.
    ASSERT_TRUE(QFile::copy(folder.file(data::TemplateFile), other));
    data::Database::OpenDatabase(other)->Execute(
        QStringLiteral("INSERT INTO apuntes VALUES (1, ?, 'NOM', 'Nomina', 8319, 50, 'I', '')"),
        {QDate(2004, 3, 1)});

    // reopen swaps the books under the open window, whose year is filled again from the other file
    // with an all-zero 2004 forecast.
    state.company->reopen(other, 3, QStringLiteral("Tienda"));
    test::settle();
    EXPECT_EQ(monthTexts(), QStringList(12, "0,00"));
    EXPECT_EQ(line(actual, 3), QStringList({"MARZO", "50,00", "0,00", "50,00"}));
    EXPECT_EQ(line(differences, 3), QStringList({"MARZO", "0,00", "50,00", "50,00"}));
    test::click(restore);
    EXPECT_EQ(month(3)->text(), "0,00");

    typeInto(month(4), "7");
    test::click(save);
    // Counts the April 2004 rows in a file and sums their euros, through a connection of its own.
    const auto aprilOf = [](const QString& file) {
        const auto db = data::Database::OpenDatabase(file);
        data::Recordset rs =
            db->OpenRecordset(QStringLiteral("SELECT COUNT(*), SUM([previsto_euro]) FROM Prevision "
                                             "WHERE [ano]=2004 AND [mes]=4"));
        return std::pair(rs.Fields(0).Integer(), rs.Fields(1).Number());
    };
    // Only the other file has 7 euros for April, while the first keeps its zero row.
    EXPECT_EQ(aprilOf(other), std::pair(qint64(1), 7.0));
    EXPECT_EQ(aprilOf(first), std::pair(qint64(1), 0.0));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

// Enter after the year loads it and goes on to January, Enter after each month to the next.
TEST_F(ForecastWindowTest, EnterAfterTheYearGoesOnToJanuary) {
    typeInto(year, "2004");
    // Return in the year box loads the year, as leaving it does, and moves the focus to January.
    test::pressKey(year, Qt::Key_Return);
    EXPECT_TRUE(month(1)->hasFocus());
    EXPECT_EQ(forecastRows(), 12);
    QTest::keyClicks(month(1), "5");
    test::pressKey(month(1), Qt::Key_Return);
    EXPECT_TRUE(month(2)->hasFocus());
    focusOn(month(6));
    test::pressKey(month(6), Qt::Key_Return);
    EXPECT_TRUE(month(7)->hasFocus());
    test::click(save);
    // The values count from zero, so [0] is January's 5.
    EXPECT_EQ(window->LastForecastValues()[0], 5);
}

TEST_F(ForecastWindowTest, TotalsAddTheMonthsAsShown) {
    chooseYear("2004");
    // Totals add the figures as shown: eleven months at 0,00 and February at 1,01 give 1,01, where
    // the typed 11 × 0,004 + 1,006 = 1,05 would show 1,05; the difference is the real 0 minus
    // 1,01.
    for (int m = 1; m <= 12; ++m)
        typeInto(month(m), "0,004"); // each shows as 0,00
    typeInto(month(2), "1,006");     // shows as 1,01
    test::click(save);
    EXPECT_EQ(differences->textAt(2, 1), "1,01");
    EXPECT_EQ(differences->textAt(13, 1), "1,01");
    EXPECT_EQ(differences->textAt(13, 3), "-1,01");
}

TEST_F(ForecastWindowTest, SavingPesetasStoresTheTypedAmountAndItsEuros) {
    setWorkingCurrency(QStringLiteral("P"));
    chooseYear("2004");
    // In pesetas the months show whole numbers with no decimals.
    EXPECT_EQ(monthTexts(), QStringList(12, "0"));
    typeInto(month(6), "16.639");
    test::click(save);
    data::Recordset rs = state.company->db().OpenRecordset(
        QStringLiteral("SELECT * FROM prevision WHERE [ano]=2004 ORDER BY ano,mes"));
    // Position 5 counts from zero and is the sixth row, June, which stores 16639 pesetas beside
    // 100.00 euros.
    rs.SetAbsolutePosition(5);
    EXPECT_EQ(rs.Fields(1).Integer(), 6);
    EXPECT_DOUBLE_EQ(rs.Fields(2).Number(), 16639);
    EXPECT_DOUBLE_EQ(rs.Fields(3).Number(), 100.00);
    EXPECT_DOUBLE_EQ(window->LastForecastValues()[5], 16639);
    EXPECT_EQ(differences->textAt(6, 1), "16.639");
    // With no real figures, June's difference is 0 minus the forecast.
    EXPECT_EQ(differences->textAt(6, 3), "-16.639");
    EXPECT_EQ(forecastRows(), 12);
}

TEST_F(ForecastWindowTest, RestorePutsBackTheFiguresLastLoadedOrSaved) {
    chooseYear("2004");
    typeInto(month(1), "10");
    test::click(save);
    typeInto(month(1), "11");
    typeInto(month(5), "12");
    typeInto(month(12), "13");
    // Restore goes back to the figures as saved, 10 in January and zeros elsewhere, and drops the
    // three typed after the save.
    test::click(restore);
    QStringList expected(12, "0,00");
    expected[0] = "10,00";
    EXPECT_EQ(monthTexts(), expected);
    // Nothing was written by the restore.
    data::Recordset rs = state.company->db().OpenRecordset(
        QStringLiteral("SELECT SUM([previsto_euro]) FROM Prevision WHERE [ano]=2004"));
    EXPECT_DOUBLE_EQ(rs.Fields(0).Number(), 10);

    // Choosing the year again loads what is stored and restores to that.
    typeInto(month(1), "99");
    // Choosing 2004 again reloads the stored 10 over the typed 99, and that stored figure is what
    // restore returns to.
    chooseYear("2004");
    typeInto(month(1), "98");
    test::click(restore);
    EXPECT_EQ(month(1)->text(), "10,00");
}

TEST_F(ForecastWindowTest, AMonthThatIsNotANumberKeepsTheFocusAndIsNotSaved) {
    chooseYear("2004");
    // A word in April keeps the focus when it is left, the save click is dropped as well, and an
    // empty field is held the same way.
    typeInto(month(4), "cuatro");
    focusOn(month(5));
    EXPECT_TRUE(month(4)->hasFocus());
    test::click(save); // the click that would leave the field is dropped
    EXPECT_TRUE(month(4)->hasFocus());
    typeInto(month(4), "");
    focusOn(month(5));
    EXPECT_TRUE(month(4)->hasFocus());
    data::Recordset rs = state.company->db().OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM Prevision WHERE [previsto] <> 0"));
    EXPECT_EQ(rs.Fields(0).Integer(), 0);
}

// The buttons follow the year field's focus, the tabs and a loaded year.
TEST_F(ForecastWindowTest, SaveAndRestoreFollowTheTabAndTheFocus) {
    chooseYear("2004");
    EXPECT_TRUE(buttonsOn());
    // Focusing the year box switches both buttons off until it is left again.
    focusOn(year);
    EXPECT_TRUE(buttonsOff()) << "while the year is typed";
    focusOn(month(1));
    EXPECT_TRUE(buttonsOn()) << "the year loaded again on leaving";
    // Each comparison tab switches the buttons off, and the entry tab switches them back on.
    for (int tab : {1, 2}) {
        clickTab(tab);
        EXPECT_EQ(tabs->currentIndex(), tab);
        EXPECT_TRUE(buttonsOff()) << tab;
    }
    clickTab(0);
    EXPECT_TRUE(buttonsOn());
    // On a comparison tab a loaded year switches them on, the tab strip taking the focus off.
    clickTab(1);
    // On a comparison tab, leaving the year box for the grid loads the year and switches the
    // buttons on, and the tab bar taking the focus switches them off.
    focusOn(year);
    focusOn(actual);
    EXPECT_TRUE(buttonsOn());
    focusOn(tabs->tabBar());
    EXPECT_TRUE(buttonsOff());
    clickTab(0);
    EXPECT_TRUE(buttonsOn());
    // Leaving the year for a comparison tab loads it, then the tab switches them off.
    focusOn(year);
    // Clicking tab 2 while the year box has the focus moves the focus out, which loads the year,
    // and the tab then switches the buttons off.
    clickTab(2);
    EXPECT_FALSE(year->hasFocus());
    EXPECT_TRUE(buttonsOff());
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace

namespace {

// Runs the ForecastWindowTest fixture once for each entry in test::SystemLanguages, naming each
// case with test::NameOfSystem.
class ForecastWindowOnSystem : public ForecastWindowTest,
                               public ::testing::WithParamInterface<test::SystemLanguage> {};

// A month's forecast keeps the cents typed, whatever the C library's locale; a month with a
// separator out of place is refused as typed and nothing is saved.
TEST_P(ForecastWindowOnSystem, AMonthKeepsItsCents) {
    const test::SystemLanguage& system = GetParam();
    test::UnderSystemLanguage under(system);
    chooseYear("2004");
    // "1000.50" puts the dot where the window's format has its thousands separator, so the field
    // refuses it; messages is cleared just before the save so that exactly one message is counted.
    const QString wrong = test::AsTypedOn(system, QStringLiteral("1000.50"));
    typeInto(month(2), wrong);
    messages.clear();
    test::click(save);
    EXPECT_TRUE(month(2)->hasFocus());
    EXPECT_EQ(month(2)->text(), wrong);
    EXPECT_EQ(messages.texts().size(), 1);

    typeInto(month(2), test::AsTypedOn(system, QStringLiteral("1000,50")));
    typeInto(month(3), test::AsTypedOn(system, QStringLiteral("1.234,56")));
    test::click(save);
    data::Recordset rs = state.company->db().OpenRecordset(QStringLiteral(
        "SELECT [previsto_euro], [previsto] FROM Prevision WHERE [ano]=2004 AND [mes]=2"));
    // The stored value is exactly 1000.5, so the cents survive whichever decimal point the C
    // library uses.
    EXPECT_EQ(rs.Fields(0).Number(), 1000.5);
    EXPECT_EQ(rs.Fields(1).Number(), 166469); // 1000,50 euros at 166,386
    // March's 1.234,56 reads as 1234.56, with the dot taken as the thousands separator.
    EXPECT_EQ(window->LastForecastValues()[2], 1234.56);
    // Row 2 is February, written back in the window's format for that system.
    EXPECT_EQ(differences->textAt(2, 1), test::AsWrittenOn(system, QStringLiteral("1.000,50")));
}

INSTANTIATE_TEST_SUITE_P(Systems, ForecastWindowOnSystem,
                         ::testing::ValuesIn(test::SystemLanguages), test::NameOfSystem());

} // namespace
