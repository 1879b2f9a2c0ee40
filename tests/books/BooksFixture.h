#pragma once

#include "TempFolder.h"
#include "books/Entry.h"

#include <QStringList>
#include <ostream>

namespace hacendo::books {
// Entries in failure messages, field by field.
void PrintTo(const Entry& entry, std::ostream* out);
} // namespace hacendo::books

namespace hacendo::test {

// A company file of a fresh data folder, with helpers to fill its books and to read them back
// whole.
class BooksFixture : public StateFixture {
protected:
    data::Database& db() { return state.company->db(); }

    // An entry straight into a book, under its own number.
    void put(books::Book book, qint64 number, const QDate& date,
             const QString& conceptCode = QStringLiteral("LUZ"));
    // Entries numbered from `first` to `last` in a book, dated one a day from `firstDate` on,
    // written by one statement.
    void putRange(books::Book book, qint64 first, qint64 last, const QDate& firstDate);

    // Every row of a book, in number order, every field written out: two snapshots are equal
    // only when the book is unchanged.
    QStringList rows(books::Book book);
    QList<qint64> numbers(books::Book book);
    qint64 count(books::Book book);
};

// An entry as a window would make it, amounts in euros at 166,386.
books::Entry sampleEntry(const QString& description = QStringLiteral("Recibo de la luz"),
                         const QDate& date = QDate(2004, 3, 5));

} // namespace hacendo::test
