#pragma once

#include "data/Money.h"
#include "import/Statement.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hacendo::data {
class Database;
}

// Statement lines in the company's books: each line imported is kept, under a key of its own,
// in tables of its own ("extractos", "extracto_lineas", "extracto_apuntes": the statement,
// its lines and the entry each line became), so that importing is safe to repeat. The journal
// and the history keep exactly their fields.
namespace hacendo::import {

// The tables, created when the file has none yet.
inline const QString StatementsTable = QStringLiteral("extractos");
inline const QString LinesTable = QStringLiteral("extracto_lineas");
inline const QString LinksTable = QStringLiteral("extracto_apuntes");
void CreateImportTables(data::Database& companyDb);

// The key of each line, in order. The bank's own id where the file has one (FITID,
// AcctSvcrRef), with its account; otherwise the line's own fields and its occurrence among
// identical lines of the same file, so that two genuinely identical movements both count.
QStringList LineKeys(const Statement& statement);

// Where a line stands against the books.
enum class LineState {
    New,          // "Nueva"
    InJournal,    // "Ya está en el diario": an entry typed by hand matches it
    Imported,     // "Ya importada": its entry is in the journal or the history
    DeletedBefore // "Borrada antes": imported, then its entry was deleted
};
QString StateText(LineState state);

struct LineReview {
    LineState state = LineState::New;
    qint64 entry = 0; // the entry it matches or became; 0 for none
};

// Looks every line up: known lines by their key, the others against the entries of both
// books (same amount and kind, dated within four days of the operation or value date, not
// linked to another line, each entry matching one line at most, the nearest date first).
QList<LineReview> ReviewLines(data::Database& companyDb, const Statement& statement,
                              const QStringList& keys);

// What the user decided for a line.
struct LineChoice {
    bool post = false;
    QString conceptCode;
    QString description;    // the entry's text, at most 30 characters
    bool valueDate = false; // the entry is dated with the value date, not the operation date
};

// What an import did.
struct ImportSummary {
    int posted = 0;        // entries posted now
    int alreadyThere = 0;  // lines already imported, or found in the journal and left there
    int leftOut = 0;       // new lines the user did not tick
    QList<qint64> numbers; // the entries posted, in the order of the lines
};

// The first ticked line whose concept is missing or unknown, as a Spanish sentence naming the
// line (its place, from 0, in `row` when asked); "" when every ticked line can be posted.
QString CheckChoices(data::Database& companyDb, const Statement& statement,
                     const QList<LineChoice>& choices, int* row = nullptr);

// Posts the ticked lines into the journal through the bookkeeping library, with the amounts
// of the working currency (the bank's euros kept as they are, the pesetas converted at the
// company's rate), records every posted line and every line found in the journal with its
// entry, all in one transaction: afterwards either all of it is there or none. The lines are
// looked up again inside the transaction, so a line imported meanwhile is never posted twice.
// Throws data::EngineError with a Spanish text when something cannot be posted; then nothing
// has changed.
ImportSummary ImportStatement(data::Database& companyDb, const money::Currency& currency,
                              const Statement& statement, const QList<LineChoice>& choices);

} // namespace hacendo::import
