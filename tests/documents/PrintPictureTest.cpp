/*
 * Prints a solid dark cyan picture to an A4 PDF with PrintPictureFitted, turns the page back into
 * a PNG with the pdftoppm tool, and finds where the colour lies. The box found is compared with
 * the printable area to check three things: wide pictures turn the page landscape, proportions are
 * kept, and one side fills the printable length. An empty picture must print nothing.
 */
#include "TempFolder.h"

#include "documents/PicturePrinting.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

// A picture printed to a PDF file, its page drawn back into pixels to be measured.
struct PrintedPage {
    QImage page;
    QRect picture;    // where the picture's colour lies on the page
    QSizeF printable; // the printable area, in page pixels
    bool landscape = false;
};

PrintedPage printAndRender(const QImage& picture, const QString& folder) {
    // At 30 dots an inch an A4 page renders to about 248 × 351 pixels, so the pixel scan is quick.
    // The 2-pixel tolerance used below is about 1.7 mm.
    constexpr int Dpi = 30;
    PrintedPage out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + QStringLiteral("/dibujo.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    EXPECT_TRUE(documents::PrintPictureFitted(printer, picture));
    // The printer is back in portrait afterwards, so the page's orientation is judged from the
    // rendered image, not from the printer.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait); // put back afterwards

    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(Dpi),
                  QStringLiteral("-singlefile"), printer.outputFileName(),
                  folder + QStringLiteral("/pagina")});
    // On a failed or timed-out render the page stays null, which the test asserts against.
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return out;
    out.page.load(folder + QStringLiteral("/pagina.png"));
    out.landscape = out.page.width() > out.page.height();

    QRect box;
    for (int y = 0; y < out.page.height(); ++y) {
        for (int x = 0; x < out.page.width(); ++x) {
            const QColor c = out.page.pixelColor(x, y);
            // Dark cyan has low red and high blue; the white page fails the test. Each match grows
            // the box.
            if (c.red() < 100 && c.blue() > 80) // dark cyan
                box |= QRect(x, y, 1, 1);
        }
    }
    out.picture = box;
    QPageLayout layout = printer.pageLayout();
    // The printable area is taken in the orientation the rendered page shows, because the
    // printer's own layout has been put back to portrait.
    layout.setOrientation(out.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
    // Millimetres times Dpi / 25.4 gives pixels; for example, 200 mm becomes about 236 pixels.
    out.printable = mm.size() * Dpi / 25.4;
    return out;
}

TEST(PrintPictureFitted, APictureFillsThePageAlongItsLongerFit) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir folder;
    struct Case {
        QSize picture;
        bool landscape;
        bool fillsWidth; // otherwise it fills the height
    };
    // A 3:2 picture turns the page and fills its width, and a 2:3 one fills the height. A square
    // one stays portrait and fills the width, the shorter side.
    for (const Case& c : {Case{{3000, 2000}, true, true}, Case{{2000, 3000}, false, false},
                          Case{{1000, 1000}, false, true}}) {
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const PrintedPage printed = printAndRender(picture, folder.path());
        ASSERT_FALSE(printed.page.isNull());
        EXPECT_EQ(printed.landscape, c.landscape) << c.picture.width();
        const QRect& box = printed.picture;
        ASSERT_FALSE(box.isEmpty());
        // Its proportions are kept...
        EXPECT_NEAR(double(box.width()) / box.height(),
                    double(c.picture.width()) / c.picture.height(), 0.05);
        // ...and one side runs the whole printable length.
        if (c.fillsWidth)
            EXPECT_NEAR(box.width(), printed.printable.width(), 2) << c.picture.width();
        else
            EXPECT_NEAR(box.height(), printed.printable.height(), 2) << c.picture.width();
        // Whichever side fills, neither may overrun the printable area by more than the tolerance.
        EXPECT_LE(box.width(), printed.printable.width() + 2);
        EXPECT_LE(box.height(), printed.printable.height() + 2);
    }
}

TEST(PrintPictureFitted, NoPictureMeansNoPrinting) {
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("nada.pdf")));
    // A null QImage returns false, and the PDF file must not even be created.
    EXPECT_FALSE(documents::PrintPictureFitted(printer, QImage()));
    EXPECT_FALSE(QFile::exists(printer.outputFileName()));
}

} // namespace
