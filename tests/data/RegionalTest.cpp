/*
 * Tests the regional helpers that format numbers and dates by pattern, round, read typed numbers
 * and dates, and write the general number format. They also check how the separators in force are
 * chosen. Most tests are parameterised: each case struct carries a name that its PrintTo writes.
 * Each case is checked under the default comma-decimal settings and again with a decimal point
 * pinned, or under each system language in turn. The last test checks how holders of settings made
 * one after another give way to each other.
 */
#include "PinnedSettings.h"
#include "SystemLocale.h"

#include "data/Regional.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>

using namespace hacendo::regional;
using hacendo::test::EnglishSystem;
using hacendo::test::NamedSettings;
using hacendo::test::NameOfCase;
using hacendo::test::PinnedSettings;
using hacendo::test::SpanishSystem;

namespace {

// One formatting case: value and pattern, with the text expected under the default comma-decimal
// settings and under the decimal point settings.
struct FormatCase {
    const char* name;
    double value;
    const char16_t* pattern;
    const char16_t* spanish;
    const char16_t* point;
};

// gtest finds PrintTo by argument-dependent lookup when printing a parameter, so failures show the
// case name rather than raw struct bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, WritesThePatternWithTheRegionalSeparators) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(Format(c.value, c.pattern), QString::fromUtf16(c.spanish));
    // The pinned settings hold until the end of the test, so only the second expectation sees the
    // point.
    PinnedSettings point(Settings::DecimalPoint());
    EXPECT_EQ(Format(c.value, c.pattern), QString::fromUtf16(c.point));
}

// A # is an optional digit and a 0 a required one, so with no 0 before the decimals 0.5 writes
// ,50. HalfOnFifteenDigits: 1.005 is held just below 1.005, but to fifteen significant digits it
// is 1.00500000000000, so it rounds up to 1,01. CarryOpensAGroup: 999999.995 rounds to 1000000.00,
// and the carried digit opens a new group.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatTest,
    ::testing::Values(
        FormatCase{"HalfWithoutLeadingZero", 0.5, u"###,###,###.00", u",50", u".50"},
        FormatCase{"RoundedToCents", 6.0101, u"###,###,###.00", u"6,01", u"6.01"},
        FormatCase{"GroupedFromFourDigits", 1234.5, u"###,###,##0.00", u"1.234,50", u"1,234.50"},
        FormatCase{"Millions", 1234567, u"###,###,###,##0", u"1.234.567", u"1,234,567"},
        FormatCase{"ZeroWhole", 0, u"###,###,###,##0", u"0", u"0"},
        FormatCase{"ZeroWithCents", 0, u"###,###,##0.00", u"0,00", u"0.00"},
        FormatCase{"ThreeDigitsUngrouped", 999, u"###,###,###,##0", u"999", u"999"},
        FormatCase{"RoundedToWholePesetas", 1663.86, u"###,###,###,##0", u"1.664", u"1,664"},
        FormatCase{"NegativeHalfAwayFromZero", -250.255, u"###,###,##0.00", u"-250,26", u"-250.26"},
        FormatCase{"NegativeRoundedToZeroHasNoSign", -0.001, u"###,###,##0.00", u"0,00", u"0.00"},
        FormatCase{"HalfOnFifteenDigits", 1.005, u"#0.00", u"1,01", u"1.01"},
        FormatCase{"HalfUpToWhole", 2.5, u"#,##0", u"3", u"3"},
        FormatCase{"PlainDigits", 12, u"###", u"12", u"12"},
        FormatCase{"OneDigitOfFour", 7, u"####", u"7", u"7"},
        FormatCase{"CarryOpensAGroup", 999999.995, u"###,###,##0.00", u"1.000.000,00",
                   u"1,000,000.00"}),
    NameOfCase());

// Values and patterns at the edges of the digit work: more digits than a double holds, values
// a double cannot write in fifteen digits, long runs of zeros, patterns with text around them.
// Each is written by Format and by a NumberFormat kept for the pattern, which must agree.
class FormatEdgeTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatEdgeTest, FormatAndAKeptFormatWriteTheSame) {
    const FormatCase& c = GetParam();
    // The kept format is built before the point is pinned and used after, so its text must follow
    // the settings in force at each call.
    const NumberFormat kept(c.pattern);
    EXPECT_EQ(Format(c.value, c.pattern), QString::fromUtf16(c.spanish));
    EXPECT_EQ(kept(c.value), QString::fromUtf16(c.spanish));
    PinnedSettings point(Settings::DecimalPoint());
    EXPECT_EQ(Format(c.value, c.pattern), QString::fromUtf16(c.point));
    EXPECT_EQ(kept(c.value), QString::fromUtf16(c.point));
}

