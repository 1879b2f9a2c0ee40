/*
 * Drives the journal entry window through its own widgets, as a user would, and checks both what
 * the window shows and what ends up in the apuntes table. The fixture seeds two concepts, opens
 * the window through the workspace and keeps pointers to its named controls. Helpers add entries
 * either straight into the database or through the Añadir and Acept buttons, and read rows back
 * from the table or from the grid. The tests cover entry numbering, the working currency, how
 * dates and amounts are read, focus and keys, which controls each mode enables, changes made by
 * other windows, journals longer than one read block, regional settings and undo. Every test must
 * call open() before using the control pointers, which stay null until a window opens.
 */
#include "PinnedSettings.h"
#include "SystemLocale.h"
#include "WindowFixture.h"

#include "books/Undo.h"
#include "data/Regional.h"
#include "documents/DocumentsWindow.h"
#include "documents/PictureBox.h"
#include "journal/ConceptsWindow.h"
#include "journal/EntryWindow.h"
#include "widgets/ConceptCombo.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::journal;
using widgets::Grid;

namespace {

// The entry window on company 1 (euros at 166,386) with two concepts.
class EntryWindowTest : public test::WindowFixture {
protected:
    // The trailing spaces in LUZ's description are part of the data: the first-entry test expects
    // "Recibo de la luz" to be stored without them, so the description the window proposes must
    // come out trimmed.
    EntryWindowTest() {
        addConcept(QStringLiteral("LUZ"), QStringLiteral("Recibo de la luz  "));
        addConcept(QStringLiteral("NOM"), QStringLiteral("Nómina"));
    }

    // The values go in by position, code first and description second, so they must match the
    // column order of Conceptos.
    void addConcept(const QString& code, const QString& description) {
        state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                                    {code, description});
    }
    // Each entry made here is dated 1 February 2003 under concept LUZ, with 1664 pesetas beside 10
    // euros. At 166,386 pesetas to the euro these agree: 10 × 166,386 = 1663,86, which rounds to
    // 1664. The kind defaults to "G".
    void addJournal(qint64 number, const QString& description = QStringLiteral("Apunte"),
                    const QString& kind = QStringLiteral("G")) {
        addEntry(QStringLiteral("apuntes"), number, QDate(2003, 2, 1), QStringLiteral("LUZ"),
                 description, 1664, 10, kind);
    }

    // Returns null when the window refuses to open, for example when there are no concepts. In
    // that case the control pointers keep their old values, so callers check the result before
    // using them.
    EntryWindow* open() {
        window = workspace->open<EntryWindow>(env);
        test::settle();
        if (window) {
            grid = control<Grid>("Grid1");
            fecha = control<QLineEdit>("Fecha");
            combo = control<widgets::ConceptCombo>("DBCombo1");
            text3 = control<QLineEdit>("Text3");
            text4 = control<QLineEdit>("Text4");
            option1 = control<QRadioButton>("Option1");
            option2 = control<QRadioButton>("Option2");
        }
        return window;
    }
    // A control of the entry window (other windows have their own "Salir").
    template <class W> W* control(const char* name) const {
        // findChild searches every descendant of this window, so a name such as "Salir" never
        // resolves to a button of another open window.
        return window->findChild<W*>(QString::fromUtf8(name));
    }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }

    // Adds an entry through the window as a user does.
    void addThroughWindow(const QString& date, const QString& code, const QString& amount) {
        // The steps run in a fixed order. Añadir puts the window into Adding mode. The date comes
        // next. Then the concept code, which proposes its description. Then the amount, and
        // finally Acept saves. The description itself is never typed here, so it is always the one
        // the concept proposed.
        test::click(button("Añadir"));
        test::typeInto(fecha, date);
        test::typeInto(combo->lineEdit(), code);
        test::typeInto(text4, amount);
        test::click(button("Acept"));
    }

    // The fields follow the column order that SELECT * returns for apuntes: number, date, concept
    // code, description, pesetas, euros, kind and picture path.
    struct Stored {
        qint64 number;
        QDate date;
        QString code, description;
        double pesetas, euros;
        QString kind, path;
    };
    // A missing entry is recorded as a test failure but the test goes on; the caller then receives
    // a default Stored whose fields compare unequal to any expected entry.
    Stored stored(qint64 number) {
        auto rs = state.company->db().OpenRecordset(
            QStringLiteral("SELECT * FROM apuntes WHERE apunte = ?"), data::RecordsetType::Dynaset,
            {number});
        EXPECT_FALSE(rs.Eof()) << "entry " << number;
        if (rs.Eof())
            return {};
        return {rs.Fields(0).Integer(), rs.Fields(1).Date(),   rs.Fields(2).Text(),
                rs.Fields(3).Text(),    rs.Fields(4).Number(), rs.Fields(5).Number(),
                rs.Fields(6).Text(),    rs.Fields(7).Text()};
    }
    // Tests that store nothing expect 0 from this, so a maximum over an empty table is read as 0.
    qint64 highestNumber() {
        return state.company->db()
            .OpenRecordset(QStringLiteral("SELECT MAX(apunte) FROM apuntes"))
            .Fields(0)
            .Integer();
    }
    // Row 0 of the grid is the heading row, so entries start at row 1 and row r holds the r-th
    // newest entry.
    QStringList gridRow(int row) const {
        QStringList cells;
        for (int c = 0; c < grid->Cols(); ++c)
            cells.append(grid->textAt(row, c));
        return cells;
    }

    // These stay null until open() finds a window. Each one points at the control of that name
    // inside the current window.
    EntryWindow* window = nullptr;
    Grid* grid = nullptr;
    QLineEdit* fecha = nullptr;
    widgets::ConceptCombo* combo = nullptr;
    QLineEdit* text3 = nullptr;
    QLineEdit* text4 = nullptr;
    QRadioButton* option1 = nullptr;
    QRadioButton* option2 = nullptr;
};

// With the Conceptos table emptied, the window shows one message, open() returns null and the
// workspace is left with no open window.
TEST_F(EntryWindowTest, WithoutConceptsItDoesNotOpenAndSendsTheUserToThem) {
    state.company->db().Execute(QStringLiteral("DELETE FROM Conceptos"));
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Debe dar de alta Conceptos")});
    EXPECT_EQ(workspace->openCount(), 0);
}

// An empty journal still shows one blank row under the headings, so the grid has 2 rows. The
// column widths are checked to within 15 units, so a small change in rendering does not break the
// test.
TEST_F(EntryWindowTest, AnEmptyJournalIsAnnouncedOnceAndHasNothingToSelect) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Contabilidad Vacia. Introduzca Apuntes")});
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(gridRow(0),
              (QStringList{"Apunte", "Fecha", "Conc.", "Descripcion Apunte", "Importe", "I"}));
    EXPECT_EQ(gridRow(1), QStringList(6, QString()));
    const int widths[] = {654, 1300, 654, 3500, 1300, 200};
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(grid->ColWidth(c), widths[c], 15) << "column " << c;

    // Double-clicking the blank row must not start a change. The window says no record is
    // selected, stays in Browsing and keeps the grid enabled.
    messages.clear();
    test::doubleClickRow(*grid, 1);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("NO ha seleccionado ningun registro")});
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Browsing);
    EXPECT_TRUE(grid->isEnabled());
}

