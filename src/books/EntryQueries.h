#pragma once

#include "books/Entry.h"
#include "books/History.h"
#include "data/Money.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hacendo::data {
class Database;
}

// Every question the program asks of the entries of a book: sums by month and by concept, the
// entries of a date range, of a concept or of a search, the journal's numbers, and whether a
// document belongs to an entry. The entry tables' names, fields and indexes are known here
// and in the posting and moving code beside it, never in a window. Throws data::EngineError.
namespace hacendo::books {

// Income and expense summed apart.
struct KindSums {
    double income = 0;
    double expense = 0;
};

// Income and expense of each month of one year, summed in the working currency's amount
// field; a month without entries sums to 0.
struct MonthSums {
    std::array<double, 12> income{};
    std::array<double, 12> expense{};
};

// The sums of `year` in the book, over all its entries or over those of one concept code
// (letter case aside). One grouped query over the date index serves the whole year.
MonthSums SumByMonth(data::Database& db, Book book, int year, const money::Currency& currency,
                     const std::optional<QString>& conceptCode = std::nullopt);

// The sums of a date range by concept code, and over every entry of the range (also those
// whose concept no longer exists).
class ConceptSums {
public:
    // One concept's sums; codes compare as the files compare them, letter case of the plain
    // letters aside. A code without entries in the range sums to 0.
    KindSums of(const QString& code) const;
    const KindSums& total() const { return m_total; }

    // Adds what another book holds.
    ConceptSums& operator+=(const ConceptSums& other);

private:
    friend ConceptSums SumByConcept(data::Database&, Book, const QDate&, const QDate&,
                                    const money::Currency&);
    std::unordered_map<std::string, KindSums> m_byCode; // by the code folded
    KindSums m_total;
};

// The sums of the book's entries dated from `first` to `last`, both included, in the working
// currency's amount field. The rows stream from the date index and are grouped as they come,
// so the time grows with the entries of the range, not with the number of concepts.
ConceptSums SumByConcept(data::Database& db, Book book, const QDate& first, const QDate& last,
                         const money::Currency& currency);

// Hands the book's entries dated from `first` to `last`, both included, to `take` in date
// order, one at a time. Returns how many there were.
qint64 ForEachEntryDated(data::Database& db, Book book, const QDate& first, const QDate& last,
                         const std::function<void(const Entry&)>& take);

// How many entries the book holds.
qint64 CountEntries(data::Database& db, Book book);

// The entries under the concept code (letter case aside) dated from `first` to `last`, both
// included, newest first; entries of one date come highest number first.
std::vector<Entry> EntriesOfConcept(data::Database& db, Book book, const QString& conceptCode,
                                    const QDate& first, const QDate& last);

// The entries of the book whose description holds the piece of text anywhere, letter case
// and accents ignored ("nomina" finds "Nómina"), in ascending entry number. Every character
// of the piece is looked for as it stands, wildcards and quotes included. The caller trims
// it. A piece of three characters or more is found through the file's search index, brought
// up to date first (made whole on a file that has none, `progress` told how far it has gone).
std::vector<Entry> SearchEntries(data::Database& db, Book book, const QString& piece,
                                 const Progress& progress = {});
// The numbers of the entries SearchEntries finds, in ascending order. For a piece of three
// characters or more they come from the index alone, without reading the entries: the index
// holds each description folded as the search folds it and finds the folded piece as one run
// of characters, which is the search's own test, so it gives exactly the entries the search
// finds. Shorter pieces, and a file whose index cannot be used, read every description.
std::vector<qint64> SearchNumbers(data::Database& db, Book book, const QString& piece,
                                  const Progress& progress = {});
// Of the entries numbered `numbers`, those the book still holds whose description holds the
// piece (as SearchEntries finds them), in ascending entry number.
std::vector<Entry> EntriesHolding(data::Database& db, Book book, const std::vector<qint64>& numbers,
                                  const QString& piece);

// True when an entry of either book links to the document file at `path`.
bool IsDocumentOfAnEntry(data::Database& db, const QString& path);

// How many entries the book holds, as the file's counts keep it (counted when the file has
// none), and its lowest and highest numbers (0 when empty), read off the key.
struct NumberSpan {
    qint64 count = 0;
    qint64 lowest = 0;
    qint64 highest = 0;
};
NumberSpan SpanOfNumbers(data::Database& db, Book book);
// Up to `limit` entry numbers strictly between `above` and `below`, read by key from the
// highest down (`descending`) or from the lowest up.
std::vector<qint64> NumbersBetween(data::Database& db, Book book, qint64 above, qint64 below,
                                   bool descending, int limit);
// Every entry number of the book, in the order the smallest index gives them (mostly
// ascending, as entries are mostly posted in date order); far quicker than walking the key.
std::vector<qint64> EveryNumber(data::Database& db, Book book, qint64 expected = 0);
// Hands the entries numbered from `highest` down to `lowest` to `take`, highest first.
void ForEachEntryNumbered(data::Database& db, Book book, qint64 highest, qint64 lowest,
                          const std::function<void(const Entry&)>& take);
// Changes whenever anything is written to the file, through this connection or another.
std::pair<qint64, qint64> WriteVersion(data::Database& db);

} // namespace hacendo::books
