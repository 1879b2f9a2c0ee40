/*
 * Turns the month sums of one or more books into the month grid's figures as shown: YearFigures
 * asks SumByMonth for one set of sums per book, in the order given, and FiguresOf folds them
 * together, rounding after every addition so each figure equals what the grid displays.
 */
#include "books/MonthFigures.h"

#include "data/Regional.h"

namespace hacendo::books {

MonthFigures FiguresOf(const std::vector<MonthSums>& books, const money::Currency& currency) {
    // Pesetas are shown as whole units; any other currency is shown with two decimals.
    const int decimals = money::IsPesetas(currency) ? 0 : 2;
    MonthFigures f;
    for (const MonthSums& sums : books) {
        for (size_t m = 0; m < 12; ++m) {
            f.income[m] = regional::Round(f.income[m] + sums.income[m], decimals);
            f.expense[m] = regional::Round(f.expense[m] + sums.expense[m], decimals);
        }
    }
    // The totals add up the already rounded months, so a total column always matches the sum of
    // the months shown above it.
    double income = 0, expense = 0;
    for (size_t m = 0; m < 12; ++m) {
        income += f.income[m];
        expense += f.expense[m];
    }
    f.income[12] = regional::Round(income, decimals);
    f.expense[12] = regional::Round(expense, decimals);
    for (size_t line = 0; line < 13; ++line)
        f.profit[line] = regional::Round(f.income[line] - f.expense[line], decimals);
    return f;
}

MonthFigures YearFigures(data::Database& db, const std::vector<Book>& books, int year,
                         const money::Currency& currency,
                         const std::optional<QString>& conceptCode) {
    std::vector<MonthSums> sums;
    for (Book book : books)
        sums.push_back(SumByMonth(db, book, year, currency, conceptCode));
    return FiguresOf(sums, currency);
}

} // namespace hacendo::books
