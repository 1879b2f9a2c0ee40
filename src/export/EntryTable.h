#pragma once

#include "books/Entry.h"
#include "export/Table.h"

namespace hacendo::data {
class Database;
}

namespace hacendo::exporting {

// The entries of a book dated from `first` to `last`, in date order, read from the file as
// they are written out: number, date, concept, description, and the amount in the working
// currency under "Ingreso" or "Gasto".
Table EntriesTable(data::Database& db, books::Book book, const QDate& first, const QDate& last,
                   const money::Currency& currency, const QString& title);

// A cell as a grid shows it, typed back: a day-first date ("01/05/2003", "01-05-2003") is a
// date, a figure in a column of figures ("1.234,50") a number with the decimals it shows, and
// anything else the text itself.
Cell CellFromShown(const QString& shown, bool figures);

} // namespace hacendo::exporting