TEST_F(EntryWindowTest, TheGridListsTheJournalNewestFirstInTheWorkingCurrency) {
    struct Case {
        const char* currency;
        const char* heading;
        const char* amount;
    };
    // Each case is a working currency, the heading it gives the amount column and label, and how
    // 10 euros (1664 pesetas) is written: euros with two decimals, pesetas with a thousands dot
    // and no decimals.
    for (const Case& c : {Case{"E", "Importe", "10,00"}, Case{"P", "Pesetas", "1.664"}}) {
        setWorkingCurrency(QString::fromLatin1(c.currency));
        // The journal is emptied and refilled for each case, and the window is unloaded at the
        // end, so each pass opens a fresh window under the new currency.
        state.company->db().Execute(QStringLiteral("DELETE FROM apuntes"));
        addJournal(1);
        addJournal(2, QStringLiteral("Segundo"), QStringLiteral("I"));
        addJournal(40000, QStringLiteral("Tercero"));
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(control<QLabel>("Label3")->text(), QLatin1String(c.heading));
        EXPECT_EQ(grid->Rows(), 4);
        EXPECT_EQ(grid->textAt(0, 4), QLatin1String(c.heading));
        // Entry 40000 is the newest, so it takes row 1; entries 2 and 1 follow in rows 2 and 3,
        // and entry 2 keeps its kind "I".
        EXPECT_EQ(gridRow(1),
                  (QStringList{"40000", "01/02/2003", "LUZ", "Tercero", c.amount, "G"}));
        EXPECT_EQ(grid->textAt(2, 0), u"2");
        EXPECT_EQ(grid->textAt(2, 5), u"I");
        EXPECT_EQ(grid->textAt(3, 0), u"1");
        window->unload();
        test::settle();
    }
}

// With an empty journal the first number is 1. The 10 euros typed are stored with their
// conversion, 10 × 166,386 = 1663,86, kept as 1664 pesetas. The description comes from the
// concept, and the picture path is empty.
TEST_F(EntryWindowTest, TheFirstEntryGetsOneAndKeepsTheTypedAmountAndItsConversion) {
    ASSERT_NE(open(), nullptr);
    addThroughWindow(QStringLiteral("01/02/2003"), QStringLiteral("LUZ"), QStringLiteral("10"));
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Browsing);
    const Stored e = stored(1);
    EXPECT_EQ(e.date, QDate(2003, 2, 1));
    EXPECT_EQ(e.code, u"LUZ");
    EXPECT_EQ(e.description, u"Recibo de la luz");
    EXPECT_DOUBLE_EQ(e.euros, 10);
    EXPECT_DOUBLE_EQ(e.pesetas, 1664);
    EXPECT_EQ(e.kind, u"G");
    EXPECT_EQ(e.path, u"");
    EXPECT_EQ(gridRow(1),
              (QStringList{"1", "01/02/2003", "LUZ", "Recibo de la luz", "10,00", "G"}));
}

// In pesetas the amount box starts at "0" rather than "0,00". The 1000 pesetas typed are kept
// exactly, and euros = 1000 / 166,386 = 6,0101…, stored as 6.01. Checking Option1 stores kind "I".
TEST_F(EntryWindowTest, PesetasAreKeptAsTypedAndEurosRoundedToCents) {
    setWorkingCurrency(QStringLiteral("P"));
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    EXPECT_EQ(text4->text(), u"0");
    test::typeInto(fecha, QStringLiteral("01/02/2003"));
    test::typeInto(text3, QStringLiteral("Paga"));
    test::typeInto(text4, QStringLiteral("1.000"));
    test::click(option1);
    test::click(button("Acept"));
    const Stored e = stored(1);
    EXPECT_DOUBLE_EQ(e.pesetas, 1000);
    EXPECT_DOUBLE_EQ(e.euros, 6.01);
    EXPECT_EQ(e.kind, u"I");
    EXPECT_EQ(grid->textAt(1, 4), u"1.000");
}

TEST_F(EntryWindowTest, NumbersFollowTheHistoryAndTheHighestDeletedNumberIsReused) {
    // Forty entries from an earlier year sit in the history table hisapun, so numbering must take
    // them into account even though the journal itself is empty.
    for (int n = 1; n <= 40; ++n)
        addEntry(QStringLiteral("hisapun"), n, QDate(2002, 1, 1), QStringLiteral("LUZ"),
                 QStringLiteral("Pasado"), 1664, 10, QStringLiteral("G"));
    ASSERT_NE(open(), nullptr);
    addThroughWindow(QStringLiteral("01/02/2003"), QStringLiteral("LUZ"), QStringLiteral("10"));
    addThroughWindow(QStringLiteral("02/02/2003"), QStringLiteral("NOM"), QStringLiteral("20"));
    // The new entries follow the history at 41 and 42, and 42, the newest, is in row 1.
    EXPECT_EQ(highestNumber(), 42);
    EXPECT_EQ(grid->textAt(1, 0), u"42");

    test::doubleClickRow(*grid, 1);
    ASSERT_EQ(window->mode(), EntryWindow::Mode::Modifying);
    // Deleting 42 brings the highest number back to 41, and the next entry reuses 42. Numbers
    // therefore come from the current highest number, not from a counter that only grows.
    test::click(button("Borrar"));
    EXPECT_EQ(highestNumber(), 41);
    addThroughWindow(QStringLiteral("03/02/2003"), QStringLiteral("LUZ"), QStringLiteral("5"));
    EXPECT_EQ(highestNumber(), 42);
    EXPECT_EQ(stored(42).date, QDate(2003, 2, 3));
}

// 32767 is the largest signed 16-bit value. The next entry must be 32768, and changing it must
// leave entry 32767 untouched.
TEST_F(EntryWindowTest, NumbersGoPastTheSixteenBitRange) {
    addJournal(32767);
    ASSERT_NE(open(), nullptr);
    addThroughWindow(QStringLiteral("01/02/2003"), QStringLiteral("LUZ"), QStringLiteral("10"));
    EXPECT_EQ(highestNumber(), 32768);
    // Row 1 holds the newest entry, 32768, so its amount becomes 12,5 euros while entry 32767
    // keeps its 10.
    test::doubleClickRow(*grid, 1);
    test::typeInto(text4, QStringLiteral("12,5"));
    test::click(button("Acept"));
    EXPECT_DOUBLE_EQ(stored(32768).euros, 12.5);
    EXPECT_DOUBLE_EQ(stored(32767).euros, 10);
}

// After decades of entries a number has seven digits: the number column shows it whole, the
// moment it appears, and never narrower than it was.
TEST_F(EntryWindowTest, TheNumberColumnWidensToShowTheHighestNumberWhole) {
    addJournal(5);
    ASSERT_NE(open(), nullptr);
    const int narrow = grid->columnWidth(0);
    // A number fits when its text width plus a 4-pixel margin is under the cell width. The model
    // index uses row - 1 because the heading row, row 0 of the grid, is not a row of the model.
    auto fits = [&](int row) {
        const QString text = grid->textAt(row, 0);
        return grid->fontMetrics().horizontalAdvance(text) <
               grid->visualRect(grid->model().index(row - 1, 0)).width() - 4;
    };
    EXPECT_TRUE(fits(1));

    // Opening another window takes the entry window out of focus. The seven-digit entry is added
    // meanwhile and appears only when the entry window is activated again.
    ASSERT_NE(workspace->open<ConceptsWindow>(env), nullptr);
    addJournal(1234567);
    workspace->activate(window);
    test::settle();
    EXPECT_EQ(grid->textAt(1, 0), u"1234567");
    EXPECT_TRUE(fits(1));
    // The column may grow but never shrink below the width it had before.
    EXPECT_GE(grid->columnWidth(0), narrow);
}

