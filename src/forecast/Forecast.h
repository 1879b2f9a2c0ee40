#pragma once

#include "books/MonthFigures.h"
#include "data/Money.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace hacendo::data {
class Database;
}

// The monthly budget of a year: one expected result (income minus expense) per month, kept in
// the Prevision table in pesetas and in euros, and its comparison with the real figures.
namespace hacendo::forecast {

// The years a budget can be kept for.
constexpr int FirstYear = 1900;
constexpr int LastYear = 2999;

// The year typed in a year box, when it is a whole number from FirstYear to LastYear; nothing
// otherwise, and then no statement is made for it.
std::optional<int> YearOf(QStringView text);

// Twelve figures, January first.
using Months = std::array<double, 12>;

// Makes the rows of a year that has none: twelve months with both amounts 0, all in one
// transaction. A year that lacks only some months (a file written elsewhere) gets those. True
// when a row was written.
bool EnsureYear(data::Database& db, int year);

// The budget of each month of the year in the working currency's stored amount (previsto in
// pesetas, previsto_euro otherwise); 0 for a month without a row.
Months ReadYear(data::Database& db, int year, const money::Currency& currency);

// The real figures of the year's months, over the journal and the history together.
books::MonthFigures RealFigures(data::Database& db, int year, const money::Currency& currency);

// The amounts to store for the texts typed for January to December, by the money rules: the
// typed amount as typed and the other currency's converted. Nothing when a text is not a
// number; `badMonth` (0 for January) then tells which text.
std::optional<std::array<money::Amounts, 12>> AmountsOf(const std::array<QString, 12>& typed,
                                                        const money::Currency& currency,
                                                        int* badMonth = nullptr);

// Stores the budget of the twelve months of a year, rows made where missing, all in one
// transaction: afterwards either every month holds its new amounts or none does.
void SaveYear(data::Database& db, int year, const std::array<money::Amounts, 12>& months);

// Budget against the real result, each figure as the window shows it: rounded to the
// currency's precision (whole pesetas, cents for euros) month by month. Index 0 to 11 the
// months, 12 the totals, which add up the shown months.
struct Comparison {
    std::array<double, 13> forecast{};
    std::array<double, 13> real{};
    std::array<double, 13> difference{}; // real minus budget: above 0 a better month than planned
};

// `realResult` holds the months' real results and their total, as shown (index 12 the total).
Comparison Compare(const Months& forecast, const std::array<double, 13>& realResult,
                   const money::Currency& currency);

} // namespace hacendo::forecast
