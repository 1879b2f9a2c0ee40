#include "charts/Shares.h"

#include "data/Regional.h"

#include <cmath>

namespace hacendo::charts {

double Percent(double part, double total) {
    return total == 0 ? 0 : part * 100 / total;
}

QString ShareLabel(double percent) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(percent * 100) / 100;
    return regional::Str(rounded == 0 ? 0.0 : rounded);
}

} // namespace hacendo::charts
