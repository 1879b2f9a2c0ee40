#pragma once

#include "data/Money.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

namespace hacendo::data {
class Database;
}

// The monthly figures of a year: what the yearly statements, the concept statement and the
// forecast comparison show in their month grids.
namespace hacendo::listings {

// Income and expense of each month of one year in one table, summed in the working
// currency's amount field; a month without entries sums to 0.
struct MonthSums {
    std::array<double, 12> income{};
    std::array<double, 12> expense{};
};

// The sums of `year` in the entry table `table` ("apuntes" or "hisapun"), over all its
// entries or over those of one concept code. One grouped query serves the whole year.
MonthSums SumByMonth(data::Database& db, const QString& table, int year,
                     const money::Currency& currency,
                     const std::optional<QString>& conceptCode = std::nullopt);

// The figures of a month grid, each as it is shown: index 0 to 11 the months, 12 the totals.
struct MonthFigures {
    std::array<double, 13> income{};
    std::array<double, 13> expense{};
    std::array<double, 13> profit{};
};

// The grid's figures from the sums of one or more tables. Every figure is the value as
// shown, rounded to the currency's precision (cents for euros, whole pesetas): the first
// table's month sums are rounded, each further table's sum is added to the shown month and
// rounded again; totals add up the shown months and profits subtract the shown figures.
MonthFigures FiguresOf(const std::vector<MonthSums>& tables, const money::Currency& currency);

// The year typed in a year box: a number without a fraction. Nothing when the text is not
// numeric or is not a whole number (no statement can be made for it).
std::optional<int> YearOf(QStringView text);

} // namespace hacendo::listings
