#pragma once

#include "books/EntryQueries.h"

#include <array>
#include <vector>

// The figures of a month grid: what the yearly statements, the concept statement and the
// forecast comparison show.
namespace hacendo::books {

// The figures of a month grid, each as it is shown: index 0 to 11 the months, 12 the totals.
struct MonthFigures {
    std::array<double, 13> income{};
    std::array<double, 13> expense{};
    std::array<double, 13> profit{};
};

// The grid's figures from the sums of one or more books. Every figure is the value as shown,
// rounded to the currency's precision (cents for euros, whole pesetas): the first book's
// month sums are rounded, each further book's sum is added to the shown month and rounded
// again; totals add up the shown months and profits subtract the shown figures.
MonthFigures FiguresOf(const std::vector<MonthSums>& books, const money::Currency& currency);

// The figures of `year` over the books in their order, of every entry or of one concept.
MonthFigures YearFigures(data::Database& db, const std::vector<Book>& books, int year,
                         const money::Currency& currency,
                         const std::optional<QString>& conceptCode = std::nullopt);

} // namespace hacendo::books
