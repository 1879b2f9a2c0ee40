/*
 * Sums one year's entries per month and kind with a single grouped query, builds the shown figures
 * of a month grid from one or more such sums, and reads a typed year. SumByMonth yields one
 * MonthSums per entry table; FiguresOf folds any number of them into 13 income, expense and profit
 * columns, rounding at each step so that every figure equals what the grid displays.
 */
#include "listings/MonthSums.h"

#include "data/Database.h"
#include "data/Regional.h"

#include <cmath>

namespace hacendo::listings {

MonthSums SumByMonth(data::Database& db, const QString& table, int year,
                     const money::Currency& currency, const std::optional<QString>& conceptCode) {
    // YEAR([fecha])=year becomes a range on the date index; the months and kinds are split
    // by grouping, so the year is read once instead of once per month and kind.
    QString sql = QStringLiteral("SELECT MONTH([fecha]), [deb_hab], SUM([%1]) FROM %2 WHERE "
                                 "YEAR([fecha])=%3")
                      .arg(money::AmountField(currency), table)
                      .arg(year);
    // The concept code goes in as a bound parameter rather than into the SQL text; without a code,
    // no parameter is sent.
    QVariantList params;
    if (conceptCode) {
        sql += QStringLiteral(" AND [concepto] = ?");
        params.append(*conceptCode);
    }
    sql += QStringLiteral(" GROUP BY MONTH([fecha]), [deb_hab]");

    MonthSums sums;
    data::Recordset rows = db.OpenRecordset(sql, data::RecordsetType::Default, params);
    for (; !rows.Eof(); rows.MoveNext()) {
        const qint64 month = rows.Fields(0).Integer();
        // A month outside 1 to 12 or a NULL sum is skipped and leaves that month at 0; kinds other
        // than "I" and "G" are ignored below.
        if (month < 1 || month > 12 || rows.Fields(2).IsNull())
            continue;
        const QString kind = rows.Fields(1).Text();
        if (kind == QLatin1String("I"))
            sums.income[size_t(month - 1)] = rows.Fields(2).Number();
        else if (kind == QLatin1String("G"))
            sums.expense[size_t(month - 1)] = rows.Fields(2).Number();
    }
    rows.Close();
    return sums;
}

MonthFigures FiguresOf(const std::vector<MonthSums>& tables, const money::Currency& currency) {
    // Whole pesetas; every other currency rounds to cents.
    const int decimals = money::IsPesetas(currency) ? 0 : 2;
    MonthFigures f;
    for (const MonthSums& sums : tables) {
        for (size_t m = 0; m < 12; ++m) {
            // Rounding after each table keeps the shown value: euro sums of 10.004 and 2.003 give
            // 10.00, then 10.00 + 2.003 rounded, 12.00.
            f.income[m] = regional::Round(f.income[m] + sums.income[m], decimals);
            f.expense[m] = regional::Round(f.expense[m] + sums.expense[m], decimals);
        }
    }
    double income = 0, expense = 0;
    for (size_t m = 0; m < 12; ++m) {
        income += f.income[m];
        expense += f.expense[m];
    }
    // Totals add the already rounded months, so the total column always matches the month figures
    // above it.
    f.income[12] = regional::Round(income, decimals);
    f.expense[12] = regional::Round(expense, decimals);
    // Index 12 gives total profit as total income minus total expense, both as shown.
    for (size_t line = 0; line < 13; ++line)
        f.profit[line] = regional::Round(f.income[line] - f.expense[line], decimals);
    return f;
}

std::optional<int> YearOf(QStringView text) {
    const std::optional<double> number = regional::ToNumber(text);
    // The bound of 1e6 keeps the later int conversion in range; 2024.5 fails the floor test and
    // gives nothing.
    if (!number || !std::isfinite(*number) || *number != std::floor(*number) ||
        std::fabs(*number) > 1e6)
        return std::nullopt;
    return int(*number);
}

} // namespace hacendo::listings
