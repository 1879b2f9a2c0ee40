/*
 * Lays out the grid that lists entries: setUp sets the row count and the six columns from the
 * Columns table. It writes the headings into row 0, taking the amount heading from the currency.
 * ClearEntryGrid follows the headings with one blank row, and ShowEntries with one row per entry.
 * EntryGridWidth adds up the same table's widths.
 */
#include "journal/EntryGrid.h"

#include "data/Regional.h"
#include "widgets/Grid.h"

#include <QScrollBar>

namespace hacendo::journal {

namespace {

struct Column {
    const char* heading; // nullptr: the amount heading of the working currency
    int twips;
};
// The order must match the entry_grid column indices, since setUp reads this table by column
// number.
constexpr Column Columns[entry_grid::Columns] = {{"Apunte", 654}, {"Fecha", 1300},
                                                 {"Conc.", 654},  {"Descripcion Apunte", 3500},
                                                 {nullptr, 1300}, {"I", 200}};

void setUp(widgets::Grid& grid, int rows, const money::Currency& currency) {
    grid.setRows(rows);
    grid.setCols(entry_grid::Columns);
    for (int c = 0; c < entry_grid::Columns; ++c) {
        grid.setColWidth(c, Columns[c].twips);
        grid.setTextAt(0, c,
                       Columns[c].heading ? QString::fromUtf8(Columns[c].heading)
                                          : money::AmountHeading(currency));
    }
    grid.setColAlignment(entry_grid::Amount, 1);
}

} // namespace

void ClearEntryGrid(widgets::Grid& grid, const money::Currency& currency) {
    // Two rows rather than one, so the grid keeps a blank data row under the headings.
    setUp(grid, 2, currency);
    for (int c = 0; c < entry_grid::Columns; ++c)
        grid.setTextAt(1, c, QString());
}

void ShowEntries(widgets::Grid& grid, const std::vector<books::Entry>& entries,
                 const money::Currency& currency) {
    if (entries.empty()) {
        ClearEntryGrid(grid, currency);
        return;
    }
    // One row per entry plus the heading row: 3 entries give 4 rows, filled from row 1.
    setUp(grid, int(entries.size()) + 1, currency);
    const QString amountFormat = money::AmountFormat(currency);
    int row = 1;
    for (const books::Entry& e : entries) {
        grid.setTextAt(row, entry_grid::Number, QString::number(e.number));
        grid.setTextAt(row, entry_grid::Date, regional::Format(e.date, u"dd/mm/yyyy"));
        grid.setTextAt(row, entry_grid::Concept, e.conceptCode);
        grid.setTextAt(row, entry_grid::Description, e.description);
        // Amounts are converted to the given currency and written with that currency's format.
        grid.setTextAt(row, entry_grid::Amount, regional::Format(e.amount(currency), amountFormat));
        grid.setTextAt(row, entry_grid::Kind, books::KindCode(e.kind));
        ++row;
    }
}

int EntryGridWidth(const widgets::Grid& grid) {
    int width = 0;
    for (const Column& c : Columns)
        width += widgets::TwipsToPixels(c.twips);
    // The column widths in pixels, plus the vertical scroll bar and 4 spare pixels.
    return width + grid.verticalScrollBar()->sizeHint().width() + 4;
}

} // namespace hacendo::journal
