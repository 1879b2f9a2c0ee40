/*
 * Checks, through the listing window, what a journal or history listing writes to the spool. Each
 * test opens an EntryListingWindow through the workspace, types a range into the date boxes,
 * clicks the list button, and compares test::SpoolLines against blocks built from PageStart, Left,
 * Right and PageEnd. The expected positions step by 283,5 per line. Entries start two steps below
 * the headings, and a blank line adds one more step. The tests cover date grouping and totals,
 * both currencies, page breaks, description fitting, date validation and regional order, and the
 * window's lifetime.
 */
#include "PinnedSettings.h"
#include "SpoolReader.h"
#include "WindowFixture.h"

#include "listings/EntryListingWindow.h"
#include "report/PreviewWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::listings;
using test::focusOn;
using test::Left;
using test::Right;
using test::typeInto;
using widgets::ChildWindow;

namespace {

// A listing window on a fresh company whose spool is written in the data folder.
class ListingTest : public test::WindowFixture {
protected:
    // The listing of that kind, under its name.
    ChildWindow* openNamed(const ListingKind& kind) {
        // The factory runs only when no window of that name is open; EachListingOpensOnce relies
        // on getting the same window back.
        return workspace->open(kind.name, [&] { return new EntryListingWindow(env, kind); });
    }
    ChildWindow* openListing(const ListingKind& kind) {
        ChildWindow* w = openNamed(kind);
        // Object names differ in case from the transfer window's boxes, e.g. "fechafin" here, so
        // they are looked up exactly as spelled.
        from = child<QLineEdit>("fechaini");
        to = child<QLineEdit>("fechafin");
        list = child<QPushButton>("SSCommand1");
        return w;
    }

    // Lists the range typed into the two boxes.
    void listRange(const QString& first, const QString& last) {
        // Both dates are typed before the click, so leaving the first box validates it before the
        // list is built.
        typeInto(from, first);
        typeInto(to, last);
        test::click(list);
    }

    // Adds `count` entries of one date to the journal, numbered from `first`.
    void addSameDay(int first, int count, const QDate& date) {
        // One transaction wraps all the inserts, so the 485 rows of PageTwelveOfCasa are committed
        // once.
        state.company->db().BeginTrans();
        // Each row holds 10 and 0,06 as its two amounts. A listing in euros shows 0,06 per entry,
        // so 42 entries total 2,52.
        for (int i = 0; i < count; ++i)
            addEntry("apuntes", first + i, date, "VAR", QStringLiteral("apunte %1").arg(first + i),
                     10, 0.06, "I");
        state.company->db().CommitTrans();
    }

    // The lines of page `page` (1 first), from its "#startpage" to its "#endpage".
    static QStringList page(const QStringList& lines, int page) {
        // Counts "#startpage" markers until the requested one and returns the slice through the
        // next "#endpage", both markers included. It returns an empty list when there are fewer
        // pages.
        int seen = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i] == QLatin1String("#startpage") && ++seen == page) {
                const qsizetype end = lines.indexOf(QStringLiteral("#endpage"), i);
                return lines.mid(i, end - i + 1);
            }
        }
        return {};
    }

    // True when the lines hold the block, line after line.
    static bool holds(const QStringList& lines, const QStringList& block) {
        for (qsizetype i = 0; i + block.size() <= lines.size(); ++i) {
            if (lines.mid(i, block.size()) == block)
                return true;
        }
        return false;
    }

    // Column headings on the row at 850,5. Entries begin two steps lower, at 1417,5.
    static QStringList heads() {
        return Left("1134", "850,5", "Fecha", 14, true) +
               Left("2835", "850,5", "Concepto", 14, true) +
               Left("6237", "850,5", "Ingreso", 14, true) +
               Left("8505", "850,5", "Gasto", 14, true);
    }

    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    QPushButton* list = nullptr;
};

