/*
 * Checks the report preview window that opens over the spooled pages of a report. Each test writes
 * a report through the fixture's writer, lets queued events run with settle, then drives the
 * preview by its named toolbar buttons, keys, combo boxes and scroll bars. Results are read from
 * the status label, the combos and the record of what the last page draw produced (texts with
 * their positions, and counts of pictures, rectangles and lines). Positions stay in page twips
 * while font sizes follow the zoom.
 */
#include "ReportFixture.h"

#include "report/ReportWriter.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::report;
using hacendo::test::settle;

namespace {

// Fixture helpers look up the preview's child widgets by object name, so each test reads the same
// controls the user sees.
class Preview : public test::ReportFixture {
protected:
    template <class W> W* control(const QString& name) const {
        // Yields null while no preview is open, so tests can ask for a control before or after the
        // window exists.
        return preview() ? preview()->findChild<W*>(name) : nullptr;
    }
    // Buttons are named Cmd0 to Cmd9; the tooltips checked further down give their order: refresh,
    // zoom in, zoom out, print, printer choice, first, previous, next, last page and close.
    QToolButton* cmd(int i) const { return control<QToolButton>(QStringLiteral("Cmd%1").arg(i)); }
    QString status() const { return control<QLabel>("sBar")->text(); }
    QComboBox* zVal() const { return control<QComboBox>("zVal"); }
    QComboBox* ePag() const { return control<QComboBox>("ePag"); }
    QScrollBar* hBar() const { return control<QScrollBar>("hBar"); }
    QScrollBar* vBar() const { return control<QScrollBar>("vBar"); }
    void keypad(int key) {
        // The zoom keys are the keypad plus and minus, so the click carries the keypad modifier;
        // settle then lets the queued redraw happen before the test reads anything.
        QTest::keyClick(preview(), Qt::Key(key), Qt::KeypadModifier);
        test::settle();
    }
    const DrawnText* drawn(const QString& text) const {
        // Only the texts of the last drawn page are searched, so a row of a page that is not on
        // show is not found.
        for (const DrawnText& t : preview()->lastDrawn().texts) {
            if (t.text == text)
                return &t;
        }
        return nullptr;
    }
    QImage surface() const { return control<PageSurface>("Prv")->image(); }
};

} // namespace

TEST_F(Preview, OpensAtTheFirstPageEndAndShowsPageOneOnceTheReportIsWritten) {
    // The preview appears only once a first page has ended, not when it starts, as the two checks
    // around PrvEndPage show.
    writer().PrvReset();
    writer().PrvStartPage(QStringLiteral("Listado"), PageHeader(state.company->name(), 1));
    EXPECT_EQ(preview(), nullptr);
    writer().PrvEndPage(FooterProgram(), FooterDate());
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->windowTitle(), "Vista Preliminar");

    writeReport(7);
    settle();
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->lastDrawn().page, 1);
    EXPECT_NE(drawn(QStringLiteral("Fila 1 de la página 1")), nullptr);
    // The page combo holds one entry per page, numbered from 1, so 7 pages give entries "1" to
    // "7".
    EXPECT_EQ(ePag()->count(), 7);
    EXPECT_EQ(ePag()->itemText(6), "7");
    EXPECT_EQ(status(), "page: 1 of 7 zoom: 100%");

    // Cmd7 is next page: two clicks from page 1 reach page 3, and the drawn texts then hold page 3
    // only.
    test::click(cmd(7));
    test::click(cmd(7));
    EXPECT_EQ(status(), "page: 3 of 7 zoom: 100%");
    EXPECT_NE(drawn(QStringLiteral("Fila 3 de la página 3")), nullptr);
    EXPECT_EQ(drawn(QStringLiteral("Fila 3 de la página 2")), nullptr);
}

TEST_F(Preview, PageButtonsAndKeysStopAtTheEnds) {
    writeReport(3);
    settle();
    // First page, then previous page, then PageUp, all at page 1: none of them moves below the
    // first page.
    for (int i : {5, 6})
        test::click(cmd(i));
    test::pressKey(preview(), Qt::Key_PageUp);
    EXPECT_EQ(preview()->shownPage(), 1);

    test::click(cmd(8));
    EXPECT_EQ(preview()->shownPage(), 3);
    // Next page, last page and PageDown at page 3 of 3 each leave the third page shown and drawn.
    for (int i : {7, 8})
        test::click(cmd(i));
    test::pressKey(preview(), Qt::Key_PageDown);
    EXPECT_EQ(preview()->shownPage(), 3);
    EXPECT_EQ(preview()->lastDrawn().page, 3);

    test::pressKey(preview(), Qt::Key_PageUp);
    EXPECT_EQ(preview()->shownPage(), 2);
    test::click(cmd(5));
    EXPECT_EQ(preview()->shownPage(), 1);
    test::pressKey(preview(), Qt::Key_PageDown);
    EXPECT_EQ(status(), "page: 2 of 3 zoom: 100%");
}

