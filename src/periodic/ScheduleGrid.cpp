/*
 * Sets up a Grid as a list of scheduled payments and reports the pixel width a grid needs.
 * FillScheduleGrid takes its headings and widths from a fixed column table, then writes one row
 * per payment, with the amount in the given currency. GridWidth adds a set of twip widths,
 * converted to pixels, to the grid's scroll bar and frame.
 */
#include "periodic/ScheduleGrid.h"

#include "data/Regional.h"
#include "widgets/Grid.h"

#include <QHash>
#include <QScrollBar>

namespace hacendo::periodic {

namespace {

// One column's heading and width in twips. The table below is indexed by the ScheduleColumn
// constants, so its entries must stay in their order.
struct Column {
    const char* heading; // nullptr: the amount heading of the working currency
    int twips;
};
// The date heading ends with a blank, as it always has.
constexpr Column Columns[ScheduleColumn::Count] = {
    {"Codigo", 520},       {"Número", 620}, {"Fecha ", 1200}, {"Concep", 620},
    {"Descripción", 3000}, {nullptr, 1500}, {"I", 200}};

} // namespace

void FillScheduleGrid(widgets::Grid& grid, const QList<books::ScheduledEntry>& payments,
                      const money::Currency& currency) {
    // The headings row plus one blank row. An empty list of payments stops with exactly these two
    // rows.
    grid.setRows(2);
    grid.setCols(ScheduleColumn::Count);
    for (int c = 0; c < ScheduleColumn::Count; ++c) {
        grid.setColWidth(c, Columns[c].twips);
        grid.setTextAt(0, c,
                       Columns[c].heading ? QString::fromUtf8(Columns[c].heading)
                                          : money::AmountHeading(currency));
        grid.setTextAt(1, c, QString());
    }
    grid.setColAlignment(ScheduleColumn::Amount, 1);
    grid.fitHeadings();
    if (payments.isEmpty())
        return;

    const QString format = money::AmountFormat(currency);
    // The payments of one definition share their amount: each amount is written out once.
    QHash<double, QString> amounts;
    // One row per payment under the headings: three payments give four rows, filled as rows 1 to
    // 3.
    grid.setRows(int(payments.size()) + 1);
    int row = 1;
    for (const books::ScheduledEntry& p : payments) {
        const double amount = p.amount(currency);
        // Look the amount up first, so equal amounts are formatted only once; insert returns an
        // iterator to the new text, so text is valid either way.
        auto text = amounts.constFind(amount);
        if (text == amounts.constEnd())
            text = amounts.insert(amount, regional::Format(amount, format));
        grid.setTextAt(row, ScheduleColumn::Code, QString::number(p.code));
        grid.setTextAt(row, ScheduleColumn::Number, QString::number(p.number));
        grid.setTextAt(row, ScheduleColumn::Date, regional::Format(p.date, u"dd/mm/yyyy"));
        grid.setTextAt(row, ScheduleColumn::Concept, p.conceptCode);
        grid.setTextAt(row, ScheduleColumn::Description, p.description);
        grid.setTextAt(row, ScheduleColumn::Amount, *text);
        grid.setTextAt(row, ScheduleColumn::Kind, books::KindCode(p.kind));
        ++row;
    }
}

int GridWidth(const widgets::Grid& grid, std::initializer_list<int> twips) {
    int width = 0;
    for (const int t : twips)
        width += widgets::TwipsToPixels(t);
    // The columns' pixels, plus the vertical scroll bar's preferred width, the frame on both sides
    // and two more pixels.
    return width + grid.verticalScrollBar()->sizeHint().width() + 2 * grid.frameWidth() + 2;
}

} // namespace hacendo::periodic
