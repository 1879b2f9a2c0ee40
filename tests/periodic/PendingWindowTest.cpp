/*
 * Drives the pending entries window the way a user would. Each test writes due payments straight
 * into perapun, opens the window through the shell, then clicks its buttons or rows. It then
 * checks the grid, the recorded messages and the books. The fixture keeps the window and its Grid2
 * list as found at opening. Both stay null when no window appeared, so every test asserts on
 * open() before touching either.
 */
#include "WindowFixture.h"

#include "books/Entries.h"
#include "books/PeriodicEntries.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "periodic/PendingEntriesWindow.h"
#include "shell/PendingEntries.h"
#include "widgets/Grid.h"

#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::periodic;

namespace {

// Read once when the test binary loads, so every test schedules and compares against the same day.
const QDate Today = QDate::currentDate();

// The pending entries window on company 1 (euros at 166,386).
class PendingWindow : public test::WindowFixture {
protected:
    // Lets pending events run after the shell command so the window can appear, or decline to,
    // before the lookup. The grid is only looked up when a window was found.
    PendingEntriesWindow* open() {
        shell::OpenPendingEntries(env);
        test::settle();
        window = workspace->find<PendingEntriesWindow>();
        if (window)
            grid = window->findChild<widgets::Grid*>(QStringLiteral("Grid2"));
        return window;
    }
    // Looks a button up by object name. A window must be open, since window is used unchecked.
    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromUtf8(name));
    }
    // Writes one payment without going through any window, its values in the table's declared
    // column order. The defaults pair 10 euros with the 1664 pesetas they make at 166,386 (10 ×
    // 166,386 = 1663,86, rounded).
    void schedule(qint64 code, qint64 number, const QDate& date,
                  const QString& description = QStringLiteral("Pago"), double pesetas = 1664,
                  double euros = 10, const QString& kind = QStringLiteral("G"),
                  const QString& conceptCode = QStringLiteral("LUZ")) {
        state.company->db().Execute(
            QStringLiteral("INSERT INTO perapun VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {code, number, date, conceptCode, description, pesetas, kind, euros});
    }
    // Starts at row 1 because row 0 holds the headings.
    QStringList column(int c) const {
        QStringList cells;
        for (int r = 1; r < grid->Rows(); ++r)
            cells.append(grid->textAt(r, c));
        return cells;
    }
    // Reads the first field of the first record as an integer, for the COUNT(*) and amount checks.
    qint64 scalar(const QString& sql) {
        return state.company->db().OpenRecordset(sql).Fields(0).Integer();
    }
    // Looks the window up afresh rather than trusting the pointer kept by open(), which is left
    // dangling once the window closes.
    bool isOpen() const { return workspace->find<PendingEntriesWindow>() != nullptr; }

    PendingEntriesWindow* window = nullptr;
    widgets::Grid* grid = nullptr;
};

// Three payments fall due tomorrow, today and yesterday. Only the last two are listed, and the one
// from yesterday comes first.
TEST_F(PendingWindow, ListsWhatIsDueOldestFirstAndNotTomorrow) {
    schedule(1, 1, Today.addDays(1), QStringLiteral("Mañana"));
    schedule(1, 2, Today, QStringLiteral("Hoy"));
    schedule(2, 1, Today.addDays(-1), QStringLiteral("Ayer"), 2080, 12.5, QStringLiteral("I"),
             QStringLiteral("NOM"));
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window->windowTitle(), u"Apuntes Pendientes");
    EXPECT_EQ(button("SSCommand2")->text(), u"&Insertar");
    EXPECT_EQ(button("SSCommand1")->text(), u"&Salir");
    QStringList headings;
    for (int c = 0; c < grid->Cols(); ++c)
        headings.append(grid->textAt(0, c));
    EXPECT_EQ(headings,
              (QStringList{"Codigo", "Número", "Fecha ", "Concep", "Descripción", "Importe", "I"}));
    EXPECT_EQ(column(4), (QStringList{"Ayer", "Hoy"}));
    // Dates in the grid are written day first with slashes, so the expectation is built the same
    // way.
    const QString yesterday = Today.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    QStringList first;
    for (int c = 0; c < grid->Cols(); ++c)
        first.append(grid->textAt(1, c));
    // The kind, concept and 12,5 euros come from the second schedule() call; the amount is written
    // with a comma and two decimals.
    EXPECT_EQ(first, (QStringList{"2", "1", yesterday, "NOM", "Ayer", "12,50", "I"}));
    // The last row is the one posted until the user picks another.
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The only payment falls due tomorrow, so nothing is due: the window is not created and nothing is
// said.
TEST_F(PendingWindow, WithNothingDueItDoesNotOpen) {
    schedule(1, 1, Today.addDays(1));
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(workspace->openCount(), 0);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Entries numbered 57 and 120 already stand in the two books. The posted payment is expected under
// 121, one past the highest number across both.
TEST_F(PendingWindow, PostingTheOnlyDuePaymentClosesTheWindow) {
    addEntry(QStringLiteral("apuntes"), 57, QDate(2004, 1, 1), QStringLiteral("LUZ"),
             QStringLiteral("Antes"), 100, 0.6, QStringLiteral("G"));
    addEntry(QStringLiteral("hisapun"), 120, QDate(2003, 1, 1), QStringLiteral("LUZ"),
             QStringLiteral("Antes"), 100, 0.6, QStringLiteral("G"));
    schedule(4, 7, Today.addDays(-3), QStringLiteral("Seguro del coche"), 66554, 400,
             QStringLiteral("G"), QStringLiteral("SEG"));
    // Due in thirty days, this payment is not listed. The list therefore holds one row, and
    // posting it leaves nothing to show.
    schedule(4, 8, Today.addDays(30));
    ASSERT_NE(open(), nullptr);
    test::click(button("SSCommand2"));

    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    const auto posted = books::FindEntry(state.company->db(), books::Book::Journal, 121);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->date, Today.addDays(-3));
    EXPECT_EQ(posted->conceptCode, u"SEG");
    EXPECT_EQ(posted->description, u"Seguro del coche");
    EXPECT_EQ(posted->kind, books::EntryKind::Expense);
    EXPECT_EQ(posted->euros, 400);
    EXPECT_EQ(posted->pesetas, 66554);
    // Posting removes the payment from perapun; the future one stays.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun WHERE numero = 7")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun WHERE numero = 8")), 1);
}

// Payments fall due three, two and one months ago (n − 4 months for n = 1..3), listed in that
// order.
TEST_F(PendingWindow, PostsTheRowClickedAndListsTheRest) {
    for (int n = 1; n <= 3; ++n)
        schedule(1, n, Today.addMonths(n - 4), QStringLiteral("Pago %1").arg(n), 1664, 10,
                 QStringLiteral("I"));
    ASSERT_NE(open(), nullptr);
    test::clickRow(*grid, 1);
    test::click(button("SSCommand2"));
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(column(4), (QStringList{"Pago 2", "Pago 3"}));
    // After the refill the selection falls again on the last row, row 2 of the two left.
    EXPECT_EQ(grid->Row(), 2);
    const auto posted = books::FindEntry(state.company->db(), books::Book::Journal, 1);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->description, u"Pago 1");
    EXPECT_EQ(posted->kind, books::EntryKind::Income);

    // The keyboard moves the row that is posted too.
    test::clickRow(*grid, 2);
    // Key_Up from row 2 selects row 1, Pago 2, which becomes journal entry 2 and leaves only Pago
    // 3.
    test::pressKey(grid, Qt::Key_Up);
    test::click(button("SSCommand2"));
    EXPECT_EQ(column(4), QStringList{"Pago 3"});
    EXPECT_EQ(books::FindEntry(state.company->db(), books::Book::Journal, 2)->description,
              u"Pago 2");
}