TEST_F(Preview, ZoomStopsAtItsEnds) {
    writeReport(1);
    settle();
    ASSERT_EQ(zVal()->count(), 8);
    EXPECT_EQ(zVal()->currentText(), "100");
    // Four zoom-in steps take 100 to 200, the last of the eight entries, so one more click or
    // keypad plus changes nothing.
    for (int i = 0; i < 4; ++i)
        test::click(cmd(1));
    EXPECT_EQ(zVal()->currentText(), "200");
    test::click(cmd(1));
    keypad(Qt::Key_Plus);
    EXPECT_EQ(zVal()->currentText(), "200");
    EXPECT_EQ(status(), "page: 1 of 1 zoom: 200%");

    // Six steps down from the last entry reach the second one, 50; one more reaches 25, the first,
    // where zoom out stops.
    for (int i = 0; i < 6; ++i)
        keypad(Qt::Key_Minus);
    EXPECT_EQ(zVal()->currentText(), "50");
    test::click(cmd(2));
    EXPECT_EQ(zVal()->currentText(), "25");
    test::click(cmd(2));
    keypad(Qt::Key_Minus);
    EXPECT_EQ(zVal()->currentText(), "25");
    EXPECT_EQ(status(), "page: 1 of 1 zoom: 25%");
}

TEST_F(Preview, FontsFollowTheZoomWhilePositionsStayInPageTwips) {
    writeReport(1);
    settle();
    const QString header = PageHeader(state.company->name(), 1);
    const DrawnText* fecha = drawn(QStringLiteral("Fecha"));
    ASSERT_NE(fecha, nullptr);
    // Taken at 100%, where the font scale is 1, so the 14 points are the size the report asked
    // for.
    EXPECT_DOUBLE_EQ(fecha->pointSize, 14);
    EXPECT_TRUE(fecha->bold);
    // Position in page twips as the report placed it; it does not change with the zoom.
    EXPECT_NEAR(fecha->x, 1134, 0.01);
    EXPECT_NEAR(fecha->y, 850.5, 0.01);

    for (int zoomIndex : {1, 0, 7}) { // 50, 25 and 200
        // The zoom combo is disabled for the user, so the test sets its index directly and clicks
        // refresh (Cmd0) to redraw at that zoom.
        zVal()->setCurrentIndex(zoomIndex);
        test::click(cmd(0));
        const double factor = zVal()->currentText().toDouble() / 100;
        SCOPED_TRACE(zVal()->currentText().toStdString());
        EXPECT_FLOAT_EQ(preview()->fontScale(), float(factor));
        const DrawnText* right = drawn(header);
        ASSERT_NE(right, nullptr);
        // The header's 8 points are multiplied by the zoom: 4 at 50%, 2 at 25%, 16 at 200%.
        EXPECT_NEAR(right->pointSize, 8 * factor, 1e-6);
        // The header's right edge, x plus width, stays at 10206 twips at every zoom, so its width
        // is measured in page twips too; the width above 500 shows it is not empty.
        EXPECT_NEAR(right->x + right->width, 10206, 0.01);
        EXPECT_NEAR(right->y, 311.85, 0.01);
        EXPECT_GT(right->width, 500);
    }
}

