/*
 * Drives CalculatorEngine key by key and checks its display. It runs a table of key sequences
 * under the default regional settings, which write decimals with a comma. It then tests overflow,
 * a decimal-point setting, and every system language listed in SystemLocale.h.
 */
#include "SystemLocale.h"

#include "accessories/CalculatorEngine.h"
#include "data/Regional.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace hacendo;
using namespace hacendo::accessories;

namespace {

using Outcome = CalculatorEngine::Outcome;

// Presses the keys of a sequence: digits, '.', the operators "/+X-=", '%', 'C' for clear
// and 'E' for clear entry. Returns how many divisions by zero were reported.
int press(CalculatorEngine& calc, const QString& keys, int* overflows = nullptr) {
    int divisions = 0;
    for (QChar k : keys) {
        // Keys that report nothing count as Done, so they add to neither count.
        Outcome outcome = Outcome::Done;
        // Any character not matched here, including "/+X-=", goes to operatorKey, so its outcome
        // is counted too.
        if (k.isDigit())
            calc.digit(k.digitValue());
        else if (k == u'.')
            calc.decimalPoint();
        else if (k == u'%')
            outcome = calc.percent();
        else if (k == u'C')
            calc.clear();
        else if (k == u'E')
            calc.clearEntry();
        else
            outcome = calc.operatorKey(k);
        divisions += outcome == Outcome::DivideByZero;
        // overflows is added to and never reset, so the caller must start it at zero.
        if (overflows)
            *overflows += outcome == Outcome::Overflow;
    }
    return divisions;
}

struct Keys {
    const char* name;
    const char* keys;
    const char* display;
    // This defaults to zero, so most cases give only a name, keys and a display.
    int divisionsByZero = 0;
};

// Gives each case its name in test output instead of gtest's byte dump.
void PrintTo(const Keys& c, std::ostream* os) {
    *os << c.name;
}

class CalculatorKeys : public ::testing::TestWithParam<Keys> {};

TEST_P(CalculatorKeys, ShowTheDisplay) {
    const Keys& k = GetParam();
    CalculatorEngine calc;
    EXPECT_EQ(press(calc, QString::fromLatin1(k.keys)), k.divisionsByZero);
    EXPECT_EQ(calc.display(), QString::fromLatin1(k.display));
}

// An entry still being typed shows a trailing separator ("12,"), while a result does not ("15").
// With 15 significant digits, 99999999999 squared, which is 9999999999800000000001, shows as
// 9,9999999998E+21.
INSTANTIATE_TEST_SUITE_P(
    Spanish, CalculatorKeys,
    ::testing::Values(
        Keys{"OpensWithZeroAndTheSeparator", "", "0,"},
        Keys{"DigitsGrowBeforeTheSeparator", "12", "12,"},
        Keys{"DecimalsFollowThePoint", "12.5", "12,5"},
        Keys{"PointFirstGivesALeadingZero", ".5", "0,5"}, Keys{"SumThenEquals", "7+8=", "15"},
        Keys{"AResultGoesOn", "7+8=X2=", "30"}, Keys{"OperatorsApplyLeftToRight", "2+3X4=", "20"},
        Keys{"EachOperatorCompletesThePendingOne", "1+2+", "3"},
        Keys{"DivideByZeroKeepsTheFirstOperandAsTyped", "6/0=", "6,", 1},
        Keys{"MinusAtTheStartSignsTheNumber", "-5", "-5,"},
        Keys{"MinusTwiceAtTheStartSignsOnce", "--5", "-5,"},
        Keys{"MinusAfterAnOperatorSignsTheNextNumber", "3+-5=", "-2"},
        Keys{"SignedDecimalAfterAnOperator", "5+-.5=", "4,5"},
        Keys{"PercentDividesByAHundred", "50%", "0,5"},
        Keys{"PercentOfTheFirstOperand", "200+10%=", "20"},
        Keys{"ClearEntryDropsOnlyTheEntry", "3+4E5=", "8"},
        Keys{"ClearForgetsEverything", "7+8C", "0,"},
        Keys{"AfterClearTheFirstNumberStandsAlone", "7+8C2=", "2,"},
        Keys{"EqualsTakesTheNextNumberAsTyped", "7+8=5+", "5,"},
        Keys{"FifteenSignificantDigits", "1/3=", "0,333333333333333"},
        Keys{"NoBinaryNoise", "0.1+0.2=", "0,3"}, Keys{"ANegativeResult", "2-5=", "-3"},
        Keys{"LargeResultsTakeAnExponent", "99999999999X99999999999=", "9,9999999998E+21"},
        Keys{"AnExponentReadsBack", "99999999999X99999999999=/99999999999=", "99999999999"},
        Keys{"ALoneMinusCountsAsZero", "3+-=4=", "-4"},
        Keys{"PercentOfALoneMinusIsZero", "3+-%", "0"}),
    [](const ::testing::TestParamInfo<Keys>& info) { return std::string(info.param.name); });

TEST(Calculator, AResultBeyondTheRangeOfNumbersKeepsTheRunningResult) {
    CalculatorEngine calc;
    int overflows = 0;
    // "1" followed by 308 zeros is 1E+308. Times ten, it passes the largest double, so the
    // multiplication reports exactly one overflow.
    press(calc, QStringLiteral("1") + QString(308, u'0') + QStringLiteral("X10="), &overflows);
    EXPECT_EQ(overflows, 1);
    EXPECT_EQ(calc.display(), QStringLiteral("1") + QString(308, u'0') + u',');
}

TEST(Calculator, TheDecimalSeparatorIsTheRegionalOne) {
    // The keys still type '.', and only the display changes its separator.
    const regional::InForce english(regional::Settings::DecimalPoint());
    CalculatorEngine calc;
    EXPECT_EQ(calc.display(), u"0.");
    press(calc, QStringLiteral("12.5"));
    EXPECT_EQ(calc.display(), u"12.5");
    press(calc, QStringLiteral("/4="));
    EXPECT_EQ(calc.display(), u"3.125");
}

} // namespace

namespace {

class CalculatorOnSystem : public ::testing::TestWithParam<test::SystemLanguage> {};

// Decimals take part in every sum, whatever the C library's locale.
TEST_P(CalculatorOnSystem, SumsKeepTheirDecimals) {
    const test::SystemLanguage& system = GetParam();
    test::UnderSystemLanguage under(system);
    CalculatorEngine calc;
    press(calc, QStringLiteral("87.45+95.6="));
    // 87,45 + 95,6 = 183,05. AsWrittenOn gives the expected text in the system's own form.
    EXPECT_EQ(calc.display(), test::AsWrittenOn(system, QStringLiteral("183,05")));
    press(calc, QStringLiteral("C1.5X2="));
    // Whole results carry no separator, so they read the same on every system.
    EXPECT_EQ(calc.display(), u"3");
    press(calc, QStringLiteral("C1234.5X2="));
    EXPECT_EQ(calc.display(), u"2469");
    press(calc, QStringLiteral("C1234.5+0.25="));
    EXPECT_EQ(calc.display(), test::AsWrittenOn(system, QStringLiteral("1234,75")));
}

// Runs once for each entry of SystemLanguages, and NameOfSystem names each run.
INSTANTIATE_TEST_SUITE_P(Systems, CalculatorOnSystem, ::testing::ValuesIn(test::SystemLanguages),
                         test::NameOfSystem());

} // namespace
