/*
 * Builds export tables. EntriesTable describes a book's entries as six columns whose rows are read
 * from the database only when the table's rows function is called. CellFromShown types a grid
 * cell's text back into a date, a number or a text cell.
 */
#include "export/EntryTable.h"

#include "books/EntryQueries.h"
#include "data/Regional.h"

namespace hacendo::exporting {

Table EntriesTable(data::Database& db, books::Book book, const QDate& first, const QDate& last,
                   const money::Currency& currency, const QString& title) {
    Table table;
    table.title = title;
    table.headings = {QStringLiteral("Apunte"),   QStringLiteral("Fecha"),
                      QStringLiteral("Concepto"), QStringLiteral("Descripción"),
                      QStringLiteral("Ingreso"),  QStringLiteral("Gasto")};
    const int decimals = money::IsPesetas(currency) ? 0 : 2;
    // The database is held by reference, so it must outlive every call of rows; the dates and the
    // currency are copied. One Row is reused for all entries, and each entry rewrites all six
    // cells, so nothing carries over from the entry before.
    table.rows = [&db, book, first, last, currency, decimals](const auto& take) {
        Row row(6);
        books::ForEachEntryDated(db, book, first, last, [&](const books::Entry& entry) {
            row[0] = Cell::Number(double(entry.number), 0);
            row[1] = Cell::Date(entry.date);
            row[2] = Cell::Text(entry.conceptCode);
            row[3] = Cell::Text(entry.description);
            const Cell amount = Cell::Number(entry.amount(currency), decimals);
            const bool income = entry.kind == books::EntryKind::Income;
            // Any kind other than Income lands under "Gasto".
            row[4] = income ? amount : Cell();
            row[5] = income ? Cell() : amount;
            take(row);
        });
    };
    return table;
}

Cell CellFromShown(const QString& shown, bool figures) {
    const QString text = shown.trimmed();
    if (text.isEmpty())
        return Cell();
    if (text.size() == 10 && (text[2] == u'/' || text[2] == u'-') && text[5] == text[2]) {
        if (const std::optional<QDate> date = regional::ToDate(text))
            return Cell::Date(*date);
    }
    if (figures) {
        if (const std::optional<double> value = regional::ToNumber(text)) {
            // Decimals are counted after the last regional decimal sign. With ',' as that sign,
            // "1.234,50" gives 8 - 5 - 1 = 2 decimals, and "1.234" gives none.
            const qsizetype point = text.lastIndexOf(regional::Current().decimal);
            const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
            return Cell::Number(*value, decimals);
        }
    }
    // The text kept is the untrimmed one, with its spaces.
    return Cell::Text(shown);
}

} // namespace hacendo::exporting
