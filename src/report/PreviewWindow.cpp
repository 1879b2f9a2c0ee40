/*
 * Shows one page of the current report at a chosen zoom, with a toolbar, a page combo, scroll bars
 * and a status line. showPage works out the page surface's size in screen twips from the zoom and
 * calls renderPage, which takes the page's lines from the report context's spool, draws them with
 * DrawPage into an image and places it inside the view. The scroll bars count screen twips and
 * only move the surface. While a report is written, listPages receives the page numbers with the
 * spool's generation, and drawSoon puts the drawing off until the event loop runs. Keys pressed in
 * any child pass through eventFilter to handleKey.
 */
#include "report/PreviewWindow.h"

#include "report/PreviewIcons.h"
#include "report/PrintDialog.h"
#include "report/ReportContext.h"
#include "report/ReportWriter.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

namespace hacendo::report {

namespace {

// The toolbar, Cmd(0) to Cmd(9): each button's tooltip and action.
struct Tool {
    const char* tooltip;
    void (PreviewWindow::*action)();
};
// Index i is button Cmd(i), with PreviewIcon(i) as its picture, so this order must match the
// icons.
const Tool Tools[10] = {{"refrescar (CR)", &PreviewWindow::showPage},
                        {"zoom más (+)", &PreviewWindow::zoomIn},
                        {"zoom menos (-)", &PreviewWindow::zoomOut},
                        {"Imprimir", &PreviewWindow::openPrintDialog},
                        {"Seleccionar Impresora", &PreviewWindow::choosePrinter},
                        {"Primera Pagina", &PreviewWindow::firstPage},
                        {"Pagina Anterior (PgUp)", &PreviewWindow::previousPage},
                        {"Pagina Siguiente (PgDn)", &PreviewWindow::nextPage},
                        {"Ultima Pagina", &PreviewWindow::lastPage},
                        {"close", &PreviewWindow::unload}};

// The fourth of 25, 50, 75, 100 and so on, so the preview opens at 100%.
constexpr int ZoomStart = 3; // "100"

} // namespace

PageSurface::PageSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Prv"));
    // paintEvent covers every pixel: the base colour, or the image, whose size the surface takes
    // in renderPage. So Qt need not clear the surface first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageSurface::setImage(QImage image) {
    m_image = std::move(image);
    update();
}

void PageSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_image.isNull())
        painter.fillRect(rect(), palette().color(QPalette::Base));
    else
        painter.drawImage(0, 0, m_image);
}

PreviewWindow::PreviewWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("PrnPRV"), QStringLiteral("Vista Preliminar")) {
    // Strong focus, so the window itself receives keys that no child takes.
    setFocusPolicy(Qt::StrongFocus);

    m_bBar = new QWidget(this);
    m_bBar->setObjectName(QStringLiteral("bBar"));
    auto* tools = new QHBoxLayout(m_bBar);
    tools->setContentsMargins(4, 2, 4, 2);
    tools->setSpacing(1);
    for (int i = 0; i < 10; ++i) {
        auto* button = new QToolButton(m_bBar);
        button->setObjectName(QStringLiteral("Cmd%1").arg(i));
        button->setIcon(PreviewIcon(i));
        button->setIconSize(QSize(24, 24));
        button->setAutoRaise(true);
        button->setToolTip(QString::fromUtf8(Tools[i].tooltip));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, Tools[i].action);
        m_cmd[i] = button;
        tools->addWidget(button);
        // Gaps after the zoom buttons, the printer buttons and the page buttons.
        if (i == 2 || i == 4 || i == 8)
            tools->addSpacing(10);
    }
    m_zVal = new QComboBox(m_bBar);
    m_zVal->setObjectName(QStringLiteral("zVal"));
    // Eight zoom steps, 25 to 200.
    for (int z = 25; z <= 200; z += 25)
        m_zVal->addItem(QString::number(z));
    m_zVal->setCurrentIndex(ZoomStart);
    m_zVal->setToolTip(QStringLiteral("zoom factor"));
    m_zVal->setEnabled(false);
    m_ePag = new QComboBox(m_bBar);
    m_ePag->setObjectName(QStringLiteral("ePag"));
    m_ePag->setToolTip(QStringLiteral("select (selected) page"));
    m_ePag->setMinimumContentsLength(5);
    m_ePag->setEnabled(false);
    tools->addSpacing(10);
    tools->addWidget(m_zVal);
    tools->addWidget(m_ePag);
    tools->addSpacing(10);
    // The report as a PDF file, page for page as it is printed.
    auto* exportButton = new QToolButton(m_bBar);
    exportButton->setObjectName(QStringLiteral("Exportar"));
    exportButton->setText(QStringLiteral("Exportar..."));
    exportButton->setToolTip(QStringLiteral("Exportar a PDF (Ctrl+E)"));
    exportButton->setAutoRaise(true);
    exportButton->setFocusPolicy(Qt::NoFocus);
    connect(exportButton, &QToolButton::clicked, this, &PreviewWindow::exportPdf);
    tools->addWidget(exportButton);
    tools->addStretch();

    // The visible area: the page surface moves inside it as the bars scroll.
    m_view = new QWidget(this);
    m_view->setObjectName(QStringLiteral("PrvArea"));
    m_view->setAutoFillBackground(true);
    QPalette area = m_view->palette();
    area.setColor(QPalette::Window, area.color(QPalette::Mid));
    m_view->setPalette(area);
    m_view->setMinimumSize(200, 150);
    // The view's resizes recompute the bar ranges, and wheel turns over it scroll the page.
    m_view->installEventFilter(this);
    m_prv = new PageSurface(m_view);

    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_hBar->setObjectName(QStringLiteral("hBar"));
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_vBar->setObjectName(QStringLiteral("vBar"));
    for (QScrollBar* bar : {m_hBar, m_vBar}) {
        // No range until a page is drawn.
        bar->setRange(0, 0);
        bar->setFocusPolicy(Qt::NoFocus);
    }
    // Scrolling only moves the surface; the page is not drawn again.
    connect(m_hBar, &QScrollBar::valueChanged, this, &PreviewWindow::followScrollBars);
    connect(m_vBar, &QScrollBar::valueChanged, this, &PreviewWindow::followScrollBars);

    m_sBar = new QLabel(this);
    m_sBar->setObjectName(QStringLiteral("sBar"));
    m_sBar->setContentsMargins(6, 2, 6, 2);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_bBar, 0, 0, 1, 2);
    grid->addWidget(m_view, 1, 0);
    grid->addWidget(m_vBar, 1, 1);
    grid->addWidget(m_hBar, 2, 0);
    grid->addWidget(m_sBar, 3, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);

    // The window sees the keys of its table before its controls do.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    showStatus();
}

