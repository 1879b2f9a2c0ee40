/*
 * Drives the zoom window through a fixture that opens it in the workspace, looks up its two scroll
 * bars by object name and takes their parent as the view they must fit inside. The tests call
 * zoomStep with 0 to grow the image and 1 to shrink it, and read the result in twips through
 * imageTwips. Growing and shrinking each run until zoomStep returns false. Before the bars are
 * checked, the test that grows the image places them by calling layOutScrollBars.
 */
#include "WindowFixture.h"

#include "documents/PictureBox.h"
#include "documents/ZoomWindow.h"
#include "widgets/Grid.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::documents;

namespace {

class Zoom : public test::WindowFixture {
protected:
    Zoom() {
        window = workspace->open<ZoomWindow>(env);
        test::settle();
        hScroll = window->findChild<QScrollBar*>(QStringLiteral("HScroll1"));
        vScroll = window->findChild<QScrollBar*>(QStringLiteral("VScroll1"));
        // The view is the horizontal bar's parent, so inSight compares each bar's geometry in that
        // parent's own coordinates.
        view = hScroll->parentWidget();
    }

    // A scroll bar is in sight when it lies inside the window's inner area.
    bool inSight(const QScrollBar* bar) const { return view->rect().intersects(bar->geometry()); }

    // Looked up once in the constructor and used by every test.
    ZoomWindow* window;
    QScrollBar* hScroll;
    QScrollBar* vScroll;
    QWidget* view;
};

TEST_F(Zoom, ItOpensWithTheImageAtTheCornerAndNoScrollBars) {
    EXPECT_EQ(window->windowTitle(), u"Zoom");
    // A fresh window shows the image at 5055 by 5415 twips from the origin, small enough that
    // neither bar is needed.
    EXPECT_EQ(window->imageTwips(), QRectF(0, 0, 5055, 5415));
    EXPECT_FALSE(inSight(hScroll));
    EXPECT_FALSE(inSight(vScroll));
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->text(), u"Zoom +");
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("Command1(1)"))->text(), u"Zoom -");
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("Command2"))->text(), u"&Salir");
}

TEST_F(Zoom, ShrinkingStopsByItselfAtTwentyFiveTwips) {
    int steps = 0;
    while (window->zoomStep(1))
        ++steps;
    const QRectF image = window->imageTwips();
    // Going from a 5055-twip side down to 25 in over a thousand steps means each step shrinks the
    // image by well under one percent. The bounds below put the stop within half a percent under
    // 25, and no message is shown for it.
    EXPECT_GT(steps, 1000);
    EXPECT_LE(std::min(image.width(), image.height()), 25);
    EXPECT_GT(std::min(image.width(), image.height()), 25 * 0.995);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Zoom, AGrownImageGetsScrollBarsThatMoveIt) {
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(window->zoomStep(0));
    const QRectF image = window->imageTwips();
    // Sixty steps of 1.005 each: 5055 × 1.005^60 ≈ 6818 twips wide.
    EXPECT_NEAR(image.width(), 5055 * std::pow(1.005, 60), 0.01);
    ASSERT_TRUE(window->layOutScrollBars());
    EXPECT_TRUE(inSight(hScroll));
    EXPECT_TRUE(inSight(vScroll));
    EXPECT_EQ(hScroll->geometry().bottom(), view->rect().bottom());
    EXPECT_EQ(vScroll->geometry().right(), view->rect().right());
    // Bar positions are in pixels; converted to twips they give the span the view shows, so each
    // maximum is the image size less that span, within 20 twips.
    const double vLeft = widgets::PixelsToTwips(vScroll->x());
    const double hTop = widgets::PixelsToTwips(hScroll->y());
    EXPECT_NEAR(hScroll->maximum(), image.width() - vLeft, 20);
    EXPECT_NEAR(vScroll->maximum(), image.height() - hTop, 20);
    // Both steps come from the maximum by integer division: a maximum of 3200 gives a single step
    // of 201 and a page step of 801.
    EXPECT_EQ(hScroll->singleStep(), hScroll->maximum() / 16 + 1);
    EXPECT_EQ(vScroll->pageStep(), vScroll->maximum() / 4 + 1);

    hScroll->setValue(300);
    vScroll->setValue(200);
    // Moving the bars shifts the image's corner by minus their values.
    EXPECT_EQ(window->imageTwips().topLeft(), QPointF(-300, -200));
}

