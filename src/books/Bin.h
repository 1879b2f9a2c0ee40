#pragma once

#include "books/Entry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVariantList>

namespace hacendo::data {
class Connection;
class Database;
} // namespace hacendo::data

// The bin: entries deleted one by one, or with a year of history, are kept there for a while
// in a table of their own ("papelera"), with the book they came from and when they went, and
// can be put back.
namespace hacendo::books {

// How many days a deleted entry stays in the bin.
inline constexpr int BinDays = 30;
inline const QString BinTable = QStringLiteral("papelera");

// An entry in the bin.
struct BinEntry {
    qint64 id = 0;             // its place in the bin
    Book book = Book::Journal; // where it was
    Entry entry;               // as it was, under its own number
    QDateTime deleted;
};

// The entries in the bin, the last deleted first. Those deleted more than BinDays days before
// `today` are thrown away first, for good.
QList<BinEntry> BinEntries(data::Database& db, const QDate& today);
// Throws away the entries deleted more than BinDays days before `today`.
void EmptyExpired(data::Database& db, const QDate& today);

// An entry put back.
struct PutBackEntry {
    qint64 was = 0; // its own number
    qint64 now = 0; // the number it has now: its own, or the next one when its own was taken
    Book book = Book::Journal;
};

// Puts the chosen entries back into the book each came from, under its own number when no
// entry of either book has it, otherwise under the next entry number; the entries leave the
// bin. All in one transaction, one step of undo. Entries no longer in the bin are left out.
QList<PutBackEntry> PutBack(data::Database& db, const QList<qint64>& ids);

namespace sql {
struct EntryTable;
// Copies into the bin the entries of `book` (described by `table`) that `where` (an SQL
// condition on its fields, with its values) selects, as deleted on `today` now. Part of the
// deletions of Entries.h and History.h, inside their transaction.
void ToBin(data::Connection& c, const EntryTable& table, Book book, const QString& where,
           const QVariantList& params, const QDate& today);
} // namespace sql

} // namespace hacendo::books
