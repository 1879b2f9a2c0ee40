#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>
#include <vector>

namespace hacendo::data {
class Database;
}

// The concept analyses: sums and entries per concept over a date range, as plain figures that
// the analysis windows show and print.
namespace hacendo::analysis {

// One concept's line of the summary: what was booked under it in the range, each amount with
// its share of the range's total in percent.
struct ConceptLine {
    QString code;
    QString description;
    double income = 0;
    double expense = 0;
    QString incomeShare; // "#0.00", or "00.00" when the total income is 0
    QString expenseShare;
};

// The income and expense of a date range over the journal and the history together, in
// total and by concept.
struct ConceptSummary {
    // The totals as shown, rounded to the currency's precision: the journal's total is
    // rounded, the history's is added to it and the sum rounded again. They count every entry
    // of the range, also those whose concept no longer exists.
    double income = 0;
    double expense = 0;
    double balance = 0; // income - expense, as shown
    // Every concept in code order, also those without entries; empty when no concept exists.
    std::vector<ConceptLine> lines;
};

// Sums the range from `first` to `last`, both included, in the working currency's amounts.
// Each book is read by one query over its date index and grouped as it is read, so the time
// grows with the entries of the range, not with the number of concepts.
ConceptSummary SummariseByConcept(data::Database& companyDb, const QDate& first, const QDate& last,
                                  const money::Currency& currency);

// A part's share of a total in percent, "#0.00"; "00.00" when the total is 0.
QString Share(double part, double total);

// The precision amounts are shown with: 0 decimals for pesetas, 2 for euros.
int AmountDecimals(const money::Currency& currency);

} // namespace hacendo::analysis
