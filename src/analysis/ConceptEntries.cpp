#include "analysis/ConceptEntries.h"

#include "analysis/ConceptSummary.h"
#include "data/Database.h"
#include "data/Regional.h"

namespace hacendo::analysis {

namespace {

// Appends the book's entries of the concept in the range, newest first.
void addEntries(data::Database& db, books::Book book, const QString& code, const QDate& first,
                const QDate& last, std::vector<books::Entry>& entries) {
    data::Recordset rows = db.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE [fecha] >=#%2# AND  [fecha]<=#%3# AND  "
                       "[concepto] = ? ORDER BY [fecha] DESC, [apunte] DESC")
            .arg(books::TableName(book), regional::SqlDate(first), regional::SqlDate(last)),
        data::RecordsetType::Default, {code});
    for (; !rows.Eof(); rows.MoveNext())
        entries.push_back(books::ReadEntry(rows));
    rows.Close();
}

} // namespace

ConceptEntries ListConceptEntries(data::Database& companyDb, EntrySource source,
                                  const QString& conceptCode, const QDate& first, const QDate& last,
                                  const money::Currency& currency) {
    ConceptEntries list;
    if (source != EntrySource::History)
        addEntries(companyDb, books::Book::Journal, conceptCode, first, last, list.entries);
    if (source != EntrySource::Journal)
        addEntries(companyDb, books::Book::History, conceptCode, first, last, list.entries);

    const int decimals = AmountDecimals(currency);
    for (const books::Entry& entry : list.entries) {
        double& total = entry.kind == books::EntryKind::Income ? list.income : list.expense;
        total = regional::Round(total + entry.amount(currency), decimals);
        list.balance = regional::Round(list.income - list.expense, decimals);
    }
    return list;
}

} // namespace hacendo::analysis