// Opening an entry for a change shows what it holds, its own description included; saving
// it untouched keeps that description. Choosing another concept proposes that one's.
TEST_F(EntryWindowTest, ChangingAnEntryShowsItsOwnDescriptionAndAnotherConceptProposesItsOwn) {
    // Entry 7 has its own description, different from its concept's, and kind "I", so the form
    // must show what the entry holds and not what the concept would propose.
    addJournal(7, QStringLiteral("Descripción antigua"), QStringLiteral("I"));
    ASSERT_NE(open(), nullptr);
    test::doubleClickRow(*grid, 1);
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Modifying);
    // The date box writes the date with dashes, while the grid writes it with slashes.
    EXPECT_EQ(fecha->text(), u"01-02-2003");
    EXPECT_EQ(combo->code(), u"LUZ");
    EXPECT_EQ(text3->text(), u"Descripción antigua");
    EXPECT_EQ(text4->text(), u"10,00");
    EXPECT_TRUE(option1->isChecked());
    EXPECT_TRUE(fecha->hasFocus());

    test::click(button("Acept"));
    const Stored e = stored(7);
    EXPECT_EQ(e.description, u"Descripción antigua");
    EXPECT_EQ(e.date, QDate(2003, 2, 1));
    EXPECT_EQ(e.kind, u"I");
    // Saving a change keeps the entry's number: no entry is added.
    EXPECT_EQ(highestNumber(), 7);

    test::doubleClickRow(*grid, 1);
    // Typing another valid code replaces the description with that concept's own, and both the new
    // code and the new description are saved.
    test::typeInto(combo->lineEdit(), QStringLiteral("NOM"));
    EXPECT_EQ(text3->text(), u"Nómina");
    test::click(button("Acept"));
    EXPECT_EQ(stored(7).description, u"Nómina");
    EXPECT_EQ(stored(7).code, u"NOM");
}

// How the change of the entry opened before ended.
struct EndOfAChange {
    // name labels the test case, button is the button that ends the change, and kept says whether
    // the changed description should remain in entry 2.
    const char* name;
    const char* button;
    bool kept;
};
// gtest calls this to print the parameter, so failures name the case instead of dumping bytes.
void PrintTo(const EndOfAChange& c, std::ostream* out) {
    *out << c.name;
}

class EntryWindowAfterAChange : public EntryWindowTest,
                                public ::testing::WithParamInterface<EndOfAChange> {};

// Entry 2's description is changed, the change saved or cancelled, then entry 5 of the same
// concept is opened: it shows its own description, and saving it never takes entry 2's text.
TEST_P(EntryWindowAfterAChange, TheNextEntryOpenedShowsItsOwnDescription) {
    addJournal(2, QStringLiteral("Dos"));
    addJournal(5, QStringLiteral("Cinco"));
    ASSERT_NE(open(), nullptr);
    // Entries are listed newest first, so entry 5 is in row 1 and entry 2 in row 2.
    ASSERT_EQ(grid->textAt(2, 0), u"2"); // newest first
    test::doubleClickRow(*grid, 2);
    ASSERT_EQ(text3->text(), u"Dos");
    test::typeInto(text3, QStringLiteral("Dos cambiado"));
    test::click(button(GetParam().button));
    ASSERT_EQ(window->mode(), EntryWindow::Mode::Browsing);

    test::doubleClickRow(*grid, 1);
    // Entry 5 shows "Cinco" and not entry 2's typed text, whether that text was saved or thrown
    // away.
    EXPECT_EQ(text3->text(), u"Cinco");
    test::typeInto(text4, QStringLiteral("20"));
    test::click(button("Acept"));
    EXPECT_EQ(stored(5).description, u"Cinco");
    EXPECT_DOUBLE_EQ(stored(5).euros, 20);
    // Only the Saved case keeps the change in entry 2; the Cancelled case leaves its original
    // text.
    EXPECT_EQ(stored(2).description, GetParam().kept ? u"Dos cambiado" : u"Dos");
}

