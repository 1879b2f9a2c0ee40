/*
 * Describes the three yearly charts as data, each set being a look plus signed sums, and turns one
 * of them into a graph's values. SumsFor gathers every source the sets' terms name and reads them
 * once through SumsOf. FillGraph then walks the sets and months and composes each point from its
 * terms. It addresses values through the graph's current set and point, so the graph must already
 * have the kind's set count and twelve points, as YearlyChartWindow arranges before any draw.
 */
#include "charts/YearlyChart.h"

namespace hacendo::charts {

namespace {

// Income and profit in green, expense and loss in red, the plan in blue.
const QColor IncomeColour(0x2e, 0x7d, 0x32);
const QColor ExpenseColour(0xc6, 0x28, 0x28);
const QColor ForecastColour(0x15, 0x65, 0xc0);

// A month's profit across both books: with journal income 1000, journal expense 400, history
// income 200 and history expense 0, the terms give 1000 − 400 + 200 − 0 = 800. A negative result
// falls in the negative colour of a SignedBars set.
const std::vector<Term> ProfitTerms{{Source::JournalIncome, 1},
                                    {Source::JournalExpense, -1},
                                    {Source::HistoryIncome, 1},
                                    {Source::HistoryExpense, -1}};

} // namespace

// Two Bars sets: set 1 sums income and set 2 sums expense, each adding the journal and the
// history.
const YearlyChartKind IncomeExpenseChart{
    QStringLiteral("form_graf"),
    QStringLiteral("Grafico Ingresos y Gastos"),
    QStringLiteral("Ingresos y Gastos"),
    {{{QStringLiteral("Ingresos"), SetStyle::Bars, IncomeColour, {}, {}},
      {{Source::JournalIncome, 1}, {Source::HistoryIncome, 1}}},
     {{QStringLiteral("Gastos"), SetStyle::Bars, ExpenseColour, {}, {}},
      {{Source::JournalExpense, 1}, {Source::HistoryExpense, 1}}}}};

// One SignedBars set, which fits the one-set-per-chart rule of that style.
const YearlyChartKind ProfitChart{QStringLiteral("formgraf2"),
                                  QStringLiteral("Evolución de Beneficios"),
                                  QStringLiteral("Evolución de Beneficios"),
                                  {{{QStringLiteral("Beneficios"), SetStyle::SignedBars,
                                     IncomeColour, QStringLiteral("Pérdidas"), ExpenseColour},
                                    ProfitTerms}}};

// The order of the sets fixes their numbers: the forecast line is set 1 and the real profit is set
// 2.
const YearlyChartKind ForecastChart{
    QStringLiteral("fgraf_prev"),
    QStringLiteral("Grafico Ingresos y Gastos"),
    QStringLiteral("Previsión y Beneficio Real"),
    {{{QStringLiteral("Previsión"), SetStyle::Line, ForecastColour, {}, {}},
      {{Source::Forecast, 1}}},
     {{QStringLiteral("Beneficio real"), SetStyle::SignedBars, IncomeColour,
       QStringLiteral("Pérdida real"), ExpenseColour},
      ProfitTerms}}};

YearSums SumsFor(const YearlyChartKind& kind, data::Database& db, int year,
                 const money::Currency& currency) {
    // A source may be pushed more than once; SumsOf only tests whether a source is present.
    std::vector<Source> sources;
    for (const YearlySet& set : kind.sets) {
        for (const Term& term : set.terms)
            sources.push_back(term.source);
    }
    return SumsOf(sources, db, year, currency);
}

void FillGraph(Graph& graph, const YearlyChartKind& kind, const YearSums& sums) {
    for (size_t s = 0; s < kind.sets.size(); ++s) {
        // Graph sets count from 1, so the kind's set 0 becomes set 1.
        graph.setCurrentSet(int(s) + 1);
        for (int month = 1; month <= 12; ++month) {
            graph.setCurrentPoint(month);
            bool first = true;
            for (const Term& term : kind.sets[s].terms) {
                // Each sum is given its sign before it reaches the point.
                const double sum = term.sign * sums.of(term.source, month);
                // Every draw starts each point afresh, so drawing twice gives the same chart.
                graph.setPointValue(first ? sum : double(graph.pointValue()) + sum);
                // Only the first term replaces the point's value; each later term is added to what
                // was read back.
                first = false;
            }
        }
    }
}

} // namespace hacendo::charts
