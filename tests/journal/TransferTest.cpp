#include "PinnedSettings.h"
#include "WindowFixture.h"

#include "books/AppState.h"
#include "books/Entries.h"
#include "data/Database.h"
#include "journal/TransferWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::journal;
using test::focusOn;
using test::typeInto;

namespace {

class TransferTest : public test::WindowFixture {
protected:
    void put(const char* table, qint64 number, const QDate& date) {
        addEntry(QString::fromLatin1(table), number, date, "LUZ",
                 QStringLiteral("Apunte %1").arg(number), 1664, 10, "G");
        state.company->db().Execute(
            QStringLiteral("UPDATE %1 SET path = ? WHERE apunte = ?").arg(QLatin1String(table)),
            {QStringLiteral("/documentos/%1.png").arg(number), number});
    }
    // `count` journal entries from number `first` on, one a day from `from`.
    void putMany(qint64 first, int count, const QDate& from) {
        state.company->db().Execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i + 1 < ?) INSERT INTO apuntes SELECT ? + i, date(?, '+' || "
                           "(i % 3000) || ' days'), 'LUZ', 'Muchos', 1664, 10, 'G', '' FROM n"),
            {count, first, from});
    }
    // Every row of a table, field by field, in number order.
    QStringList rows(const char* table) {
        data::Recordset rs = state.company->db().OpenRecordset(
            QStringLiteral("SELECT * FROM %1 ORDER BY apunte").arg(QLatin1String(table)));
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.FieldCount(); ++i)
                fields.append(rs.Fields(i).Text());
            out.append(fields.join(u'|'));
        }
        return out;
    }
    qint64 count(const char* table) {
        data::Recordset rs = state.company->db().OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        return rs.Fields(0).Integer();
    }

    // What the window looks like while the transfer runs, seen from an event it lets through.
    struct WhileRunning {
        bool seen = false;
        bool mainEnabled = true;
        bool transferEnabled = true;
        bool exitEnabled = true;
        int progressMaximum = -1;
    };
    void watchWhileRunning(WhileRunning& seen) {
        QTimer::singleShot(0, window, [this, &seen] {
            seen.seen = true;
            seen.mainEnabled = main->isEnabled();
            seen.transferEnabled = transfer->isEnabled();
            seen.exitEnabled = child<QPushButton>("SSCommand1")->isEnabled();
            seen.progressMaximum = progress->maximum();
        });
    }

    void openWindow() {
        window = workspace->open<TransferWindow>(env);
        first = child<QLineEdit>("fechaini");
        last = child<QLineEdit>("Fechafin");
        transfer = child<QPushButton>("SSCommand2");
        progress = child<QProgressBar>("Indica");
    }
    void run(const QString& from, const QString& to, const char* option = "Option1",
             WhileRunning* seen = nullptr) {
        typeInto(first, from);
        typeInto(last, to);
        test::click(child<QRadioButton>(QString::fromLatin1(option)));
        if (seen)
            watchWhileRunning(*seen);
        test::click(transfer);
    }

    widgets::ChildWindow* window = nullptr;
    QLineEdit* first = nullptr;
    QLineEdit* last = nullptr;
    QPushButton* transfer = nullptr;
    QProgressBar* progress = nullptr;
};

TEST_F(TransferTest, TheDefaultRangeMovesThisYearsJournalUpToToday) {
    const QDate today = QDate::currentDate();
    put("apuntes", 1, QDate(today.year() - 1, 12, 31));
    put("apuntes", 2, QDate(today.year(), 1, 1));
    put("apuntes", 3, today);
    put("apuntes", 4, today.addDays(1));
    openWindow();
    EXPECT_EQ(first->text(), "01/01/" + QString::number(today.year()));
    EXPECT_EQ(last->text(), today.toString("dd/MM/yyyy"));
    EXPECT_EQ(first->maxLength(), 10);
    EXPECT_EQ(last->maxLength(), 10);
    EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());

    test::click(transfer);
    EXPECT_EQ(count("hisapun"), 2);
    EXPECT_EQ(count("apuntes"), 2);
    // The user hears what was done.
    EXPECT_EQ(messages.texts(), QStringList{"2 apuntes pasados al Histórico (del 01/01/" +
                                            QString::number(today.year()) + " al " +
                                            today.toString("dd/MM/yyyy") + ")."});
}

// Both dates of the range are moved, every field arrives as it was, and moving back keeps the
// numbers; new entries are still numbered above both books.
TEST_F(TransferTest, BothLimitsMoveEitherWayAndNumbersAreKept) {
    put("apuntes", 10, QDate(2003, 12, 31));
    put("apuntes", 11, QDate(2004, 1, 1));
    put("apuntes", 12, QDate(2004, 12, 31));
    put("apuntes", 13, QDate(2005, 1, 1));
    const QStringList journal = rows("apuntes");
    openWindow();

    run("01/01/2004", "31/12/2004");
    EXPECT_EQ(rows("hisapun"), journal.mid(1, 2));
    EXPECT_EQ(rows("apuntes"), (QStringList{journal[0], journal[3]}));

    run("01-01-2004", "01-01-2004", "Option2");
    EXPECT_EQ(rows("apuntes"), (QStringList{journal[0], journal[1], journal[3]}));
    EXPECT_EQ(rows("hisapun"), QStringList{journal[2]});
    EXPECT_EQ(messages.texts(),
              (QStringList{"2 apuntes pasados al Histórico (del 01/01/2004 al 31/12/2004).",
                           "1 apunte pasado al Diario (del 01/01/2004 al 01/01/2004)."}));

    // With the highest number moved to the history too, new entries still follow it.
    run("01/01/2005", "31/12/2005");
    EXPECT_EQ(books::NextEntryNumber(state.company->db()), 14);
    books::Entry entry;
    entry.date = QDate(2006, 1, 1);
    entry.conceptCode = QStringLiteral("LUZ");
    entry.description = QStringLiteral("Nuevo");
    EXPECT_EQ(books::PostEntry(state.company->db(), entry), 14);
}