// The third argument turns each parameter's name into the test-name suffix, giving Saved and
// Cancelled.
INSTANTIATE_TEST_SUITE_P(Journal, EntryWindowAfterAChange,
                         ::testing::Values(EndOfAChange{"Saved", "Acept", true},
                                           EndOfAChange{"Cancelled", "Cancela", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A code that names no concept leaves a description typed by the user in place; a valid code then
// replaces it with the concept's own.
TEST_F(EntryWindowTest, ACodeThatNamesNoConceptLeavesTheDescriptionTypedForThisEntry) {
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    test::typeInto(text3, QStringLiteral("Mi texto"));
    test::typeInto(combo->lineEdit(), QStringLiteral("XX"));
    EXPECT_EQ(text3->text(), u"Mi texto");
    test::typeInto(combo->lineEdit(), QStringLiteral("NOM"));
    EXPECT_EQ(text3->text(), u"Nómina");
}

// The description left from the entry saved before, or proposed by another concept, never
// goes with a code that names no concept.
TEST_F(EntryWindowTest, ACodeThatNamesNoConceptNeverKeepsTheDescriptionOfAnother) {
    ASSERT_NE(open(), nullptr);
    // A saved entry leaves its values in the form, so the next Añadir starts with "Nómina" already
    // in the description.
    addThroughWindow(QStringLiteral("01/02/2003"), QStringLiteral("NOM"), QStringLiteral("5"));
    ASSERT_EQ(stored(1).description, u"Nómina");
    test::click(button("Añadir"));
    ASSERT_EQ(text3->text(), u"Nómina") << "the fields start as the last entry left them";
    // Because "Nómina" came from a concept, an unknown code clears it instead of keeping it.
    // Likewise, LUZ's proposed description is cleared when QQ follows.
    test::typeInto(combo->lineEdit(), QStringLiteral("ZZ"));
    EXPECT_EQ(text3->text(), QString());
    test::typeInto(combo->lineEdit(), QStringLiteral("LUZ"));
    test::typeInto(combo->lineEdit(), QStringLiteral("QQ"));
    EXPECT_EQ(text3->text(), QString()) << "a concept's description goes with its code";
}

// Dates are read in the short forms people type and written out in full; what is no date
// (an impossible day included) is refused with a message, the text and the focus kept.
TEST_F(EntryWindowTest, TypedDatesAreReadInTheirShortFormsAndImpossibleOnesRefusedAsTyped) {
    ASSERT_NE(open(), nullptr);
    // Añadir puts the focus in the date box, fills it with today's date and selects all of it, so
    // the first key typed replaces it.
    test::click(button("Añadir"));
    EXPECT_TRUE(fecha->hasFocus());
    EXPECT_EQ(fecha->text(), widgets::TodayText()); // an empty date starts as today
    EXPECT_EQ(fecha->selectedText(), fecha->text());
    // The description is set directly rather than typed; a valid description keeps its own check
    // from stealing the focus while the dates are tested.
    text3->setText(QStringLiteral("Compra")); // the description's own check is passed

    struct Case {
        const char* typed;
        const char* shown; // nullptr: refused, kept as typed, and the focus stays
    };
    // Dates with slashes and day/month/year are written out with two digits each and a four-digit
    // year; two-digit years become 2003. A date typed with dashes is kept with dashes. 31/02 and
    // 29/02 do not exist in 2003, which is not a leap year; 32 is no day; "ayer" is no date.
    for (const Case& c : {Case{"1/2/2003", "01/02/2003"}, Case{"1/2/03", "01/02/2003"},
                          Case{"01022003", "01/02/2003"}, Case{"010203", "01/02/2003"},
                          Case{"01/02/2003", "01/02/2003"}, Case{"01-02-2003", "01-02-2003"},
                          Case{"31/02/2003", nullptr}, Case{"29/02/2003", nullptr},
                          Case{"32012003", nullptr}, Case{"ayer", nullptr}}) {
        // Leaving the date box is what runs its check, so each case moves the focus to the
        // description and then looks at where the focus ended up.
        messages.clear();
        test::typeInto(fecha, QString::fromLatin1(c.typed));
        test::focusOn(text3);
        if (c.shown) {
            EXPECT_EQ(fecha->text(), QLatin1String(c.shown)) << c.typed;
            EXPECT_TRUE(text3->hasFocus()) << c.typed;
            EXPECT_TRUE(messages.shown.isEmpty()) << c.typed;
        } else {
            EXPECT_EQ(fecha->text(), QLatin1String(c.typed)) << "never today's date instead";
            EXPECT_TRUE(fecha->hasFocus()) << c.typed;
            ASSERT_EQ(messages.shown.size(), 1) << c.typed;
            // The refusal shows examples of the accepted forms, so the user learns how to type the
            // date.
            EXPECT_TRUE(messages.last().contains(u"25/03/2026, 25/3/26 o 25032026"))
                << messages.last().toStdString();
        }
    }
    // "1/2/3" is read as 1 February 2003, and that is the date stored when the entry is saved.
    test::typeInto(fecha, QStringLiteral("1/2/3"));
    test::typeInto(text3, QStringLiteral("Compra"));
    test::click(button("Acept"));
    EXPECT_EQ(stored(1).date, QDate(2003, 2, 1));
}

// A user who tabs from the concept into the amount and types replaces the "0,00" there,
// whatever moved the selection meanwhile.
TEST_F(EntryWindowTest, AnAmountTypedAfterTabbingInReplacesTheZero) {
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    test::typeInto(fecha, QStringLiteral("01/02/2003"));
    test::focusOn(combo->lineEdit());
    // The first tab leaves the concept for the description and the second one reaches the amount
    // box, which holds "0,00".
    test::typeAtFocus(QStringLiteral("NOM\t\t"));
    ASSERT_TRUE(text4->hasFocus());
    ASSERT_EQ(text4->text(), u"0,00");
    // Without a selection, typing at position 0 would give "120,00". The window must still treat
    // the first key as replacing the zero, so the box reads "12".
    text4->deselect(); // as the trial saw it: the text there, nothing selected
    text4->setCursorPosition(0);
    test::typeAtFocus(QStringLiteral("12\n"));
    EXPECT_EQ(text4->text(), u"12");
    test::click(button("Acept"));
    EXPECT_DOUBLE_EQ(stored(1).euros, 12);
}

TEST_F(EntryWindowTest, EnterOnAGridRowOpensTheEntryAsADoubleClickDoes) {
    addJournal(1, QStringLiteral("Primero"));
    addJournal(2, QStringLiteral("Segundo"));
    ASSERT_NE(open(), nullptr);
    // Two Down keys move the current row to the second entry row. Enter there opens that row's
    // entry for change, as a double click would.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    test::settle();
    test::pressKey(grid, Qt::Key_Return);
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Modifying);
    EXPECT_EQ(text3->text(), u"Primero"); // the second row: entry 1, newest first
}

TEST_F(EntryWindowTest, EscCancelsTheEntryBeingTypedAndThenClosesTheWindow) {
    addJournal(1);
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    test::typeInto(text4, QStringLiteral("77"));
    messages.clear();
    // The first Esc ends the entry being added without saving it: the mode returns to Browsing,
    // the highest number is still 1 and the window stays open.
    test::pressKey(text4, Qt::Key_Escape);
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Browsing);
    EXPECT_EQ(highestNumber(), 1);
    EXPECT_EQ(workspace->openCount(), 1);
    // With nothing pending, the second Esc closes the window without asking anything.
    test::pressKey(QApplication::focusWidget(), Qt::Key_Escape);
    test::settle();
    EXPECT_EQ(workspace->openCount(), 0);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The entry window under each system's regional conventions.
class EntryWindowOn : public EntryWindowTest,
                      public ::testing::WithParamInterface<test::NamedSettings> {};

// Dates are typed and shown day first whatever the system's own order: adding an entry stores
// the typed day, and changing it keeps that day.
TEST_P(EntryWindowOn, TypedDatesKeepTheirDayThroughAddingAndChanging) {
    // The regional settings are set before the window opens, so every date it reads and writes
    // goes through them.
    state.regional.set(GetParam().settings);
    ASSERT_NE(open(), nullptr);
    struct Case {
        const char* typed;
        QDate date;
        const char* inGrid;
        const char* inBox; // when the entry is opened for change
    };
    // Each case gives the date typed, the date it stands for, the grid text, which always uses
    // slashes, and the change-box text, which always uses dashes.
    const Case cases[] = {{"25/03/2004", QDate(2004, 3, 25), "25/03/2004", "25-03-2004"},
                          {"05/03/2004", QDate(2004, 3, 5), "05/03/2004", "05-03-2004"},
                          {"12-01-2004", QDate(2004, 1, 12), "12/01/2004", "12-01-2004"}};
    // The journal starts empty, so the k-th entry added gets number k, and this counter follows
    // it.
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        addThroughWindow(QString::fromLatin1(c.typed), QStringLiteral("LUZ"), QStringLiteral("10"));
        ++number;
        EXPECT_EQ(stored(number).date, c.date);
        EXPECT_EQ(grid->textAt(1, 0), QString::number(number)); // newest first
        EXPECT_EQ(grid->textAt(1, 1), QLatin1String(c.inGrid));

        // Opening the new entry and saving it with only the amount changed must store the same
        // date; the day must not swap places with the month.
        test::doubleClickRow(*grid, 1);
        ASSERT_EQ(window->mode(), EntryWindow::Mode::Modifying);
        EXPECT_EQ(fecha->text(), QLatin1String(c.inBox));
        test::typeInto(text4, QStringLiteral("20"));
        test::click(button("Acept"));
        EXPECT_EQ(window->mode(), EntryWindow::Mode::Browsing);
        const Stored changed = stored(number);
        EXPECT_EQ(changed.date, c.date);
        EXPECT_DOUBLE_EQ(changed.euros, 20);
    }
    EXPECT_EQ(highestNumber(), 3);
}

// The same cases run under a Spanish system and an English one, whose own date orders differ.
INSTANTIATE_TEST_SUITE_P(Systems, EntryWindowOn,
                         ::testing::Values(test::SpanishSystem, test::EnglishSystem),
                         test::NameOfCase());

TEST_F(EntryWindowTest, AnAmountThatIsNoNumberIsRefusedAsTypedAndAnEmptyDescriptionKeepsTheFocus) {
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    // "diez" is not a number. Leaving the box shows one message that quotes the text, keeps the
    // text as typed and keeps the focus in the amount box.
    test::typeInto(text4, QStringLiteral("diez"));
    messages.clear();
    test::focusOn(fecha);
    EXPECT_EQ(text4->text(), u"diez");
    EXPECT_TRUE(text4->hasFocus());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(u"«diez» no es un número válido."));
    test::typeInto(text4, QStringLiteral("0"));

    // An empty description holds the focus, and a click on Acept while the focus is held there is
    // dropped: the mode stays Adding.
    test::typeInto(text3, QString());
    test::focusOn(text4);
    EXPECT_TRUE(text3->hasFocus());
    test::click(button("Acept")); // the click that takes the focus from it is dropped
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Adding);
    EXPECT_TRUE(text3->hasFocus());
    // Only a truly empty description is refused; a single blank lets the focus go.
    test::typeInto(text3, QStringLiteral(" "));
    test::focusOn(text4);
    EXPECT_TRUE(text4->hasFocus()); // a blank passes
}