// SixteenDigitsToFifteen keeps fifteen significant digits, 1234567.89012346, and pads the ninth
// decimal with 0. SeventeenDigitsWhole likewise ends in 346 and then zeros. NaN and infinity write
// as zero. The minus goes before literal text, and a decimal separator is still written when no
// optional decimal follows it.
INSTANTIATE_TEST_SUITE_P(
    Edges, FormatEdgeTest,
    ::testing::Values(
        FormatCase{"SumOfTenthsOnFifteenDigits", 0.1 + 0.2, u"#0.0000000000000000",
                   u"0,3000000000000000", u"0.3000000000000000"},
        FormatCase{"SixteenDigitsToFifteen", 1234567.8901234567, u"###,###,##0.000000000",
                   u"1.234.567,890123460", u"1,234,567.890123460"},
        FormatCase{"SeventeenDigitsWhole", 123456789012345678.0, u"###,###,##0",
                   u"123.456.789.012.346.000", u"123,456,789,012,346,000"},
        FormatCase{"HugeGrouped", 1e20, u"###,###,##0.00", u"100.000.000.000.000.000.000,00",
                   u"100,000,000,000,000,000,000.00"},
        FormatCase{"TinyIsZero", 1e-7, u"#0.00", u"0,00", u"0.00"},
        FormatCase{"Subnormal", 5e-324, u"#0.00", u"0,00", u"0.00"},
        FormatCase{"NegativeZero", -0.0, u"#0.00", u"0,00", u"0.00"},
        FormatCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), u"#0.00", u"0,00",
                   u"0.00"},
        FormatCase{"Infinity", std::numeric_limits<double>::infinity(), u"###,##0.00", u"0,00",
                   u"0.00"},
        FormatCase{"BinaryTieEighth", 0.125, u"#0.00", u"0,13", u"0.13"},
        FormatCase{"BinaryJustBelowHalf", 2.675, u"#0.00", u"2,68", u"2.68"},
        FormatCase{"JustBelowHalfCent", 0.0049999999999999, u"#0.00", u"0,00", u"0.00"},
        FormatCase{"SmallNegativeRounded", -0.005, u"#0.00", u"-0,01", u"-0.01"},
        FormatCase{"CarryToTen", 9.995, u"#0.00", u"10,00", u"10.00"},
        FormatCase{"CarryToThousand", 999.5, u"#,##0", u"1.000", u"1,000"},
        FormatCase{"SignBeforeText", -1234.5, u"Total: ###,##0.00 EUR", u"-Total: 1.234,50 EUR",
                   u"-Total: 1,234.50 EUR"},
        FormatCase{"NoDigitPlaces", 12, u"abc", u"abc", u"abc"},
        FormatCase{"RequiredZerosGrouped", 5, u"000,000", u"000.005", u"000,005"},
        FormatCase{"OptionalDecimals", 3.1, u"#.##", u"3,1", u"3.1"},
        FormatCase{"OptionalDecimalsWhole", 3, u"#.##", u"3,", u"3."},
        FormatCase{"OptionalAllZero", 0, u"#.##", u",", u"."},
        FormatCase{"NoGrouping", 1234.5, u"0", u"1235", u"1235"},
        FormatCase{"MoreDecimalsThanDigits", 0.3, u"#0.0000000000000000000",
                   u"0,3000000000000000000", u"0.3000000000000000000"},
        FormatCase{"BelowOneLeadingZeros", 0.000123456, u"#0.000000", u"0,000123", u"0.000123"}),
    NameOfCase());