TEST_F(Zoom, GrowingStopsWhereTheScrollBarsCannotReach) {
    int steps = 0;
    while (window->zoomStep(0))
        ++steps;
    // More than 300 steps are needed to grow the 5415-twip height that far, and the refused step
    // shows exactly one critical Desbordamiento message.
    EXPECT_GT(steps, 300);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.last(), u"No se puede hacer más grande");
    EXPECT_EQ(messages.shown.last().icon, widgets::Icon::Critical);
    EXPECT_EQ(messages.shown.last().title, u"Desbordamiento");
    // The taller side reached the limit; the image stays as large as the bars can serve.
    EXPECT_LE(hScroll->maximum(), 32767);
    // 32767 is the largest maximum these bars are given; the stop leaves the larger maximum within
    // one percent of it, with the image still at the origin.
    EXPECT_LE(vScroll->maximum(), 32767);
    EXPECT_GT(std::max(hScroll->maximum(), vScroll->maximum()), 32767 * 0.99);
    EXPECT_EQ(window->imageTwips().topLeft(), QPointF(0, 0));
}

TEST_F(Zoom, AZoomButtonActsWhileItIsHeldDown) {
    auto* zoomIn = window->findChild<QPushButton*>(QStringLiteral("Command1(0)"));
    // Pressing starts repeated zooming; the loop waits up to five seconds for the width to pass
    // two steps' growth.
    QTest::mousePress(zoomIn, Qt::LeftButton);
    EXPECT_TRUE(window->zooming());
    QElapsedTimer held;
    held.start();
    while (window->imageTwips().width() < 5055 * 1.005 * 1.005 && held.elapsed() < 5000)
        QTest::qWait(5);
    QTest::mouseRelease(zoomIn, Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(window->zooming());
    const double grown = window->imageTwips().width();
    // The 0.01 allows for rounding in the repeated products.
    EXPECT_GT(grown, 5055 * 1.005 * 1.005 - 0.01);
    QTest::qWait(30);
    EXPECT_EQ(window->imageTwips().width(), grown); // released: no more steps
}

TEST_F(Zoom, ANewPictureKeepsTheCurrentSize) {
    window->zoomStep(0);
    const QRectF before = window->imageTwips();
    // A file that is not there empties the picture box but leaves the zoom size alone.
    window->setPicture(folder.file(QStringLiteral("no-existe.png")));
    EXPECT_EQ(window->imageTwips(), before);
    EXPECT_TRUE(window->findChild<PictureBox*>(QStringLiteral("Image1"))->isEmpty());
}

// A picture twice as wide as it is tall is shown so, in the zoom and in the picture box,
// however far it is zoomed.
TEST_F(Zoom, APictureKeepsItsProportionsAsItIsShownAndZoomed) {
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::darkBlue);
    const QString path = folder.file(QStringLiteral("ancha.png"));
    ASSERT_TRUE(wide.save(path));
    window->setPicture(path);
    const QRectF shown = window->imageTwips();
    EXPECT_NEAR(shown.width() / shown.height(), 2.0, 0.01);
    // The 200×100 picture is fitted at 2:1 within the starting 5055-twip width.
    EXPECT_LE(shown.width(), 5055.0);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(window->zoomStep(0));
    EXPECT_NEAR(window->imageTwips().width() / window->imageTwips().height(), 2.0, 0.01);

    PictureBox box;
    box.resize(300, 300);
    ASSERT_TRUE(box.load(path));
    // The scale is the smaller of 300/200 and 300/100, which is 1.5, giving 300×150 centred at y =
    // (300−150)/2 = 75. In a 100×400 box the scale is 0.5, giving 100×50 at y = 175.
    EXPECT_EQ(box.pictureRect(), QRect(0, 75, 300, 150)); // centred, never stretched
    box.resize(100, 400);
    EXPECT_EQ(box.pictureRect(), QRect(0, 175, 100, 50));
}

} // namespace