// What the user is doing when the description is emptied and the focus is left in it.
struct PendingEntry {
    const char* name;
    // false starts a new entry with Añadir; true opens entry 1 for change with a double click.
    bool changing; // an entry opened for a change; otherwise a new one
};
void PrintTo(const PendingEntry& c, std::ostream* out) {
    *out << c.name;
}

class EntryWindowPending : public EntryWindowTest,
                           public ::testing::WithParamInterface<PendingEntry> {
protected:
    // Entry 1 as the fixture stored it: nothing typed reached it, and no entry was added.
    void expectEntryOneAsItWas() {
        // Entry 1 keeps its "Apunte" description and 10 euros, and no other entry was added.
        EXPECT_EQ(stored(1).description, u"Apunte");
        EXPECT_DOUBLE_EQ(stored(1).euros, 10);
        EXPECT_EQ(highestNumber(), 1);
    }
};

// An empty description keeps the focus while the user types, but never keeps the user from
// cancelling.
TEST_P(EntryWindowPending, CancelWorksWhateverTheFieldChecksSay) {
    addJournal(1, QStringLiteral("Apunte"));
    ASSERT_NE(open(), nullptr);
    if (GetParam().changing)
        test::doubleClickRow(*grid, 1);
    else
        test::click(button("Añadir"));
    // Emptying the description makes its check hold the focus, yet Cancela must still end the
    // pending entry and give the grid back.
    test::typeInto(text3, QString());
    test::click(button("Cancela"));
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Browsing);
    EXPECT_TRUE(grid->isEnabled());
    expectEntryOneAsItWas();
}

// Closing the window while an entry is pending asks first; "No" keeps everything as it was
// typed, "Sí" closes and stores nothing.
TEST_P(EntryWindowPending, ClosingTheWindowAsksBeforeTheEntryIsLost) {
    addJournal(1, QStringLiteral("Apunte"));
    ASSERT_NE(open(), nullptr);
    if (GetParam().changing)
        test::doubleClickRow(*grid, 1);
    else
        test::click(button("Añadir"));
    // The mode is Adding or Modifying, depending on the parameter; answering No must leave it as
    // it was.
    const EntryWindow::Mode pending = window->mode();
    test::typeInto(text4, QStringLiteral("77"));
    test::typeInto(text3, QString());
    messages.clear();

    // Answers are queued before the close, and the message box takes the first one in the queue:
    // No here, Yes in the second close.
    messages.answers.enqueue(widgets::Answer::No);
    // The window is closed through its parent, as the user closes the frame; a pending entry must
    // stop that close when the answer is No.
    window->parentWidget()->close();
    test::settle();
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("¿Desea salir sin guardar el apunte?")});
    EXPECT_EQ(messages.shown.last().buttons, widgets::Buttons::YesNo);
    EXPECT_EQ(workspace->openCount(), 1);
    EXPECT_EQ(window->mode(), pending);
    EXPECT_EQ(text4->text(), u"77");

    messages.clear();
    messages.answers.enqueue(widgets::Answer::Yes);
    window->parentWidget()->close();
    test::settle();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("¿Desea salir sin guardar el apunte?")});
    // Yes closes the window, and neither the 77 typed nor the emptied description reaches entry 1.
    EXPECT_EQ(workspace->openCount(), 0);
    expectEntryOneAsItWas();
}

// Both cases run, the entry being added and the entry being changed, so closing asks the same
// question either way.
INSTANTIATE_TEST_SUITE_P(Journal, EntryWindowPending,
                         ::testing::Values(PendingEntry{"Adding", false},
                                           PendingEntry{"Changing", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryWindowTest, WithNothingPendingTheWindowClosesWithoutAsking) {
    addJournal(1);
    ASSERT_NE(open(), nullptr);
    // Opening an entry and cancelling it leaves nothing pending, so the close afterwards asks
    // nothing.
    test::doubleClickRow(*grid, 1);
    test::click(button("Cancela"));
    messages.clear();
    window->parentWidget()->close();
    test::settle();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(workspace->openCount(), 0);
}

// The description's check is passed by when the focus goes to Cancel; saving still refuses an
// empty description and gives it the focus.
TEST_F(EntryWindowTest, AnEmptyDescriptionIsNeverSavedEvenPastCancel) {
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    test::typeInto(fecha, QStringLiteral("01/02/2003"));
    test::typeInto(text3, QString());
    // Moving the focus to Cancela lets the empty description go by without its check. Acept must
    // check again, refuse to save and put the focus back in the description; nothing is stored.
    test::focusOn(button("Cancela"));
    test::click(button("Acept"));
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Adding);
    EXPECT_TRUE(text3->hasFocus());
    EXPECT_EQ(highestNumber(), 0);
}

TEST_F(EntryWindowTest, EnterMovesOnThroughTheFields) {
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    test::typeInto(fecha, QStringLiteral("01/02/2003"));
    // Enter moves on from each field to the next one: date, concept, description, amount, and then
    // the kind of entry. The focus may be in the combo or in its line edit.
    test::pressKey(fecha, Qt::Key_Return);
    EXPECT_TRUE(combo->hasFocus() || combo->lineEdit()->hasFocus());
    test::pressKey(combo->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(text3->hasFocus());
    test::typeInto(text3, QStringLiteral("Algo"));
    test::pressKey(text3, Qt::Key_Return);
    EXPECT_TRUE(text4->hasFocus());
    test::pressKey(text4, Qt::Key_Return);
    EXPECT_TRUE(option1->hasFocus() || option2->hasFocus());
    // After all of these Enter keys the mode is still Adding, because Enter in a field only moves
    // the focus.
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Adding); // Enter never saves
}

TEST_F(EntryWindowTest, EnterOnAFocusedButtonPressesIt) {
    ASSERT_NE(open(), nullptr);
    test::focusOn(button("Añadir"));
    // Enter on a focused button presses it, so Añadir starts an entry just as a click would.
    test::pressKey(button("Añadir"), Qt::Key_Return);
    ASSERT_EQ(window->mode(), EntryWindow::Mode::Adding);
    test::typeInto(fecha, QStringLiteral("01/02/2003"));
    test::typeInto(combo->lineEdit(), QStringLiteral("NOM"));
    test::typeInto(text4, QStringLiteral("25"));
    test::pressKey(text4, Qt::Key_Return);
    // From the kind of entry and the picture button Enter goes on to the save button, and
    // Enter there saves.
    for (int i = 0; i < 3 && QApplication::focusWidget() != button("Acept"); ++i)
        test::pressKey(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), button("Acept"))
        << QApplication::focusWidget()->objectName().toStdString();
    test::pressKey(button("Acept"), Qt::Key_Return);
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Browsing);
    EXPECT_EQ(highestNumber(), 1);
    EXPECT_EQ(stored(1).code, u"NOM");
    // Enter on Acept saves: NOM and 25 euros are stored as entry 1.
    EXPECT_EQ(stored(1).euros, 25);
}

