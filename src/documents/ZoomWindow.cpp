#include "documents/ZoomWindow.h"

#include "documents/PictureBox.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace hacendo::documents {

namespace {

constexpr int BoxTwips = 6135;      // the white picture box, and the window's inner area
constexpr double StartWidth = 5055; // the image's size when the window first opens
constexpr double StartHeight = 5415;
constexpr double Step = 0.005;       // each pass of the zoom grows or shrinks by 0.5 %
constexpr double Smallest = 25;      // shrinking stops when a side reaches this
constexpr int ScrollMaximum = 32767; // the longest range a scroll bar takes
constexpr int ZoomPassMs = 10;

int px(double twips) {
    return widgets::TwipsToPixels(int(std::lround(twips)));
}

// Where the scroll bars go for an image of the given size in an area of W x H twips.
struct BarLayout {
    double hTop, vLeft, vHeight;
    double hMax, vMax;
};

BarLayout barLayout(double width, double height, double W, double H, double barHeight,
                    double barWidth) {
    BarLayout b;
    // The horizontal bar shows along the bottom when the image is wider than the area;
    // otherwise it waits just below it, out of sight.
    b.hTop = width > W ? H - barHeight : H;
    if (height > b.hTop) {
        b.vLeft = W - barWidth;
        if (width > b.vLeft)
            b.hTop = H - barHeight;
    } else {
        b.vLeft = W; // just right of the area, out of sight
    }
    b.vHeight = b.hTop > 0 ? b.hTop : H;
    b.hMax = width - b.vLeft;
    b.vMax = height - b.hTop;
    return b;
}

// The same for the scroll bars of a window's inner area, measured as they are drawn.
BarLayout barLayout(const QWidget* view, const QScrollBar* h, const QScrollBar* v, double width,
                    double height) {
    return barLayout(width, height, widgets::PixelsToTwips(view->width()),
                     widgets::PixelsToTwips(view->height()),
                     widgets::PixelsToTwips(h->sizeHint().height()),
                     widgets::PixelsToTwips(v->sizeHint().width()));
}

bool fitsScrollBar(double maximum) {
    return maximum <= ScrollMaximum && maximum >= -32768;
}

} // namespace