TEST_F(ListingTest, OneDayWithItsTotal) {
    // In pesetas whole amounts are written without decimals, e.g. "10" and "15".
    setWorkingCurrency(QStringLiteral("P"));
    addEntry("apuntes", 1, QDate(2003, 5, 1), "NOM", "Nomina", 10, 0.06, "I");
    addEntry("apuntes", 2, QDate(2003, 5, 1), "INT", "Intereses", 5, 0.03, "I");
    addEntry("apuntes", 3, QDate(2003, 5, 1), "PAN", "Pan", 7, 0.04, "G");
    addEntry("apuntes", 4, QDate(2003, 5, 2), "PAN", "Otro dia", 9, 0.05, "G");
    openListing(JournalListing);

    // Entry 4 is dated 2 May, so the one-day range leaves it out and its 9 counts in no total.
    listRange("01/05/2003", "01/05/2003");

    // Income 10 + 5 gives 15 and the expense gives 7. A dashed rule sits one step above each
    // total, and the period block starts after a blank line at 3118,5.
    const QStringList expected =
        test::PageStart("Listado de Apuntes del 01/05/2003 al 01/05/2003", "Casa Página - 1") +
        heads() + Left("1134", "1417,5", "01-05-2003", 8, false) +
        Left("2835", "1417,5", "Nomina", 8, false) + Right("7371", "1417,5", "10", 8, false) +
        Left("1134", "1701", "01-05-2003", 8, false) + Left("2835", "1701", "Intereses", 8, false) +
        Right("7371", "1701", "5", 8, false) + Left("1134", "1984,5", "01-05-2003", 8, false) +
        Left("2835", "1984,5", "Pan", 8, false) + Right("9639", "1984,5", "7", 8, false) +
        Left("6237", "2268", "---------------", 12, true) +
        Left("8505", "2268", "---------------", 12, true) +
        Left("2835", "2551,5", "Total fecha 01-05-2003", 12, true) +
        Right("7371", "2551,5", "15", 12, true) + Right("9639", "2551,5", "7", 12, true) +
        // after a blank line, the total of the whole range
        Left("6237", "3118,5", "---------------", 12, true) +
        Left("8505", "3118,5", "---------------", 12, true) +
        Left("2835", "3402", "Total del periodo", 12, true) +
        Right("7371", "3402", "15", 12, true) + Right("9639", "3402", "7", 12, true) +
        test::PageEnd();
    EXPECT_EQ(test::SpoolLines(), expected);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ListingTest, DatesGroupWithABlankLineBetweenThemInTheHistory) {
    // The two amounts are given in pesetas and in euros. The listing shows 100,00 and 1,00, so
    // this fixture lists in euros unless the working currency is changed.
    addEntry("hisapun", 1, QDate(2001, 2, 3), "NOM", "Nomina", 16639, 100, "I");
    addEntry("hisapun", 2, QDate(2001, 2, 4), "PAN", "Pan", 166, 1, "G");
    openListing(HistoryListing);

    // The title repeats both dates exactly as typed, dashes and slashes included.
    listRange("01-01-2001", "31/12/2001");

    const QStringList lines = test::SpoolLines();
    // In the history listing the description and total labels start at 2268, not at 2835 as in the
    // journal.
    const QStringList expected =
        test::PageStart("Listado de Histórico del 01-01-2001 al 31/12/2001", "Casa Página - 1") +
        heads() + Left("1134", "1417,5", "03-02-2001", 8, false) +
        Left("2268", "1417,5", "Nomina", 8, false) + Right("7371", "1417,5", "100,00", 8, false) +
        Left("6237", "1701", "---------------", 12, true) +
        Left("8505", "1701", "---------------", 12, true) +
        Left("2268", "1984,5", "Total fecha 03-02-2001", 12, true) +
        Right("7371", "1984,5", "100,00", 12, true) + Right("9639", "1984,5", "0,00", 12, true) +
        // the next date starts after a blank line, with its sums from zero
        Left("1134", "2551,5", "04-02-2001", 8, false) + Left("2268", "2551,5", "Pan", 8, false) +
        Right("9639", "2551,5", "1,00", 8, false) +
        Left("6237", "2835", "---------------", 12, true) +
        Left("8505", "2835", "---------------", 12, true) +
        Left("2268", "3118,5", "Total fecha 04-02-2001", 12, true) +
        Right("7371", "3118,5", "0,00", 12, true) + Right("9639", "3118,5", "1,00", 12, true) +
        Left("6237", "3685,5", "---------------", 12, true) +
        Left("8505", "3685,5", "---------------", 12, true) +
        Left("2268", "3969", "Total del periodo", 12, true) +
        Right("7371", "3969", "100,00", 12, true) + Right("9639", "3969", "1,00", 12, true) +
        test::PageEnd();
    EXPECT_EQ(lines, expected);
}

