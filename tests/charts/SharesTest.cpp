/*
 * Checks the two share helpers: ShareLabel, which writes a percentage with a decimal comma and at
 * most two decimals, and Percent, which gives a share of a total and gives 0 when the total is
 * zero.
 */
#include "charts/Shares.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo::charts;

namespace {

struct LabelCase {
    const char* name;
    double percent;
    const char* label;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class ShareLabelCase : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ShareLabelCase, RoundsToTwoDecimalsHalvesToEven) {
    EXPECT_EQ(ShareLabel(GetParam().percent), QString::fromUtf8(GetParam().label));
}

// 0.125 and 0.375 are exact in binary, so they are true ties: the first rounds down to 0,12 and
// the second up to 0,38, each to the even digit. Trailing zeros are dropped, as 75 and -12,5 show.
INSTANTIATE_TEST_SUITE_P(Labels, ShareLabelCase,
                         ::testing::Values(LabelCase{"Whole", 75, "75"}, LabelCase{"Zero", 0, "0"},
                                           LabelCase{"Third", 100.0 / 3, "33,33"},
                                           LabelCase{"TwoThirds", 200.0 / 3, "66,67"},
                                           LabelCase{"HalfDown", 0.125, "0,12"},
                                           LabelCase{"HalfUp", 0.375, "0,38"},
                                           LabelCase{"Hundred", 100, "100"},
                                           LabelCase{"Negative", -12.5, "-12,5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Percent, OfNothingIsNothing) {
    EXPECT_DOUBLE_EQ(Percent(300, 400), 75);
    EXPECT_DOUBLE_EQ(Percent(5, 0), 0);
}

} // namespace
