/*
 * Builds the print dialog's form and prints the range chosen in it. The form is a grid with the
 * page count and the from/to page combos, above four buttons and a thin progress track along the
 * bottom edge. load fills both combos from the preview's page count and decides whether the dialog
 * opens at all. print asks for confirmation, makes sure the shared ReportContext printer has
 * somewhere to go, clears the cancel flag and hands the range to printPages. printPages runs
 * PrintPages with a per-page callback that reads that flag, moves the bar and lets events run, so
 * cancel, which sets the flag, takes effect between pages.
 */
#include "report/PrintDialog.h"

#include "data/Regional.h"
#include "report/PageRenderer.h"
#include "report/PreviewWindow.h"
#include "report/ReportContext.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace hacendo::report {

namespace {

// Only makes the button with its object name and tooltip; the caller places it in a layout.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption,
                    const QString& tooltip) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tooltip);
    return button;
}

// A plain widget filled with one solid colour: autoFillBackground makes it paint its palette's
// Window colour, so the track and the bar show without any style of their own.
QWidget* Bar(QWidget* parent, const char* name, const QColor& colour) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colour);
    bar->setPalette(palette);
    return bar;
}

// The combo text is parsed as a regional number and rounded to the nearest int, for example "12"
// gives 12.
int PageNumber(const QString& text) {
    return int(std::lround(regional::Val(text)));
}

} // namespace

