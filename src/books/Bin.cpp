/*
 * Keeps entries deleted from the journal and the history in a bin table for BinDays days. ToBin
 * copies the rows picked by a where clause into the bin, with the book's name and the time of
 * deletion, after dropping expired rows and creating the table if needed. BinEntries lists what
 * remains, newest first. PutBack moves chosen rows back to their books in one transaction and undo
 * step, renumbering any entry whose number is now taken. Expired rows are removed whenever the bin
 * is written to or listed, and by EmptyExpired.
 */
#include "books/Bin.h"

#include "books/Entries.h"
#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "books/Undo.h"
#include "data/Database.h"

#include <QTime>

namespace hacendo::books {

namespace {

// The fields an entry keeps in the bin, in the order of an entry's fields. They have no type,
// so that every value stays exactly as its book held it.
const QString BinFields =
    QStringLiteral("apunte, fecha, concepto, nomconcep, importe, euro, deb_hab, path");

// schemaChanged is only called when the table is really created.
void createBin(data::Connection& c) {
    if (c.tableInfo(BinTable))
        return;
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY, libro TEXT NOT "
                          "NULL, %2, borrado TEXT NOT NULL)")
               .arg(BinTable, BinFields));
    c.schemaChanged();
}

// The first day an entry deleted then is still kept on `today`, as the bin writes its dates.
QString keptFrom(const QDate& today) {
    // Stamps are compared as text. The bare ISO date sorts below every stamp of that same day, so
    // rows deleted on the first kept day stay and only earlier days go.
    return today.addDays(-BinDays).toString(Qt::ISODate);
}

void emptyExpired(data::Connection& c, const QDate& today) {
    // Does nothing while no bin exists.
    if (c.tableInfo(BinTable))
        c.exec(QStringLiteral("DELETE FROM %1 WHERE borrado < ?").arg(BinTable), {keptFrom(today)});
}

} // namespace

