/*
 * Lays out the entry list on a Grid from one fixed table of headings and widths in twips, with the
 * headings in row 0 and entries from row 1. SetUpEntryGrid sizes the grid and calls
 * ShowEntryHeadings; ClearEntryGrid and ShowEntries build on it. EntryGridWidth sums the same
 * table's widths, so the window can be sized before any row is filled.
 */
#include "widgets/EntryGrid.h"

#include "data/Regional.h"
#include "widgets/Grid.h"

#include <QScrollBar>

namespace hacendo::widgets {

namespace {

struct Column {
    const char* heading; // nullptr: the amount heading of the working currency
    int twips;
};
// Indexed by column number up to books::EntryColumn::Count, so its order must follow that
// enumeration.
constexpr Column Columns[books::EntryColumn::Count] = {
    {"Apunte", 654}, {"Fecha", 1300}, {"Conc.", 654}, {"Descripcion Apunte", 3500},
    {nullptr, 1300}, {"I", 200}};

} // namespace

void SetUpEntryGrid(Grid& grid, int rows, const money::Currency& currency) {
    grid.setRows(rows);
    grid.setCols(books::EntryColumn::Count);
    ShowEntryHeadings(grid, currency);
}

void ShowEntryHeadings(Grid& grid, const money::Currency& currency) {
    for (int c = 0; c < books::EntryColumn::Count; ++c) {
        grid.setColWidth(c, Columns[c].twips);
        grid.setTextAt(0, c,
                       Columns[c].heading ? QString::fromUtf8(Columns[c].heading)
                                          : money::AmountHeading(currency));
    }
    grid.setColAlignment(books::EntryColumn::Amount, 1);
}

void ClearEntryGrid(Grid& grid, const money::Currency& currency) {
    SetUpEntryGrid(grid, 2, currency);
    for (int c = 0; c < books::EntryColumn::Count; ++c)
        grid.setTextAt(1, c, QString());
}

void ShowEntries(Grid& grid, const std::vector<books::Entry>& entries,
                 const money::Currency& currency) {
    // With no entries the grid still keeps one empty row under the headings.
    if (entries.empty()) {
        ClearEntryGrid(grid, currency);
        return;
    }
    // One row per entry plus the heading row: three entries give four rows, filled from row 1
    // down.
    SetUpEntryGrid(grid, int(entries.size()) + 1, currency);
    // The amount format depends only on the currency, so it is read once for all rows.
    const QString amountFormat = money::AmountFormat(currency);
    int row = 1;
    for (const books::Entry& e : entries) {
        grid.setTextAt(row, books::EntryColumn::Number, QString::number(e.number));
        grid.setTextAt(row, books::EntryColumn::Date, regional::Format(e.date, u"dd/mm/yyyy"));
        grid.setTextAt(row, books::EntryColumn::Concept, e.conceptCode);
        grid.setTextAt(row, books::EntryColumn::Description, e.description);
        grid.setTextAt(row, books::EntryColumn::Amount,
                       regional::Format(e.amount(currency), amountFormat));
        grid.setTextAt(row, books::EntryColumn::Kind, books::KindCode(e.kind));
        ++row;
    }
}

int EntryGridWidth(const Grid& grid) {
    int width = 0;
    for (const Column& c : Columns)
        width += TwipsToPixels(c.twips);
    // The widths come from the table, not from the grid's current columns, and the scroll bar's
    // hinted width is added so every column still fits beside it.
    return width + grid.verticalScrollBar()->sizeHint().width() + 4;
}

} // namespace hacendo::widgets
