#pragma once

#include <QDate>
#include <optional>

class QLineEdit;
class QWidget;

// What the two concept analysis windows share: the date range they are asked for and the
// boxes of their totals.
namespace hacendo::analysis {

struct DateRange {
    QDate first;
    QDate last;
};

// Two date boxes of ten characters, from 1 January of this year to today.
void SetUpRange(QLineEdit* from, QLineEdit* to);
// The range typed, both dates in full (ten characters) and in order; otherwise nothing, with
// the focus on the box to put right: the first date when the two are the wrong way round.
std::optional<DateRange> TypedRange(QLineEdit* from, QLineEdit* to);

// A box that shows a total: disabled, right-aligned, bold, "0" at first.
QLineEdit* TotalBox(QWidget* parent, const char* name);

} // namespace hacendo::analysis
