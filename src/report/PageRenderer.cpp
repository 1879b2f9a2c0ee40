/*
 * Replays the spool's drawing commands for one page on a QPainter, for both the preview image and
 * the printer, and shortens texts to fit a column. DrawPage walks a flat list of words: a word
 * starting with '#' is a command, and CommandValueCount says how many of the following words are
 * its values. A Surface carries the pen position, font and fill settings, which start afresh for
 * each page drawn. PrintPages takes each page's lines from the Spool and draws them at the
 * printer's resolution, stopping when the spool's generation changes. TextFitter keeps shortened
 * texts for one width.
 */
#include "report/PageRenderer.h"

#include "report/ReportWriter.h"
#include "report/Spool.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace hacendo::report {

namespace {

// The fill styles of the command language, 0 to 7.
constexpr Qt::BrushStyle FillStyles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                         Qt::VerPattern,   Qt::BDiagPattern,    Qt::FDiagPattern,
                                         Qt::CrossPattern, Qt::DiagCrossPattern};

// A colour number: red + 256 x green + 65536 x blue.
QColor ColourOf(long colour) {
    // Bits 0 to 7 give red, 8 to 15 green and 16 to 23 blue; for example, 65280 (255 x 256) is
    // pure green.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

long WholeNumber(const QString& line) {
    // Rounds to the nearest whole number, halves away from zero: "2.5" gives 3.
    return std::lround(PrvParseNumber(line));
}

// The state of the page surface while a page is drawn: it starts afresh on every page.
struct Surface {
    QPainter& painter;
    const Canvas& canvas;
    DrawnPage& drawn;
    // The current position in page twips, set by #x and #y and moved by right-aligned text.
    double x = 0;
    double y = 0;
    QString fontName = QStringLiteral("Arial");
    double fontSize = 8;
    bool bold = false;
    // An index into FillStyles; 1 is Qt::NoBrush, so outlines stay hollow until a #fill command.
    int fillStyle = 1;
    long fillColour = 0;

    // Page twips to device units. On a 600 dpi printer unitsPerTwip is 600/1440, about 0.4167, so
    // 1440 twips (an inch) become 600 dots.
    QPointF at(double tx, double ty) const {
        return {tx * canvas.unitsPerTwip, ty * canvas.unitsPerTwip};
    }

    QRectF box(double x1, double y1, double x2, double y2) const {
        // Normalized, so the two corners may come in either order.
        return QRectF(at(x1, y1), at(x2, y2)).normalized();
    }

    QFont font() const {
        QFont f(fontName);
        // The zoom scales the point size. The 0.5 floor keeps a very small zoom from asking for a
        // size of zero.
        f.setPointSizeF(std::max(fontSize * canvas.fontScale, 0.5));
        f.setBold(bold);
        return f;
    }

    void text(const QString& text, bool rightAligned) {
        const QFont f = font();
        const QFontMetricsF metrics(f, painter.device());
        // Measured in device units and turned back into twips, the same units as x.
        const double width = metrics.horizontalAdvance(text) / canvas.unitsPerTwip;
        // For right-aligned text, x is the right edge. The text starts one width earlier, and x
        // stays at that left edge afterwards.
        if (rightAligned)
            x -= width;
        painter.setFont(f);
        painter.setPen(Qt::black);
        // drawText places the baseline at the point; adding the ascent makes y the top of the
        // text.
        painter.drawText(at(x, y) + QPointF(0, metrics.ascent()), text);
        drawn.texts.append({text, x, y, width, fontName, f.pointSizeF(), bold});
    }

    // True when a rectangle's outline would cover its inside.
    bool thin(const QRectF& r) const {
        // For example, with a line width of 1, a box 1.5 units tall is thin.
        return r.height() < 2 * canvas.lineWidth || r.width() < 2 * canvas.lineWidth;
    }

    QPen outlinePen() const {
        QPen pen(Qt::black, canvas.lineWidth);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }

    void line(const QStringList& v) {
        // A #line carries at least six values: two corners, a fill colour (v[4]) and an outline
        // flag (v[5]). When both flags are empty, the corners are the two ends of a straight line.
        const double x1 = PrvParseNumber(v[0]), y1 = PrvParseNumber(v[1]);
        const double x2 = PrvParseNumber(v[2]), y2 = PrvParseNumber(v[3]);
        // A fill colour wins: a solid rectangle in that colour, with no outline.
        if (!v[4].isEmpty()) {
            painter.fillRect(box(x1, y1, x2, y2), ColourOf(WholeNumber(v[4])));
            ++drawn.rectangles;
        } else if (!v[5].isEmpty() && thin(box(x1, y1, x2, y2))) {
            // An outline whose sides touch is a rule: drawn as one bar of the line's width,
            // on whole device pixels, it does not smear across two rows of the screen.
            const QRectF r = box(x1, y1, x2, y2);
            const double w = canvas.lineWidth;
            // Half a line width is added on each side, as far as the outline's pen would reach.
            QRectF bar = r.adjusted(-w / 2, -w / 2, w / 2, w / 2);
            if (r.height() < 2 * w)
                bar.setRect(bar.x(), std::round(r.center().y() - w / 2), bar.width(), w);
            if (r.width() < 2 * w)
                bar.setRect(std::round(r.center().x() - w / 2), bar.y(), w, bar.height());
            painter.fillRect(bar, Qt::black);
            ++drawn.rectangles;
        } else if (!v[5].isEmpty()) {
            QBrush brush(ColourOf(fillColour), FillStyles[fillStyle]);
            // Hatching keeps its screen look on paper: the pattern grows with the device.
            const double k = std::max(1.0, canvas.unitsPerTwip * 15.0);
            brush.setTransform(QTransform::fromScale(k, k));
            painter.setPen(outlinePen());
            painter.setBrush(brush);
            painter.drawRect(box(x1, y1, x2, y2));
            // Reset, so later outlines are not filled with this brush.
            painter.setBrush(Qt::NoBrush);
            ++drawn.rectangles;
        } else {
            painter.setPen(outlinePen());
            painter.drawLine(at(x1, y1), at(x2, y2));
            ++drawn.lines;
        }
    }

    void picture(const QStringList& v) {
        // A missing or unreadable picture is skipped and not counted.
        if (!QFileInfo::exists(v[0]))
            return;
        const QImage image(v[0]);
        if (image.isNull())
            return;
        const double px = PrvParseNumber(v[1]), py = PrvParseNumber(v[2]);
        const double w = PrvParseNumber(v[3]), h = PrvParseNumber(v[4]);
        // Stretched to w by h twips from its top left corner.
        painter.drawImage(QRectF(at(px, py), at(px + w, py + h)), image);
        ++drawn.pictures;
    }
};

} // namespace

