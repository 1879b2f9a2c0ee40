#pragma once

#include "books/Entry.h"
#include "data/Money.h"

#include <vector>

namespace hacendo::widgets {

class Grid;

// The grid that lists entries: "Apunte", "Fecha", "Conc.", "Descripcion Apunte", the amount
// in the working currency (right-aligned, headed "Pesetas" or "Importe") and "I", the kind,
// in the columns of books::EntryColumn.

// The headings with their widths and alignment over `rows` rows, the heading row included.
void SetUpEntryGrid(Grid& grid, int rows, const money::Currency& currency);
// The headings, widths and alignment alone, on a grid that has the columns already; the rows
// stay as they are, also when a source gives them.
void ShowEntryHeadings(Grid& grid, const money::Currency& currency);
// Two rows: the headings with their widths, and one empty row.
void ClearEntryGrid(Grid& grid, const money::Currency& currency);
// The headings and one row per entry, in the order given.
void ShowEntries(Grid& grid, const std::vector<books::Entry>& entries,
                 const money::Currency& currency);
// The width in pixels that shows every column with a vertical scroll bar beside them.
int EntryGridWidth(const Grid& grid);

} // namespace hacendo::widgets
