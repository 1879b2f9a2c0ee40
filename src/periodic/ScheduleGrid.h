#pragma once

#include "books/PeriodicEntries.h"
#include "data/Money.h"

#include <QList>

namespace hacendo::widgets {
class Grid;
}

namespace hacendo::periodic {

// The columns of a list of scheduled payments, shared by the schedule of a definition and the
// list of payments due.
struct ScheduleColumn {
    static constexpr int Code = 0;
    static constexpr int Number = 1;
    static constexpr int Date = 2;
    static constexpr int Concept = 3;
    static constexpr int Description = 4;
    static constexpr int Amount = 5;
    static constexpr int Kind = 6;
    static constexpr int Count = 7;
};

// Sets the grid up with the columns, widths and headings of scheduled payments and lists the
// payments, one a row, amounts in the working currency; a grid with no payment keeps one
// empty row under the headings.
void FillScheduleGrid(widgets::Grid& grid, const QList<books::ScheduledEntry>& payments,
                      const money::Currency& currency);

// The width in pixels that shows every column of a grid of these widths in twips, with room
// for its scroll bar.
int GridWidth(const widgets::Grid& grid, std::initializer_list<int> twips);

} // namespace hacendo::periodic
