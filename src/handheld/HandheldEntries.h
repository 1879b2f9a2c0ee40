#pragma once

#include "data/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace hacendo::data {
class Database;
}

// The handheld's entries in the desktop database and their posting into the journal.
//
// The handheld's table "mobapun" is brought into company 1's file by DEVICETODESKTOP. Posting
// its rows and emptying it on the handheld touch two files, which cannot change in one
// transaction. So the rows posted are remembered in the table "mobapun_pasados" of the same
// transaction that posts them and empties "mobapun"; that memory is cleared in the very commit
// that empties the handheld's table (SendToDevice). If the sending fails, or the program stops
// before that commit, the handheld still has those entries: the next exchange brings them
// again, and a row the memory holds is recognised and not posted a second time. Once the
// handheld is empty the memory is too, so a new entry that happens to look like an old one is
// posted. So the handheld's entries are never lost and never posted twice.
namespace hacendo::handheld {

inline const QString HandheldTable = QStringLiteral("mobapun");
inline const QString PostedTable = QStringLiteral("mobapun_pasados");

// One row of "mobapun", read by the positions of its fields.
struct HandheldEntry {
    qint64 number = 0;   // the handheld's own number
    QDate date;          // field 1
    QString conceptCode; // field 2
    QString description; // field 3
    double amount = 0;   // field 4, in the working currency
    QString kind;        // field 5, "I" income or "G" expense
    QVariantList stored; // the six values as they are stored, to recognise the row again
};

// The rows of "mobapun" in the order of the handheld's numbers; none when there is no such
// table. Throws data::EngineError when the table lacks fields or a row has no valid date.
QList<HandheldEntry> ReadHandheldEntries(data::Database& desktopDb);

// What the insert did.
struct InsertOutcome {
    QList<qint64> posted;  // the journal numbers of the entries posted now
    QList<qint64> skipped; // handheld numbers of rows posted by an earlier insert
    int sendResult = 0;    // what DESKTOPTODEVICE returned; 0 when the handheld was emptied
};

// Posts every row of "mobapun" into the journal of `desktopDb` (the file at `desktopPath`),
// with the next entry numbers and both amounts from the amount typed in `currency`, and
// empties "mobapun" in the same transaction; then sends the empty table and the concepts to
// the handheld file `handheldPath`. Throws data::EngineError when the posting fails: then
// nothing is posted and nothing is sent.
InsertOutcome InsertHandheldEntries(data::Database& desktopDb, const QString& desktopPath,
                                    const money::Currency& currency, const QString& handheldPath);

} // namespace hacendo::handheld
