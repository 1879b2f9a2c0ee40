/*
 * Tests the loan calculator window that the shell command "prestam" opens: its defaults, the
 * monthly payment and repayment grid, how the years and months boxes follow each other, the checks
 * on the start date and on non-numeric boxes, and closing. The LoanWindow fixture opens the
 * window, keeps it and its grid, and fills boxes with paste. open() must run first and its result
 * must be checked, because edit, button and cell dereference window and grid without checking
 * them.
 */
#include "WindowFixture.h"

#include "accessories/LoanCalculatorWindow.h"
#include "data/Regional.h"
#include "shell/WindowRegistry.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace hacendo;
using namespace hacendo::accessories;

namespace {

// The loan calculator opened from the main window's command.
class LoanWindow : public test::WindowFixture {
protected:
    // Runs the command, then lets queued events run before looking the window up in the workspace.
    // The grid is fetched only when a window was found, so grid stays null whenever open() returns
    // null.
    LoanCalculatorWindow* open() {
        EXPECT_TRUE(shell::RunCommand(u"prestam", env));
        test::settle();
        window = workspace->find<LoanCalculatorWindow>();
        if (window)
            grid = window->findChild<widgets::Grid*>(QStringLiteral("Grid1"));
        return window;
    }
    // findChild returns null for an unknown object name, so a misspelt box name fails at the first
    // ->text() call rather than here.
    QLineEdit* edit(const char* name) const {
        return window->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Replaces a box's text in one change, as pasting does.
    static void paste(QLineEdit* box, const QString& text) {
        test::focusOn(box);
        // Selecting everything first makes insert replace the old text instead of adding to it.
        box->selectAll();
        box->insert(text);
        test::settle();
    }
    // Types the loan and calculates.
    void calculate(const QString& amount, const QString& start, const QString& rate,
                   const QString& months) {
        // The start date is entered before the rate, so moving focus onto txtTipo is what leaves
        // fechaini and runs the date check before the click.
        paste(edit("txtPrestamo"), amount);
        paste(edit("fechaini"), start);
        paste(edit("txtTipo"), rate);
        paste(edit("txtMeses"), months);
        test::click(button("calcular"));
    }
    QString cell(int row, int col) const { return grid->textAt(row, col); }

    LoanCalculatorWindow* window = nullptr;
    widgets::Grid* grid = nullptr;
};

TEST_F(LoanWindow, OpensWithAHundredAtThreePercentForAYear) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window->objectName(), u"prestam");
    EXPECT_EQ(window->windowTitle(), u"Calculo Prestamos");
    EXPECT_EQ(edit("txtPrestamo")->text(), u"100");
    EXPECT_EQ(edit("fechaini")->text(), regional::Format(QDate::currentDate(), u"dd-mm-yyyy"));
    EXPECT_EQ(edit("txtTipo")->text(), u"3");
    EXPECT_EQ(edit("txtDuracion")->text(), u"1");
    EXPECT_EQ(edit("txtMeses")->text(), u"12");
    EXPECT_EQ(edit("lbdCuotaMensual")->text(), u"");
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->Cols(), 4);
    for (int col = 0; col < 4; ++col)
        EXPECT_NEAR(grid->ColWidth(col), 1200, 15); // twips, through whole pixels
    EXPECT_EQ(QStringList({cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3)}),
              QStringList({"Fecha", "Capital", "Intereses", "Pendiente"}));

    // The defaults calculate as they stand, on a start day every month has.
    paste(edit("fechaini"), QStringLiteral("15-03-2004"));
    test::click(button("calcular"));
    // Worked example for 100 at 3 % over 12 months: the first month's interest is 100 × 3 % / 12 =
    // 0,25, its capital is 8,47 − 0,25 = 8,22, and 100 − 8,22 leaves 91,78 pending.
    EXPECT_EQ(edit("lbdCuotaMensual")->text(), u"8,47");
    // One heading row plus one row for each of the 12 months.
    ASSERT_EQ(grid->Rows(), 13);
    EXPECT_EQ(cell(1, 0), u"15/03/2004");
    EXPECT_EQ(cell(1, 1), u"8,22");
    EXPECT_EQ(cell(1, 2), u"0,25");
    EXPECT_EQ(cell(1, 3), u"91,78");
    EXPECT_EQ(cell(12, 0), u"15/02/2005");
    EXPECT_EQ(cell(12, 3), u"0,00");
    EXPECT_TRUE(messages.shown.isEmpty());
}

// One case changes a single box after both duration boxes have been set, then checks what each box
// shows.
struct Stepping {
    const char* name;
    const char* years; // the years and months before the change
    const char* months;
    const char* box; // the box changed in one step
    const char* typed;
    const char* yearsAfter;
    const char* monthsAfter;
};