// Numbers far from the usual amounts: all 309 digits of the largest double, and a subnormal
// taken to its fifteen digits (not to the shorter text that reads back as the same double).
TEST(FormatEdges, LongDigitStrings) {
    // The double nearest 1e300 is not exactly ten to the 300th, but to fifteen significant digits
    // it writes as 1 and 300 zeros.
    EXPECT_EQ(Format(1e300, u"#0"), QStringLiteral("1") + QString(300, u'0'));
    // The digits 17976931348623157 are cut to fifteen, and the next digit, 5, rounds them up to
    // 179769313486232. Then 294 zeros fill the rest of the 309 whole digits.
    EXPECT_EQ(Format(1.7976931348623157e308, u"#0"),
              QStringLiteral("179769313486232") + QString(294, u'0'));
    // Taken to fifteen digits, 5e-324 is about 4.94065645841247e-324. Its places 324 and 325 hold
    // 4 and 9, and the next digit, 4, rounds nothing up.
    const QString pattern = QStringLiteral("#0.") + QString(325, u'#');
    EXPECT_EQ(Format(5e-324, pattern),
              QStringLiteral("0,") + QString(323, u'0') + QStringLiteral("49"));
}

// Patterns met one after another give each its own text, however many there are.
TEST(FormatEdges, ManyPatternsInTurn) {
    // Going three times over the same forty patterns checks that a pattern met again, after all
    // the others, still writes its own text.
    for (int round = 0; round < 3; ++round) {
        for (int decimals = 0; decimals < 40; ++decimals) {
            const QString pattern =
                QStringLiteral("#,##0") + (decimals ? u'.' + QString(decimals, u'0') : QString());
            // With decimals, 1234.5 writes its one decimal and pads the rest with zeros. With
            // none, it rounds half away from zero to 1.235.
            const QString expected = decimals
                                         ? QStringLiteral("1.234,5") + QString(decimals - 1, u'0')
                                         : QStringLiteral("1.235");
            ASSERT_EQ(Format(1234.5, pattern), expected) << decimals;
        }
    }
}

struct DateFormatCase {
    const char* name;
    QDate date;
    const char16_t* pattern;
    const char16_t* text;
};

void PrintTo(const DateFormatCase& c, std::ostream* os) {
    *os << c.name;
}

class DateFormatTest : public ::testing::TestWithParam<DateFormatCase> {};

TEST_P(DateFormatTest, FormatAndAKeptFormatWriteTheSame) {
    const DateFormatCase& c = GetParam();
    EXPECT_EQ(Format(c.date, c.pattern), QString::fromUtf16(c.text));
    EXPECT_EQ(DateFormat(c.pattern)(c.date), QString::fromUtf16(c.text));
}

// Day, month and year letters count in either case, so dD is one two-letter day run. One letter
// writes no padding, two pad to two digits, and dddd and mmm still write just 25 and 12. yyy and
// yyyy write the full year, a negative one as -044, while yy and a single y write its last two
// digits. The D of Día is taken as a day, and an invalid date writes empty text.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DateFormatTest,
    ::testing::Values(
        DateFormatCase{"ShortDayMonthYear", QDate(2003, 2, 1), u"d/m/yy", u"1/2/03"},
        DateFormatCase{"Uppercase", QDate(2003, 2, 1), u"DD.MM.YYYY", u"01.02.2003"},
        DateFormatCase{"EarlyYear", QDate(5, 1, 9), u"dd/mm/yyyy", u"09/01/0005"},
        DateFormatCase{"EarlyYearShort", QDate(5, 1, 9), u"dd/mm/yy", u"09/01/05"},
        DateFormatCase{"NegativeYear", QDate(-44, 3, 15), u"dd/mm/yyyy", u"15/03/-044"},
        DateFormatCase{"NegativeYearShort", QDate(-44, 3, 15), u"dd/mm/yy", u"15/03/-44"},
        DateFormatCase{"LongRuns", QDate(2003, 12, 25), u"dddd mmm yyy", u"25 12 2003"},
        DateFormatCase{"Invalid", QDate(), u"dd/mm/yyyy", u""},
        DateFormatCase{"LettersAroundDay", QDate(2003, 12, 5), u"Día dd", u"5ía 05"},
        DateFormatCase{"YearOfOneLetter", QDate(2003, 12, 5), u"y", u"03"},
        DateFormatCase{"MixedCaseRuns", QDate(2003, 12, 5), u"dDmM", u"0512"}),
    NameOfCase());

struct RoundCase {
    const char* name;
    double value;
    int decimals;
    double rounded;
};

void PrintTo(const RoundCase& c, std::ostream* os) {
    *os << c.name;
}

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTest, RoundsHalvesAwayFromZeroOnFifteenDigits) {
    const RoundCase& c = GetParam();
    EXPECT_EQ(Round(c.value, c.decimals), c.rounded);
}