TEST_F(Preview, ScrollBarsReachAsFarAsThePageIsLarger) {
    writeReport(1);
    settle();
    // At 25% the whole page fits the view, so both bars have a range of 0 to 0 and cannot scroll.
    zVal()->setCurrentIndex(0); // 25: the page fits
    test::click(cmd(0));
    for (QScrollBar* bar : {hBar(), vBar()}) {
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 0);
    }

    zVal()->setCurrentIndex(7); // 200
    test::click(cmd(0));
    // The bars count in twips: at 96 dpi a pixel is 1440 / 96 = 15 twips.
    const double twipsPerPixel = 1440.0 / preview()->logicalDpiY();
    const double surface = 2 * 16839.9;
    const double barLength = vBar()->height() * twipsPerPixel;
    // The maximum is how far the doubled page overhangs the bar; with a 500-pixel bar at 96 dpi,
    // 33679.8 - 7500 gives 26180.
    const int maximum = int(std::lround(surface - barLength));
    EXPECT_EQ(vBar()->maximum(), maximum);
    EXPECT_EQ(vBar()->singleStep(), 20);
    // The page step is the bar's length scaled by maximum over surface: 7500 × 26180 / 33679.8
    // rounds to 5830 in the example above.
    EXPECT_EQ(vBar()->pageStep(), int(std::lround(barLength * maximum / surface)));
    ASSERT_GT(hBar()->maximum(), 0);

    auto* page = control<PageSurface>("Prv");
    test::pressKey(preview(), Qt::Key_End);
    EXPECT_EQ(vBar()->value(), maximum);
    // The page widget moves up by the bar's value turned back into pixels, give or take one pixel
    // of rounding.
    EXPECT_NEAR(page->y(), -maximum / twipsPerPixel, 1);
    test::pressKey(preview(), Qt::Key_Home);
    EXPECT_EQ(vBar()->value(), 0);
    test::pressKey(preview(), Qt::Key_Down);
    // Down moves a whole page step, not the single step of 20; two Ups then come back to 0, the
    // second stopping at the minimum.
    EXPECT_EQ(vBar()->value(), vBar()->pageStep());
    test::pressKey(preview(), Qt::Key_Up);
    test::pressKey(preview(), Qt::Key_Up);
    EXPECT_EQ(vBar()->value(), 0);
    for (int i = 0; i < 20; ++i)
        test::pressKey(preview(), Qt::Key_Right);
    EXPECT_EQ(hBar()->value(), hBar()->maximum());
    EXPECT_NEAR(page->x(), -hBar()->maximum() / twipsPerPixel, 1);
    test::pressKey(preview(), Qt::Key_Left);
    // Left also moves a whole page step.
    EXPECT_EQ(hBar()->value(), hBar()->maximum() - hBar()->pageStep());

    // A new page shows from its top left corner, the bars with it.
    test::pressKey(preview(), Qt::Key_Return);
    // Return is the refresh key, whose tooltip reads "refrescar (CR)".
    EXPECT_EQ(hBar()->value(), 0);
    EXPECT_EQ(page->pos(), QPoint(0, 0));

    // The wheel turns the page by half an inch a notch.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event goes to the page surface, not to a bar; a delta of -120 is one notch toward the
    // bottom.
    QApplication::sendEvent(page, &wheel);
    // From the top, one notch gives 720 twips.
    EXPECT_EQ(vBar()->value(), 720);
}

TEST_F(Preview, EscAndTheCloseButtonCloseIt) {
    writeReport(2);
    settle();
    // Esc closes the preview but leaves the spool alone: PrvLoadPages opens it again with the same
    // 2 pages.
    test::pressKey(preview(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(preview(), nullptr);
    writer().PrvLoadPages();
    settle();
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->pageCount(), 2);
    // Cmd9 is the close button.
    test::click(cmd(9));
    settle();
    EXPECT_EQ(preview(), nullptr);
}

TEST_F(Preview, ToolbarButtonsShowPicturesAndTips) {
    writeReport(1);
    settle();
    const char* tips[] = {"refrescar (CR)",         "zoom más (+)",
                          "zoom menos (-)",         "Imprimir",
                          "Seleccionar Impresora",  "Primera Pagina",
                          "Pagina Anterior (PgUp)", "Pagina Siguiente (PgDn)",
                          "Ultima Pagina",          "close"};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(cmd(i), nullptr);
        EXPECT_EQ(cmd(i)->toolTip(), QString::fromUtf8(tips[i]));
        const QImage picture = cmd(i)->icon().pixmap(24, 24).toImage();
        // An icon counts as drawn when more than 20 of its 24 × 24 pixels are more than half
        // opaque.
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                inked += qAlpha(picture.pixel(x, y)) > 128;
        EXPECT_GT(inked, 20);
    }
    EXPECT_EQ(zVal()->toolTip(), "zoom factor");
    EXPECT_EQ(ePag()->toolTip(), "select (selected) page");
    // Both combos are disabled: the zoom changes by the buttons and keys, the page by the page
    // buttons.
    EXPECT_FALSE(zVal()->isEnabled());
    EXPECT_FALSE(ePag()->isEnabled());
}

