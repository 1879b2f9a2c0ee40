#pragma once

#include "books/EntryQueries.h"
#include "forecast/Forecast.h"

#include <vector>

namespace hacendo::data {
class Database;
}

namespace hacendo::charts {

// Where a sum written into a month's point comes from.
enum class Source { JournalIncome, JournalExpense, HistoryIncome, HistoryExpense, Forecast };

// The month sums a chart draws from, each source read with one query at most.
struct YearSums {
    books::MonthSums journal;
    books::MonthSums history;
    forecast::Months forecast{};

    // The sum of a source in a month (1 to 12).
    double of(Source source, int month) const;
};

// The sums of the sources named, for the year, in the working currency; the others are 0.
YearSums SumsOf(const std::vector<Source>& sources, data::Database& db, int year,
                const money::Currency& currency);

} // namespace hacendo::charts
