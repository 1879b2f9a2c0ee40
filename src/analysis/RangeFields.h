#pragma once

class QLineEdit;
class QWidget;

// What the two concept analysis windows share: the date range they are asked for and the
// boxes of their totals.
namespace hacendo::analysis {

// Two date boxes of ten characters, from 1 January of this year to today.
void SetUpRange(QLineEdit* from, QLineEdit* to);

// A box that shows a total: disabled, right-aligned, bold, "0" at first.
QLineEdit* TotalBox(QWidget* parent, const char* name);

} // namespace hacendo::analysis