// One window lists the same range twice; changing the working currency between clicks is enough to
// change the amounts written.
TEST_F(ListingTest, AmountsInTheWorkingCurrency) {
    addEntry("apuntes", 1, QDate(2003, 5, 1), "NOM", "Nomina", 1234567, 7419.84, "I");
    addEntry("apuntes", 2, QDate(2003, 5, 1), "CAS", "Casa", 205402, 1234.5, "G");
    struct Case {
        const char* currency;
        const char* income;
        // Euros show two decimals; pesetas show none. Both use dots for thousands.
        const char* expense;
    } cases[] = {{"E", "7.419,84", "1.234,50"}, {"P", "1.234.567", "205.402"}};
    openListing(JournalListing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        setWorkingCurrency(QString::fromLatin1(c.currency));
        listRange("01/05/2003", "01/05/2003");
        const QStringList lines = test::SpoolLines();
        EXPECT_TRUE(holds(lines, Right("7371", "1417,5", c.income, 8, false)));
        EXPECT_TRUE(holds(lines, Right("9639", "1701", c.expense, 8, false)));
        EXPECT_TRUE(holds(lines, Right("7371", "2268", c.income, 12, true)));
        EXPECT_TRUE(holds(lines, Right("9639", "2268", c.expense, 12, true)));
    }
}

TEST_F(ListingTest, FortyTwoEntriesOfADateFillAPageWithTheirTotal) {
    // 42 rows of 0,06 each make the 2,52 date total.
    addSameDay(1, 42, QDate(2004, 3, 5));
    openListing(JournalListing);

    listRange("05/03/2004", "05/03/2004");

    const QStringList lines = test::SpoolLines();
    EXPECT_EQ(lines.count("#startpage"), 2);
    // The 42nd entry sits at 1417,5 + 41 × 283,5 = 13041, its rule at 13324,5 and its total at
    // 13608. That fills page 1 exactly.
    const QStringList first = page(lines, 1);
    // the 42nd entry at 23 cm, its date's total on the last line of the page, at 24 cm
    const QStringList last = Left("1134", "13041", "05-03-2004", 8, false) +
                             Left("2835", "13041", "apunte 42", 8, false) +
                             Right("7371", "13041", "0,06", 8, false) +
                             Left("6237", "13324,5", "---------------", 12, true) +
                             Left("8505", "13324,5", "---------------", 12, true) +
                             Left("2835", "13608", "Total fecha 05-03-2004", 12, true) +
                             Right("7371", "13608", "2,52", 12, true) +
                             Right("9639", "13608", "0,00", 12, true) + test::PageEnd();
    EXPECT_EQ(first.mid(first.size() - last.size()), last);

    // The range's total did not fit under it.
    const QStringList expected =
        test::PageStart("Listado de Apuntes del 05/03/2004 al 05/03/2004", "Casa Página - 2") +
        heads() + Left("6237", "1417,5", "---------------", 12, true) +
        Left("8505", "1417,5", "---------------", 12, true) +
        Left("2835", "1701", "Total del periodo", 12, true) +
        Right("7371", "1701", "2,52", 12, true) + Right("9639", "1701", "0,00", 12, true) +
        test::PageEnd();
    // Page 2 holds only the headings and the period total, placed where the first entry would go.
    EXPECT_EQ(page(lines, 2), expected);
    // Nothing is written outside the two pages.
    EXPECT_EQ(lines.size(), first.size() + expected.size());
}

