/*
 * Draws the ten toolbar pictures of the preview in code, on a 24 by 24 grid, and returns each as a
 * QIcon. Draw chooses the picture by index, in the same order as the toolbar buttons, and builds
 * it from the Arrow, Magnifier and Printer helpers and the Ink, Accent and Paper colours. Picture
 * renders one look at one scale. PreviewIcon gathers normal and disabled looks at 1x and 2x.
 */
#include "report/PreviewIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hacendo::report {

namespace {

const QColor Ink(0x2F, 0x3E, 0x4E);
const QColor Accent(0x1F, 0x6F, 0xB5);
const QColor Paper(0xFA, 0xFA, 0xFA);

// Round caps and joins, so short strokes and corners look soft at small sizes.
QPen InkPen(double width, const QColor& colour = Ink) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A triangle pointing left or right, inside the box (x, 6)-(x + 7, 18).
void Arrow(QPainter& p, double x, bool right) {
    // The triangle is 7 wide and 12 tall, with its point at y 12 on the side it points to.
    QPainterPath path;
    if (right) {
        path.moveTo(x, 6);
        path.lineTo(x + 7, 12);
        path.lineTo(x, 18);
    } else {
        path.moveTo(x + 7, 6);
        path.lineTo(x, 12);
        path.lineTo(x + 7, 18);
    }
    path.closeSubpath();
    p.setPen(InkPen(1.2, Accent));
    p.setBrush(Accent);
    p.drawPath(path);
}

void Magnifier(QPainter& p, bool plus) {
    p.setPen(InkPen(2.2));
    p.setBrush(Paper);
    // The lens is centred at (10, 10) with the handle leaving it towards the bottom right, and a
    // minus sign across it; the plus adds the upright stroke.
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(InkPen(3.2));
    p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
    p.setPen(InkPen(2, Accent));
    p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
    if (plus)
        p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
}

void Printer(QPainter& p) {
    p.setPen(InkPen(1.4));
    p.setBrush(Paper);
    // Paper sticking out of the top, the body, and a sheet coming out at the bottom with two lines
    // of print; the green dot is a light on the body.
    p.drawRect(QRectF(7, 3, 10, 6));
    p.setBrush(QColor(0xB8, 0xC4, 0xD0));
    p.drawRoundedRect(QRectF(3, 9, 18, 8), 1.5, 1.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(7, 14, 10, 7));
    p.setPen(InkPen(1, Ink));
    p.drawLine(QPointF(9, 17), QPointF(15, 17));
    p.drawLine(QPointF(9, 19), QPointF(13, 19));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0xB0, 0x4A));
    p.drawEllipse(QPointF(18, 11.5), 1, 1);
}

void Draw(QPainter& p, int index) {
    switch (index) {
    case 0: { // refresh: a round arrow
        p.setPen(InkPen(2.2, Accent));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at 60 degrees and sweeps 290,
        // leaving a 70 degree gap at the top right where the arrow head sits.
        p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(15.5, 2.5);
        head.lineTo(20.5, 7.5);
        head.lineTo(13.5, 9);
        head.closeSubpath();
        p.setPen(InkPen(1, Accent));
        p.setBrush(Accent);
        p.drawPath(head);
        break;
    }
    case 1:
        Magnifier(p, true);
        break;
    case 2:
        Magnifier(p, false);
        break;
    case 3:
        Printer(p);
        break;
    case 4: { // printer setup: the printer with a list of choices beside it
        p.save();
        // The printer is moved 2 left and 2 down and shrunk to 85%, which makes room for the list
        // box on its right.
        p.translate(-2, 2);
        p.scale(0.85, 0.85);
        Printer(p);
        p.restore();
        p.setPen(InkPen(1.3));
        p.setBrush(Paper);
        p.drawRect(QRectF(15.5, 2.5, 7, 9));
        p.setPen(InkPen(1, Accent));
        // Three lines for the list of choices.
        for (double y : {5.0, 7.0, 9.0})
            p.drawLine(QPointF(17, y), QPointF(21, y));
        break;
    }
    case 5: // first page
        // A bar at the left edge before two left arrows marks the first page; the last page
        // mirrors it.
        p.setPen(InkPen(2.2, Accent));
        p.drawLine(QPointF(5, 6), QPointF(5, 18));
        Arrow(p, 7.5, false);
        Arrow(p, 13.5, false);
        break;
    case 6: // previous page
        Arrow(p, 8.5, false);
        break;
    case 7: // next page
        Arrow(p, 8.5, true);
        break;
    case 8: // last page
        Arrow(p, 3.5, true);
        Arrow(p, 9.5, true);
        p.setPen(InkPen(2.2, Accent));
        p.drawLine(QPointF(19, 6), QPointF(19, 18));
        break;
    case 9: // close
        p.setPen(InkPen(2.6, QColor(0xC0, 0x39, 0x2B)));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    // Any other index draws nothing, which gives a transparent icon.
    default:
        break;
    }
}

QPixmap Picture(int index, double scale, bool enabled) {
    // The pixmap is 24 x scale pixels on each side, with a pixel ratio of scale, so both sizes
    // show as 24 logical pixels and the 2x one stays sharp on dense screens.
    QPixmap pixmap(QSize(24, 24) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        p.setOpacity(0.35);
    Draw(p, index);
    return pixmap;
}

} // namespace

QIcon PreviewIcon(int index) {
    QIcon icon;
    // Each index gets four pixmaps: normal and disabled, at 1x and 2x.
    for (double scale : {1.0, 2.0}) {
        icon.addPixmap(Picture(index, scale, true), QIcon::Normal);
        icon.addPixmap(Picture(index, scale, false), QIcon::Disabled);
    }
    return icon;
}

} // namespace hacendo::report
