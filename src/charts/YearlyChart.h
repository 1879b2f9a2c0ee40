#pragma once

#include "charts/Graph.h"
#include "charts/YearSums.h"

#include <vector>

namespace hacendo::data {
class Database;
}

namespace hacendo::charts {

// One sum of a month's point. The first sum of a set replaces the point's value; each later
// one is added to (sign +1) or subtracted from (sign -1) the value read back from the point.
struct Term {
    Source source;
    int sign = 1;
};

// A data set of a yearly chart: its look and the sums that make each month's point.
struct YearlySet {
    SetLook look;
    std::vector<Term> terms;
};

// What tells the yearly charts apart: their name, caption, chart title and data sets.
struct YearlyChartKind {
    QString name;
    QString caption;
    QString title;
    std::vector<YearlySet> sets;
};

// Income and expense of each month ("form_graf"), the profit of each month ("formgraf2"), the
// forecast of each month beside its real profit ("fgraf_prev"). Journal and history count
// alike.
extern const YearlyChartKind IncomeExpenseChart;
extern const YearlyChartKind ProfitChart;
extern const YearlyChartKind ForecastChart;

// The sums of the sources the chart's sets use, for the year, in the working currency.
YearSums SumsFor(const YearlyChartKind& kind, data::Database& db, int year,
                 const money::Currency& currency);

// Writes each set's months into the graph as the chart's sums say, point by point.
void FillGraph(Graph& graph, const YearlyChartKind& kind, const YearSums& sums);

} // namespace hacendo::charts
