#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QPrinter;

namespace hacendo::report {

class Spool;

// The A4 page of the preview, in twips.
inline constexpr double PageWidthTwips = 11907.0;
inline constexpr double PageHeightTwips = 16839.9;

// Where a page is drawn: device units per page twip, the factor on font sizes (the preview's
// zoom; 1 on paper) and the width of a drawn line in device units.
struct Canvas {
    double unitsPerTwip = 1.0;
    double fontScale = 1.0;
    double lineWidth = 1.0;
};

// A text as it was drawn: where (page twips), how wide, in which font and size (points).
struct DrawnText {
    QString text;
    double x = 0;
    double y = 0;
    double width = 0;
    QString fontName;
    double pointSize = 0;
    bool bold = false;
};

// What a page drawing did; the preview keeps it for whoever asks what is on show.
struct DrawnPage {
    int page = 0;
    bool ended = false; // its "#endpage" was reached
    QList<DrawnText> texts;
    int lines = 0;      // straight lines
    int rectangles = 0; // outlines and filled rectangles
    int pictures = 0;
};

// Replays the drawing commands of page `page` (its lines as Spool::pageLines gives them) on
// a painter whose origin is the top left corner of the page.
DrawnPage DrawPage(QPainter& painter, const Canvas& canvas, const QStringList& lines, int page);

// The text as it fits in `widthCm` centimetres of the page in that font, cut short with "…"
// when it is wider: a long description does not run into the next column.
QString FitToWidth(const QString& text, const QString& fontName, int fontSize, bool bold,
                   double widthCm);

// FitToWidth for the many texts of one report in one font: the font is resolved once, and a
// text met again (a payee's name, month after month) is not measured again. What it keeps is
// bounded, so a report of a million lines holds no more than one of a few thousand.
class TextFitter final {
public:
    TextFitter(const QString& fontName, int fontSize, bool bold);

    QString fit(const QString& text, double widthCm);

private:
    QFontMetricsF m_metrics;
    double m_widthCm = -1;
    QHash<QString, QString> m_fitted; // for m_widthCm
};

// Prints pages first..last of the spool on the printer, each on its own sheet. Before each
// page, pageStarting(page) runs; when it returns false the run stops there. Returns the pages
// printed; -1 when the printer could not be started.
int PrintPages(Spool& spool, QPrinter& printer, int first, int last,
               const std::function<bool(int)>& pageStarting);

} // namespace hacendo::report
