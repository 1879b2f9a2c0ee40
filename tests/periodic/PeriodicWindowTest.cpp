/*
 * Exercises the periodic entries window, where schedules of repeated payments are defined, listed,
 * and changed one payment at a time. The fixture seeds three concepts, opens the window with the
 * Form_perio command, and keeps grid1, listing definitions, and grid2, listing the chosen
 * definition's payments. Tests either save definitions through the books library or type them into
 * the window's fields, then check its State, the controls that state enables, the grid text, the
 * messages and the period and perapun tables. Parameterised suites rerun one flow over a set of
 * refused inputs and over several system languages.
 */
#include "PinnedSettings.h"
#include "WindowFixture.h"

#include "SystemLocale.h"
#include "books/PeriodicEntries.h"
#include "data/Database.h"
#include "periodic/PeriodicEntriesWindow.h"
#include "shell/WindowRegistry.h"
#include "widgets/ConceptCombo.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::periodic;
using State = PeriodicEntriesWindow::State;
using test::NameOfCase;

namespace {

// What the state table says of a state, read off the controls: whether the lists, bt_1, and
// Añadir with Salir are enabled, whether bt2 is shown, and whether it can be used.
struct Controls {
    bool grids, bt1, bt2Visible, bt2Usable, commands;
    // The defaulted comparison lets a single EXPECT_EQ check every flag of a state at once.
    bool operator==(const Controls&) const = default;
};
// gtest picks this overload for Controls, so a failed comparison prints each flag by name rather
// than raw bytes.
void PrintTo(const Controls& c, std::ostream* out) {
    *out << "grids " << c.grids << ", bt_1 " << c.bt1 << ", bt2 shown " << c.bt2Visible
         << " usable " << c.bt2Usable << ", Añadir/Salir " << c.commands;
}

// The periodic entries window on company 1 (euros at 166,386) with three concepts.
class PeriodicWindow : public test::WindowFixture {
protected:
    // The ALQ description carries trailing blanks; typing ALQ into a new definition later fills
    // the description without them.
    PeriodicWindow() {
        for (const auto& [code, description] : {std::pair{"ALQ", "Alquiler del piso  "},
                                                {"LUZ", "Recibo de la luz"},
                                                {"NOM", "Nómina"}})
            state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                                        {QString::fromUtf8(code), QString::fromUtf8(description)});
    }

    // EXPECT rather than ASSERT on the command, so a failed run still reaches the lookup and
    // reports whether a window came up. The grids are only looked up when one did.
    PeriodicEntriesWindow* open() {
        EXPECT_TRUE(shell::RunCommand(u"Form_perio", env));
        test::settle();
        window = workspace->find<PeriodicEntriesWindow>();
        if (window) {
            grid1 = control<widgets::Grid>("Grid1");
            grid2 = control<widgets::Grid>("Grid2");
        }
        return window;
    }
    // Every lookup is by object name under the open window, so window must not be null.
    template <class W> W* control(const char* name) const {
        return window->findChild<W*>(QString::fromUtf8(name));
    }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QRadioButton* option(const char* name) const { return control<QRadioButton>(name); }
    widgets::ConceptCombo* combo(const char* name) const {
        return control<widgets::ConceptCombo>(name);
    }
    // Finds the label whose buddy is the given field, to read the caption beside an amount box;
    // returns null when no label points at it.
    QLabel* labelOf(QWidget* field) const {
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (l->buddy() == field)
                return l;
        }
        return nullptr;
    }
    QComboBox* tipo() const { return control<QComboBox>("tipo"); }
    QGroupBox* frame(const char* name) const { return control<QGroupBox>(name); }

    // A definition saved straight through the library, its amount typed in euros.
    void define(qint64 code, const QDate& start, int payments, books::Period period,
                double euros = 10, const QString& conceptCode = QStringLiteral("ALQ"),
                books::EntryKind kind = books::EntryKind::Expense) {
        // Rounds the amount for the company's current currency before setting both amounts. The
        // counts in later tests show that saving this way also writes the schedule's payments into
        // perapun.
        books::PeriodicDefinition def;
        def.code = code;
        def.start = start;
        def.payments = payments;
        def.conceptCode = conceptCode;
        def.description = QStringLiteral("Definición %1").arg(code);
        def.period = books::PeriodText(period);
        def.setAmounts(books::RoundedAmounts(euros, state.company->currency()));
        def.kind = kind;
        books::SaveDefinition(state.company->db(), def);
    }

    // Focusing the box first means moving on from it later counts as leaving the period list,
    // which runs the window's date check. The item is then picked by its visible text.
    void choose(QComboBox* box, const QString& text) {
        test::focusOn(box);
        box->setCurrentIndex(box->findText(text));
        test::settle();
    }

    // Starts a definition and types it in as a user does; the amount last.
    void typeDefinition(const QString& start, const QString& payments, const QString& conceptCode,
                        const QString& period, const QString& amount) {
        // Añadir puts the window in NewDefinition before anything is typed. The amount comes after
        // the period, so leaving the period list has already run its date check by the time the
        // amount is in.
        test::click(button("Añadir"));
        test::typeInto(edit("Fecha"), start);
        test::typeInto(edit("pagos"), payments);
        test::typeInto(combo("DBCombo1")->lineEdit(), conceptCode);
        choose(tipo(), period);
        test::typeInto(edit("cantidad"), amount);
    }

    // Includes row 0, so row(grid, 0) returns the headings.
    QStringList row(widgets::Grid* grid, int r) const {
        QStringList cells;
        for (int c = 0; c < grid->Cols(); ++c)
            cells.append(grid->textAt(r, c));
        return cells;
    }
    // Skips row 0, the headings, like the pending window fixture's column().
    QStringList column(widgets::Grid* grid, int c) const {
        QStringList cells;
        for (int r = 1; r < grid->Rows(); ++r)
            cells.append(grid->textAt(r, c));
        return cells;
    }
    qint64 scalar(const QString& sql) {
        return state.company->db().OpenRecordset(sql).Fields(0).Integer();
    }

    // Checks first that the paired controls agree, then folds each pair into one flag.
    // isVisibleTo(window) judges bt2 relative to the window, whether or not it is on screen. bt2
    // counts as usable only when both visible and enabled.
    Controls controls() const {
        EXPECT_EQ(grid1->isEnabled(), grid2->isEnabled());
        EXPECT_EQ(button("Añadir")->isEnabled(), button("Salir")->isEnabled());
        QGroupBox* bt2 = frame("bt2");
        return {grid1->isEnabled(), frame("bt_1")->isEnabled(), bt2->isVisibleTo(window),
                bt2->isVisibleTo(window) && bt2->isEnabled(), button("Añadir")->isEnabled()};
    }

    PeriodicEntriesWindow* window = nullptr;
    widgets::Grid* grid1 = nullptr;
    widgets::Grid* grid2 = nullptr;
};

