/*
 * Reads a picture file into an image and paints it fitted and centred in the frame, keeping a
 * scaled copy between paints. load and clear replace the image, drop that copy and ask for a
 * repaint. paintEvent takes its target from pictureRect and scales again only when the needed
 * pixel size changes.
 */
#include "documents/PictureBox.h"

#include <QImageReader>
#include <QPainter>

namespace hacendo::documents {

QImage ReadPicture(const QString& path) {
    // A path of only spaces counts as none, so no reader is tried.
    if (path.trimmed().isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true); // photographs stand the way they were taken
    return reader.read();          // null on any failure: missing, unreadable, too large
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool PictureBox::load(const QString& path) {
    m_image = ReadPicture(path);
    // Dropping the copy makes the next paint scale the new image even when its size matches the
    // old one.
    m_scaled = QPixmap();
    update();
    return !m_image.isNull();
}

void PictureBox::clear() {
    m_image = QImage();
    m_scaled = QPixmap();
    update();
}

QRect PictureBox::pictureRect() const {
    const QRect box = contentsRect();
    if (m_image.isNull() || box.isEmpty())
        return {};
    // For example, a 400×200 picture in a 300×300 box fits as 300×150 and is centred with its top
    // at 75; expandedTo keeps a very thin picture from rounding to zero size.
    const QSize fitted = m_image.size().scaled(box.size(), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), fitted.expandedTo(QSize(1, 1)));
    r.moveCenter(box.center());
    return r;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // Scaled in device pixels, so a 300×150 target at ratio 2 becomes 600×300 and stays sharp;
    // setting the ratio makes drawPixmap lay it over 300×150 logical units.
    const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
    if (m_scaled.isNull() || m_scaled.size() != pixels) {
        m_scaled = QPixmap::fromImage(
            m_image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), m_scaled);
}

} // namespace hacendo::documents
