/*
 * Checks CalculateLoan's repayment tables against an annuity worked out here month by month. Each
 * month's instalment, capital, interest, pending balance and date is compared, either in euros to
 * within a tiny fraction or in whole pesetas. The file then checks which terms are refused, the
 * conversions between years and months, the field checks, and how decimals are read under each
 * system language.
 */
#include "SystemLocale.h"

#include "accessories/Loan.h"

#include <QList>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace hacendo::accessories;

namespace {

// The textbook annuity, worked out month by month: each month the balance earns interest
// and the instalment pays it and part of the capital.
struct Expected {
    double instalment;
    std::vector<double> capital, interest, pending;
};

Expected annuity(double amount, double yearlyRate, int months) {
    // The yearly rate is a percentage, so the monthly rate is rate / 100 / 12: a rate of 3 gives
    // 0,0025.
    const double r = yearlyRate / 1200;
    Expected e;
    if (r == 0) {
        // At rate zero the formula would divide zero by zero, so the amount is split evenly
        // instead: 1200 over 12 months is 100 a month.
        e.instalment = amount / months;
    } else {
        const double growth = std::pow(1 + r, months);
        // For 100 at 3 % over 12 months, growth is 1,0025^12 ≈ 1,030416 and the instalment is ≈
        // 8,4694.
        e.instalment = amount * r * growth / (growth - 1);
    }
    double balance = amount;
    for (int k = 0; k < months; ++k) {
        const double interest = balance * r;
        const double capital = e.instalment - interest;
        // pending is the balance left after this month's capital is paid.
        balance -= capital;
        e.capital.push_back(capital);
        e.interest.push_back(interest);
        e.pending.push_back(balance);
    }
    return e;
}

struct Loan {
    const char* name;
    // The terms as the user types them: amount, rate, years, months and start date. The fields
    // below are the plain numbers the table must match, with months counted by their size.
    LoanTerms terms;
    double amount;
    double rate;
    int months;
    // True for pesetas, where the table works in whole numbers.
    bool pesetas;
};

void PrintTo(const Loan& c, std::ostream* os) {
    *os << c.name;
}

class LoanTable : public ::testing::TestWithParam<Loan> {};

TEST_P(LoanTable, MatchesTheTextbookAnnuity) {
    const Loan& loan = GetParam();
    const auto table = CalculateLoan(loan.terms, loan.pesetas);
    ASSERT_TRUE(table.has_value());
    const Expected e = annuity(loan.amount, loan.rate, loan.months);
    ASSERT_EQ(table->rows.size(), size_t(loan.months));
    const QDate start = QDate::fromString(loan.terms.start, u"dd/MM/yyyy");

    if (!loan.pesetas) {
        // Tolerances scale with the amount. pending gets a wider one because each month's error
        // carries into the next.
        EXPECT_NEAR(table->instalment, e.instalment, 1e-9 * loan.amount);
        for (int k = 0; k < loan.months; ++k) {
            EXPECT_NEAR(table->rows[k].capital, e.capital[k], 1e-9 * loan.amount) << k;
            EXPECT_NEAR(table->rows[k].interest, e.interest[k], 1e-9 * loan.amount) << k;
            EXPECT_NEAR(table->rows[k].pending, e.pending[k], 1e-8 * loan.amount) << k;
        }
        EXPECT_NEAR(table->rows.back().pending, 0, 1e-8 * loan.amount);
    } else {
        // Whole pesetas, each figure rounded by itself, halves to the even neighbour.
        EXPECT_EQ(table->instalment, std::nearbyint(e.instalment));
        double pending = loan.amount;
        for (int k = 0; k < loan.months; ++k) {
            const Instalment& row = table->rows[k];
            EXPECT_EQ(row.capital, std::nearbyint(e.capital[k])) << k;
            EXPECT_EQ(row.interest, std::nearbyint(e.interest[k])) << k;
            // The expected balance drops by the rounded capital each month, so it carries the
            // rounding of every earlier month.
            pending -= std::nearbyint(e.capital[k]);
            EXPECT_EQ(row.pending, pending) << k;
            EXPECT_EQ(row.pending, std::trunc(row.pending)) << k;
        }
        // Each rounded capital is off by at most half a peseta. After 24 months the final balance
        // is therefore within 12 pesetas of zero, and after 7 months within 3,5.
        EXPECT_LE(std::fabs(table->rows.back().pending), loan.months / 2.0);
    }
    for (int k = 0; k < loan.months; ++k)
        EXPECT_EQ(table->rows[k].date, start.addMonths(k)) << k;
    if (loan.rate == 0) {
        for (const Instalment& row : table->rows)
            EXPECT_EQ(row.interest, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loans, LoanTable,
    ::testing::Values(
        Loan{"HundredAtThreePercentForAYear",
             {"100", "3", "1", "12", "15/03/2004"},
             100,
             3,
             12,
             false},
        Loan{"DecimalRateOverTwentyYears",
             {"150.000,50", "4,75", "20", "240", "01/06/2003"},
             150000.5,
             4.75,
             240,
             false},
        Loan{"RateZeroRepaysEqualParts",
             {"1.200", "0", "1", "12", "10/01/2004"},
             1200,
             0,
             12,
             false},
        Loan{"NegativeMonthsCountByTheirSize",
             {"100", "3", "1", "-12", "15/03/2004"},
             100,
             3,
             12,
             false},
        Loan{"PesetasAreWholeNumbers",
             {"1.000.000", "5,5", "2", "24", "20/09/2001"},
             1000000,
             5.5,
             24,
             true},
        Loan{"PesetasAtRateZero", {"100.000", "0", "1", "7", "20/09/2001"}, 100000, 0, 7, true}),
    [](const ::testing::TestParamInfo<Loan>& info) { return std::string(info.param.name); });

// 2004 has a 29 February, yet the expected February date is the 28th; from March on, the 30th
// returns.
TEST(LoanDates, AStartOnThe30thOfJanuaryTakesThe28thInFebruary) {
    const auto table = CalculateLoan({"100", "3", "1", "12", "30/01/2004"}, false);
    ASSERT_TRUE(table.has_value());
    const QList<QDate> expected{QDate(2004, 1, 30), QDate(2004, 2, 28), QDate(2004, 3, 30),
                                QDate(2004, 4, 30), QDate(2004, 5, 30)};
    for (qsizetype k = 0; k < expected.size(); ++k)
        EXPECT_EQ(table->rows[size_t(k)].date, expected[k]) << k;
    EXPECT_EQ(table->rows.back().date, QDate(2004, 12, 30));
}

struct Refused {
    const char* name;
    LoanTerms terms;
};

void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

class RefusedLoan : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedLoan, GivesNoTable) {
    // Each refused set of terms must be refused in euros and in pesetas alike.
    EXPECT_FALSE(CalculateLoan(GetParam().terms, false).has_value());
    EXPECT_FALSE(CalculateLoan(GetParam().terms, true).has_value());
}

// Months of 0 or 0,4 give no instalments and 40000 is too many. Years must stay within 255. The
// start must be a real date whose day every later month also has.
INSTANTIATE_TEST_SUITE_P(
    Terms, RefusedLoan,
    ::testing::Values(Refused{"MonthsZero", {"100", "3", "0", "0", "15/03/2004"}},
                      Refused{"MonthsRoundingToZero", {"100", "3", "0", "0,4", "15/03/2004"}},
                      Refused{"MonthsBeyondACount", {"100", "3", "1", "40000", "15/03/2004"}},
                      Refused{"YearsBeyond255", {"100", "3", "256", "12", "15/03/2004"}},
                      Refused{"AmountNotANumber", {"cien", "3", "1", "12", "15/03/2004"}},
                      Refused{"RateEmpty", {"100", "", "1", "12", "15/03/2004"}},
                      Refused{"StartNotADate", {"100", "3", "1", "12", "30/02/2004"}},
                      Refused{"StartOnThe31stMeetsA30DayMonth",
                              {"100", "3", "1", "12", "31/01/2004"}}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// IsLoanYears refuses -1, but CalculateLoan accepts a negative year count as long as its size is
// within 255.
TEST(LoanTerms, NegativeYearsWithinRangeAreAccepted) {
    EXPECT_TRUE(CalculateLoan({"100", "3", "-255", "12", "15/03/2004"}, false).has_value());
}

struct Step {
    const char* typed;
    const char* follows;
};

TEST(LoanDuration, MonthsFollowTheLeadingNumberOfTheYears) {
    // Only the leading number counts. "1.5" reads as 1,5 years, which is 18 months. In "1,5" only
    // the 1 is read, giving 12. Text with no number gives 0.
    for (const Step& s : {Step{"2", "24"}, Step{"1.5", "18"}, Step{"1,5", "12"},
                          Step{"3 años", "36"}, Step{"abc", "0"}, Step{"", "0"}})
        EXPECT_EQ(MonthsForYears(QString::fromUtf8(s.typed)), QString::fromUtf8(s.follows))
            << s.typed;
}

TEST(LoanDuration, YearsAreTheWholeYearsOfTheMonths) {
    // Months are divided by 12 and the fraction is dropped toward zero: 29 gives 2, -30 gives -2,
    // and -5 gives 0.
    for (const Step& s : {Step{"36", "3"}, Step{"30", "2"}, Step{"29", "2"}, Step{"11", "0"},
                          Step{"-30", "-2"}, Step{"-5", "0"}, Step{"", "0"}})
        EXPECT_EQ(YearsForMonths(QString::fromUtf8(s.typed)), QString::fromUtf8(s.follows))
            << s.typed;
}

TEST(LoanChecks, FiguresAndYears) {
    // A figure may have spaces around it, thousands points, a decimal comma and a sign.
    for (const char* good : {"100", " 3 ", "1.000,50", "-2"})
        EXPECT_TRUE(IsLoanFigure(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", "   ", "abc", "1,2,3"})
        EXPECT_FALSE(IsLoanFigure(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"1", "25", "0,6"})
        EXPECT_TRUE(IsLoanYears(QString::fromUtf8(good))) << good;
    for (const char* bad : {"0", "0,4", "-1", "", "x"})
        EXPECT_FALSE(IsLoanYears(QString::fromUtf8(bad))) << bad;
}

} // namespace

namespace {

class LoanOnSystem : public ::testing::TestWithParam<hacendo::test::SystemLanguage> {};

// A rate and an amount with decimals are read whole, whatever the C library's locale: 6,5 %
// is not 6 %.
TEST_P(LoanOnSystem, DecimalsOfTheRateAndTheAmountCount) {
    using namespace hacendo::test;
    const SystemLanguage& system = GetParam();
    UnderSystemLanguage under(system);
    const LoanTerms terms{AsTypedOn(system, QStringLiteral("10.000,50")),
                          AsTypedOn(system, QStringLiteral("6,5")), QStringLiteral("1"),
                          QStringLiteral("12"), QStringLiteral("01/01/2004")};
    const auto table = CalculateLoan(terms, false);
    ASSERT_TRUE(table.has_value());
    const Expected e = annuity(10000.5, double(6.5f), 12);
    EXPECT_NEAR(table->instalment, e.instalment, 1e-9);
    // The first month's interest is the whole amount at the monthly rate: 10000,5 × 6,5 / 1200 ≈
    // 54,1694.
    EXPECT_NEAR(table->rows.front().interest, 10000.5 * double(6.5f) / 1200, 1e-9);
    EXPECT_NEAR(table->rows.back().pending, 0, 1e-6);
    // Whole years convert the same way under every system language.
    EXPECT_EQ(MonthsForYears(u"2"), u"24");
    // A rate with its separator out of place is no rate at all.
    EXPECT_FALSE(CalculateLoan({terms.amount, AsTypedOn(system, QStringLiteral("6.5")), terms.years,
                                terms.months, terms.start},
                               false)
                     .has_value());
}

// Runs once for each system language, and NameOfSystem names each run.
INSTANTIATE_TEST_SUITE_P(Systems, LoanOnSystem, ::testing::ValuesIn(hacendo::test::SystemLanguages),
                         hacendo::test::NameOfSystem());

} // namespace
