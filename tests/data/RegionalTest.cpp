#include "data/Regional.h"

#include <gtest/gtest.h>

using namespace hacendo::regional;

namespace {

// Pins other conventions for one test and puts Spanish back afterwards.
struct UseSettings {
    explicit UseSettings(const Settings& s) { SetCurrent(s); }
    ~UseSettings() { SetCurrent(Settings::Spanish()); }
};

struct FormatCase {
    double value;
    const char16_t* pattern;
    const char16_t* spanish;
    const char16_t* point;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, WritesThePatternWithTheRegionalSeparators) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(Format(c.value, c.pattern), QString::fromUtf16(c.spanish));
    UseSettings point(Settings::DecimalPoint());
    EXPECT_EQ(Format(c.value, c.pattern), QString::fromUtf16(c.point));
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatTest,
    ::testing::Values(FormatCase{0.5, u"###,###,###.00", u",50", u".50"},
                      FormatCase{6.0101, u"###,###,###.00", u"6,01", u"6.01"},
                      FormatCase{1234.5, u"###,###,##0.00", u"1.234,50", u"1,234.50"},
                      FormatCase{1234567, u"###,###,###,##0", u"1.234.567", u"1,234,567"},
                      FormatCase{0, u"###,###,###,##0", u"0", u"0"},
                      FormatCase{0, u"###,###,##0.00", u"0,00", u"0.00"},
                      FormatCase{999, u"###,###,###,##0", u"999", u"999"},
                      FormatCase{1663.86, u"###,###,###,##0", u"1.664", u"1,664"},
                      FormatCase{-250.255, u"###,###,##0.00", u"-250,26", u"-250.26"},
                      FormatCase{-0.001, u"###,###,##0.00", u"0,00", u"0.00"},
                      FormatCase{1.005, u"#0.00", u"1,01", u"1.01"},
                      FormatCase{2.5, u"#,##0", u"3", u"3"}, FormatCase{12, u"###", u"12", u"12"},
                      FormatCase{7, u"####", u"7", u"7"},
                      FormatCase{999999.995, u"###,###,##0.00", u"1.000.000,00", u"1,000,000.00"}));

TEST(DateFormat, WritesDayMonthYear) {
    const QDate d(2003, 2, 1);
    EXPECT_EQ(Format(d, u"dd/mm/yyyy"), u"01/02/2003");
    EXPECT_EQ(Format(d, u"dd-mm-yyyy"), u"01-02-2003");
    EXPECT_EQ(Format(d, u"ddmmyyyy"), u"01022003");
}

TEST(Numbers, ReadTypedTextWithTheRegionalSeparators) {
    EXPECT_EQ(ToNumber(u"1.664"), 1664);
    EXPECT_EQ(ToNumber(u",30"), 0.3);
    EXPECT_EQ(ToNumber(u" 1.234,50 "), 1234.5);
    EXPECT_EQ(ToNumber(u"-10"), -10);
    EXPECT_EQ(ToNumber(u"166,386"), 166.386);
    for (const char16_t* bad : {u"", u" ", u"abc", u"1,2,3", u"12a", u",", u"1..2", u".5", u"1e"})
        EXPECT_FALSE(IsNumeric(bad)) << QString::fromUtf16(bad).toStdString();

    UseSettings point(Settings::DecimalPoint());
    EXPECT_EQ(ToNumber(u"1,664"), 1664);
    EXPECT_EQ(ToNumber(u"166.386"), 166.386);
}

TEST(Numbers, ValReadsTheLeadingNumberWithAPoint) {
    EXPECT_EQ(Val(u"510.3"), 510.3);
    EXPECT_EQ(Val(u"  -12.5abc"), -12.5);
    EXPECT_EQ(Val(u"1 2 3"), 123);
    EXPECT_EQ(Val(u"1e3"), 1000);
    EXPECT_EQ(Val(u"x12"), 0);
    EXPECT_EQ(Val(u""), 0);
    EXPECT_EQ(Val(u"3.2.1"), 3.2);
}

TEST(Dates, ReadDayFirstAndRefuseWhatIsNoDate) {
    EXPECT_EQ(ToDate(u"01/02/2003"), QDate(2003, 2, 1));
    EXPECT_EQ(ToDate(u"1-2-2003"), QDate(2003, 2, 1));
    EXPECT_EQ(ToDate(u"1/2/03"), QDate(2003, 2, 1));
    EXPECT_EQ(ToDate(u"1/2/95"), QDate(1995, 2, 1));
    EXPECT_EQ(ToDate(u"2004-03-05"), QDate(2004, 3, 5));
    EXPECT_EQ(ToDate(u"5/3"), QDate(QDate::currentDate().year(), 3, 5));
    for (const char16_t* bad : {u"", u"31/02/2003", u"32/01/2003", u"1/13/2003", u"abc", u"1/2/",
                                u"01/02/2003x", u"1//2003"})
        EXPECT_FALSE(IsDate(bad)) << QString::fromUtf16(bad).toStdString();

    UseSettings point(Settings::DecimalPoint());
    EXPECT_EQ(ToDate(u"01/02/2003"), QDate(2003, 1, 2));
}

TEST(Dates, SqlTextHasNoLeadingZeros) {
    EXPECT_EQ(SqlDate(QDate(2004, 3, 5)), u"2004,3,5");
}

TEST(GeneralNumber, SevenSignificantDigitsAndTheRegionalSeparator) {
    EXPECT_EQ(GeneralNumber(0.9 * 567), u"510,3");
    EXPECT_EQ(GeneralNumber(0.55f * 567), u"311,85");
    EXPECT_EQ(GeneralNumber(26.01f * 567), u"14747,67");
    EXPECT_EQ(GeneralNumber(2 * 567), u"1134");
    EXPECT_EQ(GeneralNumber(0), u"0");
    UseSettings point(Settings::DecimalPoint());
    EXPECT_EQ(GeneralNumber(0.9 * 567), u"510.3");
}

} // namespace
