/*
 * Draws the program's icon, logo and pictograms in code on a 64-unit grid, and keeps every
 * rendered size as a file in the user's cache folder for later starts. TileIcon, PlainIcon and
 * ProgramIcon go through iconOf, which asks renderKept for six sizes; renderKept first tries
 * readKept (ReadKeptPicture) and otherwise renders the picture and stores it with keep
 * (WriteKeptPicture). The file name carries the picture's name, size, pixel ratio, the program's
 * version and DrawingRevision, so any change to these leads to a different file. A kept file is a
 * fixed header followed by raw premultiplied pixels with a checksum, and any mismatch makes the
 * reader return null, which causes a redraw.
 */
#include "shell/Icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryFile>

#include <cstring>
#include <functional>

namespace hacendo::shell {

namespace {

// Every pictogram is drawn on a 64 x 64 grid and scaled to the size asked for.
constexpr qreal Grid = 64;

// The painter is already scaled to the grid, so pointSize is scaled with it; the default box
// leaves an 8-unit margin on the left and right.
void glyph(QPainter& p, const QString& text, qreal pointSize, const QRectF& box = {8, 6, 48, 52}) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPointSizeF(pointSize);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, text);
}

QPainterPath arrowHead(QPointF tip, qreal angleDegrees, qreal size) {
    QTransform t;
    t.translate(tip.x(), tip.y());
    t.rotate(angleDegrees);
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-size, -size * 0.7);
    head.lineTo(-size, size * 0.7);
    head.closeSubpath();
    return t.map(head);
}

void cylinder(QPainter& p, QRectF box) {
    // The caps are 28% of the box height, so a box 32 high gives caps 8.96 high.
    const qreal cap = box.height() * 0.28;
    QPainterPath body;
    body.moveTo(box.left(), box.top() + cap / 2);
    body.lineTo(box.left(), box.bottom() - cap / 2);
    // The arc starts at 180 degrees and sweeps 180 degrees counter-clockwise on screen, which
    // traces the bottom half of the lower cap.
    body.arcTo(QRectF(box.left(), box.bottom() - cap, box.width(), cap), 180, 180);
    body.lineTo(box.right(), box.top() + cap / 2);
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.drawEllipse(QRectF(box.left(), box.top(), box.width(), cap));
    // This arc marks a band a third of the way down. Arc angles are given in sixteenths of a
    // degree.
    p.drawArc(QRectF(box.left(), box.top() + box.height() * 0.33, box.width(), cap), 180 * 16,
              180 * 16);
}

