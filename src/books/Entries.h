#pragma once

#include "books/Entry.h"

#include <QDate>
#include <QList>
#include <optional>

namespace hacendo::data {
class Database;
}

// Posting, changing and deleting entries of a company's books.
namespace hacendo::books {

// The entry-number rule: one more than the highest number in the journal and the history
// together; 1 when both are empty. Numbers are never reused while a higher one exists, but
// deleting the highest entry frees its number for the next one.
qint64 NextEntryNumber(data::Database& companyDb);
// An entry number as the user reads it in a sentence: "1.234".
QString NumberText(qint64 number);

// Posts an entry into the journal under the next entry number (its own number is ignored) and
// returns that number. The number is chosen and the row written by one statement, so two
// posts can never take the same number. Posting, changing and deleting are each one step of
// undo (Undo.h).
qint64 PostEntry(data::Database& companyDb, const Entry& entry);
// Posts the entries into the journal in their order, with consecutive numbers, all in one
// transaction: afterwards either all of them are there or none is. Returns their numbers.
QList<qint64> PostEntries(data::Database& companyDb, const QList<Entry>& entries);
// Stores entries under the numbers they bring (data taken over from another file) in one
// transaction. A number already used in either book is refused and nothing is stored.
void InsertEntries(data::Database& companyDb, Book book, const QList<Entry>& entries);

// The entry with that number in the book; nothing when it is not there.
std::optional<Entry> FindEntry(data::Database& companyDb, Book book, qint64 number);
// Rewrites the entry numbered entry.number. False, with nothing written, when that entry is
// no longer in the book (another window deleted it or moved it to the other book meanwhile).
bool ChangeEntry(data::Database& companyDb, Book book, const Entry& entry);
// Deletes the entry with that number into the bin (Bin.h), as deleted on `today`; false when
// it is no longer there. The entry's document file is left where it is.
bool DeleteEntry(data::Database& companyDb, Book book, qint64 number,
                 const QDate& today = QDate::currentDate());

} // namespace hacendo::books
