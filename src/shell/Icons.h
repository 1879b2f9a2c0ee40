#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn so that they look the same on every desktop and need no theme:
// the program icon and logo (the picture installed as the desktop icon), and the pictograms
// of the vertical menu and buttons, drawn in code.
namespace hacendo::shell {

enum class Pictogram {
    Company,
    Currency,
    Help,
    Users,
    Exit,
    Compact,
    Search,
    Import,
    Repair,
    Backup,
    Restore,
    Entries,
    Concepts,
    Forecast,
    Periodic,
    Sync,
    Loan,
    Calculator,
    Statistics,
    Chart,
    Previous,
    Next,
    Accept,
    Cancel,
};

QIcon ProgramIcon();
// The program's logo, a coin with the program's initial, `size` pixels wide.
QPixmap ProgramLogo(int size);
// A pictogram in white on a rounded tile of the given colour.
QIcon TileIcon(Pictogram pictogram, const QColor& tile);
// A pictogram drawn in the given colour on a clear background, for small buttons.
QIcon PlainIcon(Pictogram pictogram, const QColor& colour);

} // namespace hacendo::shell