void draw(QPainter& p, Pictogram what, const QColor& c) {
    // This pen is used for outlined shapes; cases with filled parts turn the pen off and use the
    // colour as brush.
    QPen pen(c, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (what) {
    case Pictogram::Company: {
        p.drawRect(QRectF(16, 14, 24, 38));
        p.drawRect(QRectF(40, 28, 10, 24));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 2; ++col)
                p.drawRect(QRectF(21 + col * 9, 19 + row * 8, 5, 5));
        }
        p.drawRect(QRectF(25, 44, 6, 8));
        break;
    }
    case Pictogram::Currency:
        glyph(p, QStringLiteral("€"), 28);
        break;
    case Pictogram::Help:
        glyph(p, QStringLiteral("?"), 30);
        break;
    case Pictogram::Users:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(22, 10, 20, 20));
        {
            QPainterPath body;
            body.moveTo(12, 54);
            body.cubicTo(12, 36, 52, 36, 52, 54);
            body.closeSubpath();
            p.drawPath(body);
        }
        break;
    case Pictogram::Exit:
        p.drawPolyline(QPolygonF({{34, 18}, {34, 12}, {14, 12}, {14, 52}, {34, 52}, {34, 46}}));
        p.drawLine(QPointF(24, 32), QPointF(48, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(arrowHead({54, 32}, 0, 10));
        break;
    case Pictogram::Compact:
        cylinder(p, QRectF(18, 22, 28, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(arrowHead({32, 20}, 90, 9));
        p.drawRect(QRectF(29.5, 6, 5, 8));
        break;
    case Pictogram::Search:
        p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QRectF(12, 10, 28, 28));
        p.setPen(QPen(c, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(37, 35), QPointF(51, 50));
        break;
    case Pictogram::Import:
        p.drawPolyline(QPolygonF({{12, 36}, {12, 52}, {52, 52}, {52, 36}}));
        p.drawLine(QPointF(32, 10), QPointF(32, 34));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(arrowHead({32, 44}, 90, 11));
        break;
    case Pictogram::Repair:
        glyph(p, QStringLiteral("\u2692"), 36, QRectF(2, 2, 60, 60));
        break;
    case Pictogram::Backup:
        cylinder(p, QRectF(12, 12, 28, 34));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(34, 34, 22, 22));
        // Clear erases everything under the tick to transparent, including the tile in TileIcon,
        // which cuts the tick out of the disc. The mode is then restored so that later drawing
        // blends normally.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{39.5, 45}, {43.5, 49.5}, {50.5, 40.5}}));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    case Pictogram::Restore: {
        p.setPen(QPen(c, 5, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(QRectF(14, 14, 36, 36), 100 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(arrowHead({30, 13}, 185, 11));
        break;
    }
    case Pictogram::Entries:
        p.drawRoundedRect(QRectF(16, 10, 32, 44), 3, 3);
        p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(22, 20 + i * 8), QPointF(i == 3 ? 34 : 42, 20 + i * 8));
        break;
    case Pictogram::Concepts:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int i = 0; i < 4; ++i) {
            p.drawEllipse(QRectF(11, 13 + i * 11, 7, 7));
            p.drawRoundedRect(QRectF(23, 14 + i * 11, 30, 5), 2, 2);
        }
        break;
    case Pictogram::Forecast:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(12, 38, 9, 14));
        p.drawRect(QRectF(24, 30, 9, 22));
        p.drawRect(QRectF(36, 22, 9, 30));
        p.setPen(QPen(c, 3, Qt::DashLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 28), QPointF(48, 10));
        p.setPen(Qt::NoPen);
        p.drawPath(arrowHead({54, 7}, -25, 8));
        break;
    case Pictogram::Periodic:
        p.drawRoundedRect(QRectF(10, 14, 44, 40), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(10, 14, 44, 10));
        p.drawRoundedRect(QRectF(18, 8, 5, 11), 2, 2);
        p.drawRoundedRect(QRectF(41, 8, 5, 11), 2, 2);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col)
                p.drawRect(QRectF(16 + col * 9, 29 + row * 8, 5, 5));
        }
        break;
    case Pictogram::Sync:
        p.setPen(QPen(c, 4.5, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(QRectF(12, 12, 40, 40), 30 * 16, 140 * 16);
        p.drawArc(QRectF(12, 12, 40, 40), 210 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(arrowHead({49.5, 22}, 110, 9));
        p.drawPath(arrowHead({14.5, 42}, -70, 9));
        break;
    case Pictogram::Loan:
        glyph(p, QStringLiteral("%"), 28);
        break;
    case Pictogram::Calculator:
        p.drawRoundedRect(QRectF(15, 8, 34, 48), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(20, 13, 24, 9));
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(20 + col * 9, 27 + row * 8, 6, 5));
        }
        break;
    case Pictogram::Statistics:
        glyph(p, QStringLiteral("\u2211"), 30);
        break;
    case Pictogram::Chart:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // A three-quarter pie, with the missing quarter drawn as a separate slice shifted up and
        // to the right.
        p.drawPie(QRectF(10, 12, 40, 40), 90 * 16, 270 * 16);
        p.drawPie(QRectF(15, 8, 40, 40), 0, 90 * 16);
        break;
    case Pictogram::Previous:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(arrowHead({14, 32}, 180, 24));
        break;
    case Pictogram::Next:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(arrowHead({50, 32}, 0, 24));
        break;
    case Pictogram::Accept:
        p.setPen(QPen(c, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{14, 34}, {27, 47}, {51, 17}}));
        break;
    case Pictogram::Cancel:
        p.setPen(QPen(c, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(48, 48));
        p.drawLine(QPointF(48, 16), QPointF(16, 48));
        break;
    }
}

// A kept picture is the picture's pixels as they are in memory, after a header that says
// what they are, so that reading one is a copy: "HCDPIC01", width and height (32 bits each),
// a 64-bit sum of the pixels, then the premultiplied ARGB pixels row after row.
constexpr char PictureMagic[8] = {'H', 'C', 'D', 'P', 'I', 'C', '0', '1'};
// Magic, width, height and sum take 24 bytes in total.
constexpr qint64 PictureHeader = 8 + 4 + 4 + 8;
// No picture of the program is larger; a header that says more is damage.
constexpr quint32 LargestPicture = 1024;

