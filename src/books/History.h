#pragma once

#include "books/Entry.h"

#include <QDate>
#include <functional>

namespace hacendo::data {
class Database;
}

// Moving entries between the journal and the history, and deleting a year of history.
namespace hacendo::books {

// Told how far a long piece of work has gone: `done` out of `total` entries. It is called
// while the work's transaction is open; an exception thrown from it abandons the work, and
// nothing is changed.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Moves every entry of the book `from` dated from `first` to `last`, both included, into the
// other book, keeping its number, amounts and document path. All in one transaction: when an
// entry's number is already taken in the other book, or anything fails on the way, nothing
// moves and both books stay as they were. Returns how many entries moved; 0 when the range
// holds none or `first` is after `last`.
qint64 MoveEntries(data::Database& companyDb, Book from, const QDate& first, const QDate& last,
                   const Progress& progress = {});

// How many history entries are dated in that calendar year.
qint64 CountHistoryYear(data::Database& companyDb, int year);
// Deletes every history entry of that calendar year into the bin (Bin.h), as deleted on
// `today`, all in one transaction; the journal is never touched. Returns how many went; 0 when
// the year held none. Moving and deleting are each one step of undo (Undo.h).
qint64 DeleteHistoryYear(data::Database& companyDb, int year, const Progress& progress = {},
                         const QDate& today = QDate::currentDate());

} // namespace hacendo::books
