/*
 * Checks NextScheduleDate step by step, and that each period and its text convert both ways. Each
 * schedule case lists a start followed by the payments after it. The test steps from the start,
 * passing the fixed start each time along with the previous payment, and compares every date it
 * gets. The cases cover weeks across a month, a year and a leap February, month-based periods from
 * the 28th to the 31st, and starts with no next date, which expect a null QDate.
 */
#include "books/ScheduleDates.h"

#include <QList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace hacendo::books;

namespace {

// Takes the day first, unlike the QDate constructor it calls, so the case tables read day, month,
// year.
QDate d(int day, int month, int year) {
    return QDate(year, month, day);
}

// One parameter case: name is also the test's name and what gtest prints for it.
struct Schedule {
    const char* name;
    Period period;
    QDate start;
    QList<QDate> dates; // the start and the payments after it
};

// Makes gtest print a failing case by its name alone rather than dumping its bytes.
void PrintTo(const Schedule& c, std::ostream* os) {
    *os << c.name;
}

class ScheduleDates : public ::testing::TestWithParam<Schedule> {};

// Each payment follows from the one before it, and from the start for the day of the month.
TEST_P(ScheduleDates, NextPayment) {
    const Schedule& s = GetParam();
    // The previous payment is fed back in while the start stays fixed. From 30 January 2004 the
    // next date is 28 February; from 28 February, with the start still 30 January, it is 30 March,
    // not 28 March.
    QDate date = s.start;
    for (qsizetype i = 1; i < s.dates.size(); ++i) {
        date = NextScheduleDate(date, s.start, s.period);
        // i + 1 counts the start as payment 1.
        EXPECT_EQ(date, s.dates[i]) << "payment " << i + 1;
    }
}

// The last two cases hold a single step that expects a null date: from 31 March a month on, and
// from 29 February 2004 a year on, into 2005.
INSTANTIATE_TEST_SUITE_P(
    Steps, ScheduleDates,
    ::testing::Values(Schedule{"WeeklyCrossesMonthAndYear",
                               Period::Weekly,
                               d(24, 12, 2003),
                               {d(24, 12, 2003), d(31, 12, 2003), d(7, 1, 2004), d(14, 1, 2004)}},
                      Schedule{"WeeklyThroughALeapFebruary",
                               Period::Weekly,
                               d(22, 2, 2004),
                               {d(22, 2, 2004), d(29, 2, 2004), d(7, 3, 2004)}},
                      Schedule{"MonthlyFrom30JanuaryTakesThe28thInFebruaryOfALeapYear",
                               Period::Monthly,
                               d(30, 1, 2004),
                               {d(30, 1, 2004), d(28, 2, 2004), d(30, 3, 2004), d(30, 4, 2004)}},
                      Schedule{"MonthlyFrom29JanuaryInACommonYear",
                               Period::Monthly,
                               d(29, 1, 2003),
                               {d(29, 1, 2003), d(28, 2, 2003), d(29, 3, 2003)}},
                      Schedule{"MonthlyOnThe28thIsUntouched",
                               Period::Monthly,
                               d(28, 1, 2004),
                               {d(28, 1, 2004), d(28, 2, 2004), d(28, 3, 2004)}},
                      Schedule{"MonthlyRollsIntoTheNextYear",
                               Period::Monthly,
                               d(15, 11, 2004),
                               {d(15, 11, 2004), d(15, 12, 2004), d(15, 1, 2005), d(15, 2, 2005)}},
                      Schedule{"BimonthlyFrom30DecemberLandsOnFebruary28",
                               Period::Bimonthly,
                               d(30, 12, 2003),
                               {d(30, 12, 2003), d(28, 2, 2004), d(30, 4, 2004)}},
                      Schedule{"QuarterlyFrom30November",
                               Period::Quarterly,
                               d(30, 11, 2004),
                               {d(30, 11, 2004), d(28, 2, 2005), d(30, 5, 2005), d(30, 8, 2005)}},
                      Schedule{"FourMonthlyFrom29OctoberTakesThe28thInALeapFebruary",
                               Period::FourMonthly,
                               d(29, 10, 2003),
                               {d(29, 10, 2003), d(28, 2, 2004), d(29, 6, 2004), d(29, 10, 2004)}},
                      Schedule{"HalfYearlyFrom30August",
                               Period::HalfYearly,
                               d(30, 8, 2003),
                               {d(30, 8, 2003), d(28, 2, 2004), d(30, 8, 2004)}},
                      Schedule{"YearlyKeepsDayAndMonth",
                               Period::Yearly,
                               d(31, 12, 2003),
                               {d(31, 12, 2003), d(31, 12, 2004), d(31, 12, 2005)}},
                      Schedule{"MonthlyFromThe31stCannotReachApril",
                               Period::Monthly,
                               d(31, 3, 2004),
                               {d(31, 3, 2004), QDate()}},
                      Schedule{"YearlyFrom29FebruaryHasNoNextDate",
                               Period::Yearly,
                               d(29, 2, 2004),
                               {d(29, 2, 2004), QDate()}}),
    [](const ::testing::TestParamInfo<Schedule>& info) { return std::string(info.param.name); });

// The texts are listed in the order of the Period values, so casting the index gives each text's
// period; each must convert to its text and back.
TEST(PeriodTexts, EveryPeriodReadsBackFromItsText) {
    const QStringList texts{"Semanal",       "Mensual",   "Bimensual", "Trimestral",
                            "Cuatrimestral", "Semestral", "Anual"};
    for (int i = 0; i < texts.size(); ++i) {
        const auto period = static_cast<Period>(i);
        EXPECT_EQ(PeriodText(period), texts[i]);
        EXPECT_EQ(PeriodFromText(texts[i]), period);
    }
    // Matching is exact: a text in lowercase or an empty text gives no period.
    EXPECT_FALSE(PeriodFromText(u"mensual").has_value());
    EXPECT_FALSE(PeriodFromText(u"").has_value());
}

} // namespace
