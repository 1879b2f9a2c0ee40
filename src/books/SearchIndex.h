#pragma once

#include "books/History.h"

#include <QString>

namespace hacendo::data {
class Database;
}

// The quick search over the descriptions of both books: an index of their text folded as the
// search folds it, kept in the company file. Plain-SQL triggers in the file note every row
// that any program adds, renumbers, describes anew or deletes; the index is brought up to date
// from those notes just before it is used, so it stays right whoever wrote the file.
namespace hacendo::books {

// The fewest characters a piece needs, once folded, for the index to find it; shorter pieces
// are looked for in every description.
constexpr qsizetype IndexedPieceLength = 3;

// Brings the index of both books up to date: made whole, with `progress` told how far it has
// gone, when the file has none yet or lacks a piece of it (an older file, a repaired one);
// otherwise brought up to date from the rows noted as changed, all in one transaction. False,
// with the file left as it was, when the file cannot be written now (read-only, or held by
// another program): the search then reads every description.
bool UpdateSearchIndex(data::Database& db, const Progress& progress = {});

// The index's query that finds the folded piece as one run of characters.
QString SearchIndexPhrase(const QString& foldedPiece);

} // namespace hacendo::books