// While browsing, the lists and Añadir with Salir are live, bt_1 is disabled, and bt2 is hidden.
constexpr Controls Browsing{true, false, false, false, true};

// With no concepts a definition cannot be entered, so the window refuses to open and points the
// user to the concepts.
TEST_F(PeriodicWindow, WithoutConceptsItDoesNotOpenAndSendsTheUserToThem) {
    state.company->db().Execute(QStringLiteral("DELETE FROM Conceptos"));
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Debe dar de alta Conceptos")});
    EXPECT_EQ(workspace->openCount(), 0);
}

// Definition 1 is monthly with four payments, definition 2 yearly with three, in NOM as income.
// Only the first one's schedule is listed at opening.
TEST_F(PeriodicWindow, ListsTheDefinitionsAndTheFirstOnesSchedule) {
    define(1, QDate(2004, 1, 30), 4, books::Period::Monthly, 10);
    define(2, QDate(2003, 5, 31), 3, books::Period::Yearly, 1234.5, QStringLiteral("NOM"),
           books::EntryKind::Income);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window->windowTitle(), u"Apuntes Periódicos");
    EXPECT_EQ(window->state(), State::Browsing);
    EXPECT_EQ(controls(), Browsing);
    EXPECT_EQ(labelOf(edit("cantidad"))->text(), u"Importe");

    EXPECT_EQ(row(grid1, 0), (QStringList{"Codigo", "Fecha Inicial", "Pagos", "Conc.",
                                          "Descripción", "Tipo", "Importe", "I"}));
    // The columns keep their widths, widened where a heading would be cut.
    const auto fits = [](widgets::Grid* grid, int c) {
        return grid->columnWidth(c) >
               grid->horizontalHeader()->fontMetrics().horizontalAdvance(grid->textAt(0, c));
    };
    // Expected ColWidth values per column, each allowed to fall up to 20 short; fits() separately
    // checks the on-screen width exceeds the heading's text.
    const int widths1[] = {520, 1000, 550, 550, 2500, 1400, 920, 200};
    for (int c = 0; c < 8; ++c) {
        EXPECT_GE(grid1->ColWidth(c), widths1[c] - 20) << c;
        EXPECT_TRUE(fits(grid1, c)) << c;
    }
    EXPECT_EQ(row(grid1, 1), (QStringList{"1", "30/01/2004", "4", "ALQ", "Definición 1", "Mensual",
                                          "10,00", "G"}));
    EXPECT_EQ(row(grid1, 2), (QStringList{"2", "31/05/2003", "3", "NOM", "Definición 2", "Anual",
                                          "1.234,50", "I"}));

    // The payments list carries the same headings as the pending entries window.
    EXPECT_EQ(row(grid2, 0),
              (QStringList{"Codigo", "Número", "Fecha ", "Concep", "Descripción", "Importe", "I"}));
    const int widths2[] = {520, 620, 1200, 620, 3000, 1500, 200};
    for (int c = 0; c < 7; ++c) {
        EXPECT_GE(grid2->ColWidth(c), widths2[c] - 20) << c;
        EXPECT_TRUE(fits(grid2, c)) << c;
    }
    EXPECT_EQ(column(grid2, 2),
              (QStringList{"30/01/2004", "28/02/2004", "30/03/2004", "30/04/2004"}));
    EXPECT_EQ(row(grid2, 1),
              (QStringList{"1", "1", "30/01/2004", "ALQ", "Definición 1", "10,00", "G"}));

    // A click on a definition lists its schedule.
    test::clickRow(*grid1, 2);
    EXPECT_EQ(column(grid2, 2), (QStringList{"31/05/2003", "31/05/2004", "31/05/2005"}));
    EXPECT_EQ(column(grid2, 5), (QStringList{"1.234,50", "1.234,50", "1.234,50"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// In pesetas, the amount headings and the caption of the amount box read Pesetas.
TEST_F(PeriodicWindow, InPesetasAmountsAndHeadingsArePesetas) {
    setWorkingCurrency(QStringLiteral("P"));
    define(1, QDate(2004, 3, 5), 2, books::Period::Weekly, 1000);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(grid1->textAt(0, 6), u"Pesetas");
    EXPECT_EQ(grid1->textAt(1, 6), u"1.000");
    EXPECT_EQ(grid2->textAt(0, 5), u"Pesetas");
    EXPECT_EQ(grid2->textAt(2, 5), u"1.000");

    // 1000,4 pesetas is saved as a whole 1000. Its euros are worked out from that at 166,386: 1000
    // / 166,386 ≈ 6,0101, kept as 6,01.
    typeDefinition(QStringLiteral("05/03/2004"), QStringLiteral("2"), QStringLiteral("LUZ"),
                   QStringLiteral("Semanal"), QStringLiteral("1000,4"));
    EXPECT_EQ(labelOf(edit("cantidad"))->text(), u"Pesetas");
    test::click(button("SSCommand2"));
    const books::PeriodicDefinition saved = books::ReadDefinitions(state.company->db()).back();
    EXPECT_EQ(saved.pesetas, 1000);
    EXPECT_EQ(saved.euros, 6.01);
}

// A currency change while the window is open redraws both grids and the payment editor's caption.
// 10 euros show as 1.664 pesetas.
TEST_F(PeriodicWindow, FollowsACurrencyChange) {
    define(1, QDate(2004, 3, 5), 2, books::Period::Weekly, 10);
    ASSERT_NE(open(), nullptr);
    setWorkingCurrency(QStringLiteral("P"));
    EXPECT_EQ(grid1->textAt(0, 6), u"Pesetas");
    EXPECT_EQ(grid1->textAt(1, 6), u"1.664");
    EXPECT_EQ(grid2->textAt(1, 5), u"1.664");
    EXPECT_EQ(labelOf(edit("impor2"))->text(), u"Pesetas");
}

// Even with no definitions, each grid shows one blank row, 8 and 7 cells wide.
TEST_F(PeriodicWindow, ANewDefinitionWritesItsWholeSchedule) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(row(grid1, 1), QStringList(8, QString()));
    EXPECT_EQ(row(grid2, 1), QStringList(7, QString()));

    // Añadir offers code 1, locked, with one monthly payment of 0,00 and Option2 checked. Only the
    // save button, not borrar, is usable.
    test::click(button("Añadir"));
    EXPECT_EQ(window->state(), State::NewDefinition);
    EXPECT_EQ(controls(), (Controls{false, true, false, false, false}));
    EXPECT_TRUE(button("SSCommand2")->isEnabled());
    EXPECT_FALSE(button("borrar")->isEnabled());
    EXPECT_EQ(edit("Codigo")->text(), u"1");
    EXPECT_FALSE(edit("Codigo")->isEnabled());
    EXPECT_EQ(tipo()->currentText(), u"Mensual");
    EXPECT_EQ(edit("pagos")->text(), u"1");
    EXPECT_EQ(edit("cantidad")->text(), u"0,00");
    EXPECT_TRUE(option("Option2")->isChecked());
    // The start date box offers today when it is entered empty.
    EXPECT_TRUE(edit("Fecha")->hasFocus());
    EXPECT_EQ(edit("Fecha")->text(), widgets::TodayText());

    test::typeInto(edit("Fecha"), QStringLiteral("30/01/2004"));
    test::typeInto(edit("pagos"), QStringLiteral("4"));
    test::typeInto(combo("DBCombo1")->lineEdit(), QStringLiteral("ALQ"));
    // Choosing the concept fills the description from it, trailing blanks gone; the user can then
    // type over it.
    EXPECT_EQ(edit("descri")->text(), u"Alquiler del piso");
    test::typeInto(edit("descri"), QStringLiteral("Piso de la playa"));
    test::typeInto(edit("cantidad"), QStringLiteral("10"));
    // Option1 makes the kind I, as the saved row shows.
    test::click(option("Option1"));
    test::click(button("SSCommand2"));

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(window->state(), State::Browsing);
    EXPECT_EQ(controls(), Browsing);
    EXPECT_EQ(row(grid1, 1), (QStringList{"1", "30/01/2004", "4", "ALQ", "Piso de la playa",
                                          "Mensual", "10,00", "I"}));
    EXPECT_EQ(column(grid2, 1), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(grid2, 2),
              (QStringList{"30/01/2004", "28/02/2004", "30/03/2004", "30/04/2004"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun WHERE cantidad = 1664 AND "
                                    "euro = 10 AND ingas = 'I' AND Descri = 'Piso de la playa'")),
              4);
}

TEST_F(PeriodicWindow, TypingIntoAFieldReplacesWhatItOffers) {
    // The boxes come filled (today, one payment, no amount); what the user types over them
    // takes their place instead of being added to them, or dropped at the date's ten characters.
    define(1, QDate(2004, 1, 30), 4, books::Period::Monthly);
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    ASSERT_TRUE(edit("Fecha")->hasFocus());
    test::typeAtFocus(QStringLiteral("01/10/2026\n12\nLUZ\n"));
    EXPECT_EQ(edit("Fecha")->text(), u"01/10/2026");
    EXPECT_EQ(edit("pagos")->text(), u"12");
    test::focusOn(edit("cantidad"));
    test::typeAtFocus(QStringLiteral("50"));
    EXPECT_EQ(edit("cantidad")->text(), u"50");
    // SSCommand5 backs out to browsing, as it does in AnOpenedDefinitionCanOnlyBeDeleted, so grid2
    // can be double-clicked next.
    test::click(button("SSCommand5"));

    // Opening a payment puts the focus in its date; its date and amount boxes follow the same
    // replace-on-type rule.
    test::doubleClickRow(*grid2, 2);
    ASSERT_TRUE(edit("fecha2")->hasFocus());
    test::typeAtFocus(QStringLiteral("27/02/2004"));
    EXPECT_EQ(edit("fecha2")->text(), u"27/02/2004");
    test::focusOn(edit("impor2"));
    test::typeAtFocus(QStringLiteral("12,5"));
    EXPECT_EQ(edit("impor2")->text(), u"12,5");
}

// What is typed into a new definition, and what the user is told instead of saving it.
struct Refusal {
    // name becomes the case's name, through NameOfCase and PrintTo.
    const char* name;
    const char* start;
    const char* payments;
    const char* period;
    // The messages expected, in the order shown.
    QStringList said;
};
void PrintTo(const Refusal& c, std::ostream* out) {
    *out << c.name;
}

class Refusals : public PeriodicWindow, public ::testing::WithParamInterface<Refusal> {};

// Each refused save leaves both tables empty. It also sends the window back to browsing, not to
// the typed fields.
TEST_P(Refusals, WriteNothingAndGoBackToTheLists) {
    const Refusal& c = GetParam();
    ASSERT_NE(open(), nullptr);
    typeDefinition(QString::fromUtf8(c.start), QString::fromUtf8(c.payments), QStringLiteral("ALQ"),
                   QString::fromUtf8(c.period), QStringLiteral("10"));
    messages.clear(); // leaving the period list may have spoken already
    test::click(button("SSCommand2"));
    EXPECT_EQ(messages.texts(), c.said);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM period")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun")), 0);
    EXPECT_EQ(window->state(), State::Browsing);
    EXPECT_EQ(controls(), Browsing);
}