// gtest prints a parameter with this function in failure messages, so only the case name appears
// there.
void PrintTo(const Stepping& c, std::ostream* os) {
    *os << c.name;
}

class LoanDuration : public LoanWindow, public ::testing::WithParamInterface<Stepping> {};

// Both boxes are set and checked before the one change, so a failure can only come from that
// change.
TEST_P(LoanDuration, YearsAndMonthsKeepInStep) {
    const Stepping& s = GetParam();
    ASSERT_NE(open(), nullptr);
    paste(edit("txtDuracion"), QString::fromLatin1(s.years));
    paste(edit("txtMeses"), QString::fromLatin1(s.months));
    ASSERT_EQ(edit("txtDuracion")->text(), QString::fromLatin1(s.years));
    ASSERT_EQ(edit("txtMeses")->text(), QString::fromLatin1(s.months));
    paste(edit(s.box), QString::fromLatin1(s.typed));
    EXPECT_EQ(edit("txtDuracion")->text(), QString::fromLatin1(s.yearsAfter));
    EXPECT_EQ(edit("txtMeses")->text(), QString::fromLatin1(s.monthsAfter));
}

// The fourth argument makes each case's name the test's name suffix, so names must stay valid
// identifiers. Worked cases: 30 months goes back to 2 whole years (24 months), 29 months inside
// year 2 stays, 1200 months becomes 100 years.
INSTANTIATE_TEST_SUITE_P(
    Steps, LoanDuration,
    ::testing::Values(
        Stepping{"YearsTwoSetTwentyFourMonths", "1", "12", "txtDuracion", "2", "2", "24"},
        Stepping{"ThirtySixMonthsMakeThreeYears", "1", "12", "txtMeses", "36", "3", "36"},
        Stepping{"ThirtyMonthsResetToTwoWholeYears", "1", "12", "txtMeses", "30", "2", "24"},
        Stepping{"MonthsWithinTheSameYearStayAsTyped", "2", "24", "txtMeses", "29", "2", "29"},
        Stepping{"HalfAYearComesBackAsNoYears", "1", "12", "txtDuracion", ".5", "0", "0"},
        Stepping{"AHundredYearsAreNotCutToTwoCharacters", "1", "12", "txtMeses", "1200", "100",
                 "1200"}),
    [](const ::testing::TestParamInfo<Stepping>& info) { return std::string(info.param.name); });

// Typing key by key stops at two characters, and the months follow the kept 12 years: 12 × 12 =
// 144.
TEST_F(LoanWindow, TypingTheYearsIsLimitedToTwoCharacters) {
    ASSERT_NE(open(), nullptr);
    test::typeInto(edit("txtDuracion"), QStringLiteral("123"));
    EXPECT_EQ(edit("txtDuracion")->text(), u"12");
    EXPECT_EQ(edit("txtMeses")->text(), u"144");
}

// The February row shows the 28th and March goes back to the 30th, so the shortened day is not
// carried into the following months. "1.000" uses the dot as the thousands separator.
TEST_F(LoanWindow, AStartOnThe30thOfJanuaryPaysOnThe28thOfFebruary) {
    ASSERT_NE(open(), nullptr);
    calculate(QStringLiteral("1.000"), QStringLiteral("30/01/2004"), QStringLiteral("6"),
              QStringLiteral("12"));
    ASSERT_EQ(grid->Rows(), 13);
    EXPECT_EQ(QStringList({cell(1, 0), cell(2, 0), cell(3, 0), cell(4, 0)}),
              QStringList({"30/01/2004", "28/02/2004", "30/03/2004", "30/04/2004"}));
}

// With no interest, 1.200 / 12 gives equal payments of 100,00 and the last row leaves nothing
// pending.
TEST_F(LoanWindow, ARateOfZeroRepaysEqualPartsWithoutInterest) {
    ASSERT_NE(open(), nullptr);
    calculate(QStringLiteral("1.200"), QStringLiteral("10/01/2004"), QStringLiteral("0"),
              QStringLiteral("12"));
    EXPECT_EQ(edit("lbdCuotaMensual")->text(), u"100,00");
    for (int row = 1; row <= 12; ++row) {
        EXPECT_EQ(cell(row, 1), u"100,00") << row;
        EXPECT_EQ(cell(row, 2), u"0,00") << row;
    }
    EXPECT_EQ(cell(12, 3), u"0,00");
}