// Rounding works on fifteen significant digits, so 1.005 and 2.675, each stored just below the
// half, still round up. -0.004 rounds to a zero that EXPECT_EQ treats as equal to 0 whatever its
// sign.
INSTANTIATE_TEST_SUITE_P(Values, RoundTest,
                         ::testing::Values(RoundCase{"HalfCentUp", 1.005, 2, 1.01},
                                           RoundCase{"NegativeHalf", -2.5, 0, -3},
                                           RoundCase{"Huge", 1e20, 2, 1e20},
                                           RoundCase{"FifteenDecimals", 0.1 + 0.2, 15, 0.3},
                                           RoundCase{"BinaryJustBelowHalf", 2.675, 2, 2.68},
                                           RoundCase{"NegativeToZero", -0.004, 2, 0}),
                         NameOfCase());

TEST(DateFormat, WritesDayMonthYear) {
    const QDate d(2003, 2, 1);
    EXPECT_EQ(Format(d, u"dd/mm/yyyy"), u"01/02/2003");
    EXPECT_EQ(Format(d, u"dd-mm-yyyy"), u"01-02-2003");
    EXPECT_EQ(Format(d, u"ddmmyyyy"), u"01022003");
}

TEST(Numbers, ReadTypedTextWithTheRegionalSeparators) {
    // By default the point groups thousands and the comma marks decimals, so 1.664 reads as 1664
    // and ,30 as 0.3; blanks around the text are ignored.
    EXPECT_EQ(ToNumber(u"1.664"), 1664);
    EXPECT_EQ(ToNumber(u",30"), 0.3);
    EXPECT_EQ(ToNumber(u" 1.234,50 "), 1234.5);
    EXPECT_EQ(ToNumber(u"-10"), -10);
    EXPECT_EQ(ToNumber(u"166,386"), 166.386);
    // .5 is refused because a point may only group digits, 1,2,3 has two decimal commas, and 1e
    // has an exponent with no digits.
    for (const char16_t* bad : {u"", u" ", u"abc", u"1,2,3", u"12a", u",", u"1..2", u".5", u"1e"})
        EXPECT_FALSE(IsNumeric(bad)) << QString::fromUtf16(bad).toStdString();

    PinnedSettings point(Settings::DecimalPoint());
    // With the point pinned, the roles swap: the comma groups and the point marks decimals.
    EXPECT_EQ(ToNumber(u"1,664"), 1664);
    EXPECT_EQ(ToNumber(u"166.386"), 166.386);
}

TEST(Numbers, ValReadsTheLeadingNumberWithAPoint) {
    // Val reads a point as the decimal and skips blanks even between digits, so 1 2 3 reads as
    // 123. It accepts an exponent and stops at the first character that cannot continue the
    // number, as in 3.2.1. It gives 0 when no number starts the text.
    EXPECT_EQ(Val(u"510.3"), 510.3);
    EXPECT_EQ(Val(u"  -12.5abc"), -12.5);
    EXPECT_EQ(Val(u"1 2 3"), 123);
    EXPECT_EQ(Val(u"1e3"), 1000);
    EXPECT_EQ(Val(u"x12"), 0);
    EXPECT_EQ(Val(u""), 0);
    EXPECT_EQ(Val(u"3.2.1"), 3.2);
}

// A date text and the date it reads as (year 0: no date), the same on every system.
struct DateCase {
    const char* name;
    const char16_t* text;
    int year, month, day;
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.name;
}

class DateText : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateText, ReadsDayFirstWhateverTheSystemsOrder) {
    const DateCase& c = GetParam();
    // The same case is checked under Spanish and English settings pinned in turn, so the result
    // must not depend on the system's date order.
    const std::optional<QDate> expected =
        c.year ? std::optional<QDate>(QDate(c.year, c.month, c.day)) : std::nullopt;
    for (const NamedSettings& system : {SpanishSystem, EnglishSystem}) {
        SCOPED_TRACE(system.name);
        PinnedSettings pinned(system.settings);
        EXPECT_EQ(ToDate(c.text), expected);
        EXPECT_EQ(IsDate(c.text), expected.has_value());
    }
}

