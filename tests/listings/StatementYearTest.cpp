/*
 * Checks that YearOf turns text into a whole year, or into nothing when the text holds none.
 */
#include "listings/StatementYear.h"

#include <QString>
#include <gtest/gtest.h>

using namespace hacendo::listings;

namespace {

TEST(StatementYearTest, YearsAreWholeNumbers) {
    // An empty year means YearOf must refuse the text, as with "1e99".
    struct Case {
        const char* text;
        std::optional<int> year;
    } cases[] = {{"2004", 2004}, {" 1999", 1999}, {"-3", -3},      {"1e3", 1000}, {"abcd", {}},
                 {"", {}},       {"20,5", {}},    {"2.004", 2004}, {"1e99", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(YearOf(QString::fromLatin1(c.text)), c.year) << c.text;
}

} // namespace