TEST_F(LoanWindow, InPesetasEveryFigureIsAWholeNumber) {
    // The working currency is set before the window opens.
    setWorkingCurrency(QStringLiteral("P"));
    ASSERT_NE(open(), nullptr);
    calculate(QStringLiteral("1.000.000"), QStringLiteral("20/09/2001"), QStringLiteral("5,5"),
              QStringLiteral("24"));
    EXPECT_EQ(edit("lbdCuotaMensual")->text(), u"44.096");
    ASSERT_EQ(grid->Rows(), 25);
    // Matches an optional minus sign, then one to three digits, then groups of a dot and three
    // digits, so no decimal comma may appear in any figure.
    const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*$"));
    for (int row = 1; row <= 24; ++row) {
        for (int col = 1; col <= 3; ++col)
            EXPECT_TRUE(whole.match(cell(row, col)).hasMatch())
                << row << "," << col << " " << cell(row, col).toStdString();
    }
    EXPECT_EQ(cell(1, 2), u"4.583"); // 1.000.000 × 5,5 % / 12
}

// Zero months gives one message with the application title and no icon, and afterwards the window
// is no longer in the workspace.
TEST_F(LoanWindow, MonthsZeroAsksToReviseTheParametersAndCloses) {
    ASSERT_NE(open(), nullptr);
    calculate(QStringLiteral("100"), QStringLiteral("15/03/2004"), QStringLiteral("3"),
              QStringLiteral("0"));
    EXPECT_EQ(messages.texts(), QStringList{"Revise los parametros"});
    EXPECT_EQ(messages.shown.value(0).title, u"Hacendo");
    EXPECT_EQ(messages.shown.value(0).icon, widgets::Icon::None);
    EXPECT_EQ(workspace->find<LoanCalculatorWindow>(), nullptr);
}

// Leaving the box with a start on the 31st shows a message, puts focus back on fechaini and keeps
// the typed text.
TEST_F(LoanWindow, AStartOnThe31stIsRefusedWhenTheBoxIsLeft) {
    ASSERT_NE(open(), nullptr);
    test::typeInto(edit("fechaini"), QStringLiteral("31/01/2004"));
    test::focusOn(edit("txtTipo"));
    EXPECT_EQ(messages.texts(), QStringList{"No puede calcular mensualidades sobre esta fecha"});
    EXPECT_EQ(QApplication::focusWidget(), edit("fechaini"));
    EXPECT_EQ(edit("fechaini")->text(), u"31/01/2004");
}

// A short date is padded to two-digit day and month and focus moves on without a message. An
// impossible date keeps its text and focus, and is the only message shown.
TEST_F(LoanWindow, AShortStartDateIsReadAndAnImpossibleOneRefusedAsTyped) {
    ASSERT_NE(open(), nullptr);
    test::typeInto(edit("fechaini"), QStringLiteral("1/1/2004"));
    test::focusOn(edit("txtTipo"));
    EXPECT_EQ(edit("fechaini")->text(), u"01/01/2004");
    EXPECT_EQ(QApplication::focusWidget(), edit("txtTipo"));

    test::typeInto(edit("fechaini"), QStringLiteral("30/02/2004"));
    test::focusOn(edit("txtTipo"));
    EXPECT_EQ(edit("fechaini")->text(), u"30/02/2004");
    EXPECT_EQ(QApplication::focusWidget(), edit("fechaini"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().startsWith(u"«30/02/2004» no es una fecha válida."));
}

// For each box, a value that is not a number (and "0" in txtDuracion) keeps focus on that box.
// Typing "1" then lets focus leave, which also returns the box to a valid state before the next
// case. No message is ever shown.
TEST_F(LoanWindow, ABoxWithoutANumberKeepsTheFocusWithoutAMessage) {
    struct Bad {
        const char* box;
        const char* text;
    };
    ASSERT_NE(open(), nullptr);
    for (const Bad& bad : {Bad{"txtPrestamo", "cien"}, Bad{"txtTipo", " "}, Bad{"txtMeses", "doce"},
                           Bad{"txtDuracion", "0"}}) {
        test::typeInto(edit(bad.box), QString::fromLatin1(bad.text));
        test::focusOn(edit("fechaini"));
        EXPECT_EQ(QApplication::focusWidget(), edit(bad.box)) << bad.box;
        test::typeInto(edit(bad.box), QStringLiteral("1"));
        test::focusOn(edit("fechaini"));
        EXPECT_EQ(QApplication::focusWidget(), edit("fechaini")) << bad.box;
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(LoanWindow, SalirClosesTheWindow) {
    ASSERT_NE(open(), nullptr);
    // SSCommand1 is the close button: the window is gone from the workspace afterwards.
    test::click(button("SSCommand1"));
    EXPECT_EQ(workspace->find<LoanCalculatorWindow>(), nullptr);
}

} // namespace