TEST_F(EntryWindowTest, EachStateEnablesItsOwnControls) {
    addJournal(1);
    ASSERT_NE(open(), nullptr);
    // These are the controls that must be enabled while an entry is being added or changed, and
    // disabled while browsing.
    const char* editing[] = {"Fecha",   "DBCombo1", "Text3",   "Text4",  "Option1",
                             "Option2", "Acept",    "Cancela", "Imagena"};
    auto enabled = [&](const char* name) { return control<QWidget>(name)->isEnabled(); };
    struct State {
        const char* action;
        bool browsing, editing, borrar;
    };
    // Each step gives an action and the enabled state expected after it. Browsing enables the
    // grid, Añadir and Salir. Editing enables the form. Borrar is enabled only for an entry opened
    // for change, never for a new one.
    for (const State& s :
         {State{"open", true, false, false}, State{"Añadir", false, true, false},
          State{"Cancela", true, false, false}, State{"double click", false, true, true},
          State{"Cancela", true, false, false}}) {
        if (QString::fromUtf8(s.action) == u"double click")
            test::doubleClickRow(*grid, 1);
        else if (QString::fromUtf8(s.action) != u"open")
            test::click(button(s.action));
        for (const char* name : {"Grid1", "Añadir", "Salir"})
            EXPECT_EQ(enabled(name), s.browsing) << s.action << " " << name;
        for (const char* name : editing)
            EXPECT_EQ(enabled(name), s.editing) << s.action << " " << name;
        EXPECT_EQ(enabled("Borrar"), s.borrar) << s.action;
    }
    // Neither cancel in the sequence wrote anything: entry 1 keeps its 10 euros and no entry was
    // added.
    EXPECT_DOUBLE_EQ(stored(1).euros, 10); // cancelling wrote nothing
    EXPECT_EQ(highestNumber(), 1);
}

TEST_F(EntryWindowTest, AnEntryMovedAwayMeanwhileIsNeitherSavedNorDeleted) {
    // The same run is made for saving and for deleting, each time from an emptied journal and an
    // emptied history.
    for (const char* action : {"Acept", "Borrar"}) {
        state.company->db().Execute(QStringLiteral("DELETE FROM apuntes"));
        state.company->db().Execute(QStringLiteral("DELETE FROM hisapun"));
        addJournal(1, QStringLiteral("Uno"));
        addJournal(2, QStringLiteral("Dos"));
        addJournal(3, QStringLiteral("Tres"));
        ASSERT_NE(open(), nullptr);
        test::doubleClickRow(*grid, 2); // entry 2
        // Another window moves entry 2 to the history.
        state.company->db().Execute(
            QStringLiteral("INSERT INTO hisapun SELECT * FROM apuntes WHERE apunte = 2"));
        state.company->db().Execute(QStringLiteral("DELETE FROM apuntes WHERE apunte = 2"));
        messages.clear();
        test::typeInto(text4, QStringLiteral("99"));
        test::click(button(action));

        // Either action gives exactly one message saying the entry is no longer in the journal,
        // and returns to Browsing.
        ASSERT_EQ(messages.shown.size(), 1u) << action;
        EXPECT_TRUE(messages.last().contains(u"ya no está en el Diario")) << action;
        EXPECT_EQ(window->mode(), EntryWindow::Mode::Browsing);
        EXPECT_EQ(stored(1).description, u"Uno");
        EXPECT_DOUBLE_EQ(stored(1).euros, 10);
        EXPECT_EQ(stored(3).description, u"Tres");
        EXPECT_DOUBLE_EQ(stored(3).euros, 10);
        // Entries 1 and 3 are untouched and the table holds 2 rows, so the save did not write over
        // another entry. After the refresh the grid shows those two rows under its heading.
        EXPECT_EQ(state.company->db().OpenRecordset(QStringLiteral("apuntes")).RecordCount(), 2);
        EXPECT_EQ(grid->Rows(), 3);
        window->unload();
        test::settle();
    }
}

TEST_F(EntryWindowTest, ComingBackToTheWindowShowsEntriesPostedElsewhere) {
    addJournal(1);
    ASSERT_NE(open(), nullptr);
    // Working in another window, both a new entry and a change of currency happen. Activating the
    // entry window again must show both: three rows and the Pesetas headings.
    ASSERT_NE(workspace->open<ConceptsWindow>(env), nullptr);
    addJournal(2);
    setWorkingCurrency(QStringLiteral("P"));
    workspace->activate(window);
    test::settle();
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->textAt(1, 0), u"2");
    EXPECT_EQ(grid->textAt(0, 4), u"Pesetas");
    EXPECT_EQ(control<QLabel>("Label3")->text(), u"Pesetas");
}

TEST_F(EntryWindowTest, APictureChosenForTheEntryIsStoredByItsFullPath) {
    // A real 300×200 picture is written to disk first, because the entry stores its path and later
    // checks that the file exists.
    const QString picture = folder.file(QStringLiteral("factura.jpg"));
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));

    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    test::typeInto(fecha, QStringLiteral("01/02/2003"));
    test::typeInto(combo->lineEdit(), QStringLiteral("LUZ"));
    // The picture button opens the documents window and disables the entry window and its frame
    // until that window closes.
    test::click(button("Imagena"));
    auto* documents = workspace->find<documents::DocumentsWindow>();
    ASSERT_NE(documents, nullptr);
    EXPECT_FALSE(window->isEnabled());
    EXPECT_FALSE(window->parentWidget()->isEnabled()); // nor can it be closed meanwhile

    // The queued name answers the file dialog opened by SSCommand4, so that picture is the one
    // chosen.
    messages.fileNames.enqueue(picture);
    test::click(documents->findChild<QPushButton*>(QStringLiteral("SSCommand4")));
    test::click(documents->findChild<QPushButton*>(QStringLiteral("Salir")));
    EXPECT_EQ(workspace->find<documents::DocumentsWindow>(), nullptr);
    EXPECT_TRUE(window->isEnabled());
    auto* shown = window->findChild<documents::PictureBox*>(QStringLiteral("Image1"));
    EXPECT_FALSE(shown->isEmpty());

    // The full path of the chosen file is stored with the entry.
    test::click(button("Acept"));
    EXPECT_EQ(stored(1).path, picture);

    // Changing it again shows its picture; a file that has gone since is dropped on saving.
    test::doubleClickRow(*grid, 1);
    EXPECT_FALSE(shown->isEmpty());
    EXPECT_EQ(window->documentPath(), picture);
    test::click(button("Cancela"));
    // With the file removed, reopening the entry shows no picture and an empty path, and saving
    // stores the empty path.
    QFile::remove(picture);
    test::doubleClickRow(*grid, 1);
    EXPECT_TRUE(shown->isEmpty());
    EXPECT_EQ(window->documentPath(), u"");
    test::click(button("Acept"));
    EXPECT_EQ(stored(1).path, u"");
}

} // namespace

