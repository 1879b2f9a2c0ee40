/*
 * Drives the window that deletes one year's entries from the history table hisapun. It checks the
 * confirmation question, what is deleted and what is kept, the status bar report, how the window
 * behaves during a long deletion, and what happens when the year is typed badly. The fixture adds
 * entries with put and reads a table's numbers back in order with numbers. openWindow looks the
 * controls up by their object names, and deleteYear types a year, queues the answer and clicks the
 * delete button. openWindow must run before deleteYear, which uses the controls it finds.
 */
#include "WindowFixture.h"

#include "books/AppState.h"
#include "data/Database.h"
#include "journal/HistoryYearDeletionWindow.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::journal;
using test::typeInto;
using widgets::Answer;

namespace {

class HistoryYearDeletionTest : public test::WindowFixture {
protected:
    void put(const char* table, qint64 number, const QDate& date) {
        addEntry(QString::fromLatin1(table), number, date, "LUZ", "Apunte", 1664, 10, "G");
    }
    QList<qint64> numbers(const char* table) {
        data::Recordset rs = state.company->db().OpenRecordset(
            QStringLiteral("SELECT apunte FROM %1 ORDER BY apunte").arg(QLatin1String(table)));
        QList<qint64> out;
        for (; !rs.Eof(); rs.MoveNext())
            out.append(rs.Fields(0).Integer());
        return out;
    }
    void openWindow() {
        window = workspace->open<HistoryYearDeletionWindow>(env);
        year = child<QLineEdit>("fechaini");
        remove = child<QPushButton>("SSCommand2");
        progress = child<QProgressBar>("indica");
    }
    void deleteYear(const QString& typed, Answer answer = Answer::Yes,
                    const std::function<void()>& whileRunning = {}) {
        typeInto(year, typed);
        // The queue is cleared after the click so that an answer the window never asked for cannot
        // answer a question in a later call.
        messages.answers.enqueue(answer);
        // Events that the deletion lets through while it works.
        if (whileRunning)
            QTimer::singleShot(0, window, whileRunning);
        test::click(remove);
        messages.answers.clear();
    }

    widgets::ChildWindow* window = nullptr;
    QLineEdit* year = nullptr;
    QPushButton* remove = nullptr;
    QProgressBar* progress = nullptr;
};

TEST_F(HistoryYearDeletionTest, OpensOnThisYear) {
    openWindow();
    EXPECT_EQ(year->text(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(year->maxLength(), 4);
    EXPECT_EQ(window->windowTitle(), "Eliminación Apuntes de Histórico");
}

// The year's first and last days go, after one question that names the count and the year;
// the neighbouring years and the whole journal stay. A second time there is nothing left.
TEST_F(HistoryYearDeletionTest, DeletesTheWholeYearOnceAskedAndThenFindsNothing) {
    // Entries 2 to 4 fall in 2004, including its first and last days. Entries 1 and 5 sit just
    // outside the year, and 6 is in the journal table apuntes, so only three go.
    put("hisapun", 1, QDate(2003, 12, 31));
    put("hisapun", 2, QDate(2004, 1, 1));
    put("hisapun", 3, QDate(2004, 7, 15));
    put("hisapun", 4, QDate(2004, 12, 31));
    put("hisapun", 5, QDate(2005, 1, 1));
    put("apuntes", 6, QDate(2004, 6, 1));
    openWindow();

    deleteYear("2004");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.last(), "Se van a eliminar 3 apuntes del histórico de 2004. ¿Continuar?");
    EXPECT_EQ(messages.shown[0].buttons, widgets::Buttons::YesNo);
    EXPECT_EQ(messages.shown[0].icon, widgets::Icon::Question);
    EXPECT_EQ(numbers("hisapun"), (QList<qint64>{1, 5}));
    EXPECT_EQ(numbers("apuntes"), QList<qint64>{6});
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    // Once the deletion is done, the main window and the button are enabled again and the bar is
    // back at zero.
    EXPECT_EQ(progress->value(), 0);
    EXPECT_EQ(main->statusBar()->currentMessage(),
              QStringLiteral("Eliminados 3 apuntes del histórico de 2004: quedan 30 días en la "
                             "papelera. Ctrl+Z los recupera."));

    messages.clear();
    deleteYear("2004");
    EXPECT_EQ(messages.texts(), QStringList{"No hay registros a eliminar"});
    EXPECT_EQ(messages.shown[0].buttons, widgets::Buttons::Ok);
    EXPECT_EQ(workspace->find<HistoryYearDeletionWindow>(), window); // open for further years
}

TEST_F(HistoryYearDeletionTest, NoDeletesNothing) {
    put("hisapun", 1, QDate(2004, 1, 1));
    openWindow();
    deleteYear("2004", Answer::No);
    EXPECT_EQ(messages.texts(),
              QStringList{"Se va a eliminar 1 apunte del histórico de 2004. ¿Continuar?"});
    EXPECT_EQ(numbers("hisapun"), QList<qint64>{1});
}

// A year of more entries than a 16-bit counter holds: the question groups the thousands, and
// while the entries go the main window and the buttons are disabled and the bar counts them.
TEST_F(HistoryYearDeletionTest, ALargeYearIsCountedAndDeletedWithTheWindowDisabled) {
    constexpr int Many = 40000;
    // 2004 is a leap year of 366 days, so the offsets i % 366, from 0 to 365, all land inside it:
    // all 40000 entries are in 2004.
    state.company->db().Execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "?) INSERT INTO hisapun SELECT i, date('2004-01-01', '+' || (i % 366) || "
                       "' days'), 'LUZ', 'Muchos', 1664, 10, 'G', '' FROM n"),
        {Many});
    // Entry 40001, dated in 2005, must survive.
    put("hisapun", Many + 1, QDate(2005, 1, 1));
    openWindow();
    bool seen = false, mainEnabled = true, buttonEnabled = true;
    int maximum = -1;
    deleteYear("2004", Answer::Yes, [&] {
        seen = true;
        mainEnabled = main->isEnabled();
        buttonEnabled = child<QPushButton>("SSCommand1")->isEnabled();
        maximum = progress->maximum();
    });
    EXPECT_EQ(messages.texts(),
              QStringList{"Se van a eliminar 40.000 apuntes del histórico de 2004. ¿Continuar?"});
    EXPECT_EQ(numbers("hisapun"), QList<qint64>{Many + 1});
    ASSERT_TRUE(seen);
    EXPECT_FALSE(mainEnabled);
    EXPECT_FALSE(buttonEnabled);
    // The bar's maximum is the number of entries being deleted.
    EXPECT_EQ(maximum, Many);
    EXPECT_TRUE(main->isEnabled());
}

// A year that is not four digits keeps the focus in the box; nothing is asked or deleted.
TEST_F(HistoryYearDeletionTest, AShortOrNonNumericYearKeepsTheFocus) {
    put("hisapun", 1, QDate(2003, 5, 1));
    openWindow();
    // A year that is too short, empty, not digits, or only three digits.
    for (const char* typed : {"03", "", "abcd", "203"}) {
        SCOPED_TRACE(typed);
        deleteYear(QString::fromLatin1(typed));
        EXPECT_TRUE(year->hasFocus());
        EXPECT_TRUE(messages.shown.isEmpty());
        typeInto(year, "2003");
    }
    // None of the attempts deleted the 2003 entry.
    EXPECT_EQ(numbers("hisapun"), QList<qint64>{1});
}

} // namespace
