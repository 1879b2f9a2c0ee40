#pragma once

#include <QString>
#include <QStringView>

struct sqlite3;

// Finding a piece of text inside a field as a person reads it: letter case and accents are
// ignored ("nomina" finds "Nómina", "camion" finds "CAMIÓN"), ñ stays a letter of its own, and
// every character of the piece is taken as it stands: '*', '?', '#', '[', '%', '_' and
// quotes are looked for, not obeyed.
namespace hacendo::data {

// The LIKE pattern that finds the piece anywhere in a text: its wildcard characters put
// between brackets, the whole between '*'s. jetsql::Like(text, ContainsPattern(piece)) is
// true when ContainsText(text, piece) is and the accents match too.
QString ContainsPattern(QStringView piece);

// True when the text holds the piece, letter case and accents ignored.
bool ContainsText(QStringView text, QStringView piece);
// The text as the search compares it: lower case, accents taken off (but not from ñ).
QString SearchFolded(QStringView text);

// Registers contains_text(text, piece) on a connection: the same answer as ContainsText,
// null when either is null. It works on the stored bytes and is quick enough to run over
// every row of a large table.
void RegisterContainsText(sqlite3* db);

} // namespace hacendo::data