namespace {

// A journal longer than the rows the grid reads at a time: its numbers, newest first.
struct JournalLayout {
    // name labels the case, entries is how many rows are made, and step is the gap between
    // numbers.
    const char* name;
    int entries;
    int step; // 1: numbers without gaps
};
void PrintTo(const JournalLayout& c, std::ostream* out) {
    *out << c.name;
}

class LongJournal : public EntryWindowTest, public ::testing::WithParamInterface<JournalLayout> {
protected:
    void SetUp() override {
        // All the rows are inserted inside one transaction that is committed before the window
        // opens.
        state.company->db().BeginTrans();
        for (int i = 0; i < GetParam().entries; ++i) {
            // Numbers are 1, 1 + step, 1 + 2·step, and so on. With step 3 and 300 entries they run
            // 1, 4, …, 898. Each entry's date, code, kind and euros are derived from its number,
            // so any row can be checked on its own.
            const qint64 n = 1 + qint64(i) * GetParam().step;
            addEntry(QStringLiteral("apuntes"), n, QDate(2003, 2, 1).addDays(int(n)),
                     QString::fromLatin1(n % 2 ? "LUZ" : "NOM"), QStringLiteral("Apunte %1").arg(n),
                     0, double(n) * 10 + 0.25, QString::fromLatin1(n % 3 ? "G" : "I"));
            // Prepending keeps the list newest first, the order the grid uses.
            numbers.prepend(n);
        }
        state.company->db().CommitTrans();
    }
    // The entry numbers the grid shows, read through its cells.
    QList<qint64> shownNumbers() const {
        // The heading row 0 is skipped, so this list lines up with numbers.
        QList<qint64> shown;
        for (int r = 1; r < grid->Rows(); ++r)
            shown.append(grid->textAt(r, 0).toLongLong());
        return shown;
    }

    QList<qint64> numbers; // newest first
};

// Every row is read from the file when it is asked for: the whole journal, newest first,
// each cell as stored, on both sides of the blocks read at a time.
TEST_P(LongJournal, EveryRowIsListedNewestFirstWithItsOwnCells) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(grid->Rows(), numbers.size() + 1);
    EXPECT_EQ(shownNumbers(), numbers);
    for (int r = 1; r < grid->Rows(); ++r) {
        const qint64 n = numbers[r - 1];
        ASSERT_EQ(grid->textAt(r, 3), QStringLiteral("Apunte %1").arg(n)) << "row " << r;
        ASSERT_EQ(grid->textAt(r, 2), QLatin1String(n % 2 ? "LUZ" : "NOM")) << "row " << r;
        ASSERT_EQ(grid->textAt(r, 5), QLatin1String(n % 3 ? "G" : "I")) << "row " << r;
    }
    const int last = grid->Rows() - 1;
    // The last row is entry 1: dated 1 February 2003 plus 1 day, with 1 odd (LUZ) and not
    // divisible by 3 (G).
    EXPECT_EQ(gridRow(last), (QStringList{"1", "02/02/2003", "LUZ", "Apunte 1", "10,25", "G"}));
    grid->setRow(last);
    grid->setCol(4);
    EXPECT_EQ(grid->Text(), u"10,25");

    // The scroll bar at the end draws the oldest entry, and a double click opens it.
    grid->scrollToBottom();
    test::settle();
    test::doubleClickRow(*grid, last);
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Modifying);
    EXPECT_EQ(text3->text(), u"Apunte 1");
    EXPECT_EQ(text4->text(), u"10,25");
    test::click(button("Cancela"));
}

// After a delete, a post, and a change made by another window, the grid shows the journal as
// it is, the rows around each change in their places.
TEST_P(LongJournal, ChangesShowInTheirRowsAndTheRestStayInPlace) {
    ASSERT_NE(open(), nullptr);
    // Row 70 lies inside the journal but away from its start. After the delete, that row shows the
    // next older entry and the list shrinks by one.
    const int row = 70;
    test::doubleClickRow(*grid, row);
    test::click(button("Borrar"));
    numbers.removeAt(row - 1);
    EXPECT_EQ(shownNumbers(), numbers);
    EXPECT_EQ(grid->textAt(row, 3), QStringLiteral("Apunte %1").arg(numbers[row - 1]));
    // Refilling the grid after a change sets the current row back to the top.
    EXPECT_LE(grid->Row(), 1); // a refill starts again at the top

    addThroughWindow(QStringLiteral("01-01-2004"), QStringLiteral("NOM"), QStringLiteral("7"));
    // The added entry takes the highest number and goes in at the top.
    numbers.prepend(highestNumber());
    EXPECT_EQ(shownNumbers(), numbers);
    EXPECT_EQ(gridRow(1), (QStringList{QString::number(numbers[0]), "01/01/2004", "NOM", "Nómina",
                                       "7,00", "G"}));

    // Another window changes one entry and takes away the oldest.
    ASSERT_NE(workspace->open<ConceptsWindow>(env), nullptr);
    // numbers[100] is shown in grid row 101, since row r holds numbers[r - 1]. Entry 1, the
    // oldest, is the last element, so removeLast matches the delete.
    state.company->db().Execute(
        QStringLiteral("UPDATE apuntes SET nomconcep = 'Cambiado' WHERE apunte = ?"),
        {numbers[100]});
    state.company->db().Execute(QStringLiteral("DELETE FROM apuntes WHERE apunte = 1"));
    numbers.removeLast();
    workspace->activate(window);
    test::settle();
    EXPECT_EQ(shownNumbers(), numbers);
    EXPECT_EQ(grid->textAt(101, 3), u"Cambiado");
    // Row 100, just above the changed row, keeps its own description.
    EXPECT_EQ(grid->textAt(100, 3), QStringLiteral("Apunte %1").arg(numbers[99]));
}

