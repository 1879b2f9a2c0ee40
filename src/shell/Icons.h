#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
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

// Each picture is drawn once and kept in the user's cache folder, in the folder named here
// (empty when there is none), for later starts to read instead of drawing it again.
QString KeptPicturesFolder();
// A kept picture; a null image when the file is missing, unreadable or damaged.
QImage ReadKeptPicture(const QString& path);
// Keeps `picture` at `path`, replacing what was there only once it is wholly written.
bool WriteKeptPicture(const QString& path, const QImage& picture);

} // namespace hacendo::shell
