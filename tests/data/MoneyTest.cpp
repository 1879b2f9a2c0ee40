#include "data/Money.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace hacendo::money;

namespace {

const Currency Pesetas{QStringLiteral("P"), 166.386};
const Currency Euros{QStringLiteral("E"), 166.386};

TEST(Money, TypedPesetasKeepTheAmountAndConvertToCents) {
    const auto a = FromTyped(u"1000", Pesetas);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pesetas, 1000);
    EXPECT_EQ(a->euros, 6.01);
}

TEST(Money, TypedEurosKeepTheAmountAndConvertToWholePesetas) {
    const auto a = FromTyped(u"10", Euros);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->euros, 10);
    EXPECT_EQ(a->pesetas, 1664);
    EXPECT_EQ(FromTyped(u"1.000,50", Euros)->euros, 1000.5);
    EXPECT_FALSE(FromTyped(u"diez", Euros));
}

TEST(Money, AnyLetterButPMeansEuros) {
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
    EXPECT_TRUE(std::isfinite(EurosOf(1e308, 1e-308)));
}

TEST(Money, HalvesRoundAwayFromZero) {
    EXPECT_EQ(PesetasOf(0.5, 1), 1);
    EXPECT_EQ(PesetasOf(-0.5, 1), -1);
    EXPECT_EQ(EurosOf(0.125, 1), 0.13);
}

} // namespace