// Both layouts have 300 entries, one with consecutive numbers and one with numbers three apart.
INSTANTIATE_TEST_SUITE_P(Journal, LongJournal,
                         ::testing::Values(JournalLayout{"NumbersWithoutGaps", 300, 1},
                                           JournalLayout{"EveryThirdNumber", 300, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

class EntryWindowOnSystem : public EntryWindowTest,
                            public ::testing::WithParamInterface<test::SystemLanguage> {};

// An amount typed as the system writes it keeps its cents, whatever the C library's locale,
// and shows as typed in the grid.
TEST_P(EntryWindowOnSystem, ATypedAmountIsStoredAndShownWithItsCents) {
    const test::SystemLanguage& system = GetParam();
    // The system language is set for this test's scope and restored when under goes out of scope.
    test::UnderSystemLanguage under(system);
    ASSERT_NE(open(), nullptr);
    // Opening an empty journal announces it with a message; clearing the messages lets the test
    // check that the amounts cause none.
    messages.clear(); // the empty journal is announced
    addThroughWindow(QStringLiteral("01/02/2003"), QStringLiteral("LUZ"),
                     test::AsTypedOn(system, QStringLiteral("2150,45")));
    addThroughWindow(QStringLiteral("02/02/2003"), QStringLiteral("LUZ"),
                     test::AsTypedOn(system, QStringLiteral("1.234,5")));
    addThroughWindow(QStringLiteral("03/02/2003"), QStringLiteral("LUZ"),
                     test::AsTypedOn(system, QStringLiteral("0,01")));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // 2150,45 euros × 166,386 = 357804,77…, stored as 357805 pesetas. 0,01 euros × 166,386 =
    // 1,66…, stored as 2.
    EXPECT_EQ(stored(1).euros, 2150.45);
    EXPECT_EQ(stored(1).pesetas, 357805);
    EXPECT_EQ(stored(2).euros, 1234.5);
    EXPECT_EQ(stored(3).euros, 0.01);
    EXPECT_EQ(stored(3).pesetas, 2);
    // The first entry added is now the oldest of three, in row 3, and its amount is written the
    // way the system writes it.
    EXPECT_EQ(gridRow(3)[4], test::AsWrittenOn(system, QStringLiteral("2.150,45")));
    EXPECT_EQ(gridRow(1)[4], test::AsWrittenOn(system, QStringLiteral("0,01")));
}

// The keypad's decimal key types the system's decimal separator, whatever the keyboard gives.
TEST_P(EntryWindowOnSystem, TheKeypadDecimalKeyTypesTheSystemsSeparator) {
    const test::SystemLanguage& system = GetParam();
    test::UnderSystemLanguage under(system);
    ASSERT_NE(open(), nullptr);
    test::click(button("Añadir"));
    test::typeInto(fecha, QStringLiteral("01/02/2003"));
    test::typeInto(combo->lineEdit(), QStringLiteral("LUZ"));
    test::typeInto(text4, QStringLiteral("74"));
    for (const auto& [key, text] :
         {std::pair{Qt::Key_Period, "."}, std::pair{Qt::Key_Comma, ","}}) {
        // The keypad's period and comma both type the system's decimal separator. Backspace
        // removes it again before the next key is tried.
        QTest::keyClick(text4, key, Qt::KeypadModifier);
        EXPECT_EQ(text4->text(), QStringLiteral("74") + system.decimal) << text;
        QTest::keyClick(text4, Qt::Key_Backspace);
    }
    // "74", then the separator and "50" make 74,5 euros.
    QTest::keyClick(text4, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(text4, QStringLiteral("50"));
    test::click(button("Acept"));
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Browsing);
    EXPECT_EQ(stored(1).euros, 74.5);
}

// A separator out of place is refused with a message that shows how to type the amount; the
// text and the focus stay, and nothing is stored.
TEST_P(EntryWindowOnSystem, AnAmountWithASeparatorOutOfPlaceIsRefusedAsTyped) {
    const test::SystemLanguage& system = GetParam();
    test::UnderSystemLanguage under(system);
    ASSERT_NE(open(), nullptr);
    messages.clear();
    test::click(button("Añadir"));
    test::typeInto(fecha, QStringLiteral("01/02/2003"));
    test::typeInto(combo->lineEdit(), QStringLiteral("LUZ"));
    // The example is typed with the separators the system uses for thousands and decimals, so the
    // dot after 74 is a separator out of place.
    const QString typed = test::AsTypedOn(system, QStringLiteral("74.50"));
    test::typeInto(text4, typed);
    test::click(button("Acept"));
    EXPECT_EQ(window->mode(), EntryWindow::Mode::Adding);
    EXPECT_EQ(text4->text(), typed);
    EXPECT_TRUE(text4->hasFocus());
    ASSERT_EQ(messages.texts().size(), 1);
    const QString said = messages.texts().first();
    // The refusal quotes the typed text without its surrounding blanks, and shows an amount
    // written the system's way as a model.
    const QString refusal =
        QStringLiteral("«") + typed.trimmed() + QStringLiteral("» no es un número válido");
    EXPECT_TRUE(said.contains(refusal)) << said.toStdString();
    EXPECT_TRUE(said.contains(test::AsWrittenOn(system, QStringLiteral("2.150,45"))))
        << said.toStdString();
    EXPECT_EQ(highestNumber(), 0);

    // Saved by the button alone, the focus still in the box, the amount is refused the same way.
    messages.clear();
    // click() presses the button without moving the focus out of the amount box, so Acept itself
    // must check the amount and refuse it.
    button("Acept")->click();
    EXPECT_EQ(text4->text(), typed);
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(highestNumber(), 0);
}

INSTANTIATE_TEST_SUITE_P(Systems, EntryWindowOnSystem, ::testing::ValuesIn(test::SystemLanguages),
                         test::NameOfSystem());

} // namespace

// A deletion asks nothing: the form empties, the status line says how to take it back, and
// taking it back shows the entry again.
TEST_F(EntryWindowTest, ADeletedEntryLeavesTheFormEmptyAndTheStatusLineSaysHowToGetItBack) {
    // Two entries exist, so after the newest one is deleted, row 1 shows entry 1233.
    addJournal(1233, QStringLiteral("Anterior"));
    addJournal(1234, QStringLiteral("Recibo de marzo"));
    ASSERT_NE(open(), nullptr);
    test::doubleClickRow(*grid, 1);
    ASSERT_EQ(text3->text(), u"Recibo de marzo");
    test::click(button("Borrar"));

    EXPECT_EQ(window->mode(), EntryWindow::Mode::Browsing);
    for (QLineEdit* field : {fecha, combo->lineEdit(), text3, text4})
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    EXPECT_TRUE(window->documentPath().isEmpty());
    // The status line writes the number with a thousands dot and names Ctrl+Z. No message box is
    // shown.
    EXPECT_EQ(main->statusBar()->currentMessage(),
              QStringLiteral("Apunte 1.234 borrado. Ctrl+Z lo recupera."));
    EXPECT_EQ(grid->textAt(1, 0), u"1233");
    EXPECT_TRUE(messages.shown.isEmpty());

    // Undo returns a description of what it takes back. The grid shows entry 1234 again only after
    // settle().
    EXPECT_EQ(books::Undo(state.company->db()), QStringLiteral("borrar el apunte 1.234"));
    test::settle();
    EXPECT_EQ(grid->textAt(1, 0), u"1234");
    EXPECT_EQ(grid->textAt(1, 3), u"Recibo de marzo");
}

// Taken back by an undo, an entry just added or changed is no longer what the form shows: the
// form empties. One saved and left alone stays on the form.
TEST_F(EntryWindowTest, AnUndoneSaveLeavesTheFormEmptyAndOneLeftAloneStaysOnIt) {
    // Entry 7 exists before anything is added, so the entry added through the window gets number
    // 8.
    addJournal(7, QStringLiteral("Antes"));
    ASSERT_NE(open(), nullptr);
    const auto formIsEmpty = [&] {
        return fecha->text().isEmpty() && text3->text().isEmpty() && text4->text().isEmpty();
    };

    addThroughWindow(QStringLiteral("01/02/2003"), QStringLiteral("LUZ"), QStringLiteral("10"));
    test::settle();
    EXPECT_EQ(text3->text(), u"Recibo de la luz");
    EXPECT_FALSE(formIsEmpty());
    // Undoing the add removes entry 8 and empties the form, which showed it; entry 7 is again in
    // row 1.
    EXPECT_EQ(books::Undo(state.company->db()), QStringLiteral("añadir el apunte 8"));
    test::settle();
    EXPECT_TRUE(formIsEmpty());
    EXPECT_EQ(grid->textAt(1, 0), u"7");

    test::doubleClickRow(*grid, 1);
    test::typeInto(text3, QStringLiteral("Cambiada"));
    test::click(button("Acept"));
    test::settle();
    // A saved change stays on the form, and the grid shows it too, until an undo takes it back.
    EXPECT_EQ(text3->text(), u"Cambiada");
    EXPECT_EQ(grid->textAt(1, 3), u"Cambiada");
    // This undo restores "Antes" to entry 7, and the form, which showed the change, empties; no
    // message box appears.
    books::Undo(state.company->db());
    test::settle();
    EXPECT_TRUE(formIsEmpty());
    EXPECT_EQ(grid->textAt(1, 3), u"Antes");
    EXPECT_TRUE(messages.shown.isEmpty());
}