// At 200 pesetas per euro, the stored 1664 pesetas are not used: the shown 10 euros are posted
// with 10 × 200 = 2000 pesetas.
TEST_F(PendingWindow, TheShownAmountIsPostedAtTodaysRate) {
    state.company->setCurrency({QStringLiteral("E"), 200});
    schedule(1, 1, Today, QStringLiteral("Recibo"), 1664, 10);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(grid->textAt(1, 5), u"10,00");
    test::click(button("SSCommand2"));
    const auto posted = books::FindEntry(state.company->db(), books::Book::Journal, 1);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->euros, 10);
    EXPECT_EQ(posted->pesetas, 2000);
}

// With pesetas as the working currency, the amount heading reads Pesetas and thousands are grouped
// with a dot. Both stored amounts are posted unchanged.
TEST_F(PendingWindow, InPesetasThePesetasAreShownAndPosted) {
    setWorkingCurrency(QStringLiteral("P"));
    schedule(1, 1, Today, QStringLiteral("Recibo"), 1000, 6.01);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(grid->textAt(0, 5), u"Pesetas");
    EXPECT_EQ(grid->textAt(1, 5), u"1.000");
    test::click(button("SSCommand2"));
    const auto posted = books::FindEntry(state.company->db(), books::Book::Journal, 1);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->pesetas, 1000);
    EXPECT_EQ(posted->euros, 6.01);
}

// Payment 2 is deleted after the list was drawn, and it is the last row, the one posted by
// default. Posting finds it gone, says so once, writes nothing, and refills the list with payment
// 1 only.
TEST_F(PendingWindow, APaymentGoneMeanwhileIsNotPosted) {
    schedule(1, 1, Today.addDays(-2));
    schedule(1, 2, Today.addDays(-1));
    ASSERT_NE(open(), nullptr);
    state.company->db().Execute(QStringLiteral("DELETE FROM perapun WHERE numero = 2"));
    test::click(button("SSCommand2"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(u"ya no está pendiente")) << messages.last().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM apuntes")), 0);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(column(1), QStringList{"1"});
}

// The currency switch redraws the amounts as 1.664 pesetas and keeps row 1 chosen. Reopening the
// company on a fresh copy of the template, with nothing due, makes the window close without a
// message.
TEST_F(PendingWindow, FollowsTheCurrencyAndTheCompanysFile) {
    schedule(1, 1, Today.addDays(-1), QStringLiteral("Uno"));
    schedule(1, 2, Today, QStringLiteral("Dos"));
    ASSERT_NE(open(), nullptr);
    test::clickRow(*grid, 1);
    setWorkingCurrency(QStringLiteral("P"));
    EXPECT_EQ(grid->textAt(0, 5), u"Pesetas");
    EXPECT_EQ(column(5), (QStringList{"1.664", "1.664"}));
    EXPECT_EQ(grid->Row(), 1); // the payment chosen stays chosen

    // Another file with nothing due: the window has nothing left to offer.
    const QString other = folder.file(data::CompanyFileName(2));
    // Company 2's file starts as a copy of the template, so it holds no due payments.
    ASSERT_TRUE(QFile::copy(folder.file(data::TemplateFile), other));
    state.company->reopen(other, 2, QStringLiteral("Otra"));
    test::settle();
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

// Salir posts nothing: the scheduled payment stays in perapun and apuntes stays empty.
TEST_F(PendingWindow, ClosingLeavesThePaymentsForNextTime) {
    schedule(1, 1, Today);
    ASSERT_NE(open(), nullptr);
    test::click(button("SSCommand1"));
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM perapun")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM apuntes")), 0);
}

} // namespace
