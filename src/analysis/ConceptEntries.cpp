/*
 * Gathers the entries of one concept from the journal, the history or both, the journal's first.
 * It then adds them, entry by entry, into income and expense totals, rounding after each step to
 * the currency's decimals.
 */
#include "analysis/ConceptEntries.h"

#include "analysis/ConceptSummary.h"
#include "books/EntryQueries.h"
#include "data/Regional.h"

#include <iterator>

namespace hacendo::analysis {

ConceptEntries ListConceptEntries(data::Database& companyDb, EntrySource source,
                                  const QString& conceptCode, const QDate& first, const QDate& last,
                                  const money::Currency& currency) {
    ConceptEntries list;
    for (books::Book book : {books::Book::Journal, books::Book::History}) {
        // With History chosen the journal is skipped, with Journal chosen the history; Both skips
        // neither.
        if (source == (book == books::Book::Journal ? EntrySource::History : EntrySource::Journal))
            continue;
        std::vector<books::Entry> found =
            books::EntriesOfConcept(companyDb, book, conceptCode, first, last);
        list.entries.insert(list.entries.end(), std::make_move_iterator(found.begin()),
                            std::make_move_iterator(found.end()));
    }

    const int decimals = AmountDecimals(currency);
    for (const books::Entry& entry : list.entries) {
        // An Income entry adds to income, and any other kind adds to expense.
        double& total = entry.kind == books::EntryKind::Income ? list.income : list.expense;
        total = regional::Round(total + entry.amount(currency), decimals);
        // The balance is recomputed after every entry, so it always matches the final rounded
        // totals.
        list.balance = regional::Round(list.income - list.expense, decimals);
    }
    return list;
}

} // namespace hacendo::analysis