// Shown when the number of payments is not accepted.
const QString NoCount = QStringLiteral("Introduzca numero de Gas/ing");
// Shown when a yearly schedule cannot start on the date given.
const QString NoYears = QStringLiteral("No puede calcular anualidades sobre esta fecha");
// Shown for monthly-type schedules, quarterly included, that cannot start on the date given.
const QString NoMonths = QStringLiteral("No puede calcular mensualidades sobre esta fecha");

// The count must be a plain positive whole number: a sign, leading blank, zero, leading zero or
// fraction is refused, and so are 1201 weekly payments. BothAtOnce shows the count message comes
// before the date one when both apply.
INSTANTIATE_TEST_SUITE_P(
    PeriodicWindow, Refusals,
    ::testing::Values(Refusal{"Negative", "05/03/2004", "-3", "Mensual", {NoCount}},
                      Refusal{"ALeadingBlank", "05/03/2004", " 7", "Mensual", {NoCount}},
                      Refusal{"ZeroPayments", "05/03/2004", "0", "Mensual", {NoCount}},
                      Refusal{"ALeadingZero", "05/03/2004", "05", "Mensual", {NoCount}},
                      Refusal{"AFraction", "05/03/2004", "2,5", "Mensual", {NoCount}},
                      Refusal{"PastTheLimit", "05/03/2004", "1201", "Semanal", {NoCount}},
                      Refusal{"YearlyOn29February", "29/02/2004", "3", "Anual", {NoYears}},
                      Refusal{"MonthlyOnThe31st", "31/01/2004", "3", "Mensual", {NoMonths}},
                      Refusal{"BothAtOnce", "31/03/2004", "0", "Trimestral", {NoCount, NoMonths}}),
    NameOfCase());

