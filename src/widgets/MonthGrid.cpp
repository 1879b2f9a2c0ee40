#include "widgets/MonthGrid.h"

#include "books/MonthFigures.h"
#include "widgets/Grid.h"

#include <QHeaderView>

namespace hacendo::widgets {

namespace {

constexpr int Lines = 14;
constexpr int Columns = 4;
constexpr int ColumnTwips = 1400;

} // namespace

// The list is built once, on the first call, and the reference returned stays valid for the rest
// of the program.
const QStringList& IncomeExpenseHeadings() {
    static const QStringList headings{QStringLiteral("MES"), QStringLiteral("INGRESOS"),
                                      QStringLiteral("GASTOS"), QStringLiteral("BENEFICIOS")};
    return headings;
}

const QStringList& MonthNames() {
    static const QStringList names{
        QStringLiteral("ENERO"),   QStringLiteral("FEBRERO"),   QStringLiteral("MARZO"),
        QStringLiteral("ABRIL"),   QStringLiteral("MAYO"),      QStringLiteral("JUNIO"),
        QStringLiteral("JULIO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SEPTIEMBRE"),
        QStringLiteral("OCTUBRE"), QStringLiteral("NOVIEMBRE"), QStringLiteral("DICIEMBRE")};
    return names;
}

void SetUpMonthGrid(Grid& grid, const QStringList& headings) {
    grid.setCols(Columns);
    grid.setRows(Lines);
    for (int col = 0; col < Columns; ++col) {
        grid.setColWidth(col, ColumnTwips);
        // value() gives an empty heading for any column past the end of the list, so a shorter
        // list leaves the remaining headings blank instead of failing.
        grid.setTextAt(0, col, headings.value(col));
    }
    for (int month = 1; month <= 12; ++month)
        grid.setTextAt(month, 0, MonthNames().at(month - 1));
    grid.setTextAt(13, 0, QStringLiteral("TOTALES"));

    // The thirteen lines under the headings fit without a scroll bar.
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width is the frame on both sides plus every column. The height is the frame, the header
    // and thirteen default-height lines. Nothing is left to scroll.
    const int frame = 2 * grid.frameWidth();
    int width = frame;
    for (int col = 0; col < Columns; ++col)
        width += grid.columnWidth(col);
    const int height = frame + grid.horizontalHeader()->sizeHint().height() +
                       (Lines - 1) * grid.verticalHeader()->defaultSectionSize();
    grid.setFixedSize(width, height);
}

void ShowMonthFigures(Grid& grid, const books::MonthFigures& figures,
                      const money::Currency& currency) {
    for (int col = 1; col < Columns; ++col)
        grid.setColAlignment(col, 1);
    // Entry 0 goes to row 1 (ENERO) and entry 12 goes to row 13 (TOTALES), so each series must
    // hold at least 13 entries.
    for (size_t line = 0; line < 13; ++line) {
        const int row = int(line) + 1;
        grid.setTextAt(row, 1, money::FormatAmount(figures.income[line], currency));
        grid.setTextAt(row, 2, money::FormatAmount(figures.expense[line], currency));
        grid.setTextAt(row, 3, money::FormatAmount(figures.profit[line], currency));
    }
}

} // namespace hacendo::widgets