// Two-digit years fall in a window: 29 reads as 2029 and 30 as 1930. Year-first text with hyphens
// reads as year, month and day. A second part over 12, an impossible day, an empty part, a
// trailing character or a fourth part gives no date.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateText,
    ::testing::Values(
        DateCase{"DayAfterTheTwelfth", u"25/03/2004", 2004, 3, 25},
        DateCase{"DayUpToTheTwelfth", u"05/03/2004", 2004, 3, 5},
        DateCase{"EntryBoxHyphens", u"25-03-2004", 2004, 3, 25},
        DateCase{"EntryBoxHyphensEarlyDay", u"05-03-2004", 2004, 3, 5},
        DateCase{"Dots", u"05.03.2004", 2004, 3, 5},
        DateCase{"FirstOfFebruary", u"01/02/2003", 2003, 2, 1},
        DateCase{"OneDigitParts", u"1-2-2003", 2003, 2, 1},
        DateCase{"TwoDigitYearThisCentury", u"1/2/03", 2003, 2, 1},
        DateCase{"TwoDigitYearLastCentury", u"1/2/95", 1995, 2, 1},
        DateCase{"TwoDigitYearLastOfThisCentury", u"31/12/29", 2029, 12, 31},
        DateCase{"TwoDigitYearFirstOfLastCentury", u"1/1/30", 1930, 1, 1},
        DateCase{"YearFirst", u"2004-03-05", 2004, 3, 5},
        DateCase{"LeapDay", u"29/02/2004", 2004, 2, 29},
        DateCase{"BlanksAround", u" 25/03/2004 ", 2004, 3, 25},
        DateCase{"NoLeapDay", u"29/02/2003", 0, 0, 0},
        DateCase{"MonthFirstIsNoDate", u"03/25/2004", 0, 0, 0}, DateCase{"Empty", u"", 0, 0, 0},
        DateCase{"ThirtyFirstOfFebruary", u"31/02/2003", 0, 0, 0},
        DateCase{"DayThirtyTwo", u"32/01/2003", 0, 0, 0},
        DateCase{"MonthThirteen", u"1/13/2003", 0, 0, 0}, DateCase{"Letters", u"abc", 0, 0, 0},
        DateCase{"NoYearAfterSeparator", u"1/2/", 0, 0, 0},
        DateCase{"TrailingLetter", u"01/02/2003x", 0, 0, 0},
        DateCase{"EmptyPart", u"1//2003", 0, 0, 0}, DateCase{"FourParts", u"1/2/2003/4", 0, 0, 0}),
    NameOfCase());

TEST(Dates, DayAndMonthAloneFallInThisYear) {
    for (const NamedSettings& system : {SpanishSystem, EnglishSystem}) {
        SCOPED_TRACE(system.name);
        PinnedSettings pinned(system.settings);
        // The expected year is taken from the current date, as ToDate is expected to do for a text
        // without one.
        EXPECT_EQ(ToDate(u"5/3"), QDate(QDate::currentDate().year(), 3, 5));
    }
}

// Every date the program writes, in each of its patterns, reads back as the same date.
TEST(Dates, WrittenDatesReadBackTheSameOnEverySystem) {
    for (const NamedSettings& system : {SpanishSystem, EnglishSystem}) {
        SCOPED_TRACE(system.name);
        PinnedSettings pinned(system.settings);
        // Every day from 1990 through 2029 is written in both patterns under both systems.
        // ASSERT_EQ stops at the first failure instead of repeating it thousands of times.
        for (QDate d(1990, 1, 1); d.year() < 2030; d = d.addDays(1)) {
            for (const char16_t* pattern : {u"dd/mm/yyyy", u"dd-mm-yyyy"}) {
                const QString text = Format(d, pattern);
                ASSERT_EQ(ToDate(text), d) << text.toStdString();
            }
        }
    }
}

// An English system, as LANG=en_US.UTF-8 gives it, reads the program's dates day first.
TEST(Dates, AMonthFirstEnvironmentReadsDayFirst) {
    // LC_ALL overrides the other locale variables, so setting it alone fixes what
    // Settings::FromEnvironment reads.
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "en_US.UTF-8");
    const Settings english = Settings::FromEnvironment();
    // The variable is put back before any assertion can end the test. qgetenv gives a null array
    // for an unset variable, so such a variable is unset again rather than left as empty text.
    if (saved.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", saved);
    // A point decimal shows the environment was read as English before day-first reading is
    // checked.
    ASSERT_EQ(english.decimal, u'.');
    PinnedSettings pinned(english);
    EXPECT_EQ(ToDate(u"05/03/2004"), QDate(2004, 3, 5));
    EXPECT_EQ(ToDate(u"25/03/2004"), QDate(2004, 3, 25));
}

