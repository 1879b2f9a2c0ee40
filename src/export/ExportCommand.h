#pragma once

#include "export/Table.h"

#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace hacendo::widgets {
struct Env;
class ChildWindow;
class Grid;
} // namespace hacendo::widgets

// "Exportar...": the file and format asked of the user, and a table written there with its
// progress in the main window's status line.
namespace hacendo::exporting {

// The file filter of the export dialog: the spreadsheet first, then CSV.
QString ExportFilter();

// Asks for the file (its extension chooses the format; a name without one is a spreadsheet),
// never replacing a file without asking, and writes the table there. The user is told when
// the file cannot be written. True when it was written.
bool ExportTable(widgets::Env& env, QWidget* parent, const Table& table);

// What a grid shows, as a table: its heading row and every row under it, read row by row
// (from its source too, so that a long journal is never held whole). Dates read as dates and
// the figures of right-aligned columns as numbers.
Table GridTable(const widgets::Grid& grid, const QString& title);

// Gives the window Ctrl+E and an "Exportar..." button (named "Exportar", for the window to
// place) that export the table `table` gives; nothing is exported when it gives none.
QPushButton* OfferExport(widgets::ChildWindow& window, std::function<std::optional<Table>()> table);

} // namespace hacendo::exporting
