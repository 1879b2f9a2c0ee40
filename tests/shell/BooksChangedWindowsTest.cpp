/*
 * Tests that windows showing 2004 figures follow the books when an entry is posted outside them.
 * The forecast, the yearly statement, the income and expense chart and the entry search each
 * refresh. A forecast with typed figures keeps them and shows a note, and a minimized window
 * refreshes only when it is shown again. Entries are posted straight through the books, and the
 * event loop is then settled so the windows handle the change.
 */
#include "WindowFixture.h"

#include "books/Company.h"
#include "books/Entries.h"
#include "charts/Graph.h"
#include "charts/YearlyChartWindow.h"
#include "forecast/ForecastWindow.h"
#include "journal/EntrySearchWindow.h"
#include "listings/YearlyStatementWindow.h"
#include "widgets/ChangeNote.h"
#include "widgets/Grid.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

// Windows that show figures of 2004, open while an entry is posted elsewhere (another window,
// an import, an undo), as a household has them open side by side.
class BooksChangedWindows : public test::WindowFixture {
protected:
    BooksChangedWindows() {
        makeTwoCompanies(); // company 1: the concept LUZ and 10,00 of electricity in March 2004
    }

    // A March income of 25,00 posted by the books, as any other window posts it.
    void postIncome() {
        books::Entry entry;
        entry.date = QDate(2004, 3, 15);
        entry.conceptCode = QStringLiteral("LUZ");
        entry.description = QStringLiteral("Devolución de la luz");
        entry.setAmounts(*money::FromTyped(QStringLiteral("25"), state.company->currency()));
        entry.kind = books::EntryKind::Income;
        // Posting through the books rather than through a window makes this an entry from
        // elsewhere for every window under test. Settling then lets each window handle the change.
        books::PostEntry(state.company->db(), entry);
        test::settle();
    }

    widgets::ChildWindow* openForecast() {
        auto* w = workspace->open<forecast::ForecastWindow>(env);
        test::typeInto(w->findChild<QLineEdit*>("Text1"), QStringLiteral("2004"));
        // Moving the focus to Text2 leaves Text1 after the year is typed, as a user would.
        test::focusOn(w->findChild<QLineEdit*>("Text2"));
        return w;
    }
    widgets::ChildWindow* openStatement() {
        auto* w = workspace->open(listings::JournalStatement.name, [this] {
            return new listings::YearlyStatementWindow(env, listings::JournalStatement);
        });
        test::typeInto(w->findChild<QLineEdit*>("Text1"), QStringLiteral("2004"));
        test::click(w->findChild<QPushButton*>("SSCommand3"));
        return w;
    }
    widgets::ChildWindow* openChart() {
        auto* w = workspace->open(charts::IncomeExpenseChart.name, [this] {
            return new charts::YearlyChartWindow(env, charts::IncomeExpenseChart);
        });
        test::typeInto(w->findChild<QLineEdit*>("Text1"), QStringLiteral("2004"));
        test::click(w->findChild<QPushButton*>("SSCommand2"));
        return w;
    }
    widgets::ChildWindow* openSearch() {
        auto* w = workspace->open<journal::EntrySearchWindow>(env);
        test::typeInto(w->findChild<QLineEdit*>("Text1"), QStringLiteral("luz"));
        test::click(w->findChild<QPushButton*>("Buscar"));
        return w;
    }

    static widgets::Grid* grid(QWidget* w, const char* name = "Grid1") {
        return w->findChild<widgets::Grid*>(name);
    }
    // The March income the chart draws (set 1 is income).
    static float chartMarchIncome(QWidget* w) {
        auto* graph = w->findChild<charts::Graph*>("Graph1");
        // The set and point are chosen before the value is read, because the graph answers for its
        // current set and point.
        graph->setCurrentSet(1);
        graph->setCurrentPoint(3);
        return graph->pointValue();
    }
};

TEST_F(BooksChangedWindows, AnEntryPostedElsewhereAppearsInEveryOpenWindowThatShowsFigures) {
    QWidget* forecast = openForecast();
    QWidget* statement = openStatement();
    QWidget* chart = openChart();
    QWidget* search = openSearch();
    ASSERT_TRUE(forecast && statement && chart && search);
    // March is the third row under the headings; income is the first column of figures.
    ASSERT_EQ(grid(forecast)->textAt(3, 1), QStringLiteral("0,00"));
    ASSERT_EQ(grid(statement)->textAt(3, 1), QStringLiteral("0,00"));
    ASSERT_EQ(chartMarchIncome(chart), 0.0f);
    ASSERT_EQ(grid(search)->Rows(), 2); // the headings and "Luz de marzo"

    postIncome();

    EXPECT_EQ(grid(forecast)->textAt(3, 1), QStringLiteral("25,00"));
    EXPECT_EQ(grid(statement)->textAt(3, 1), QStringLiteral("25,00"));
    EXPECT_EQ(chartMarchIncome(chart), 25.0f);
    // The row count goes from 2 to 3 because the posted description contains "luz", so the search
    // finds it too.
    ASSERT_EQ(grid(search)->Rows(), 3);
    // No window may raise a dialog while it refreshes; on failure, the shown texts are printed.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(BooksChangedWindows, AForecastBeingTypedKeepsItsFiguresAndSaysTheRealOnesChanged) {
    QWidget* forecast = openForecast();
    auto* march = forecast->findChild<QLineEdit*>("Text4");
    // A figure typed into Text4 leaves the forecast holding unsaved input when the books change.
    test::typeInto(march, QStringLiteral("30"));
    auto* note = forecast->findChild<widgets::ChangeNote*>("avisoCambios");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isHidden());

    postIncome();

    EXPECT_EQ(march->text(), QStringLiteral("30")) << "what was typed stays";
    EXPECT_EQ(grid(forecast)->textAt(3, 1), QStringLiteral("25,00"));
    // The real figures beside the typed one still refresh, and the hidden note now shows,
    // mentioning the unsaved input.
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QStringLiteral("sin guardar"))) << note->text().toStdString();
}

TEST_F(BooksChangedWindows, AHiddenWindowCatchesUpOnceWhenItIsShownAgain) {
    QWidget* statement = openStatement();
    auto* sub = qobject_cast<QMdiSubWindow*>(statement->parentWidget());
    ASSERT_NE(sub, nullptr);
    // Once minimized, the statement is no longer visible, and the test relies on this to check
    // that it reads nothing while hidden.
    sub->showMinimized();
    test::settle();
    ASSERT_FALSE(statement->isVisible());

    postIncome();
    EXPECT_EQ(grid(statement)->textAt(3, 1), QStringLiteral("0,00"))
        << "nothing is read while it is hidden";

    sub->showNormal();
    test::settle();
    // Shown again and settled, it catches up and shows the posted 25,00.
    EXPECT_EQ(grid(statement)->textAt(3, 1), QStringLiteral("25,00"));
}

} // namespace