TEST_F(ListingTest, ADateThatDoesNotFitUnderThePageStartsTheNext) {
    // The first date takes 30 entries, a rule and a total, ending at 10206. The second date's 20
    // entries would run past 13608, so the whole date moves to page 2.
    addSameDay(1, 30, QDate(2004, 3, 5));
    addSameDay(31, 20, QDate(2004, 3, 6));
    openListing(JournalListing);

    listRange("05/03/2004", "06/03/2004");

    const QStringList lines = test::SpoolLines();
    ASSERT_EQ(lines.count("#startpage"), 2);
    const QStringList first = page(lines, 1);
    const QStringList second = page(lines, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("Total fecha 05-03-2004")));
    EXPECT_FALSE(first.contains(QStringLiteral("06-03-2004")));
    // The second date's first entry is the first line under the headings.
    EXPECT_TRUE(holds(second, heads() + Left("1134", "1417,5", "06-03-2004", 8, false) +
                                  Left("2835", "1417,5", "apunte 31", 8, false)));
    // On page 2 the 20th entry sits at 6804, so the date total lands at 7371. Its income is 20 ×
    // 0,06 = 1,20.
    EXPECT_TRUE(holds(second, Left("2835", "7371", "Total fecha 06-03-2004", 12, true) +
                                  Right("7371", "7371", "1,20", 12, true)));
    // Three steps lower comes the period total: 50 entries × 0,06 = 3,00.
    EXPECT_TRUE(holds(second, Left("2835", "8221,5", "Total del periodo", 12, true) +
                                  Right("7371", "8221,5", "3,00", 12, true) +
                                  Right("9639", "8221,5", "0,00", 12, true)));
}

TEST_F(ListingTest, PageTwelveOfCasa) {
    // 44 lines a page; a date longer than a page runs on over pages.
    addSameDay(1, 11 * 44 + 1, QDate(2004, 3, 5));
    openListing(JournalListing);

    listRange("05/03/2004", "05/03/2004");

    const QStringList lines = test::SpoolLines();
    EXPECT_EQ(lines.count("#startpage"), 12);
    const QStringList twelve = page(lines, 12);
    const QStringList start =
        test::PageStart("Listado de Apuntes del 05/03/2004 al 05/03/2004", "Casa Página - 12");
    // Only the start of page 12 is compared, which shows the page number keeps counting past one
    // digit.
    EXPECT_EQ(twelve.mid(0, start.size()), start);
}

TEST_F(ListingTest, ALongDescriptionStopsShortOfTheIncomeColumn) {
    const QString longText =
        QStringLiteral("Transferencia recibida de la comunidad de propietarios "
                       "por el reparto de la derrama del ascensor");
    // The description is far wider than the space before the income column.
    addEntry("apuntes", 1, QDate(2003, 5, 1), "COM", longText, 10, 0.06, "I");
    openListing(JournalListing);

    listRange("01/05/2003", "01/05/2003");

    const QStringList lines = test::SpoolLines();
    const auto at = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("Transferencia"));
    });
    ASSERT_NE(at, lines.end());
    const QString written = *at;
    // The fitted text ends in an ellipsis and what comes before it is an exact prefix of the
    // description.
    EXPECT_TRUE(written.endsWith(u'…')) << written.toStdString();
    EXPECT_TRUE(longText.startsWith(written.chopped(1)));
    // More than 20 characters remain, so the text is only trimmed to the column width, not cut
    // short.
    EXPECT_GT(written.size(), 20);
}

