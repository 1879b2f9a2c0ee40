/*
 * Builds a loan's amortisation table from typed terms. The texts are parsed by regional rules, and
 * the monthly rate and level payment come from the annuity formula. Each row's interest is
 * computed from the closed-form balance after the earlier instalments, not carried forward from
 * the previous row, and dates step monthly from the start. Small helpers convert between the years
 * and months fields and validate them.
 */
#include "accessories/Loan.h"

#include "books/ScheduleDates.h"
#include "data/Regional.h"

#include <cfloat>
#include <cmath>

namespace hacendo::accessories {

namespace {

// A whole number the classic way: halves go to the even neighbour.
double wholeNumber(double value) {
    return std::nearbyint(value);
}

double fromTyped(QStringView text, bool& ok) {
    const auto value = regional::ToNumber(text);
    // ok can only go false, so one unparsable field fails the whole calculation; a failed field
    // reads as 0.
    ok = ok && value.has_value();
    return value.value_or(0);
}

} // namespace

std::optional<AmortisationTable> CalculateLoan(const LoanTerms& terms, bool pesetas) {
    bool ok = true;
    const double amount = fromTyped(terms.amount, ok);
    const double typedRate = fromTyped(terms.rate, ok);
    const double years = wholeNumber(fromTyped(terms.years, ok));
    const double months = wholeNumber(fromTyped(terms.months, ok));
    const auto start = regional::ToDate(terms.start);
    // The rate is kept in single precision and the months in a 16-bit count.
    if (!ok || !start || std::fabs(typedRate) > FLT_MAX || std::fabs(years) > 255 ||
        std::fabs(months) > 32767 || months == 0)
        return std::nullopt;

    // Example: a typed 6 gives 0.06 / 12 = 0.005 per month, after passing through float.
    const double rate = double(float(typedRate)) / 100 / 12;
    // Negative months count as their absolute value.
    const int n = int(std::fabs(months));
    // At a zero rate the amount is split evenly, e.g. 1200 over 12 months gives 100.
    const double payment = rate == 0 ? amount / n : amount * rate / (1 - std::pow(1 + rate, -n));
    if (!std::isfinite(payment))
        return std::nullopt;

    // Shown figures are absolute values, rounded to whole units for pesetas.
    const auto shown = [pesetas](double value) {
        value = std::fabs(value);
        return pesetas ? wholeNumber(value) : value;
    };
    AmortisationTable table;
    table.instalment = shown(payment);
    table.rows.reserve(std::size_t(n));
    QDate date = *start;
    double pending = amount;
    for (int k = 1; k <= n; ++k) {
        // The balance after k - 1 instalments, from the closed annuity formula.
        double interest = 0;
        if (rate != 0) {
            const double growth = std::pow(1 + rate, k - 1);
            // For k = 1, growth is 1 and the interest is rate × amount.
            interest = rate * (amount * growth - payment * (growth - 1) / rate);
        }
        Instalment row;
        row.date = date;
        row.capital = shown(payment - interest);
        row.interest = shown(interest);
        // The rounded capital is subtracted, so in pesetas the rounding differences collect in the
        // last balance.
        pending -= row.capital;
        row.pending = pending;
        table.rows.push_back(row);
        if (k < n) {
            // Each date is derived from the start, and the last row does not step past itself.
            date = books::NextScheduleDate(date, *start, books::Period::Monthly);
            if (!date.isValid())
                return std::nullopt;
        }
    }
    return table;
}

QString MonthsForYears(QStringView years) {
    return regional::Str(regional::Val(years) * 12 + 0.0); // + 0.0: never "-0"
}

QString YearsForMonths(QStringView months) {
    // trunc discards part years, so 30 months give 2 years.
    return regional::Str(std::trunc(regional::Val(months) / 12) + 0.0);
}

bool IsLoanFigure(QStringView text) {
    // Blank text is refused before IsNumeric is consulted.
    return !text.trimmed().isEmpty() && regional::IsNumeric(text);
}

bool IsLoanYears(QStringView text) {
    // 0.4 rounds to 0 and is refused, while 1.5 rounds to 2 and is accepted.
    return IsLoanFigure(text) && wholeNumber(regional::ToNumber(text).value_or(0)) > 0;
}

} // namespace hacendo::accessories
