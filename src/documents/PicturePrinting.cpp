#include "documents/PicturePrinting.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

namespace hacendo::documents {

namespace {

// The picture's own proportions: its pixels measured with its own resolution, which may
// differ across and down.
double aspectOf(const QImage& picture) {
    const double across = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() : 1;
    const double down = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() : 1;
    return (picture.width() / across) / (picture.height() / down);
}

} // namespace

bool PrintPictureFitted(QPrinter& printer, const QImage& picture) {
    if (picture.isNull())
        return false;
    const QPageLayout::Orientation before = printer.pageLayout().orientation();
    // The orientation is chosen before the page size is read: it decides which side is long.
    printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    QPainter painter;
    const bool started = painter.begin(&printer);
    if (started) {
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        const double aspect = aspectOf(picture);
        QSizeF size;
        if (aspect >= page.width() / page.height())
            size = QSizeF(page.width(), page.width() / aspect);
        else
            size = QSizeF(page.height() * aspect, page.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), size), picture);
        painter.end();
    }
    printer.setPageOrientation(before);
    return started;
}

} // namespace hacendo::documents
