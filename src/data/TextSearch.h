#pragma once

#include <QString>
#include <QStringView>

struct sqlite3;

// Finding a piece of text inside a field, the way the program's LIKE compares letters (case
// ignored for every letter, accented ones included) but with every character of the piece
// taken as it stands: '*', '?', '#', '[', '%', '_' and quotes are looked for, not obeyed.
namespace hacendo::data {

// The LIKE pattern that finds the piece anywhere in a text: its wildcard characters put
// between brackets, the whole between '*'s. jetsql::Like(text, ContainsPattern(piece)) is
// true exactly when ContainsText(text, piece) is.
QString ContainsPattern(QStringView piece);

// True when the text holds the piece, letter case ignored.
bool ContainsText(QStringView text, QStringView piece);

// Registers contains_text(text, piece) on a connection: the same answer as ContainsText,
// null when either is null. It works on the stored bytes and is quick enough to run over
// every row of a large table.
void RegisterContainsText(sqlite3* db);

} // namespace hacendo::data