namespace sql {

void ToBin(data::Connection& c, const EntryTable& table, Book book, const QString& where,
           const QVariantList& params, const QDate& today) {
    emptyExpired(c, today);
    createBin(c);
    // A book still without the document field leaves it empty.
    QString fields = table.fieldList();
    if (table.fieldCount() < EntryField::Count)
        fields += QStringLiteral(", NULL");
    // The caller's day combined with the current wall time, in a form whose text order is time
    // order.
    const QString when =
        QDateTime(today, QTime::currentTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Bound values follow the placeholders: the book's name, the stamp, then the caller's where
    // parameters.
    QVariantList values{TableName(book), when};
    values.append(params);
    // Rows are inserted in the order of the book's number column, so within one deletion the ids
    // follow the entry numbers.
    c.exec(QStringLiteral("INSERT INTO %1 (libro, borrado, %2) SELECT ?, ?, %3 FROM %4 WHERE %5 "
                          "ORDER BY %6")
               .arg(BinTable, BinFields, fields, table.quotedName, where, table.number()),
           values);
}

} // namespace sql

void EmptyExpired(data::Database& db, const QDate& today) {
    const auto connection = sql::ConnectionOf(db);
    emptyExpired(*connection, today);
}

// When no bin exists, the result is empty and no table is created.
QList<BinEntry> BinEntries(data::Database& db, const QDate& today) {
    const auto connection = sql::ConnectionOf(db);
    data::Connection& c = *connection;
    QList<BinEntry> out;
    if (!c.tableInfo(BinTable))
        return out;
    emptyExpired(c, today);
    data::Statement st =
        c.prepare(QStringLiteral("SELECT id, libro, borrado, %1 FROM %2 ORDER BY borrado DESC, id "
                                 "DESC")
                      .arg(BinFields, BinTable));
    while (st.step()) {
        BinEntry e;
        e.id = st.integer(0);
        // Any book name other than the history's, compared without case, is taken as the journal.
        e.book = st.value(1, data::FieldKind::Text)
                             .toString()
                             .compare(TableName(Book::History), Qt::CaseInsensitive) == 0
                     ? Book::History
                     : Book::Journal;
        e.deleted = QDateTime::fromString(st.value(2, data::FieldKind::Text).toString(),
                                          QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Column indices follow the SELECT: id, book and stamp, then the BinFields in order from
        // index 3.
        e.entry.number = st.integer(3);
        e.entry.date = st.value(4, data::FieldKind::Date).toDate();
        e.entry.conceptCode = st.value(5, data::FieldKind::Text).toString();
        e.entry.description = st.value(6, data::FieldKind::Text).toString();
        e.entry.pesetas = st.number(7);
        e.entry.euros = st.number(8);
        e.entry.kind = KindOfCode(st.value(9, data::FieldKind::Text).toString());
        e.entry.documentPath = st.value(10, data::FieldKind::Text).toString();
        out.append(e);
    }
    return out;
}

// Ids not found in the bin are skipped. The undo step names the one entry by its old number, or
// otherwise gives the count.
QList<PutBackEntry> PutBack(data::Database& db, const QList<qint64>& ids) {
    const auto connection = sql::ConnectionOf(db);
    data::Connection& c = *connection;
    QList<PutBackEntry> out;
    if (!c.tableInfo(BinTable))
        return out;
    Transaction transaction(db);
    UndoStep step(db);
    const sql::EntryTable journal = sql::Describe(c, Book::Journal);
    const sql::EntryTable history = sql::Describe(c, Book::History);
    data::Statement read =
        c.prepare(QStringLiteral("SELECT libro, apunte FROM %1 WHERE id = ?").arg(BinTable));
    // ?1 appears twice, so one binding checks the number against both books.
    data::Statement taken = c.prepare(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 UNION ALL SELECT 1 FROM %3 WHERE %4 = ?1")
            .arg(journal.quotedName, journal.number(), history.quotedName, history.number()));
    data::Statement next = c.prepare(QStringLiteral("SELECT ") + sql::NextNumberExpression());
    for (const qint64 id : ids) {
        read.reset();
        read.bind(1, qlonglong(id));
        if (!read.step())
            continue;
        PutBackEntry e;
        e.book = read.value(0, data::FieldKind::Text)
                             .toString()
                             .compare(TableName(Book::History), Qt::CaseInsensitive) == 0
                     ? Book::History
                     : Book::Journal;
        e.was = read.integer(1);
        // `read` is reset once its values are copied, so it can bind the next id.
        read.reset();
        taken.reset();
        taken.bind(1, qlonglong(e.was));
        e.now = e.was;
        // A number used in either book is replaced by the next one from NextNumberExpression;
        // otherwise the old number is kept.
        if (taken.step()) {
            next.reset();
            next.step();
            e.now = next.integer(0);
        }
        taken.reset();
        const sql::EntryTable& table = e.book == Book::History ? history : journal;
        // The values go back as the book held them; only the number may be another.
        QStringList from{QStringLiteral("?")};
        const QStringList binFields = BinFields.split(QStringLiteral(", "));
        // Bin field i lines up with entry field i. A book without the document field takes only
        // its own fields, so the bin's path is left behind.
        for (int i = EntryField::Date; i < table.fieldCount(); ++i)
            from.append(binFields[i]);
        c.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE id = ?")
                   .arg(table.quotedName, table.fieldList(), from.join(u", "), BinTable),
               {qlonglong(e.now), qlonglong(id)});
        // The row leaves the bin only after it has been inserted, within the same transaction.
        c.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(BinTable), {qlonglong(id)});
        out.append(e);
    }
    if (out.size() == 1)
        step.keep(
            QStringLiteral("recuperar el apunte %1 de la papelera").arg(NumberText(out[0].was)));
    else
        step.keep(QStringLiteral("recuperar %1 apuntes de la papelera").arg(out.size()));
    transaction.commit();
    return out;
}

} // namespace hacendo::books
