#pragma once

#include "data/Money.h"

#include <QStringList>

namespace hacendo::books {
struct MonthFigures;
}

namespace hacendo::widgets {

class Grid;

// "MES", "INGRESOS", "GASTOS", "BENEFICIOS": the headings of an income and expense grid.
const QStringList& IncomeExpenseHeadings();
// "ENERO" to "DICIEMBRE", the month lines of a month grid.
const QStringList& MonthNames();

// Lays a grid out as a month grid: 4 columns of 1400 twips and 14 lines, the headings in
// line 0, the month names and "TOTALES" in column 0, the amount cells empty. The grid is
// sized to show every line.
void SetUpMonthGrid(Grid& grid, const QStringList& headings = IncomeExpenseHeadings());

// Writes income, expense and profit into columns 1 to 3, right-aligned, in the working
// currency's amount format.
void ShowMonthFigures(Grid& grid, const books::MonthFigures& figures,
                      const money::Currency& currency);

} // namespace hacendo::widgets