// counter starts one below the page, so the first #startpage brings it to the page, and commands
// are drawn only from there on. A second #startpage stops the loop, and anything before the first
// one is skipped.
DrawnPage DrawPage(QPainter& painter, const Canvas& canvas, const QStringList& lines, int page) {
    DrawnPage drawn;
    drawn.page = page;
    Surface s{painter, canvas, drawn};
    // Saved and restored, so the render hints and pen set here do not outlast the call.
    painter.save();
    // Lines and rectangles are drawn without antialiasing, while text and scaled pictures are
    // smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    int counter = page - 1;
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n;) {
        const QString& word = lines[i++];
        // Words that are not known commands are skipped one at a time.
        const int values =
            word.startsWith(u'#') ? CommandValueCount(QByteArrayView(word.toLatin1())) : -1;
        if (values < 0)
            continue;
        // A command whose values run past the end stops the drawing.
        if (i + values > n)
            break; // the spool ends inside a command
        const QStringList v = lines.mid(i, values);
        i += values;
        if (word == u"#startpage") {
            if (++counter > page)
                break;
            continue;
        }
        if (counter != page)
            continue;
        if (word == u"#endpage") {
            drawn.ended = true;
            break;
        } else if (word == u"#x") {
            s.x = PrvParseNumber(v[0]);
        } else if (word == u"#y") {
            s.y = PrvParseNumber(v[0]);
        } else if (word == u"#fontname") {
            s.fontName = v[0];
        } else if (word == u"#fontsize") {
            const double size = PrvParseNumber(v[0]);
            if (size > 0)
                s.fontSize = size;
        } else if (word == u"#fontbold") {
            // Any value other than "0" sets bold.
            s.bold = v[0].trimmed() != u"0";
        } else if (word == u"#txt_l" || word == u"#txt_c") {
            s.text(v[0], false);
        } else if (word == u"#txt_r") {
            s.text(v[0], true);
        } else if (word == u"#fill") {
            const long style = WholeNumber(v[0]);
            // A style outside 0 to 7 is ignored, and the previous one stays.
            if (style >= 0 && style <= 7)
                s.fillStyle = int(style);
        } else if (word == u"#color") {
            const long colour = WholeNumber(v[0]);
            // A colour number above 0xFFFFFF is ignored.
            if (colour >= 0 && colour <= 0xFFFFFF)
                s.fillColour = colour;
        } else if (word == u"#line") {
            s.line(v);
        } else if (word == u"#img") {
            s.picture(v);
        }
    }
    painter.restore();
    return drawn;
}