ZoomWindow::ZoomWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("frmzoom"), QStringLiteral("Zoom")), m_width(StartWidth),
      m_height(StartHeight) {
    m_view = new QWidget(this);
    m_view->setFixedSize(px(BoxTwips), px(BoxTwips));

    m_picture1 = new QWidget(m_view);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setGeometry(0, 0, px(BoxTwips), px(BoxTwips));
    m_picture1->setAutoFillBackground(true);
    QPalette white = m_picture1->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_picture1->setPalette(white);

    m_image1 = new PictureBox(m_picture1);
    m_image1->setObjectName(QStringLiteral("Image1"));

    m_hScroll1 = new QScrollBar(Qt::Horizontal, m_view);
    m_hScroll1->setObjectName(QStringLiteral("HScroll1"));
    m_vScroll1 = new QScrollBar(Qt::Vertical, m_view);
    m_vScroll1->setObjectName(QStringLiteral("VScroll1"));
    connect(m_hScroll1, &QScrollBar::valueChanged, this, [this](int value) {
        m_left = -value;
        placeImage();
    });
    connect(m_vScroll1, &QScrollBar::valueChanged, this, [this](int value) {
        m_top = -value;
        placeImage();
    });

    m_zoomIn = new QPushButton(QStringLiteral("Zoom +"), this);
    m_zoomIn->setObjectName(QStringLiteral("Command1(0)"));
    m_zoomOut = new QPushButton(QStringLiteral("Zoom -"), this);
    m_zoomOut->setObjectName(QStringLiteral("Command1(1)"));
    m_command2 = new QPushButton(QStringLiteral("&Salir"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    for (int index : {0, 1}) {
        QPushButton* button = index == 0 ? m_zoomIn : m_zoomOut;
        connect(button, &QPushButton::pressed, this, [this, index] { startZoom(index); });
        connect(button, &QPushButton::released, this, &ZoomWindow::stopZoom);
    }
    connect(m_command2, &QPushButton::clicked, this, &ChildWindow::unload);

    // The zoom goes on step by step while the button is down; the window keeps answering
    // between steps, which is how the release is seen.
    m_zoomTimer.setInterval(ZoomPassMs);
    connect(&m_zoomTimer, &QTimer::timeout, this, [this] {
        if (!zoomStep(m_zoomIndex))
            stopZoom();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_zoomIn);
    buttons->addWidget(m_zoomOut);
    buttons->addStretch();
    buttons->addWidget(m_command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);

    placeImage();
    layOutScrollBars();
}

void ZoomWindow::setPicture(const QString& path) {
    if (!m_image1->load(path))
        return;
    // The picture takes its own proportions within the size shown now, and keeps them as it
    // zooms.
    const QSize size = m_image1->image().size();
    if (size.width() > 0 && size.height() > 0) {
        const double scale = std::min(m_width / size.width(), m_height / size.height());
        m_width = size.width() * scale;
        m_height = size.height() * scale;
        m_left = m_top = 0;
        placeImage();
        layOutScrollBars();
    }
}

void ZoomWindow::placeImage() {
    m_image1->setGeometry(px(m_left), px(m_top), std::max(px(m_width), 1),
                          std::max(px(m_height), 1));
}

void ZoomWindow::startZoom(int index) {
    m_zoomIndex = index;
    m_zooming = true;
    if (zoomStep(index))
        m_zoomTimer.start();
    else
        stopZoom();
}

void ZoomWindow::stopZoom() {
    const bool wasZooming = m_zooming;
    m_zooming = false;
    m_zoomTimer.stop();
    if (wasZooming)
        layOutScrollBars();
}

bool ZoomWindow::zoomStep(int index) {
    if (index == 1 && (m_height <= Smallest || m_width <= Smallest))
        return false;
    const double factor = index == 0 ? 1 + Step : 1 - Step;
    const double width = m_width * factor, height = m_height * factor;
    if (index == 0) {
        // Growing stops at the size the scroll bars can still reach across.
        const BarLayout b = barLayout(m_view, m_hScroll1, m_vScroll1, width, height);
        if (!fitsScrollBar(b.hMax) || !fitsScrollBar(b.vMax)) {
            m_zooming = false;
            m_zoomTimer.stop();
            m_left = m_top = 0;
            placeImage();
            layOutScrollBars();
            m_env.messages.message(this, QStringLiteral("No se puede hacer más grande"),
                                   QStringLiteral("Desbordamiento"), widgets::Icon::Critical);
            return false;
        }
    }
    m_left = m_top = 0;
    m_width = width;
    m_height = height;
    placeImage();
    return true;
}

bool ZoomWindow::layOutScrollBars() {
    const BarLayout b = barLayout(m_view, m_hScroll1, m_vScroll1, m_width, m_height);
    m_hScroll1->setGeometry(0, px(b.hTop), m_view->width(), m_hScroll1->sizeHint().height());
    m_vScroll1->setGeometry(px(b.vLeft), 0, m_vScroll1->sizeHint().width(), px(b.vHeight));
    if (!fitsScrollBar(b.hMax) || !fitsScrollBar(b.vMax)) {
        m_env.messages.message(this, QStringLiteral("No se puede hacer más grande"),
                               QStringLiteral("Desbordamiento"), widgets::Icon::Critical);
        return false;
    }
    const auto setRange = [](QScrollBar* bar, double maximum) {
        const int max = int(std::lround(maximum));
        const QSignalBlocker quiet(bar);
        bar->setRange(0, std::max(max, 0));
        bar->setValue(0);
        bar->setSingleStep(std::abs(max / 16) + 1);
        bar->setPageStep(std::abs(max / 4) + 1);
    };
    setRange(m_hScroll1, b.hMax);
    setRange(m_vScroll1, b.vMax);
    m_hScroll1->raise();
    m_vScroll1->raise();
    return true;
}

} // namespace hacendo::documents
