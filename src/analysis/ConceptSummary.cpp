/*
 * Sums income and expense per concept over a date range, across the journal and the history.
 * SummariseByConcept makes one SumByConcept call per book and rounds the combined totals. It then
 * walks the Conceptos table, building each concept's line from both books' sums with its shares of
 * the totals.
 */
#include "analysis/ConceptSummary.h"

#include "books/EntryQueries.h"
#include "data/Database.h"
#include "data/Regional.h"

namespace hacendo::analysis {

int AmountDecimals(const money::Currency& currency) {
    // Pesetas show whole units; any other currency shows 2 decimals.
    return money::IsPesetas(currency) ? 0 : 2;
}

QString Share(double part, double total) {
    // A zero total gives a fixed text instead of dividing by zero.
    if (total == 0)
        return QStringLiteral("00.00");
    // A part of 25 in a total of 200 gives 12.5, formatted as "12.50" with the regional decimal
    // sign.
    return regional::Format(part * 100 / total, u"#0.00");
}

ConceptSummary SummariseByConcept(data::Database& companyDb, const QDate& first, const QDate& last,
                                  const money::Currency& currency) {
    const books::ConceptSums journal =
        books::SumByConcept(companyDb, books::Book::Journal, first, last, currency);
    const books::ConceptSums history =
        books::SumByConcept(companyDb, books::Book::History, first, last, currency);

    const int decimals = AmountDecimals(currency);
    ConceptSummary summary;
    // The journal's total is rounded first, then the history's is added and the sum rounded again.
    summary.income = regional::Round(
        regional::Round(journal.total().income, decimals) + history.total().income, decimals);
    summary.expense = regional::Round(
        regional::Round(journal.total().expense, decimals) + history.total().expense, decimals);
    summary.balance = regional::Round(summary.income - summary.expense, decimals);

    data::Recordset concepts =
        companyDb.OpenRecordset(QStringLiteral("Conceptos"), data::RecordsetType::ForwardOnly);
    for (; !concepts.Eof(); concepts.MoveNext()) {
        ConceptLine line;
        // The first field is read as the code and the second as the description.
        line.code = concepts.Fields(0).Text();
        line.description = concepts.Fields(1).Text();
        for (const books::ConceptSums* book : {&journal, &history}) {
            const books::KindSums sums = book->of(line.code);
            // A concept's own amounts are added from both books without rounding.
            line.income += sums.income;
            line.expense += sums.expense;
        }
        // Shares are taken against the rounded totals, the same figures the window shows.
        line.incomeShare = Share(line.income, summary.income);
        line.expenseShare = Share(line.expense, summary.expense);
        summary.lines.push_back(std::move(line));
    }
    // A concept table with no rows leaves the lines empty while the totals still hold.
    concepts.Close();
    return summary;
}

} // namespace hacendo::analysis