PrintDialog::PrintDialog(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("PrnPRN"), QStringLiteral("Print")) {
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    auto* label1 = new QLabel(QStringLiteral("Total Paginas:"), body);
    label1->setObjectName(QStringLiteral("Label1"));
    m_tPag = new QLineEdit(body);
    m_tPag->setObjectName(QStringLiteral("tPag"));
    // Read-only and without focus, so it only shows the count and the tab order skips it.
    m_tPag->setReadOnly(true);
    m_tPag->setFocusPolicy(Qt::NoFocus);
    auto* label2 = new QLabel(QStringLiteral("Desde página:"), body);
    label2->setObjectName(QStringLiteral("Label2"));
    m_sPag = new QComboBox(body);
    m_sPag->setObjectName(QStringLiteral("sPag"));
    auto* label3 = new QLabel(QStringLiteral("Hasta página:"), body);
    label3->setObjectName(QStringLiteral("Label3"));
    m_ePag = new QComboBox(body);
    m_ePag->setObjectName(QStringLiteral("ePag"));
    for (QWidget* w : {static_cast<QWidget*>(m_tPag), static_cast<QWidget*>(m_sPag),
                       static_cast<QWidget*>(m_ePag)})
        w->setMinimumWidth(90);

    // Spans both grid columns in row 3, under the three label and field rows.
    m_activePage = Button(body, "Command4", QStringLiteral("Selecionar solo pagina activa"),
                          QStringLiteral("Seleccionar pagina activa"));
    m_print = Button(body, "Command1", QStringLiteral("&Imprimir"), QStringLiteral("Imprimit"));
    m_cancel = Button(body, "Command2", QStringLiteral("&Cancelar"), QStringLiteral("Cancelar"));
    m_printer = Button(body, "Command3", QStringLiteral("Im&presora"),
                       QStringLiteral("Seleccionar impresora"));

    grid->addWidget(label1, 0, 0);
    grid->addWidget(m_tPag, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(m_sPag, 1, 1);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(m_ePag, 2, 1);
    grid->addWidget(m_activePage, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_printer);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // The progress track along the whole bottom edge, and the bar inside it.
    // The track a shade darker than the buttons, so that it shows on any style.
    m_tBar = Bar(this, "tBar", palette().color(QPalette::Button).darker(112));
    m_tBar->setFixedHeight(10);
    // The bar is a child of the track and starts at zero width; showProgress widens it from the
    // left, so its width is the share of the range already begun.
    m_pBar = Bar(m_tBar, "pBar", palette().color(QPalette::Highlight));
    m_pBar->setGeometry(0, 0, 0, 10);

    // No margins or spacing, so the track runs flush along the window's bottom edge under the
    // form.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(body);
    column->addWidget(m_tBar);

    connect(m_print, &QPushButton::clicked, this, &PrintDialog::print);
    connect(m_cancel, &QPushButton::clicked, this, &PrintDialog::cancel);
    connect(m_printer, &QPushButton::clicked, this, &PrintDialog::choosePrinter);
    connect(m_activePage, &QPushButton::clicked, this, &PrintDialog::selectActivePage);

    // The dialog sees Esc before its controls do.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool PrintDialog::load() {
    // With no preview, or a preview with no pages, this returns false before touching the fields,
    // and the combos stay empty.
    const PreviewWindow* preview = m_env.workspace.find<PreviewWindow>();
    const int pages = preview ? preview->pageCount() : 0;
    if (pages == 0)
        return false;
    m_tPag->setText(QString::number(pages));
    QStringList numbers;
    numbers.reserve(pages);
    // Both combos list "1" to "N" in order, so index i holds page i+1.
    for (int i = 1; i <= pages; ++i)
        numbers.append(QString::number(i));
    m_sPag->addItems(numbers);
    m_ePag->addItems(numbers);
    m_sPag->setCurrentIndex(0);
    // The range starts as the whole report, for example pages 1 to 5 when five are listed.
    m_ePag->setCurrentIndex(pages - 1);
    return true;
}

void PrintDialog::selectActivePage() {
    const PreviewWindow* preview = m_env.workspace.find<PreviewWindow>();
    if (!preview)
        return;
    // The preview's page combo is found by its object name, and its current index is copied
    // unchanged to both ends of the range. With no such combo, or an index beyond this dialog's
    // list, the range is left as it was.
    const auto* shown = preview->findChild<QComboBox*>(QStringLiteral("ePag"));
    const int index = shown ? shown->currentIndex() : -1;
    if (index < 0 || index >= m_sPag->count())
        return;
    m_sPag->setCurrentIndex(index);
    m_ePag->setCurrentIndex(index);
}

void PrintDialog::print() {
    // The processEvents calls in printPages let a second click on Imprimir reach this point while
    // a run is going on; it is ignored.
    if (m_printing)
        return;
    const int first = PageNumber(m_sPag->currentText());
    int last = PageNumber(m_ePag->currentText());
    QString question;
    // A reversed range prints only the "from" page: from 7 to 3 prints page 7 alone, and the
    // question names that one page.
    if (last < first) {
        last = first;
        question = QStringLiteral("Página %1?").arg(first);
    } else {
        question = QStringLiteral("Desde Página \t%1\nHasta Página \t%2?").arg(first).arg(last);
    }
    if (m_env.messages.message(this, question, QStringLiteral("Print"), widgets::Icon::Question,
                               widgets::Buttons::YesNo) != widgets::Answer::Yes)
        return;
    ReportContext& context = ReportContext::of(m_env);
    // ensurePrinter may show printer setup or a file dialog; if the user cancels there, nothing is
    // printed.
    if (!context.ensurePrinter(this))
        return;
    // Clears a flag left by an earlier cancel; otherwise the first callback would stop the new run
    // at once.
    context.setCancelPrint(false);
    printPages(first, last);
}

void PrintDialog::choosePrinter() {
    ReportContext::of(m_env).choosePrinter(this);
}

void PrintDialog::cancel() {
    // printPages' callback reads the flag before the next page. The dialog closes at once, and
    // printPages copes with that through its QPointer.
    ReportContext::of(m_env).setCancelPrint(true);
    unload();
}

void PrintDialog::setCancelBold(bool bold) {
    QFont font = m_cancel->font();
    font.setBold(bold);
    m_cancel->setFont(font);
}

void PrintDialog::showProgress(int first, int last, int page) {
    // Each page gets an equal share of the track. For a 200 px track and pages 3 to 6 the unit is
    // 50, so at page 4 the bar is 2 × 50 = 100 px wide.
    const double unit = double(m_tBar->width()) / (last - first + 1);
    m_pBar->setGeometry(0, 0, int(std::lround(unit * (page - first + 1))), m_tBar->height());
}

void PrintDialog::printPages(int first, int last) {
    // The events that run between pages may close this dialog or the preview.
    QPointer<PrintDialog> self(this);
    QPointer<PreviewWindow> preview(m_env.workspace.find<PreviewWindow>());
    // env and context are held in locals so that the code after the run never needs a member once
    // the dialog may have been deleted.
    widgets::Env& env = m_env;
    ReportContext& context = ReportContext::of(env);
    if (preview)
        preview->setCursor(Qt::WaitCursor);
    m_printing = true;
    setCancelBold(true);
    // The bar restarts at zero width, and processEvents lets the wait cursor, the bold Cancelar
    // and the empty bar show before the first page.
    m_pBar->setGeometry(0, 0, 0, m_tBar->height());
    QApplication::processEvents();

    QPrinter& printer = context.printer();
    // PrintPages calls the lambda before each page, and a false return stops the run; a negative
    // result is treated below as a failure.
    const int printed = PrintPages(context.spool(), printer, first, last, [&](int page) {
        // Checked first, so a cancel taken during the previous page's events stops the run before
        // the next page begins.
        if (context.cancelPrint())
            return false;
        // If the dialog was closed with Esc, the flag stays clear, so printing goes on without a
        // bar or signal.
        if (self) {
            self->showProgress(first, last, page);
            Q_EMIT self->pageStarting(page);
        }
        // Where a click on "Cancelar" is taken; the page begun is still printed.
        QApplication::processEvents();
        return true;
    });

    // The members are touched only while the dialog still exists.
    if (self) {
        m_printing = false;
        setCancelBold(false);
    }
    if (preview)
        preview->unsetCursor();
    // The message names the PDF file when printing to a file, and the printer otherwise. It falls
    // back to the main window as parent when the dialog is gone.
    if (printed < 0) {
        const QString where = printer.outputFormat() == QPrinter::PdfFormat
                                  ? printer.outputFileName()
                                  : printer.printerName();
        env.messages.message(self ? static_cast<QWidget*>(self) : env.workspace.mainWindow(),
                             QStringLiteral("No se puede imprimir en %1").arg(where),
                             QStringLiteral("Print"), widgets::Icon::Warning);
    }
}

void PrintDialog::keyPressEvent(QKeyEvent* event) {
    // Handles Esc when the dialog itself has the key; keys from the children go through
    // eventFilter.
    if (event->key() == Qt::Key_Escape)
        unload();
    else
        ChildWindow::keyPressEvent(event);
}

bool PrintDialog::eventFilter(QObject* watched, QEvent* event) {
    // Esc pressed in any child closes the dialog and is eaten here, so the child never sees it;
    // the dialog's own keys are left to keyPressEvent.
    if (event->type() == QEvent::KeyPress && watched != this &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        unload();
        return true;
    }
    return ChildWindow::eventFilter(watched, event);
}

void PrintDialog::unloading() {
    // Lets the context give the focus back to the preview or to the report window.
    ReportContext::of(m_env).returnFrom(this);
}

} // namespace hacendo::report