// The 31st only blocks month-based periods; weekly payments step seven days: 31/01, 07/02, 14/02.
TEST_F(PeriodicWindow, AWeeklyScheduleMayStartOnThe31st) {
    ASSERT_NE(open(), nullptr);
    typeDefinition(QStringLiteral("31/01/2004"), QStringLiteral("3"), QStringLiteral("LUZ"),
                   QStringLiteral("Semanal"), QStringLiteral("25"));
    test::click(button("SSCommand2"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(column(grid2, 2), (QStringList{"31/01/2004", "07/02/2004", "14/02/2004"}));
}

// The start date is checked on leaving the period list, not only on save. The focus goes back to
// Fecha and the window stays in NewDefinition.
TEST_F(PeriodicWindow, LeavingThePeriodChecksTheStartDateAndSendsTheUserBackToIt) {
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    test::typeInto(edit("Fecha"), QStringLiteral("29/02/2004"));
    choose(tipo(), QStringLiteral("Anual"));
    test::focusOn(edit("cantidad"));
    EXPECT_EQ(messages.texts(), QStringList{NoYears});
    EXPECT_TRUE(edit("Fecha")->hasFocus());
    EXPECT_EQ(window->state(), State::NewDefinition);

    // Put right, the same move says nothing.
    messages.clear();
    // 28/02 is accepted for yearly payments, so the focus moves on to the amount.
    test::typeInto(edit("Fecha"), QStringLiteral("28/02/2004"));
    choose(tipo(), QStringLiteral("Anual"));
    test::focusOn(edit("cantidad"));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(edit("cantidad")->hasFocus());
}

// Each field holds the focus, keeping its text, until it is valid; each refusal shows one message.
TEST_F(PeriodicWindow, FieldsKeepTheFocusUntilTheyHoldWhatTheyMust) {
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    // A short date is read and written out; an impossible one is refused as typed.
    test::typeInto(edit("Fecha"), QStringLiteral("1/2/2004"));
    test::focusOn(edit("pagos"));
    // A short date is rewritten in full, day and month padded to two digits.
    EXPECT_EQ(edit("Fecha")->text(), u"01/02/2004");
    EXPECT_TRUE(edit("pagos")->hasFocus());
    test::typeInto(edit("Fecha"), QStringLiteral("31/02/2004"));
    test::focusOn(edit("pagos"));
    EXPECT_EQ(edit("Fecha")->text(), u"31/02/2004");
    EXPECT_TRUE(edit("Fecha")->hasFocus());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().startsWith(u"«31/02/2004» no es una fecha válida."))
        << messages.last().toStdString();
    messages.clear();
    // Left in the box without moving on, so no check runs and no message is expected for it.
    test::typeInto(edit("Fecha"), QStringLiteral("01022004"));

    test::typeInto(edit("pagos"), QStringLiteral("doce"));
    test::focusOn(edit("cantidad"));
    EXPECT_TRUE(edit("pagos")->hasFocus());
    test::typeInto(edit("pagos"), QStringLiteral("12"));
    test::typeInto(edit("cantidad"), QStringLiteral("diez"));
    test::focusOn(edit("descri"));
    EXPECT_TRUE(edit("cantidad")->hasFocus());
    EXPECT_EQ(edit("cantidad")->text(), u"diez");
    // Each number refused says how to type one.
    const QStringList said = messages.texts();
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].startsWith(u"«doce» no es un número válido.")) << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith(u"«diez» no es un número válido.")) << said[1].toStdString();
}

