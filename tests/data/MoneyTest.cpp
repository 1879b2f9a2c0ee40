/*
 * Tests the money helpers that turn a typed amount into paired peseta and euro values. They also
 * cover choosing field names, headings and columns by currency letter, formatting amounts,
 * rounding halves, and one storable bound on every amount. The last test opens a database in a
 * temporary folder and checks that the same bound holds when a value is set on an amount field of
 * a record, while other number fields stay unbounded.
 */
#include "TempFolder.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Money.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace hacendo::money;

namespace {

// Both currencies share the rate and differ only in their letter, so each outcome below comes from
// the letter alone.
const Currency Pesetas{QStringLiteral("P"), 166.386};
const Currency Euros{QStringLiteral("E"), 166.386};

TEST(Money, TypedPesetasKeepTheAmountAndConvertToCents) {
    const auto a = FromTyped(u"1000", Pesetas);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pesetas, 1000);
    // 1000 / 166.386 is about 6.0101, kept to cents as 6.01.
    EXPECT_EQ(a->euros, 6.01);
}

TEST(Money, TypedEurosKeepTheAmountAndConvertToWholePesetas) {
    const auto a = FromTyped(u"10", Euros);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->euros, 10);
    // 10 × 166.386 = 1663.86, rounded to whole pesetas as 1664.
    EXPECT_EQ(a->pesetas, 1664);
    EXPECT_EQ(FromTyped(u"1.000,50", Euros)->euros, 1000.5);
    EXPECT_FALSE(FromTyped(u"diez", Euros));
}

TEST(Money, AnyLetterButPMeansEuros) {
    // A lowercase "p" is in the list, so only the uppercase letter picks pesetas.
    for (const char* letter : {"E", "X", "", "p"}) {
        const Currency c{QString::fromLatin1(letter), 166.386};
        EXPECT_FALSE(IsPesetas(c)) << letter;
        EXPECT_EQ(AmountField(c), u"euro");
        EXPECT_EQ(AmountHeading(c), u"Importe");
        EXPECT_EQ(AmountColumn(c, 4, 5), 5);
        EXPECT_EQ(FormatAmount(1234.5, c), u"1.234,50");
    }
    EXPECT_EQ(AmountField(Pesetas), u"importe");
    EXPECT_EQ(AmountHeading(Pesetas), u"Pesetas");
    EXPECT_EQ(AmountColumn(Pesetas, 4, 5), 4);
    EXPECT_EQ(FormatAmount(1234567, Pesetas), u"1.234.567");
}

TEST(Money, ARateOfZeroNeverStoresAnInfiniteAmount) {
    const Currency zeroPesetas{QStringLiteral("P"), 0};
    const Currency zeroEuros{QStringLiteral("E"), 0};
    const auto p = FromTyped(u"1000", zeroPesetas);
    EXPECT_EQ(p->pesetas, 1000);
    EXPECT_EQ(p->euros, 0);
    const auto e = FromTyped(u"10", zeroEuros);
    EXPECT_EQ(e->euros, 10);
    EXPECT_EQ(e->pesetas, 0);
    // Dividing 1e308 by 1e-308 would overflow a double, yet the result must stay finite.
    EXPECT_TRUE(std::isfinite(EurosOf(1e308, 1e-308)));
}

TEST(Money, HalvesRoundAwayFromZero) {
    EXPECT_EQ(PesetasOf(0.5, 1), 1);
    EXPECT_EQ(PesetasOf(-0.5, 1), -1);
    EXPECT_EQ(EurosOf(0.125, 1), 0.13);
}

// Amounts are held to one bound, in pesetas and in euros, whether typed or converted.
TEST(Money, TypedAmountsBeyondTheBoundAreNotAmounts) {
    struct Case {
        const char16_t* typed;
        const Currency& currency;
        bool storable;
    };
    const Case cases[] = {
        {u"999999999999", Pesetas, true},
        {u"1000000000000", Pesetas, false},
        {u"-1000000000000", Pesetas, false},
        {u"6000000000", Euros, true},
        {u"7000000000", Euros, false}, // its pesetas pass the bound
        {u"1e308", Euros, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromTyped(c.typed, c.currency).has_value(), c.storable)
            << QString::fromUtf16(c.typed).toStdString();
    EXPECT_TRUE(StorableAmount(MaxAmount));
    EXPECT_TRUE(StorableAmount(-MaxAmount));
    // The very next double above MaxAmount is already refused, so the bound includes MaxAmount
    // itself and nothing beyond it.
    EXPECT_FALSE(StorableAmount(std::nextafter(MaxAmount, 1e300)));
    EXPECT_FALSE(StorableAmount(NAN));
}

// Every amount field of a file refuses what is beyond the bound, with a message naming the
// field; other number fields take any number.
TEST(Money, AmountFieldsRefuseWhatIsBeyondTheBound) {
    hacendo::test::TempFolder folder;
    auto db = hacendo::data::Database::OpenDatabase(folder.file(hacendo::data::CompanyOneFile));
    hacendo::data::Recordset rs =
        db->OpenRecordset(QStringLiteral("apuntes"), hacendo::data::RecordsetType::Dynaset);
    rs.AddNew();
    EXPECT_NO_THROW(rs.Fields(4).SetValue(MaxAmount));
    try {
        // The refusal is expected as a thrown EngineError whose text names the field; if nothing
        // is thrown, ADD_FAILURE marks the test failed.
        rs.Fields(5).SetValue(1e308);
        ADD_FAILURE() << "1e308 euros taken";
    } catch (const hacendo::data::EngineError& e) {
        EXPECT_TRUE(e.text().contains(u"«euro»")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(u"no se puede guardar")) << e.text().toStdString();
    }
    hacendo::data::Recordset config =
        db->OpenRecordset(QStringLiteral("CONFIG"), hacendo::data::RecordsetType::Dynaset);
    config.Edit();
    // A CONFIG field is not an amount field, so 1e15, well past the amount bound, is still taken.
    EXPECT_NO_THROW(config.Fields(1).SetValue(1e15));
}

} // namespace
