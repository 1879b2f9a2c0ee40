#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Draws the program's SVG icon as the PNG sizes of the desktop's icon theme, at build time:
//   render_icon PICTURE.svg OUTPUT-FOLDER NAME SIZE...
// writes OUTPUT-FOLDER/SIZExSIZE/apps/NAME.png for each size.
int main(int argc, char** argv) {
    // The picture has no text, so no application object (and no font database) is needed.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() < 5) {
        std::fputs("usage: render_icon PICTURE.svg OUTPUT-FOLDER NAME SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer picture(args.at(1));
    if (!picture.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    for (qsizetype i = 4; i < args.size(); ++i) {
        const int size = args.at(i).toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        picture.render(&p, QRectF(0, 0, size, size));
        p.end();
        const QDir folder(QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(size));
        const QString file = folder.filePath(args.at(3) + QStringLiteral(".png"));
        if (!QDir().mkpath(folder.path()) || !image.save(file)) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