TEST(Dates, SqlTextHasNoLeadingZeros) {
    EXPECT_EQ(SqlDate(QDate(2004, 3, 5)), u"2004,3,5");
}

// A number in the general format, as Spanish writes it (English: the same with a point), and
// whether the text must read back as exactly the same double.
struct GeneralCase {
    const char* name;
    double value;
    QString spanish;
    bool exact;
};

void PrintTo(const GeneralCase& c, std::ostream* os) {
    *os << c.name;
}

QString Zeros(int count) {
    return QString(count, u'0');
}

class GeneralNumberTest : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(GeneralNumberTest, WritesTheNumberInFullWithTheRegionalSeparator) {
    const GeneralCase& c = GetParam();
    EXPECT_EQ(GeneralNumber(c.value).toStdString(), c.spanish.toStdString());
    QString english = c.spanish;
    // The Spanish expected texts have no grouping, so the only comma replaced is the decimal
    // separator.
    english.replace(u',', u'.');
    {
        PinnedSettings pinned(Settings::DecimalPoint());
        EXPECT_EQ(GeneralNumber(c.value).toStdString(), english.toStdString());
    }
    if (c.exact) {
        const QByteArray plain = english.toLatin1();
        double back = 0;
        // std::from_chars reads a point whatever the C locale, which is why the point text is read
        // back and must give the very same double.
        std::from_chars(plain.constData(), plain.constData() + plain.size(), back);
        EXPECT_EQ(back, c.value);
    }
}

// 0.9 * 567 is not exactly 510.3 as a double, so that case is not exact, yet seven digits still
// write it as 510,3. LargestDenormal is the double just below the smallest normal one.
INSTANTIATE_TEST_SUITE_P(
    Values, GeneralNumberTest,
    ::testing::Values(
        // Positions in twips: seven significant digits of the single-precision value.
        GeneralCase{"NineTenthsOfACentimetre", 0.9 * 567, "510,3", false},
        GeneralCase{"SingleFiftyFiveHundredths", 0.55f * 567, "311,85", false},
        GeneralCase{"SingleTwentySixCentimetres", 26.01f * 567, "14747,67", false},
        GeneralCase{"WholeTwips", 2 * 567, "1134", true},
        GeneralCase{"SevenDigitsRounded", 123.456789, "123,4568", false},
        GeneralCase{"Zero", 0, "0", true}, GeneralCase{"NegativeZero", -0.0, "0", true},
        GeneralCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "0", false},
        GeneralCase{"Infinity", std::numeric_limits<double>::infinity(), "0", false},
        // Past seven digits and below a ten-thousandth: every digit the double needs.
        GeneralCase{"TenMillion", 1e7, "10000000", true},
        GeneralCase{"EightDigits", 12345678, "12345678", true},
        GeneralCase{"NineDigits", 123456789, "123456789", true},
        GeneralCase{"Millionth", 1e-6, "0,000001", true},
        GeneralCase{"TenToTheTwentyFour", 1e24, "1" + Zeros(24), true},
        GeneralCase{"PastSinglePrecision", 1e39, "1" + Zeros(39), true},
        GeneralCase{"TenToTheThreeHundred", 1e300, "1" + Zeros(300), true},
        GeneralCase{"LargestDouble", std::numeric_limits<double>::max(),
                    "17976931348623157" + Zeros(292), true},
        GeneralCase{"NegativeTiny", -1.5e-300, "-0," + Zeros(299) + "15", true},
        GeneralCase{"SmallestDenormal", std::numeric_limits<double>::denorm_min(),
                    "0," + Zeros(323) + "5", true},
        GeneralCase{"LargestDenormal", std::nextafter(std::numeric_limits<double>::min(), 0.0),
                    "0," + Zeros(307) + "2225073858507201", true}),
    NameOfCase());

} // namespace

