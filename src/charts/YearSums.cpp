/*
 * Reads a year's month sums from the journal, the history and the forecast, but only for the
 * sources a chart names, and answers them by source and month. SumsOf makes at most one read per
 * book and one forecast read; YearSums::of then picks the array that belongs to a source and
 * indexes it by month.
 */
#include "charts/YearSums.h"

#include <algorithm>

namespace hacendo::charts {

double YearSums::of(Source source, int month) const {
    // Months count from 1 and the arrays from 0, so month 1 reads index 0 and month 12 reads index
    // 11.
    const size_t m = size_t(month - 1);
    switch (source) {
    case Source::JournalIncome:
        return journal.income[m];
    case Source::JournalExpense:
        return journal.expense[m];
    case Source::HistoryIncome:
        return history.income[m];
    case Source::HistoryExpense:
        return history.expense[m];
    case Source::Forecast:
        return forecast[m];
    }
    // Reached only when the source holds none of the listed enumerators.
    return 0;
}

YearSums SumsOf(const std::vector<Source>& sources, data::Database& db, int year,
                const money::Currency& currency) {
    // A book's income and expense come from the same query, so asking for either one reads both in
    // a single SumByMonth call.
    auto uses = [&](Source a, Source b) {
        return std::find(sources.begin(), sources.end(), a) != sources.end() ||
               std::find(sources.begin(), sources.end(), b) != sources.end();
    };
    YearSums sums;
    if (uses(Source::JournalIncome, Source::JournalExpense))
        sums.journal = books::SumByMonth(db, books::Book::Journal, year, currency);
    if (uses(Source::HistoryIncome, Source::HistoryExpense))
        sums.history = books::SumByMonth(db, books::Book::History, year, currency);
    // Giving Forecast as both arguments reuses the two-source test for a source that stands alone.
    if (uses(Source::Forecast, Source::Forecast))
        sums.forecast = forecast::ReadYear(db, year, currency);
    return sums;
}

} // namespace hacendo::charts
