/*
 * Turns the year box's text into a whole year, refusing non-numbers, infinities, fractions and
 * magnitudes above a million.
 */
#include "listings/StatementYear.h"

#include "data/Regional.h"

#include <cmath>

namespace hacendo::listings {

std::optional<int> YearOf(QStringView text) {
    const std::optional<double> number = regional::ToNumber(text);
    if (!number || !std::isfinite(*number) || *number != std::floor(*number) ||
        std::fabs(*number) > 1e6)
        return std::nullopt;
    return int(*number);
}

} // namespace hacendo::listings