namespace {

using hacendo::test::AsTypedOn;
using hacendo::test::AsWrittenOn;
using hacendo::test::NameOfSystem;
using hacendo::test::SystemLanguage;
using hacendo::test::SystemLanguages;
using hacendo::test::UnderSystemLanguage;

class RegionalSystem : public ::testing::TestWithParam<SystemLanguage> {};

// The settings a system language gives, with the C library's locale set from it as Qt sets it.
TEST_P(RegionalSystem, TakesItsSeparatorsFromTheSystemLanguage) {
    const SystemLanguage& system = GetParam();
    UnderSystemLanguage under(system);
    EXPECT_EQ(Current().decimal, system.decimal);
    EXPECT_EQ(Current().group, system.group);
}

// Typed amounts read as typed, whatever the C library's locale reads: cents are never lost.
TEST_P(RegionalSystem, ReadsTypedAmountsWithTheirCents) {
    const SystemLanguage& system = GetParam();
    UnderSystemLanguage under(system);
    // Each case is given in Spanish and turned into the text the system writes and the text a user
    // types on it; both must read as the value. 1,5e3 shows that an exponent is taken after
    // decimals.
    const struct {
        const char* spanish;
        double value;
    } cases[] = {{"2150,45", 2150.45}, {"2.150,45", 2150.45}, {"0,01", 0.01},
                 {"-74,50", -74.5},    {",30", 0.3},          {"1.234.567,89", 1234567.89},
                 {"166,386", 166.386}, {"6,5", 6.5},          {"1,5e3", 1500}};
    for (const auto& c : cases) {
        for (const QString& text : {AsWrittenOn(system, QString::fromLatin1(c.spanish)),
                                    AsTypedOn(system, QString::fromLatin1(c.spanish))}) {
            EXPECT_EQ(ToNumber(text), c.value) << text.toStdString();
        }
    }
}

// A separator in the wrong place makes no number: "74.50" where the point groups thousands
// is not 7450, nor "74,50" 7450 where the comma does.
TEST_P(RegionalSystem, RefusesThousandsSeparatorsOutOfPlace) {
    const SystemLanguage& system = GetParam();
    UnderSystemLanguage under(system);
    // Each text breaks a rule: a group separator followed by other than three digits, an empty
    // group, two decimal separators, or a group after the decimal.
    for (const char* spanish : {"74.50", "1.5", "2150.4", "1.2345", "1.234.56", "12.345.6789",
                                "1..234", "1,2,3", "1.234,5.6"}) {
        const QString text = AsTypedOn(system, QString::fromLatin1(spanish));
        EXPECT_FALSE(IsNumeric(text)) << text.toStdString();
    }
}

// Numbers the program writes read back as the same number.
TEST_P(RegionalSystem, WrittenNumbersReadBack) {
    const SystemLanguage& system = GetParam();
    UnderSystemLanguage under(system);
    EXPECT_EQ(Format(2150.45, u"###,###,##0.00"), AsWrittenOn(system, QStringLiteral("2.150,45")));
    for (double value : {2150.45, 0.01, 1234567.0, -74.5, 166.386, 1e15}) {
        const struct {
            const char16_t* pattern;
            int decimals;
        } patterns[] = {{u"###,###,##0.00", 2}, {u"###,###,###,##0", 0}, {u"#0.00", 2}};
        for (const auto& p : patterns) {
            const QString written = Format(value, p.pattern);
            // Writing keeps only the pattern's decimals, so under #0.00 the value 166.386 writes
            // as 166.39 in the system's separators and reads back as Round(166.386, 2).
            EXPECT_EQ(ToNumber(written), Round(value, p.decimals)) << written.toStdString();
        }
        // Str must keep enough digits that its text reads back as exactly the same double.
        EXPECT_EQ(ToNumber(Str(value)), value);
    }
    EXPECT_EQ(GeneralNumber(0.9 * 567), AsWrittenOn(system, QStringLiteral("510,3")));
    // Val reads a point whatever the system, and takes a leading plus and a signed exponent.
    EXPECT_EQ(Val(u"510.3"), 510.3);
    EXPECT_EQ(Val(u" 1.5e3x"), 1500);
    EXPECT_EQ(Val(u"+7"), 7);
    EXPECT_EQ(Val(u"-2.5e+1"), -25);
}

INSTANTIATE_TEST_SUITE_P(Systems, RegionalSystem, ::testing::ValuesIn(SystemLanguages),
                         NameOfSystem());

} // namespace