// Double-clicking a definition opens it for deletion only: the save button is off and borrar on.
// Its date appears with dashes, unlike the slashes in the grid.
TEST_F(PeriodicWindow, AnOpenedDefinitionCanOnlyBeDeleted) {
    define(1, QDate(2004, 1, 30), 4, books::Period::Monthly, 10, QStringLiteral("LUZ"),
           books::EntryKind::Income);
    ASSERT_NE(open(), nullptr);
    test::doubleClickRow(*grid1, 1);
    EXPECT_EQ(window->state(), State::DefinitionOpened);
    EXPECT_EQ(controls(), (Controls{false, true, false, false, false}));
    EXPECT_FALSE(button("SSCommand2")->isEnabled());
    EXPECT_TRUE(button("borrar")->isEnabled());
    EXPECT_EQ(edit("Codigo")->text(), u"1");
    EXPECT_EQ(edit("Fecha")->text(), u"30-01-2004");
    EXPECT_EQ(edit("pagos")->text(), u"4");
    EXPECT_EQ(combo("DBCombo1")->code(), u"LUZ");
    EXPECT_EQ(edit("descri")->text(), u"Recibo de la luz"); // the concept's, not the definition's
    EXPECT_EQ(tipo()->currentText(), u"Mensual");
    EXPECT_EQ(edit("cantidad")->text(), u"10,00");
    EXPECT_TRUE(option("Option1")->isChecked());
    EXPECT_TRUE(edit("Fecha")->hasFocus());

    // Backing out with SSCommand5 returns to browsing and leaves all four payments in place.
    test::click(button("SSCommand5"));
    EXPECT_EQ(controls(), Browsing);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun")), 4);
}