// Mixes the pixels 8 bytes at a time and then any remaining bytes one at a time; it only detects
// damage. For a 16 x 16 picture the 1024 bytes are a multiple of 8, so the byte loop does not run.
quint64 pixelSum(const uchar* data, qint64 bytes) {
    quint64 sum = 0xcbf29ce484222325ULL;
    qint64 i = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        sum = (sum ^ word) * 0x100000001b3ULL;
        sum ^= sum >> 29;
    }
    for (; i < bytes; ++i)
        sum = (sum ^ data[i]) * 0x100000001b3ULL;
    return sum;
}

// Raise whenever a drawing here changes, so that pictures kept from an earlier build of the
// same version are drawn again.
constexpr int DrawingRevision = 1;

// The painter is scaled by size / 64, so a size of 16 gives 0.25, and the whole grid maps onto 16
// pixels.
QPixmap render(int size, const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / Grid, size / Grid);
    paint(p);
    return pixmap;
}

// Drawing the pictures is a good part of the start: each is drawn once and kept in the user's
// cache folder, under a name that says what it shows, its size, its pixel ratio and the
// program's version. A kept picture that is missing, unreadable, damaged or not of the size
// asked for is simply drawn again.
QString cacheFileName(const QString& name, int size, qreal ratio) {
    // This is computed once. Characters other than letters, digits, '.', '+' and '-' become '_' so
    // the version can go in a file name, and an empty version becomes "0".
    static const QString version = [] {
        QString v = QCoreApplication::applicationVersion();
        for (QChar& c : v) {
            if (!c.isLetterOrNumber() && c != u'.' && c != u'+' && c != u'-')
                c = u'_';
        }
        return v.isEmpty() ? QStringLiteral("0") : v;
    }();
    // For example, PlainIcon(Pictogram::Help, black) at 16 pixels with an empty version gives
    // "plain-2-ff000000-16@1-v0-r1.pic".
    return QStringLiteral("%1-%2@%3-v%4-r%5.pic")
        .arg(name)
        .arg(size)
        .arg(ratio)
        .arg(version)
        .arg(DrawingRevision);
}

QPixmap readKept(const QString& path, int size, qreal ratio) {
    QImage image = ReadKeptPicture(path);
    // A file of another size is treated like a missing one.
    if (image.isNull() || image.size() != QSize(size, size))
        return {};
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void keep(const QString& folder, const QString& path, const QPixmap& pixmap) {
    // mkpath also succeeds when the folder already exists. A failed write is ignored, since the
    // caller still returns the drawn picture.
    if (QDir().mkpath(folder))
        WriteKeptPicture(path, pixmap.toImage());
}

QPixmap renderKept(const QString& name, int size, const std::function<void(QPainter&)>& paint) {
    const QString folder = KeptPicturesFolder();
    // The pictures are drawn at a pixel ratio of 1, and the name says so.
    constexpr qreal ratio = 1;
    // When the platform gives no cache location, every picture is drawn on every call.
    if (folder.isEmpty())
        return render(size, paint);
    const QString path = QDir(folder).filePath(cacheFileName(name, size, ratio));
    QPixmap kept = readKept(path, size, ratio);
    if (!kept.isNull())
        return kept;
    QPixmap drawn = render(size, paint);
    keep(folder, path, drawn);
    return drawn;
}

QIcon iconOf(const QString& name, const std::function<void(QPainter&)>& paint) {
    QIcon icon;
    // Each size is kept in its own file, and QIcon picks the nearest size when displayed.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(renderKept(name, size, paint));
    return icon;
}

QString colourName(const QColor& colour) {
    // HexArgb gives "#AARRGGBB"; dropping the '#' leaves, for opaque black, "ff000000".
    return colour.name(QColor::HexArgb).mid(1);
}

void tile(QPainter& p, const QColor& colour) {
    QLinearGradient fill(0, 0, 0, Grid);
    fill.setColorAt(0, colour.lighter(135));
    fill.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(150), 1.5));
    p.setBrush(fill);
    // The 1.5-unit inset keeps the 1.5-wide border from being clipped at the edges of the grid.
    p.drawRoundedRect(QRectF(1.5, 1.5, Grid - 3, Grid - 3), 11, 11);
}

