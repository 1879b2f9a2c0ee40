/*
 * Checks that text assigned to the date field of apuntes is read day first (or year first)
 * whatever the system's own date order. It also checks that the text the engine shows for a stored
 * date reads back as that same day. Each case runs twice, with the Spanish and then the English
 * system settings pinned, adding one numbered row per pass. Text that cannot be read that way must
 * throw and leave the table without rows.
 */
#include "PinnedSettings.h"
#include "TempFolder.h"

#include "data/Database.h"
#include "data/Regional.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::data;
using test::NamedSettings;
using test::PinnedSettings;

namespace {

// A text assigned to a date field and the date it stores (year 0: refused).
struct DateFieldCase {
    const char* name;
    const char* text;
    // Expected stored day; a year of 0 marks text that must be refused, and month and day are then
    // unused.
    int year, month, day;
};

void PrintTo(const DateFieldCase& c, std::ostream* os) {
    *os << c.name;
}

// StateFixture supplies state.company, whose database both helpers read.
class DateField : public test::StateFixture, public ::testing::WithParamInterface<DateFieldCase> {
protected:
    // Rereads one row by its number through a bound parameter, so each read sees what the last
    // Update wrote.
    Recordset entry(qint64 number) {
        return state.company->db().OpenRecordset(
            QStringLiteral("SELECT * FROM apuntes WHERE apunte = ?"), RecordsetType::Dynaset,
            {number});
    }
    qint64 count() {
        return state.company->db()
            .OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM apuntes"))
            .Fields(0)
            .Integer();
    }
};

// Whatever the system's own date order, a typed date is stored as the same day, and the text
// the engine gives for a stored date is stored again as that day.
TEST_P(DateField, TypedTextIsStoredAsTheSameDayOnEverySystem) {
    const DateFieldCase& c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    // Numbered 1 then 2 across the two passes, so the second row never clashes with the first's
    // key.
    qint64 number = 0;
    for (const NamedSettings& system : {test::SpanishSystem, test::EnglishSystem}) {
        SCOPED_TRACE(system.name);
        // The system's settings stay pinned for this one pass of the loop.
        PinnedSettings pinned(system.settings);
        ++number;
        Recordset rs =
            state.company->db().OpenRecordset(QStringLiteral("apuntes"), RecordsetType::Table);
        rs.AddNew();
        rs.Fields(0).SetValue(number);
        // Refused text throws at SetValue; the pending row is cancelled, and a count of 0 shows no
        // row was written on either pass.
        if (!c.year) {
            EXPECT_THROW(rs.Fields(1).SetValue(text), EngineError);
            rs.CancelUpdate();
            EXPECT_EQ(count(), 0);
            continue;
        }
        const QDate expected(c.year, c.month, c.day);
        rs.Fields(1).SetValue(text);
        rs.Fields(3).SetValue(expected); // a date put into a text field
        rs.Fields(6).SetValue(QStringLiteral("I"));
        rs.Update();

        Recordset stored = entry(number);
        ASSERT_FALSE(stored.Eof());
        EXPECT_EQ(stored.Fields(1).Date(), expected);
        const QString shown = stored.Fields(1).Text();
        // Under both systems a stored day shows as dd/mm/yyyy, e.g. 5 March 2004 as 05/03/2004; in
        // this format mm stands for the month.
        EXPECT_EQ(shown, regional::Format(expected, u"dd/mm/yyyy"));
        EXPECT_EQ(stored.Fields(3).Text(), shown);
        EXPECT_EQ(stored.Fields(3).Date(), expected);

        // Assigning the shown text back must keep the day: read month first, 05/03/2004 would
        // become 3 May.
        stored.Edit();
        stored.Fields(1).SetValue(shown);
        stored.Update();
        EXPECT_EQ(entry(number).Fields(1).Date(), expected);
    }
}

// MonthFirstIsRefused fails because 25 cannot be a month, so the text is not read in another
// order; 29/02/2003 fails because 2003 has no 29 February.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateField,
    ::testing::Values(DateFieldCase{"DayAfterTheTwelfth", "25/03/2004", 2004, 3, 25},
                      DateFieldCase{"DayUpToTheTwelfth", "05/03/2004", 2004, 3, 5},
                      DateFieldCase{"EntryBoxDayAfterTheTwelfth", "25-03-2004", 2004, 3, 25},
                      DateFieldCase{"EntryBoxDayUpToTheTwelfth", "05-03-2004", 2004, 3, 5},
                      DateFieldCase{"LastDayOfTheYear", "31/12/2003", 2003, 12, 31},
                      DateFieldCase{"YearFirst", "2004-03-05", 2004, 3, 5},
                      DateFieldCase{"MonthFirstIsRefused", "03/25/2004", 0, 0, 0},
                      DateFieldCase{"NoSuchDayIsRefused", "29/02/2003", 0, 0, 0}),
    test::NameOfCase());

} // namespace