// The three schedules hold 4 + 3 + 6 = 13 payments. Deleting the third takes its 6, leaving 7, and
// the posted entry in apuntes is not touched.
TEST_F(PeriodicWindow, DeletingADefinitionTakesItsScheduleAndFreesTheHighestNumber) {
    define(1, QDate(2004, 1, 30), 4, books::Period::Monthly);
    define(2, QDate(2004, 3, 5), 3, books::Period::Weekly);
    define(3, QDate(2004, 3, 5), 6, books::Period::Monthly);
    addEntry(QStringLiteral("apuntes"), 1, QDate(2004, 2, 5), QStringLiteral("ALQ"),
             QStringLiteral("Posted before"), 1664, 10, QStringLiteral("G"));
    ASSERT_NE(open(), nullptr);
    test::doubleClickRow(*grid1, 3);
    test::click(button("borrar"));
    EXPECT_EQ(window->state(), State::Browsing);
    EXPECT_EQ(controls(), Browsing);
    EXPECT_EQ(column(grid1, 0), (QStringList{"1", "2"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun WHERE codigo = 3")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun")), 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM apuntes")), 1);

    // With definition 3 gone the highest code is 2, so the next definition is offered code 3
    // again.
    test::click(button("Añadir"));
    EXPECT_EQ(edit("Codigo")->text(), u"3");
    EXPECT_TRUE(button("SSCommand2")->isEnabled());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Double-clicking a payment opens it alone: bt2 is shown and usable, and its code and number are
// locked. Its description is the payment's own, not the concept's.
TEST_F(PeriodicWindow, OnePaymentIsChangedOnItsOwn) {
    define(1, QDate(2004, 1, 30), 4, books::Period::Monthly);
    ASSERT_NE(open(), nullptr);
    const QStringList first = row(grid2, 1);
    const QStringList third = row(grid2, 3);
    test::doubleClickRow(*grid2, 2);
    EXPECT_EQ(window->state(), State::EntryOpened);
    EXPECT_EQ(controls(), (Controls{false, true, true, true, false}));
    EXPECT_EQ(edit("cedi2")->text(), u"1");
    EXPECT_EQ(edit("Numero2")->text(), u"2");
    EXPECT_FALSE(edit("cedi2")->isEnabled());
    EXPECT_FALSE(edit("Numero2")->isEnabled());
    EXPECT_EQ(edit("fecha2")->text(), u"28-02-2004");
    EXPECT_EQ(combo("DBCombo2")->code(), u"ALQ");
    EXPECT_EQ(edit("descri2")->text(), u"Definición 1"); // the payment's own description
    EXPECT_EQ(edit("impor2")->text(), u"10,00");
    EXPECT_TRUE(option("Option3")->isChecked());
    EXPECT_TRUE(edit("fecha2")->hasFocus());

    test::typeInto(edit("fecha2"), QStringLiteral("27/02/2004"));
    test::typeInto(combo("DBCombo2")->lineEdit(), QStringLiteral("LUZ"));
    EXPECT_EQ(edit("descri2")->text(), u"Recibo de la luz");
    test::typeInto(edit("impor2"), QStringLiteral("12,5"));
    test::click(option("Option4"));
    // SSCommand1 saves just this payment. Its pesetas come from the euros: 12,5 × 166,386 =
    // 2079,825, stored as 2080. The other rows and the definition's amount stay as they were.
    test::click(button("SSCommand1"));

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(controls(), Browsing);
    EXPECT_EQ(row(grid2, 2),
              (QStringList{"1", "2", "27/02/2004", "LUZ", "Recibo de la luz", "12,50", "I"}));
    EXPECT_EQ(row(grid2, 1), first);
    EXPECT_EQ(row(grid2, 3), third);
    EXPECT_EQ(grid1->textAt(1, 6), u"10,00");
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM perapun WHERE numero = 2")),
              2080); // 12,5 euros at 166,386
}

// Borrar2 removes payment 2 without renumbering the rest. The definition stays, as the period
// count shows.
TEST_F(PeriodicWindow, DeletingOnePaymentLeavesItsGapAndItsFrameLocked) {
    define(1, QDate(2004, 1, 30), 4, books::Period::Monthly);
    ASSERT_NE(open(), nullptr);
    test::doubleClickRow(*grid2, 2);
    test::click(button("Borrar2"));
    EXPECT_EQ(window->state(), State::Browsing);
    EXPECT_EQ(column(grid2, 1), (QStringList{"1", "3", "4"}));
    // The payment's frame stays in view, locked, until the next click in the definitions.
    EXPECT_EQ(controls(), (Controls{true, false, true, false, true}));
    EXPECT_FALSE(edit("fecha2")->isEnabled());
    test::clickRow(*grid1, 1);
    EXPECT_EQ(controls(), Browsing);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM period")), 1);
}

// SSCommand3 drops the typed 99, so all four payments still hold 10 euros. The frame stays visible
// but locked, as after deleting a payment.
TEST_F(PeriodicWindow, CancellingAPaymentWritesNothing) {
    define(1, QDate(2004, 1, 30), 4, books::Period::Monthly);
    ASSERT_NE(open(), nullptr);
    test::doubleClickRow(*grid2, 3);
    test::typeInto(edit("impor2"), QStringLiteral("99"));
    test::click(button("SSCommand3"));
    EXPECT_EQ(window->state(), State::Browsing);
    EXPECT_EQ(controls(), (Controls{true, false, true, false, true}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun WHERE euro = 10")), 4);
}

// In an empty window both grids show a blank row. Double-clicking it only says nothing is selected
// and leaves the window browsing.
TEST_F(PeriodicWindow, ADoubleClickOnAnEmptyRowOpensNothing) {
    ASSERT_NE(open(), nullptr);
    for (widgets::Grid* grid : {grid1, grid2}) {
        messages.clear();
        test::doubleClickRow(*grid, 1);
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("NO ha seleccionado ningun registro")});
        EXPECT_EQ(window->state(), State::Browsing);
        EXPECT_EQ(controls(), Browsing);
    }
}

// A definition typed halfway is dropped when another window is activated and this one comes back.
// The lists are then read again, now including a definition saved behind the window's back.
TEST_F(PeriodicWindow, ComingBackToTheWindowDropsAnEditAndReadsTheListsAfresh) {
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    test::typeInto(edit("Fecha"), QStringLiteral("05/03/2004"));
    ASSERT_EQ(window->state(), State::NewDefinition);

    auto* other = new widgets::ChildWindow(env, QStringLiteral("otra"), QStringLiteral("Otra"));
    workspace->add(other);
    test::settle();
    define(1, QDate(2004, 1, 30), 2, books::Period::Monthly);
    workspace->activate(window);
    test::settle();
    EXPECT_EQ(window->state(), State::Browsing);
    EXPECT_EQ(controls(), Browsing);
    // After coming back the period list reads Semanal, while Añadir offers Mensual.
    EXPECT_EQ(tipo()->currentText(), u"Semanal");
    EXPECT_EQ(column(grid1, 0), QStringList{"1"});
    EXPECT_EQ(column(grid2, 2), (QStringList{"30/01/2004", "28/02/2004"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM period")), 1);
}

// The close box is there while a definition or a payment is being typed: it asks first; "No"
// keeps what was typed, "Sí" closes and stores nothing.
TEST_F(PeriodicWindow, ClosingTheWindowMidEditAsksBeforeTheTypingIsLost) {
    // The same close sequence runs for each of the three editing states. Each pass opens the
    // window again, since the pass before closed it.
    define(1, QDate(2004, 1, 30), 2, books::Period::Monthly);
    const auto startAdding = [&] { test::click(button("Añadir")); };
    const auto openDefinition = [&] { test::doubleClickRow(*grid1, 1); };
    const auto openPayment = [&] { test::doubleClickRow(*grid2, 1); };
    // std::function gives the three different lambda types one element type for the braced list.
    for (const auto& [begin, pending] :
         {std::pair{std::function<void()>(startAdding), State::NewDefinition},
          std::pair{std::function<void()>(openDefinition), State::DefinitionOpened},
          std::pair{std::function<void()>(openPayment), State::EntryOpened}}) {
        SCOPED_TRACE(int(pending));
        ASSERT_NE(open(), nullptr);
        begin();
        ASSERT_EQ(window->state(), pending);
        // The payment editor has its own description box, descri2.
        QLineEdit* typed = pending == State::EntryOpened ? edit("descri2") : edit("descri");
        test::typeInto(typed, QStringLiteral("A medio escribir"));
        messages.clear();

        // The answer is queued before closing so the question finds it when it is asked.
        messages.answers.enqueue(widgets::Answer::No);
        window->parentWidget()->close();
        test::settle();
        ASSERT_EQ(messages.texts(),
                  QStringList{QStringLiteral("¿Desea salir sin guardar los cambios?")});
        EXPECT_EQ(messages.shown.last().buttons, widgets::Buttons::YesNo);
        EXPECT_EQ(workspace->openCount(), 1);
        EXPECT_EQ(window->state(), pending);
        EXPECT_EQ(typed->text(), u"A medio escribir");

        messages.clear();
        messages.answers.enqueue(widgets::Answer::Yes);
        window->parentWidget()->close();
        test::settle();
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("¿Desea salir sin guardar los cambios?")});
        EXPECT_EQ(workspace->openCount(), 0);
        // Only the definition saved by define() remains, and no row carries the half-typed
        // description.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM period")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun WHERE Descri = "
                                        "'A medio escribir'")),
                  0);
    }
}

