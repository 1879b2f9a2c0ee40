/*
 * Checks the forecast routines without any window. YearOf decides which texts are years, and
 * EnsureYear gives each year its twelve monthly rows in Prevision. AmountsOf turns twelve typed
 * texts into amounts, SaveYear writes both currency columns in one step that either completes or
 * is undone, ReadYear reads one currency back, and Compare builds rounded comparison figures. Each
 * ForecastTest case uses the StateFixture's company database, and its helpers read Prevision with
 * plain SQL so that stored rows are checked apart from ReadYear.
 */
#include "PinnedSettings.h"
#include "TempFolder.h"

#include "data/Database.h"
#include "forecast/Forecast.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::forecast;

namespace {

// Both currencies carry 166.386, and the expected figures below match converting at that value, so
// 100 euros sit beside 16639 pesetas.
money::Currency Euros() {
    return {QStringLiteral("E"), 166.386};
}
money::Currency Pesetas() {
    return {QStringLiteral("P"), 166.386};
}

class ForecastTest : public test::StateFixture {
protected:
    data::Database& db() { return state.company->db(); }

    // Every row of the year as "month:pesetas/euros", January first.
    QStringList rows(int year) {
        QStringList out;
        data::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT * FROM prevision WHERE [ano]=? ORDER BY ano,mes"),
            data::RecordsetType::Default, {year});
        // Fields 1, 2 and 3 are the month, the pesetas and the euros; a year without rows gives an
        // empty list.
        for (; !rs.Eof(); rs.MoveNext())
            out.append(QStringLiteral("%1:%2/%3")
                           .arg(rs.Fields(1).Integer())
                           .arg(rs.Fields(2).Number())
                           .arg(rs.Fields(3).Number()));
        return out;
    }

    int allRows() {
        data::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Prevision"));
        return int(rs.Fields(0).Integer());
    }

    // Gives every month the same text, as if one figure were typed twelve times.
    static std::array<QString, 12> typed(const QString& each) {
        std::array<QString, 12> texts;
        texts.fill(each);
        return texts;
    }
};

struct YearCase {
    const char* name;
    const char* text;
    int year; // 0: refused
};

void PrintTo(const YearCase& c, std::ostream* os) {
    *os << c.name;
}

class YearOfCase : public ::testing::TestWithParam<YearCase> {};

TEST_P(YearOfCase, OnlyAWholeCalendarYearIsAYear) {
    const std::optional<int> year = YearOf(QString::fromUtf8(GetParam().text));
    if (GetParam().year == 0)
        EXPECT_FALSE(year.has_value());
    else
        EXPECT_EQ(year, GetParam().year);
}

// Years from 1900 to 2999 pass and surrounding blanks are ignored, while signs, fractions with a
// comma, quotes and letters are refused; "2E3" is read as 2000.
INSTANTIATE_TEST_SUITE_P(
    Years, YearOfCase,
    ::testing::Values(YearCase{"Plain", "2004", 2004}, YearCase{"First", "1900", 1900},
                      YearCase{"Last", "2999", 2999}, YearCase{"BlanksAround", " 2004 ", 2004},
                      YearCase{"TooEarly", "1899", 0}, YearCase{"TooLate", "3000", 0},
                      YearCase{"Zero", "0", 0}, YearCase{"Negative", "-2004", 0},
                      YearCase{"Fraction", "2004,5", 0}, YearCase{"Letters", "abcd", 0},
                      YearCase{"Empty", "", 0}, YearCase{"Quote", "20'4", 0},
                      YearCase{"Exponent", "2E3", 2000}),
    test::NameOfCase());

TEST_F(ForecastTest, AYearGetsItsTwelveZeroRowsOnce) {
    EXPECT_TRUE(EnsureYear(db(), 2004));
    const QStringList zeros = {"1:0/0", "2:0/0", "3:0/0", "4:0/0",  "5:0/0",  "6:0/0",
                               "7:0/0", "8:0/0", "9:0/0", "10:0/0", "11:0/0", "12:0/0"};
    EXPECT_EQ(rows(2004), zeros);
    // A second call finds all twelve months already there, adds nothing and returns false.
    EXPECT_FALSE(EnsureYear(db(), 2004));
    EXPECT_EQ(allRows(), 12);
    EXPECT_TRUE(EnsureYear(db(), 2005));
    EXPECT_EQ(allRows(), 24);
}

TEST_F(ForecastTest, AYearMissingSomeMonthsGetsThoseAndKeepsTheRest) {
    // March and July are left out, so EnsureYear adds just those two as zero rows and still
    // returns true.
    for (int month : {1, 2, 4, 5, 6, 8, 9, 10, 11, 12})
        db().Execute(QStringLiteral("INSERT INTO Prevision VALUES (2004, ?, 100, 0.6)"), {month});
    EXPECT_TRUE(EnsureYear(db(), 2004));
    const QStringList after = rows(2004);
    ASSERT_EQ(after.size(), 12);
    EXPECT_EQ(after[0], "1:100/0.6");
    EXPECT_EQ(after[2], "3:0/0");
    EXPECT_EQ(after[6], "7:0/0");
    // ReadYear counts from zero: [2] is March, added as zero, and [3] is April, which keeps its
    // 100 pesetas.
    EXPECT_EQ(ReadYear(db(), 2004, Pesetas())[2], 0);
    EXPECT_EQ(ReadYear(db(), 2004, Pesetas())[3], 100);
}

