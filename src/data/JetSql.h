#pragma once

#include <QString>
#include <QStringView>

struct sqlite3;

// The program's SQL is the classic desktop dialect: #2004,3,5# date literals, [bracketed]
// names, "double-quoted" strings, LIKE with '*' and '?', YEAR() and MONTH(). This translates
// it into SQLite's dialect and registers the functions it relies on.
namespace hacendo::data::jetsql {

// Translates a whole statement or a WHERE criterion. YEAR(f) = n and MONTH(f) = n compared
// with plain numbers become date ranges on the stored ISO text, so that they use the index
// on the date. Throws EngineError on an unreadable date literal or an unclosed quote.
QString Translate(QStringView jet);

// The pieces of a "SELECT * FROM table ..." statement that the engine can update.
struct SimpleSelect {
    QString table;      // empty when the statement is not a plain select of one table
    QString tableToken; // the table as written in the statement
    QString rest;       // what follows the table: WHERE, ORDER BY ...
    bool hasOrderBy = false;
};
SimpleSelect AnalyseSelect(QStringView translated);

// LIKE with the classic wildcards: '*' any run, '?' one character, '#' one digit, [abc],
// [!abc] and [a-z]; letter case is ignored for every letter, accents are not.
bool Like(QStringView text, QStringView pattern);

// Registers like(), YEAR(), MONTH(), DAY() and contains_text() (TextSearch.h) on a connection.
void RegisterFunctions(sqlite3* db);

} // namespace hacendo::data::jetsql