TEST_F(Preview, DrawsPicturesFillsAndLines) {
    QImage yellow(40, 40, QImage::Format_RGB32);
    yellow.fill(Qt::yellow);
    const QString picture = folder.file(QStringLiteral("cuadro.png"));
    ASSERT_TRUE(yellow.save(picture));
    // The page is fed as a command stream of "#" keywords, each followed by its arguments as
    // separate lines.
    writer().PrvReset();
    // clang-format off
    const QStringList page = {
        "#startpage",
        "#img", picture, "1134", "1134", "2268", "2268",
        "#img", folder.file(QStringLiteral("no_existe.png")), "4536", "1134", "2268", "2268",
        "#fill", "0", "#color", "255", "#line", "1134", "4536", "3402", "6804", "", "B",
        "#line", "4536", "4536", "6804", "6804", "65280", "",
        "#line", "1134", "9072", "10206", "9072", "", "",
        "#color", "16711680",
        "#fill", "2", "#line", "1134", "10000", "2268", "11000", "", "B",
        "#fill", "3", "#line", "2500", "10000", "3600", "11000", "", "B",
        "#fill", "4", "#line", "3900", "10000", "5000", "11000", "", "B",
        "#fill", "5", "#line", "5300", "10000", "6400", "11000", "", "B",
        "#fill", "6", "#line", "6700", "10000", "7800", "11000", "", "B",
        "#fill", "7", "#line", "8100", "10000", "9200", "11000", "", "B",
        "#fill", "1", "#line", "9500", "10000", "10600", "11000", "", "B",
        "#endpage"};
    // clang-format on
    for (const QString& line : page)
        writer().PrvWriteLine(line);
    writer().PrvLoadPages();
    settle();
    ASSERT_NE(preview(), nullptr);
    const DrawnPage& drawn = preview()->lastDrawn();
    // The picture whose file does not exist is not counted, so one picture is drawn for the two
    // "#img" commands.
    EXPECT_EQ(drawn.pictures, 1);
    EXPECT_EQ(drawn.rectangles, 9);
    EXPECT_EQ(drawn.lines, 1);

    const QImage image = surface();
    // k turns page twips into image pixels, so the colour probes below can be given in twips.
    const double k = image.width() / PageWidthTwips;
    auto at = [&](double x, double y) { return QColor(image.pixel(int(x * k), int(y * k))); };
    EXPECT_EQ(at(1701, 1701), QColor(Qt::yellow));
    EXPECT_EQ(at(5670, 1701), QColor(Qt::white)); // the missing picture
    EXPECT_EQ(at(2268, 5670), QColor(Qt::red));   // colour 255, solid
    EXPECT_EQ(at(5670, 5670), QColor(Qt::green)); // filled in colour 65280
    EXPECT_EQ(at(5670, 9072), QColor(Qt::black)); // the straight line
    // Hatched interiors hold some blue and some white; the transparent one none.
    auto blue = [&](double x1, double x2) {
        int count = 0;
        // Two pixels are left out on each side so the box outlines are not counted, only the
        // interiors.
        for (int x = int(x1 * k) + 2; x < int(x2 * k) - 2; ++x)
            for (int y = int(10000 * k) + 2; y < int(11000 * k) - 2; ++y)
                count += QColor(image.pixel(x, y)) == QColor(Qt::blue);
        return count;
    };
    // The pixel count of the probed square; a hatched interior must be between a twentieth and
    // three quarters blue, so neither empty nor solid.
    const int area = int(1000 * k - 4) * int(1000 * k - 4);
    for (double x : {1134.0, 2500.0, 3900.0, 5300.0, 6700.0, 8100.0}) {
        SCOPED_TRACE(x);
        EXPECT_GT(blue(x, x + 1100), area / 20);
        EXPECT_LT(blue(x, x + 1100), area * 3 / 4);
    }
    // Fill 1 leaves the inside transparent, so this box holds no blue at all.
    EXPECT_EQ(blue(9500, 10600), 0);
}

TEST_F(Preview, ANewReportListsOnlyItsOwnPages) {
    writeReport(5);
    settle();
    // The second report replaces the first in the open preview: its page list and status show 2
    // pages, not 5.
    writeReport(2);
    settle();
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(ePag()->count(), 2);
    EXPECT_EQ(status(), "page: 1 of 2 zoom: 100%");
}