TEST_F(ListingTest, DescriptionsThatReadLikePageCommandsListNoPages) {
    // The descriptions equal the spool's page markers, so a listing that read them as commands
    // would show extra pages.
    addEntry("apuntes", 1, QDate(2003, 5, 1), "FIN", "#endpage", 10, 0.06, "I");
    addEntry("apuntes", 2, QDate(2003, 5, 1), "INI", "#startpage", 7, 0.04, "G");
    openListing(JournalListing);

    listRange("01/05/2003", "01/05/2003");

    auto* preview = workspace->find<report::PreviewWindow>();
    ASSERT_NE(preview, nullptr);
    auto* pages = preview->findChild<QComboBox*>("ePag");
    ASSERT_NE(pages, nullptr);
    QStringList listed;
    for (int i = 0; i < pages->count(); ++i)
        listed.append(pages->itemText(i));
    // The preview's page selector lists a single page, and that page is the one shown.
    EXPECT_EQ(listed, QStringList({"1"}));
    EXPECT_EQ(preview->shownPage(), 1);
    const QStringList lines = test::SpoolLines();
    // Both descriptions are still written as ordinary text at their row positions.
    EXPECT_TRUE(holds(lines, Left("2835", "1417,5", "#endpage", 8, false)));
    EXPECT_TRUE(holds(lines, Left("2835", "1701", "#startpage", 8, false)));
}

TEST_F(ListingTest, NoEntriesInTheRange) {
    addEntry("apuntes", 1, QDate(2003, 5, 2), "PAN", "Pan", 7, 0.04, "G");
    openListing(JournalListing);

    // The only entry is dated 2 May, so the range is empty.
    listRange("01/05/2003", "01/05/2003");

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.last(), "No hay apuntes en las fechas indicadas");
    EXPECT_EQ(messages.shown[0].title, "Hacendo");
    EXPECT_EQ(messages.shown[0].buttons, widgets::Buttons::Ok);
    // The spool file exists but holds no lines.
    EXPECT_TRUE(test::SpoolExists());
    EXPECT_TRUE(test::SpoolLines().isEmpty());
}