int PrintPages(Spool& spool, QPrinter& printer, int first, int last,
               const std::function<bool(int)>& pageStarting) {
    // pageStarting and pageLines may run events, and a new report can replace the spool meanwhile;
    // the saved generation shows when that happened.
    const quint64 generation = spool.generation();
    // last is cut to the pages the spool has, and first is raised to 1 in the loop, so a range of
    // 0 to 1000 prints pages 1 to the end.
    last = std::min(last, spool.pageCount());
    // A PDF file has no edge that cannot be printed: its pages come out as the preview shows
    // them. The printer is shared, so its own layout comes back afterwards.
    const QPageLayout layout = printer.pageLayout();
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    if (pdf)
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    int printed = 0;
    for (int page = std::max(first, 1); page <= last; ++page) {
        if (!pageStarting(page) || spool.generation() != generation)
            break;
        const QStringList lines = spool.pageLines(page);
        if (spool.generation() != generation)
            break; // a new report took the spool's place while the events ran
        // The painter starts only when a first page is ready, so a run stopped before then never
        // starts the printer. A failed start returns -1.
        if (printed == 0) {
            if (!painter.begin(&printer)) {
                printed = -1;
                break;
            }
        } else if (!printer.newPage()) {
            break;
        }
        const double dpi = printer.resolution();
        Canvas canvas;
        // At 600 dpi a twip is about 0.4167 dots, and a line is 600 x 0.15 / 25.4, about 3.5 dots.
        // Below about 170 dpi the floor of 1 applies.
        canvas.unitsPerTwip = dpi / 1440.0;
        canvas.fontScale = 1.0;
        canvas.lineWidth = std::max(1.0, dpi * 0.15 / 25.4); // 0.15 mm
        DrawPage(painter, canvas, lines, page);
        ++printed;
    }
    // Ended only if it was started.
    if (painter.isActive())
        painter.end();
    if (pdf)
        printer.setPageLayout(layout);
    return printed;
}

namespace {

// Measured a hundred times larger, in pixels taken for hundredths of a point, so that neither
// the screen's resolution nor hinting at small sizes changes the result.
QFont MeasuringFont(const QString& fontName, int fontSize, bool bold) {
    QFont font(fontName);
    // For example, an 8 point font is measured at 800 pixels.
    font.setPixelSize(fontSize * 100);
    font.setBold(bold);
    return font;
}

QString Fit(const QFontMetricsF& metrics, const QString& text, double widthCm) {
    // The width in the same hundredths of a point: 3 cm give 3 / 2.54 x 72 x 100, about 8504.
    const double width = widthCm / 2.54 * 72.0 * 100.0;
    // A text that fits comes back unchanged.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// Texts kept by a TextFitter before it starts over.
constexpr qsizetype FittedKept = 4096;

} // namespace

QString FitToWidth(const QString& text, const QString& fontName, int fontSize, bool bold,
                   double widthCm) {
    return Fit(QFontMetricsF(MeasuringFont(fontName, fontSize, bold)), text, widthCm);
}

TextFitter::TextFitter(const QString& fontName, int fontSize, bool bold)
    : m_metrics(MeasuringFont(fontName, fontSize, bold)) {}

QString TextFitter::fit(const QString& text, double widthCm) {
    // The cache holds texts for one width only, so a new width empties it.
    if (widthCm != m_widthCm) {
        m_fitted.clear();
        m_widthCm = widthCm;
    }
    const auto found = m_fitted.constFind(text);
    if (found != m_fitted.cend())
        return *found;
    // At 4096 entries the whole cache is emptied at once and fills again from there.
    if (m_fitted.size() >= FittedKept)
        m_fitted.clear();
    QString fitted = Fit(m_metrics, text, widthCm);
    m_fitted.insert(text, fitted);
    return fitted;
}

} // namespace hacendo::report
