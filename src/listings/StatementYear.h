#pragma once

#include <QStringView>
#include <optional>

namespace hacendo::listings {

// The year typed in a year box: a number without a fraction. Nothing when the text is not
// numeric or is not a whole number (no statement can be made for it).
std::optional<int> YearOf(QStringView text);

} // namespace hacendo::listings
