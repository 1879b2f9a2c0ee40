#pragma once

#include "books/Entry.h"
#include "data/Money.h"

#include <vector>

namespace hacendo::widgets {
class Grid;
}

namespace hacendo::journal {

// The grid that lists entries: "Apunte", "Fecha", "Conc.", "Descripcion Apunte", the amount
// in the working currency (right-aligned, headed "Pesetas" or "Importe") and "I", the kind.
namespace entry_grid {
constexpr int Number = 0;
constexpr int Date = 1;
constexpr int Concept = 2;
constexpr int Description = 3;
constexpr int Amount = 4;
constexpr int Kind = 5;
constexpr int Columns = 6;
} // namespace entry_grid

// Two rows: the headings with their widths, and one empty row.
void ClearEntryGrid(widgets::Grid& grid, const money::Currency& currency);
// The headings and one row per entry, in the order given.
void ShowEntries(widgets::Grid& grid, const std::vector<books::Entry>& entries,
                 const money::Currency& currency);
// The width in pixels that shows every column with a vertical scroll bar beside them.
int EntryGridWidth(const widgets::Grid& grid);

} // namespace hacendo::journal