QSize PreviewWindow::sizeHint() const {
    const QSize area = m_env.workspace.area()->viewport()->size();
    // Nine tenths of the work area, but never less than 480 by 360.
    return QSize(std::max(480, int(area.width() * 0.9)), std::max(360, int(area.height() * 0.9)));
}

void PreviewWindow::showEvent(QShowEvent* event) {
    // m_placed is set only once the window sits in a sub-window, so placing waits until the work
    // area holds it.
    if (!m_placed) {
        // Nine tenths of the work area, centred in it, and free to be resized.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            m_placed = true;
            const QSize area = m_env.workspace.area()->viewport()->size();
            sub->setMinimumSize(320, 240);
            // The maximum is lifted, so the sub-window can be resized freely.
            sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            const QSize size(int(area.width() * 0.9), int(area.height() * 0.9));
            sub->resize(size);
            sub->move((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
        }
    }
    ChildWindow::showEvent(event);
}

void PreviewWindow::activated() {
    showPage();
}

int PreviewWindow::shownPage() const {
    // The page number is read from the combo's text, and is 0 while the list is empty.
    return m_ePag->count() == 0 ? 0 : int(std::lround(PrvParseNumber(m_ePag->currentText())));
}

int PreviewWindow::pageCount() const {
    return m_ePag->count();
}

int PreviewWindow::zoom() const {
    return m_zVal->currentText().toInt();
}

double PreviewWindow::pixelsPerTwipX() const {
    // At 96 dpi this is 96/1440, so one pixel covers 15 twips.
    return m_prv->logicalDpiX() / 1440.0;
}

double PreviewWindow::pixelsPerTwipY() const {
    return m_prv->logicalDpiY() / 1440.0;
}

void PreviewWindow::showPage() {
    const double z = zoom() / 100.0;
    // The surface size in screen twips: at 50% zoom, 5953.5 by 8419.95.
    m_surfaceWidth = z * PageWidthTwips;
    m_surfaceHeight = z * PageHeightTwips;
    // This ratio equals the zoom factor, so 150% scales fonts by 1.5.
    m_fontScale = float(m_surfaceHeight / PageHeightTwips);
    // The page comes back to its top left corner; the bars follow it.
    const QSignalBlocker h(m_hBar);
    const QSignalBlocker v(m_vBar);
    m_hBar->setValue(0);
    m_vBar->setValue(0);
    renderPage(0, 0);
}

void PreviewWindow::followScrollBars() {
    m_prv->move(-int(std::lround(m_hBar->value() * pixelsPerTwipX())),
                -int(std::lround(m_vBar->value() * pixelsPerTwipY())));
}

void PreviewWindow::renderPage(double h, double v) {
    // This drawing fulfils any one that drawSoon has queued.
    m_drawPending = false;
    const double dpiX = m_prv->logicalDpiX();
    const double dpiY = m_prv->logicalDpiY();
    // At 100% on a 96 dpi screen: 11907 x 96 / 1440 rounds to 794, and 16839.9 x 96 / 1440 rounds
    // to 1123 pixels.
    const QSize size(int(std::lround(m_surfaceWidth * dpiX / 1440.0)),
                     int(std::lround(m_surfaceHeight * dpiY / 1440.0)));
    const double ratio = devicePixelRatioF();
    // The image is made at the device pixel ratio, so its logical size stays the same while dense
    // screens get a sharp page.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Dots per metre set to the screen's dpi, so text in points measured and drawn on the image
    // comes out at screen size.
    image.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
    image.fill(palette().color(QPalette::Base));

    const int page = shownPage();
    m_drawn = DrawnPage();
    if (page > 0) {
        const QStringList lines = ReportContext::of(m_env).spool().pageLines(page);
        QPainter painter(&image);
        Canvas canvas;
        // Units are logical pixels per twip: about 0.0667 at 100% on a 96 dpi screen.
        canvas.unitsPerTwip = size.width() / PageWidthTwips;
        canvas.fontScale = m_fontScale;
        // Lines are one pixel wide at every zoom.
        canvas.lineWidth = 1.0;
        m_drawn = DrawPage(painter, canvas, lines, page);
    }
    // True only when a real page was drawn, which drawPending relies on.
    m_pageDrawn = page > 0;
    m_prv->setImage(std::move(image));
    m_prv->resize(size);
    // h and v are scroll offsets in screen twips; showPage passes 0, 0.
    m_prv->move(-int(std::lround(h * dpiX / 1440.0)), -int(std::lround(v * dpiY / 1440.0)));
    setBarRanges();
    showStatus();
}

void PreviewWindow::setBarRanges() {
    // In screen twips: a bar reaches as far as the page is longer than the bar.
    auto set = [](QScrollBar* bar, double surface, double barLength) {
        // For example, a page 11907 twips wide behind a bar of 9000 gives a maximum of 2907 and a
        // page step of 9000 x 2907 / 11907, about 2197.
        if (surface > barLength) {
            const int maximum = int(std::lround(surface - barLength));
            bar->setRange(0, maximum);
            // One arrow step is 20 twips.
            bar->setSingleStep(20);
            bar->setPageStep(int(std::lround(barLength * maximum / surface)));
        } else {
            bar->setRange(0, 0);
        }
    };
    set(m_hBar, m_surfaceWidth, m_hBar->width() / pixelsPerTwipX());
    set(m_vBar, m_surfaceHeight, m_vBar->height() / pixelsPerTwipY());
}

void PreviewWindow::showStatus() {
    m_sBar->setText(QStringLiteral("page: %1 of %2 zoom: %3%")
                        .arg(m_ePag->currentText())
                        .arg(m_ePag->count())
                        .arg(m_zVal->currentText()));
}

void PreviewWindow::listPages(const QList<int>& pages, quint64 generation) {
    // A new generation, or fewer pages than are already listed, starts the list again. Otherwise
    // only the new pages are appended: with 3 listed and 5 given, pages[3] and pages[4] are added.
    if (generation != m_generation || m_ePag->count() > pages.size()) {
        m_ePag->clear();
        m_generation = generation;
        m_pageDrawn = false;
    }
    QStringList added;
    added.reserve(pages.size() - m_ePag->count());
    for (qsizetype i = m_ePag->count(); i < pages.size(); ++i)
        added.append(QString::number(pages[i]));
    m_ePag->addItems(added);
    // The selection goes back to the first page; if it was elsewhere, that page has not been drawn
    // yet.
    if (m_ePag->currentIndex() != 0)
        m_pageDrawn = false;
    m_ePag->setCurrentIndex(0);
    drawSoon();
}

void PreviewWindow::drawSoon() {
    // The report is still being written: page 1 is drawn once its handler has returned.
    if (m_drawPending)
        return;
    m_drawPending = true;
    // A zero timer runs after the current handler returns.
    QTimer::singleShot(0, this, [this] { drawPending(); });
}

void PreviewWindow::drawPending() {
    // A renderPage or unloading in the meantime has cleared the flag, and this call then does
    // nothing.
    if (!m_drawPending)
        return;
    // A page once ended never changes until the spool starts over: one already drawn while
    // the report was written stays as it is, only the page count grows.
    if (m_pageDrawn) {
        m_drawPending = false;
        showStatus();
    } else {
        showPage();
    }
}

void PreviewWindow::selectPage(int index) {
    m_ePag->setCurrentIndex(index);
    showPage();
}

void PreviewWindow::selectZoom(int index) {
    m_zVal->setCurrentIndex(index);
    showPage();
}

void PreviewWindow::zoomIn() {
    // At either end of the zoom list nothing happens; the page buttons below behave the same way
    // at the ends of the page list.
    if (m_zVal->currentIndex() < m_zVal->count() - 1)
        selectZoom(m_zVal->currentIndex() + 1);
}

void PreviewWindow::zoomOut() {
    if (m_zVal->currentIndex() > 0)
        selectZoom(m_zVal->currentIndex() - 1);
}

void PreviewWindow::openPrintDialog() {
    m_env.workspace.open<PrintDialog>(m_env);
}

void PreviewWindow::choosePrinter() {
    ReportContext::of(m_env).choosePrinter(this);
}

void PreviewWindow::exportPdf() {
    ReportContext::of(m_env).exportPdf(this);
}

void PreviewWindow::firstPage() {
    if (m_ePag->currentIndex() > 0)
        selectPage(0);
}

void PreviewWindow::previousPage() {
    if (m_ePag->currentIndex() > 0)
        selectPage(m_ePag->currentIndex() - 1);
}

void PreviewWindow::nextPage() {
    if (m_ePag->currentIndex() < m_ePag->count() - 1)
        selectPage(m_ePag->currentIndex() + 1);
}

void PreviewWindow::lastPage() {
    if (m_ePag->currentIndex() < m_ePag->count() - 1)
        selectPage(m_ePag->count() - 1);
}

bool PreviewWindow::handleKey(int key) {
    // Moves one page step of the bar, held within its range.
    auto step = [](QScrollBar* bar, int sign) {
        bar->setValue(
            std::clamp(bar->value() + sign * bar->pageStep(), bar->minimum(), bar->maximum()));
    };
    switch (key) {
    case Qt::Key_Escape:
        unload();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        showPage();
        return true;
    case Qt::Key_PageUp:
        previousPage();
        return true;
    case Qt::Key_PageDown:
        nextPage();
        return true;
    case Qt::Key_Plus:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    case Qt::Key_Home:
        // Home and End move only up and down: to the top or the bottom of the page.
        m_vBar->setValue(m_vBar->minimum());
        return true;
    case Qt::Key_End:
        m_vBar->setValue(m_vBar->maximum());
        return true;
    case Qt::Key_Up:
        step(m_vBar, -1);
        return true;
    case Qt::Key_Down:
        step(m_vBar, 1);
        return true;
    case Qt::Key_Left:
        step(m_hBar, -1);
        return true;
    case Qt::Key_Right:
        step(m_hBar, 1);
        return true;
    default:
        return false;
    }
}

bool PreviewWindow::isExportKey(const QKeyEvent* event) {
    // Ctrl+E is recognised even when other modifier keys are also held.
    return event->key() == Qt::Key_E && (event->modifiers() & Qt::ControlModifier);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    if (isExportKey(event))
        exportPdf();
    else if (!handleKey(event->key()))
        ChildWindow::keyPressEvent(event);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // A resize of the view recomputes the bar ranges once a page size is known, and is still
    // passed on to the view.
    if (watched == m_view && event->type() == QEvent::Resize) {
        if (m_surfaceWidth > 0)
            setBarRanges();
        return false;
    }
    // Keys typed in any child are tried as preview commands first, and keys not handled reach the
    // child. The window's own keys arrive through keyPressEvent instead.
    if (event->type() == QEvent::KeyPress && watched != this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isExportKey(key)) {
            exportPdf();
            return true;
        }
        return handleKey(key->key());
    }
    if (event->type() == QEvent::Wheel) {
        // A notch of the wheel moves the page half an inch; with Shift, sideways.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QPoint delta = wheel->angleDelta();
        if (wheel->modifiers() & Qt::ShiftModifier)
            delta = QPoint(delta.y(), delta.x());
        // 120 units of angle make one notch, which becomes 720 twips (half an inch): a notch down,
        // delta -120, adds 720.
        m_vBar->setValue(m_vBar->value() - delta.y() * 720 / 120);
        m_hBar->setValue(m_hBar->value() - delta.x() * 720 / 120);
        // The wheel is taken over every watched widget, so over a combo box it scrolls the page
        // instead of changing the combo's value.
        return true;
    }
    return ChildWindow::eventFilter(watched, event);
}

void PreviewWindow::unloading() {
    // A drawPending still queued finds the flag cleared and draws nothing.
    m_drawPending = false;
    ReportContext::of(m_env).returnFrom(this);
}

} // namespace hacendo::report
