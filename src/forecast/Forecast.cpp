/*
 * Keeps the Prevision rows of a year, one per month holding a pesetas and a euros amount, and
 * compares them with the real results. EnsureYear adds whatever months are missing, ReadYear reads
 * the working currency's column by month, and SaveYear updates each month or inserts it when no
 * row exists. YearOf and AmountsOf turn typed texts into a year and into amounts, and Compare
 * rounds budget and real figures the way the window shows them.
 */
#include "forecast/Forecast.h"

#include "books/Transaction.h"
#include "data/Database.h"
#include "data/Regional.h"

#include <QList>
#include <cmath>

namespace hacendo::forecast {

namespace {

// The months of the year that have a row; a row of a month outside 1 to 12 is not one.
std::array<bool, 12> monthsPresent(data::Database& db, int year) {
    // Every month starts absent; only rows with months 1 to 12 mark one present.
    std::array<bool, 12> present{};
    data::Recordset rows =
        db.OpenRecordset(QStringLiteral("SELECT [mes] FROM Prevision WHERE [ano]=?"),
                         data::RecordsetType::ForwardOnly, {year});
    for (; !rows.Eof(); rows.MoveNext()) {
        const qint64 month = rows.Fields(0).Integer();
        if (month >= 1 && month <= 12)
            present[size_t(month - 1)] = true;
    }
    rows.Close();
    return present;
}

// A default-constructed Amounts, as EnsureYear passes, stores the default amounts in both columns.
void insertMonth(data::Database& db, int year, int month, const money::Amounts& amounts) {
    db.Execute(QStringLiteral("INSERT INTO Prevision ([ano], [mes], [previsto], [previsto_euro]) "
                              "VALUES (?, ?, ?, ?)"),
               {year, month, amounts.pesetas, amounts.euros});
}

} // namespace

std::optional<int> YearOf(QStringView text) {
    // "2024" gives 2024. "2024.5" fails the floor test and "1899" fails the range test, and a
    // non-finite number is rejected before those comparisons. The range check also keeps the int
    // conversion below in range.
    const std::optional<double> number = regional::ToNumber(text);
    if (!number || !std::isfinite(*number) || *number != std::floor(*number) ||
        *number < FirstYear || *number > LastYear)
        return std::nullopt;
    return int(*number);
}

books::MonthFigures RealFigures(data::Database& db, int year, const money::Currency& currency) {
    return books::YearFigures(db, {books::Book::Journal, books::Book::History}, year, currency);
}

bool EnsureYear(data::Database& db, int year) {
    const std::array<bool, 12> present = monthsPresent(db, year);
    bool missing = false;
    for (bool p : present)
        missing = missing || !p;
    // A year with all twelve months writes nothing and returns false. Duplicate rows for a month
    // simply count that month as present.
    if (!missing)
        return false;
    books::Transaction transaction(db);
    // Only the absent months are inserted, all committed together.
    for (int month = 1; month <= 12; ++month) {
        if (!present[size_t(month - 1)])
            insertMonth(db, year, month, {});
    }
    transaction.commit();
    return true;
}

Months ReadYear(data::Database& db, int year, const money::Currency& currency) {
    // Rows come January first; each is placed by its month, so a missing month reads 0
    // rather than shifting the months after it.
    Months months{};
    // Picks column 2 or 3 of SELECT * by the currency, while Fields(1) is read as the month.
    const int amount = money::AmountColumn(currency, 2, 3);
    data::Recordset rows =
        db.OpenRecordset(QStringLiteral("SELECT * FROM prevision WHERE [ano]=? ORDER BY ano,mes"),
                         data::RecordsetType::ForwardOnly, {year});
    for (; !rows.Eof(); rows.MoveNext()) {
        const qint64 month = rows.Fields(1).Integer();
        if (month >= 1 && month <= 12)
            months[size_t(month - 1)] = rows.Fields(amount).Number();
    }
    rows.Close();
    return months;
}

std::optional<std::array<money::Amounts, 12>>
AmountsOf(const std::array<QString, 12>& typed, const money::Currency& currency, int* badMonth) {
    std::array<money::Amounts, 12> amounts;
    for (size_t m = 0; m < 12; ++m) {
        // Stops at the first text that is not an amount. For example, a bad March sets *badMonth
        // to 2 and discards the amounts already made.
        const std::optional<money::Amounts> a = money::FromTyped(typed[m], currency);
        if (!a) {
            if (badMonth)
                *badMonth = int(m);
            return std::nullopt;
        }
        amounts[m] = *a;
    }
    return amounts;
}

void SaveYear(data::Database& db, int year, const std::array<money::Amounts, 12>& months) {
    books::Transaction transaction(db);
    for (int month = 1; month <= 12; ++month) {
        const money::Amounts& a = months[size_t(month - 1)];
        // The UPDATE's count of changed rows tells whether the month has a row. A count of 0
        // inserts it; duplicates of a month are all updated.
        const int changed =
            db.Execute(QStringLiteral("UPDATE Prevision SET [previsto]=?, "
                                      "[previsto_euro]=? WHERE [ano]=? AND [mes]=?"),
                       {a.pesetas, a.euros, year, month});
        if (changed == 0)
            insertMonth(db, year, month, a);
    }
    transaction.commit();
}

Comparison Compare(const Months& forecast, const std::array<double, 13>& realResult,
                   const money::Currency& currency) {
    // Whole pesetas, otherwise cents.
    const int decimals = money::IsPesetas(currency) ? 0 : 2;
    Comparison c;
    double total = 0;
    for (size_t m = 0; m < 12; ++m) {
        c.forecast[m] = regional::Round(forecast[m], decimals);
        // The total adds the rounded months, so it equals the sum of what is shown. For example,
        // 10.004 + 10.004 totals 20.00, not 20.01.
        total += c.forecast[m];
    }
    c.forecast[12] = regional::Round(total, decimals);
    for (size_t line = 0; line < 13; ++line) {
        // The real total is realResult[12] rounded, not the sum of the months. Each difference
        // subtracts the two rounded figures.
        c.real[line] = regional::Round(realResult[line], decimals);
        c.difference[line] = regional::Round(c.real[line] - c.forecast[line], decimals);
    }
    return c;
}

} // namespace hacendo::forecast
