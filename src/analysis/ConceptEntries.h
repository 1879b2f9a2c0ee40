#pragma once

#include "books/Entry.h"
#include "data/Money.h"

#include <QDate>
#include <QString>
#include <vector>

namespace hacendo::data {
class Database;
}

namespace hacendo::analysis {

// Where the entries of a concept are looked for: "Diario", "Historico" or "Ambos".
enum class EntrySource { Journal, History, Both };

// The entries of one concept in a date range, with the running totals of what they show.
struct ConceptEntries {
    // Newest first; with both books the journal's entries come first, then the history's.
    std::vector<books::Entry> entries;
    // Totals added up entry by entry from the amounts as shown, each step rounded to the
    // currency's precision, as a column of shown figures adds up.
    double income = 0;
    double expense = 0;
    double balance = 0;
};

// The entries under the concept code (letter case ignored, as the files compare codes) dated
// from `first` to `last`, both included. Entries of one date come highest number first.
ConceptEntries ListConceptEntries(data::Database& companyDb, EntrySource source,
                                  const QString& conceptCode, const QDate& first, const QDate& last,
                                  const money::Currency& currency);

} // namespace hacendo::analysis