struct DateCase {
    const char* name;
    const char* first;
    const char* last;
    const char* focused;
    const char* said; // the message that refuses the date, or nullptr for none
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.name;
}

class TransferDates : public TransferTest, public ::testing::WithParamInterface<DateCase> {};

// A date that is not a date is refused with a message saying how to type one; a range the
// wrong way round is refused without a word. Either moves nothing and leaves the focus in the
// box to put right.
TEST_P(TransferDates, KeepTheFocusAndMoveNothing) {
    put("apuntes", 1, QDate(2003, 3, 5));
    openWindow();
    const DateCase& c = GetParam();
    run(QString::fromLatin1(c.first), QString::fromLatin1(c.last));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focused);
    EXPECT_EQ(count("hisapun"), 0);
    if (c.said) {
        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_TRUE(messages.shown[0].text.startsWith(QString::fromUtf8(c.said)))
            << messages.shown[0].text.toStdString();
    } else {
        EXPECT_TRUE(messages.shown.isEmpty());
    }
    EXPECT_TRUE(main->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Refused, TransferDates,
                         ::testing::Values(DateCase{"NoSuchDay", "30/02/2003", "31/12/2003",
                                                    "fechaini", "«30/02/2003» no es una"},
                                           DateCase{"LastDateNotADate", "01/01/2003", "31/13/2003",
                                                    "Fechafin", "«31/13/2003» no es"},
                                           DateCase{"WrongWayRound", "31/12/2003", "01/01/2003",
                                                    "fechaini", nullptr}),
                         test::NameOfCase());

// Short dates are read and written out in full; what is no date keeps the focus.
TEST_F(TransferTest, LeavingADateBoxReadsShortDatesAndRefusesWhatIsNone) {
    put("apuntes", 1, QDate(2003, 3, 5));
    openWindow();
    typeInto(first, "5/3/2003");
    focusOn(last);
    EXPECT_TRUE(last->hasFocus());
    EXPECT_EQ(first->text(), u"05/03/2003");
    typeInto(last, "hoy");
    focusOn(first);
    EXPECT_TRUE(last->hasFocus());
    EXPECT_EQ(last->text(), u"hoy");
    typeInto(last, "05032003");
    focusOn(first);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(last->text(), u"05/03/2003");
    test::click(transfer);
    EXPECT_EQ(count("hisapun"), 1);
}

// More entries than a 16-bit counter holds move in one go; meanwhile the main window and the
// buttons are disabled and the bar counts them.
TEST_F(TransferTest, ALargeTransferMovesEveryEntryWithTheWindowDisabled) {
    constexpr int Many = 40000;
    putMany(1, Many, QDate(2000, 1, 1));
    openWindow();
    WhileRunning seen;
    run("01/01/2000", "31/12/2020", "Option1", &seen);
    EXPECT_EQ(count("hisapun"), Many);
    EXPECT_EQ(count("apuntes"), 0);
    ASSERT_TRUE(seen.seen);
    EXPECT_FALSE(seen.mainEnabled);
    EXPECT_FALSE(seen.transferEnabled);
    EXPECT_FALSE(seen.exitEnabled);
    EXPECT_EQ(seen.progressMaximum, Many);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(transfer->isEnabled());
    EXPECT_EQ(progress->value(), 0);
    EXPECT_EQ(messages.texts(),
              QStringList{"40.000 apuntes pasados al Histórico (del 01/01/2000 al 31/12/2020)."});
}

// A failure moves nothing, says what failed and gives the program back to the user.
TEST_F(TransferTest, AFailedTransferMovesNothingAndSaysWhy) {
    put("apuntes", 1, QDate(2004, 3, 1));
    put("apuntes", 2, QDate(2004, 3, 2));
    put("hisapun", 2, QDate(2001, 1, 1)); // a file with a number in both books
    const QStringList journal = rows("apuntes");
    openWindow();
    run("01/01/2004", "31/12/2004");
    EXPECT_EQ(rows("apuntes"), journal);
    EXPECT_EQ(count("hisapun"), 1);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.last(), "No se han pasado los apuntes.\nEl apunte 2 ya está en el "
                               "Historico. No se ha pasado ningún apunte.");
    EXPECT_EQ(messages.shown[0].icon, widgets::Icon::Warning);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(transfer->isEnabled());
    EXPECT_TRUE(child<QPushButton>("SSCommand1")->isEnabled());
    EXPECT_EQ(progress->value(), 0);

    // The window goes on serving once the clash is put right.
    state.company->db().Execute(QStringLiteral("DELETE FROM hisapun"));
    run("01/01/2004", "31/12/2004");
    EXPECT_EQ(count("hisapun"), 2);
}

TEST_F(TransferTest, AnEmptyRangeMovesNothingAndSaysSo) {
    put("apuntes", 1, QDate(2004, 3, 1));
    openWindow();
    run("01/01/2005", "31/12/2005");
    run("01/01/2004", "31/12/2004", "Option2");
    EXPECT_EQ(count("apuntes"), 1);
    EXPECT_EQ(messages.texts(),
              (QStringList{"No hay apuntes del 01/01/2005 al 31/12/2005 que pasar al Histórico.",
                           "No hay apuntes del 01/01/2004 al 31/12/2004 que pasar al Diario."}));
}

} // namespace