TEST_F(ListingTest, BadDatesKeepTheFocusAndWriteNothing) {
    openListing(JournalListing);
    // test::SpoolLines reads this file back, so finding only "antes" afterwards shows that no
    // refused attempt wrote anything to it.
    QFile marker(QDir::current().filePath("_$$_TEMP.TMP"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("antes\r\n");
    marker.close();

    // A short date is read and written out in full.
    typeInto(from, "1/5/2003");
    focusOn(to);
    EXPECT_TRUE(to->hasFocus());
    EXPECT_EQ(from->text(), u"01/05/2003");

    // Each bad value is tried in each box in turn. Afterwards a good date is typed back, so the
    // next case fails only on its own box. An empty box counts as bad too.
    for (const QString bad : {"31/02/2003", "hola", ""}) {
        SCOPED_TRACE(bad.toStdString());
        for (QLineEdit* box : {from, to}) {
            typeInto(box, bad);
            focusOn(list);
            // Leaving a box with a bad value keeps the focus there and leaves the text as typed.
            // Clicking the list button does the same.
            EXPECT_TRUE(box->hasFocus());
            EXPECT_EQ(box->text(), bad);
            test::click(list);
            EXPECT_TRUE(box->hasFocus());
            typeInto(box, "01/05/2003");
        }
    }

    // A reversed range sends the focus to the first date.
    typeInto(from, "02/05/2003");
    typeInto(to, "01/05/2003");
    test::click(list);
    // A reversed range is refused after both boxes have passed, and the focus goes back to the
    // first date.
    EXPECT_TRUE(from->hasFocus());
    EXPECT_EQ(test::SpoolLines(), QStringList{"antes"});
    // Each date refused said how to type one.
    EXPECT_FALSE(messages.shown.isEmpty());
    // Each refusal ends with the accepted forms of a date.
    for (const QString& said : messages.texts())
        EXPECT_TRUE(said.endsWith(u"por ejemplo 25/03/2026, 25/3/26 o 25032026."))
            << said.toStdString();
}

// The listing window under each system's regional conventions.
class ListingOn : public ListingTest, public ::testing::WithParamInterface<test::NamedSettings> {};

// A range is typed day first whatever the system's own order, and lists the days it names.
TEST_P(ListingOn, RangesAreReadDayFirst) {
    // The system's regional settings change before any entry or window exists, so the window
    // starts under them.
    state.regional.set(GetParam().settings);
    addEntry("apuntes", 1, QDate(2004, 3, 5), "NOM", "cinco de marzo", 10, 0.06, "I");
    addEntry("apuntes", 2, QDate(2004, 3, 25), "NOM", "veinticinco de marzo", 10, 0.06, "I");
    addEntry("apuntes", 3, QDate(2004, 5, 3), "NOM", "tres de mayo", 10, 0.06, "I");
    openListing(JournalListing);
    struct Case {
        const char* from;
        const char* to;
        QStringList listed;
    };
    // "13/03/2004" can only be day first, and "03/05/2004" is then read as 3 May. That range lists
    // 25 March and 3 May but not 5 March.
    const Case cases[] = {
        {"01/03/2004", "31/03/2004", {"cinco de marzo", "veinticinco de marzo"}},
        {"05/03/2004", "05/03/2004", {"cinco de marzo"}},
        {"13/03/2004", "03/05/2004", {"veinticinco de marzo", "tres de mayo"}},
        {"03-05-2004", "03-05-2004", {"tres de mayo"}},
    };
    const QStringList all = {"cinco de marzo", "veinticinco de marzo", "tres de mayo"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        listRange(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        const QStringList lines = test::SpoolLines();
        // The title echoes the dates exactly as typed, under both systems.
        EXPECT_TRUE(lines.contains(QStringLiteral("Listado de Apuntes del %1 al %2")
                                       .arg(QLatin1String(c.from), QLatin1String(c.to))));
        QStringList listed;
        for (const QString& line : lines) {
            if (all.contains(line))
                listed.append(line);
        }
        EXPECT_EQ(listed, c.listed);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Each listing test under ListingOn runs once with Spanish settings and once with English ones.
INSTANTIATE_TEST_SUITE_P(Systems, ListingOn,
                         ::testing::Values(test::SpanishSystem, test::EnglishSystem),
                         test::NameOfCase());

TEST_F(ListingTest, OpensWithTodayAndClosingClearsTheSpool) {
    addEntry("apuntes", 1, QDate::currentDate(), "PAN", "Pan", 7, 0.04, "G");
    auto* window = openListing(JournalListing);
    // A new window fills both boxes with today's date written as dd/MM/yyyy.
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_EQ(from->text(), today);
    EXPECT_EQ(to->text(), today);
    EXPECT_EQ(from->maxLength(), 10);

    test::click(list);
    EXPECT_FALSE(test::SpoolLines().isEmpty());

    // Unloading alone is not enough: test::settle lets the window finish closing before the
    // workspace and the spool are checked.
    window->unload();
    test::settle();
    EXPECT_EQ(workspace->openCount(), 0);
    EXPECT_TRUE(test::SpoolLines().isEmpty());
}

TEST_F(ListingTest, EachListingOpensOnce) {
    auto* journal = openNamed(JournalListing);
    auto* history = openNamed(HistoryListing);
    EXPECT_NE(journal, history);
    // Asking again for an open kind returns the same window, and no second one is created.
    EXPECT_EQ(openNamed(JournalListing), journal);
    // The history listing can also be found by its name, "Lis_apunh".
    EXPECT_EQ(workspace->find(u"Lis_apunh"), history);
    EXPECT_EQ(workspace->openCount(), 2);
    EXPECT_EQ(journal->windowTitle(), "Seleccion Fechas Apuntes");
    EXPECT_EQ(history->windowTitle(), "Seleccion Fechas Apuntes Historico");
    EXPECT_EQ(history->objectName(), "Lis_apunh");
}

} // namespace