namespace {

struct TypedDateCase {
    const char* name;
    const char16_t* typed;
    QDate read; // invalid: no date
};
void PrintTo(const TypedDateCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedDate : public ::testing::TestWithParam<TypedDateCase> {};

// What a user types in a date box: the short forms are read as that date, and anything that
// is no real date is refused, never turned into another date.
TEST_P(TypedDate, IsReadAsTheDateMeantOrRefused) {
    const TypedDateCase& c = GetParam();
    const std::optional<QDate> read = ReadTypedDate(QString::fromUtf16(c.typed));
    if (c.read.isValid()) {
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.read);
    } else {
        // The streamed message is built only when the expectation fails, that is, when a date was
        // read, so read has a value to show there.
        EXPECT_FALSE(read.has_value()) << read->toString(Qt::ISODate).toStdString();
    }
}

// Besides slashes and dashes, eight digits read as ddmmyyyy and six as ddmmyy. Seven digits fit
// neither and are refused.
INSTANTIATE_TEST_SUITE_P(
    Regional, TypedDate,
    ::testing::Values(TypedDateCase{"Full", u"01/02/2026", QDate(2026, 2, 1)},
                      TypedDateCase{"OneDigitDayAndMonth", u"1/2/2026", QDate(2026, 2, 1)},
                      TypedDateCase{"TwoDigitYear", u"1/2/26", QDate(2026, 2, 1)},
                      TypedDateCase{"Dashes", u"1-2-26", QDate(2026, 2, 1)},
                      TypedDateCase{"EightDigits", u"01022026", QDate(2026, 2, 1)},
                      TypedDateCase{"SixDigits", u"010226", QDate(2026, 2, 1)},
                      TypedDateCase{"BlanksAround", u" 01022026 ", QDate(2026, 2, 1)},
                      TypedDateCase{"LeapDay", u"29022024", QDate(2024, 2, 29)},
                      TypedDateCase{"NoThirtyFirstOfFebruary", u"31/02/2026", QDate()},
                      TypedDateCase{"NoLeapDayInACommonYear", u"29/02/2026", QDate()},
                      TypedDateCase{"NoThirteenthMonth", u"01132026", QDate()},
                      TypedDateCase{"SevenDigits", u"0102202", QDate()},
                      TypedDateCase{"Words", u"ayer", QDate()},
                      TypedDateCase{"Empty", u"", QDate()}),
    NameOfCase());

TEST(NotADate, SaysWhatWasTypedAndHowToTypeADate) {
    EXPECT_EQ(NotADate(u"31/02/2026"),
              QStringLiteral("«31/02/2026» no es una fecha válida.\n\nEscriba el día, el mes y el "
                             "año, por ejemplo 25/03/2026, 25/3/26 o 25032026."));
    // Blank text gets a message saying the date is missing instead of quoting the blanks.
    EXPECT_TRUE(NotADate(u"  ").startsWith(u"Falta la fecha."));
}

} // namespace

namespace {

// Settings are in force while their holder lives: the one made last wins, and whichever goes
// first, the others stay in force as they were made.
TEST(SettingsInForce, TheOneMadeLastHoldsAndTheOthersComeBackInAnyOrder) {
    // These settings use a comma for decimals and a no-break space for groups.
    const Settings french{u',', QChar(0x00a0)};
    auto amount = [] { return Format(1234.5, u"###,##0.00"); };
    EXPECT_EQ(amount(), u"1.234,50"); // Spanish while none lives
    {
        // Holding the settings on the heap lets the test end them in a different order from the
        // one they were made in.
        auto english = std::make_unique<InForce>(Settings::DecimalPoint());
        EXPECT_EQ(amount(), u"1,234.50");
        auto spaced = std::make_unique<InForce>(french);
        EXPECT_EQ(amount(), QStringLiteral("1\u00a0234,50"));
        // The older one goes first: the newer stays in force, and the Spanish comes back once
        // it goes too.
        english.reset();
        EXPECT_EQ(amount(), QStringLiteral("1\u00a0234,50"));
        // set changes the settings of a holder already in force, and the change shows at once
        // because that holder is the newest.
        spaced->set(Settings::DecimalPoint());
        EXPECT_EQ(amount(), u"1,234.50");
    }
    EXPECT_EQ(amount(), u"1.234,50");
    {
        InForce english(Settings::DecimalPoint());
        {
            // A holder made with no settings puts the Spanish defaults in force over the English
            // one until it goes.
            InForce spanish;
            EXPECT_EQ(amount(), u"1.234,50");
        }
        EXPECT_EQ(amount(), u"1,234.50");
    }
    EXPECT_EQ(Current().decimal, u',');
}

} // namespace