// With nothing being typed there is nothing to lose, so no question is asked.
TEST_F(PeriodicWindow, WhileBrowsingTheWindowClosesWithoutAsking) {
    ASSERT_NE(open(), nullptr);
    messages.clear();
    window->parentWidget()->close();
    test::settle();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(workspace->openCount(), 0);
}

// With a decimal-point setting, 1,234.5 is read with a comma thousands separator and a point for
// cents, and written back as 1,234.50.
TEST_F(PeriodicWindow, OnAnEnglishSystemAmountsTakeADecimalPoint) {
    state.regional.set(regional::Settings::DecimalPoint());
    ASSERT_NE(open(), nullptr);
    typeDefinition(QStringLiteral("05/03/2004"), QStringLiteral("2"), QStringLiteral("ALQ"),
                   QStringLiteral("Semanal"), QStringLiteral("1,234.5"));
    test::click(button("SSCommand2"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(grid1->textAt(1, 6), u"1,234.50");
    EXPECT_EQ(column(grid2, 2), (QStringList{"05/03/2004", "12/03/2004"}));
}

} // namespace

namespace {

// number() reads the first field as a double so cents can be compared exactly.
class PeriodicWindowOnSystem : public PeriodicWindow,
                               public ::testing::WithParamInterface<test::SystemLanguage> {
protected:
    double number(const QString& sql) {
        return state.company->db().OpenRecordset(sql).Fields(0).Number();
    }
};

// A schedule's amount, and one payment's, keep the cents typed, whatever the C library's
// locale; an amount with a separator out of place is refused as typed and saves nothing.
TEST_P(PeriodicWindowOnSystem, AmountsKeepTheirCents) {
    const test::SystemLanguage& system = GetParam();
    test::UnderSystemLanguage under(system);
    ASSERT_NE(open(), nullptr);
    typeDefinition(QStringLiteral("30/01/2004"), QStringLiteral("3"), QStringLiteral("ALQ"),
                   QStringLiteral("Mensual"), test::AsTypedOn(system, QStringLiteral("74.50")));
    test::click(button("SSCommand2"));
    EXPECT_EQ(window->state(), State::NewDefinition);
    EXPECT_EQ(edit("cantidad")->text(), test::AsTypedOn(system, QStringLiteral("74.50")));
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun")), 0);

    // The amount in the right form saves 1000,5 euros on every payment, as MIN and MAX agree.
    test::typeInto(edit("cantidad"), test::AsTypedOn(system, QStringLiteral("1.000,50")));
    test::click(button("SSCommand2"));
    EXPECT_EQ(window->state(), State::Browsing);
    EXPECT_EQ(number(QStringLiteral("SELECT MIN(euro) FROM perapun")), 1000.5);
    EXPECT_EQ(number(QStringLiteral("SELECT MAX(euro) FROM perapun")), 1000.5);
    EXPECT_EQ(grid1->textAt(1, 6), test::AsWrittenOn(system, QStringLiteral("1.000,50")));

    // Changing payment 2 to 12,5 euros stores 2080 pesetas (12,5 × 166,386 = 2079,825) whatever
    // the system language.
    test::doubleClickRow(*grid2, 2);
    test::typeInto(edit("impor2"), test::AsTypedOn(system, QStringLiteral("12,5")));
    test::click(button("SSCommand1"));
    EXPECT_EQ(window->state(), State::Browsing);
    EXPECT_EQ(number(QStringLiteral("SELECT euro FROM perapun WHERE numero = 2")), 12.5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM perapun WHERE numero = 2")), 2080);
}

// Runs the cents test once for each language in test::SystemLanguages, each case named by
// NameOfSystem.
INSTANTIATE_TEST_SUITE_P(Systems, PeriodicWindowOnSystem,
                         ::testing::ValuesIn(test::SystemLanguages), test::NameOfSystem());

} // namespace
