#pragma once

#include <QString>

// A concept's share of the range's income or expense, as the concept chart draws it.
namespace hacendo::charts {

// The share of a part in a total, in percent; 0 when the total is 0.
double Percent(double part, double total);

// A share as a point's label: rounded to two decimals, halves to the even neighbour, written
// as a number field reads as text ("75", "33,33").
QString ShareLabel(double percent);

} // namespace hacendo::charts