// The program's icon, drawn from the same picture that is installed for the desktop.
void programPicture(QPainter& p) {
    QSvgRenderer picture(QStringLiteral(":/hacendo/program.svg"));
    picture.render(&p, QRectF(0, 0, Grid, Grid));
}

} // namespace

QString KeptPicturesFolder() {
    // The cache location depends on the application's names, and an empty result turns caching
    // off.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("pictures"));
}

QImage ReadKeptPicture(const QString& path) {
    QFile file(path);
    // Read straight into the picture, without a buffer in between.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    char header[PictureHeader];
    if (file.read(header, PictureHeader) != PictureHeader ||
        std::memcmp(header, PictureMagic, sizeof PictureMagic) != 0)
        return {};
    quint32 width = 0, height = 0;
    quint64 sum = 0;
    std::memcpy(&width, header + 8, 4);
    std::memcpy(&height, header + 12, 4);
    std::memcpy(&sum, header + 16, 8);
    // Zero and anything above 1024 are rejected, so the byte count is at most 1024 * 1024 * 4 and
    // fits easily.
    if (width == 0 || height == 0 || width > LargestPicture || height > LargestPicture)
        return {};
    const qint64 bytes = qint64(width) * height * 4;
    // The file must be exactly header plus pixels: 32 x 32 gives 24 + 4096 = 4120 bytes.
    if (file.size() != PictureHeader + bytes)
        return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    // Catches a failed allocation, and any row padding that would make the image memory differ
    // from the file's pixel count.
    if (image.isNull() || image.sizeInBytes() != bytes)
        return {};
    // The pixels are read straight into the image's memory, then checked against the stored sum.
    if (file.read(reinterpret_cast<char*>(image.bits()), bytes) != bytes ||
        pixelSum(image.constBits(), bytes) != sum)
        return {};
    return image;
}

bool WriteKeptPicture(const QString& path, const QImage& picture) {
    // Converted to the same format that ReadKeptPicture creates, so the stored bytes can be read
    // back as they are.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || quint32(image.width()) > LargestPicture ||
        quint32(image.height()) > LargestPicture || image.bytesPerLine() != image.width() * 4)
        return false;
    const quint32 width = image.width(), height = image.height();
    const qint64 bytes = image.sizeInBytes();
    const quint64 sum = pixelSum(image.constBits(), bytes);
    char header[PictureHeader];
    std::memcpy(header, PictureMagic, sizeof PictureMagic);
    std::memcpy(header + 8, &width, 4);
    std::memcpy(header + 12, &height, 4);
    std::memcpy(header + 16, &sum, 8);
    // Written under a name of its own and renamed when complete, so that a reader never finds
    // half a picture; a kept picture is only a copy, so it is not worth waiting for the disk.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(header, PictureHeader) != PictureHeader ||
        file.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes ||
        !file.flush())
        return false;
    // QFile::rename does not overwrite an existing file, so the old picture is removed first.
    if (QFile::exists(path))
        QFile::remove(path);
    if (!file.rename(path))
        return false;
    // Once renamed, the file must survive the QTemporaryFile's destructor.
    file.setAutoRemove(false);
    return true;
}

QIcon ProgramIcon() {
    // The icon and the logo share the name "program", so a logo of one of the six icon sizes reads
    // the same file as the icon.
    return iconOf(QStringLiteral("program"), programPicture);
}

QPixmap ProgramLogo(int size) {
    return renderKept(QStringLiteral("program"), size, programPicture);
}

QIcon TileIcon(Pictogram pictogram, const QColor& colour) {
    // The pictogram's number and the colour go into the name, so each combination is kept apart.
    const QString name =
        QStringLiteral("tile-%1-%2").arg(static_cast<int>(pictogram)).arg(colourName(colour));
    // The references stay valid because iconOf calls the painter function before it returns.
    return iconOf(name, [&](QPainter& p) {
        tile(p, colour);
        // Moving in by 6.4 units and scaling to 0.8 places the pictogram within 6.4 to 57.6,
        // inside the tile's rounded edge.
        p.translate(Grid * 0.1, Grid * 0.1);
        p.scale(0.8, 0.8);
        draw(p, pictogram, Qt::white);
    });
}

QIcon PlainIcon(Pictogram pictogram, const QColor& colour) {
    const QString name =
        QStringLiteral("plain-%1-%2").arg(static_cast<int>(pictogram)).arg(colourName(colour));
    return iconOf(name, [&](QPainter& p) { draw(p, pictogram, colour); });
}

} // namespace hacendo::shell
