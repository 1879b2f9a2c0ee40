/*
 * Helpers of the books fixture: entries go into a book table one at a time or many in one SQL
 * statement, and a book is read back as text rows, entry numbers or a count. There is also a
 * sample entry as a window would build it, and a gtest printer for entries.
 */
#include "BooksFixture.h"

#include "data/Database.h"

namespace hacendo::books {

// gtest uses this for Entry values in failure messages; description and document path are quoted
// so that empty ones stay visible.
void PrintTo(const Entry& e, std::ostream* out) {
    *out << e.number << " " << e.date.toString(Qt::ISODate).toStdString() << " "
         << e.conceptCode.toStdString() << " \"" << e.description.toStdString() << "\" "
         << e.pesetas << " " << e.euros << " " << KindCode(e.kind).toStdString() << " \""
         << e.documentPath.toStdString() << "\"";
}

} // namespace hacendo::books

namespace hacendo::test {

using books::Book;

void BooksFixture::put(Book book, qint64 number, const QDate& date, const QString& conceptCode) {
    // Every field derives from the number: entry 7 gets the description "Apunte 7", amounts 700
    // and 7, and kind G.
    addEntry(books::TableName(book), number, date, conceptCode,
             QStringLiteral("Apunte %1").arg(number), number * 100, number, QStringLiteral("G"));
}

void BooksFixture::putRange(Book book, qint64 first, qint64 last, const QDate& firstDate) {
    // A recursive CTE counts i from first to last and inserts one row per i. The date is firstDate
    // plus i - first days, so first 1 from 2004-01-01 dates entry 30 on 2004-01-30. The INSERT has
    // no column list, so the eight values must follow the table's columns in order.
    db().connection()->exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM n WHERE i "
                       "< ?2) INSERT INTO %1 SELECT i, date(?3, '+' || (i - ?1) || ' days'), "
                       "'LUZ', 'Apunte ' || i, i * 100, i, 'G', 'doc' || i FROM n")
            .arg(books::TableName(book)),
        {first, last, firstDate});
}

QStringList BooksFixture::rows(Book book) {
    QStringList out;
    data::Recordset all = db().OpenRecordset(books::TableName(book), data::RecordsetType::Table);
    for (; !all.Eof(); all.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < all.FieldCount(); ++i)
            fields.append(all.Fields(i).Text());
        out.append(fields.join(u'|'));
    }
    return out;
}

QList<qint64> BooksFixture::numbers(Book book) {
    QList<qint64> out;
    data::Recordset all = db().OpenRecordset(books::TableName(book), data::RecordsetType::Table);
    for (; !all.Eof(); all.MoveNext())
        out.append(all.Fields(books::EntryField::Number).Integer());
    return out;
}

qint64 BooksFixture::count(Book book) {
    data::Recordset n =
        db().OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(books::TableName(book)));
    // COUNT(*) always yields one row, so the first field is read without checking Eof.
    return n.Fields(0).Integer();
}

books::Entry sampleEntry(const QString& description, const QDate& date) {
    books::Entry e;
    e.date = date;
    e.conceptCode = QStringLiteral("LUZ");
    e.description = description;
    // The amount is 10 in currency E at a rate of 166.386, the same rate the fixture's company
    // file holds.
    e.setAmounts(money::FromValue(10, money::Currency{QStringLiteral("E"), 166.386}));
    e.kind = books::EntryKind::Expense;
    e.documentPath = QStringLiteral("/home/ana/recibos/luz.png");
    return e;
}

} // namespace hacendo::test