TEST_F(ForecastTest, SavingStoresTheTypedAmountAndConvertsTheOther) {
    struct Case {
        money::Currency currency;
        const char* typed;
        double pesetas;
        double euros;
    };
    // Worked at 166.386: 16639 pesetas give 100.00 euros, 1000 pesetas give 6.01, 10 euros give
    // 1663.86 rounded to 1664, and -2.5 euros give -415.965 rounded to -416.
    for (const Case& c :
         {Case{Pesetas(), "16.639", 16639, 100.00}, Case{Pesetas(), "1000", 1000, 6.01},
          Case{Euros(), "10", 1664, 10}, Case{Euros(), "-2,5", -416, -2.5}}) {
        SCOPED_TRACE(c.typed);
        const auto amounts = AmountsOf(typed(QString::fromUtf8(c.typed)), c.currency);
        ASSERT_TRUE(amounts.has_value());
        SaveYear(db(), 2004, *amounts);
        data::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT * FROM prevision WHERE [ano]=2004 ORDER BY ano,mes"));
        for (int month = 1; month <= 12; ++month, rs.MoveNext()) {
            ASSERT_FALSE(rs.Eof());
            EXPECT_EQ(rs.Fields(1).Integer(), month);
            EXPECT_DOUBLE_EQ(rs.Fields(2).Number(), c.pesetas);
            EXPECT_DOUBLE_EQ(rs.Fields(3).Number(), c.euros);
        }
        EXPECT_DOUBLE_EQ(ReadYear(db(), 2004, Pesetas())[5], c.pesetas);
        EXPECT_DOUBLE_EQ(ReadYear(db(), 2004, Euros())[5], c.euros);
    }
    EXPECT_EQ(allRows(), 12);
}

TEST_F(ForecastTest, AMonthThatIsNotANumberIsNamedAndNothingIsStored) {
    std::array<QString, 12> texts = typed(QStringLiteral("5"));
    texts[4] = QStringLiteral("cinco");
    int bad = -1;
    EXPECT_FALSE(AmountsOf(texts, Euros(), &bad).has_value());
    // The bad index counts from zero, so 4 is May, and an empty text is refused like a word.
    EXPECT_EQ(bad, 4);
    texts[4] = QString();
    EXPECT_FALSE(AmountsOf(texts, Euros(), &bad).has_value());
    EXPECT_EQ(bad, 4);
}

// A write refused halfway (here by a trigger on July) leaves every month as it was.
TEST_F(ForecastTest, TheTwelveMonthsAreSavedAllTogetherOrNotAtAll) {
    EnsureYear(db(), 2004);
    db().Execute(QStringLiteral("CREATE TRIGGER julio BEFORE UPDATE ON Prevision WHEN NEW.mes = 7 "
                                "BEGIN SELECT RAISE(ABORT, 'julio no'); END"));
    const auto amounts = AmountsOf(typed(QStringLiteral("50")), Euros());
    ASSERT_TRUE(amounts.has_value());
    EXPECT_THROW(SaveYear(db(), 2004, *amounts), data::EngineError);
    // Months{} is twelve zeros, so months written before July was refused were undone as well.
    EXPECT_EQ(ReadYear(db(), 2004, Euros()), Months{});
    EXPECT_FALSE(db().InTransaction());
}

TEST_F(ForecastTest, SumsAndDifferencesComeFromTheFiguresAsShown) {
    Months forecast;
    forecast.fill(0.005); // shows 0,01 in euros and 0 in pesetas
    std::array<double, 13> real{};
    real.fill(1.004);
    // The thirteenth slot is the year's total, given apart from the months.
    real[12] = 12.048;

    // Each euro month shows 0.01 and the forecast total adds those to 0.12, while the real total
    // rounds 12.048 to 12.05; differences are real minus forecast, so 1.00 - 0.01 = 0.99 and 12.05
    // - 0.12 = 11.93.
    const Comparison euros = Compare(forecast, real, Euros());
    EXPECT_DOUBLE_EQ(euros.forecast[0], 0.01);
    EXPECT_DOUBLE_EQ(euros.forecast[12], 0.12);
    EXPECT_DOUBLE_EQ(euros.real[0], 1.0);
    EXPECT_DOUBLE_EQ(euros.difference[0], 0.99);
    EXPECT_DOUBLE_EQ(euros.real[12], 12.05);
    EXPECT_DOUBLE_EQ(euros.difference[12], 11.93);

    // In pesetas 0.005 shows as 0, so the differences are the real figures rounded to whole
    // pesetas, 1 a month and 12 for the year.
    const Comparison pesetas = Compare(forecast, real, Pesetas());
    EXPECT_DOUBLE_EQ(pesetas.forecast[12], 0);
    EXPECT_DOUBLE_EQ(pesetas.difference[0], 1);
    EXPECT_DOUBLE_EQ(pesetas.difference[12], 12);
}

} // namespace
