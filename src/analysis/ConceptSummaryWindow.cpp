/*
 * The window summarises a date range by concept, in a grid of code, description, income, income
 * share, expense and expense share, with totals below. calculate runs SummariseByConcept under a
 * guard and fills the boxes and grid. recalculate relists after a change of books, but only once a
 * first listing has succeeded, and without the "no concepts" message. print sends the grid through
 * PrintGridPages and adds income and expense totals under dashed rules. unloading resets the
 * window's report writer.
 */
#include "analysis/ConceptSummaryWindow.h"

#include "analysis/ConceptSummary.h"
#include "analysis/GridPrinting.h"
#include "analysis/RangeFields.h"
#include "books/AppState.h"
#include "books/Company.h"
#include "data/Regional.h"
#include "export/ExportCommand.h"
#include "report/ReportContext.h"
#include "widgets/Controls.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace hacendo::analysis {

namespace {

// A grid column's heading and its width in twips.
struct Column {
    const char* heading;
    int twips;
};
constexpr Column Columns[] = {{"Conc.", 654},     {"Descripcion Concepto", 3200},
                              {"Ingresos", 1300}, {" % ", 550},
                              {"Gastos", 1300},   {" % ", 550}};
// ColumnCount has to match the six entries of Columns.
constexpr int ColumnCount = 6;

const QString Arial = QStringLiteral("Arial");

} // namespace

ConceptSummaryWindow::ConceptSummaryWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("estaconcep"), QStringLiteral("Resumen por Conceptos")),
      m_from(new QLineEdit(this)), m_to(new QLineEdit(this)),
      m_calculate(new QPushButton(QStringLiteral("Consultar"), this)),
      m_concepts(new widgets::Grid(this)), m_income(TotalBox(this, "Text1")),
      m_expense(TotalBox(this, "Text2")), m_balance(TotalBox(this, "Text3")),
      m_print(new QPushButton(QStringLiteral("Listar"), this)), m_exit(new QPushButton(this)) {
    m_from->setObjectName(QStringLiteral("fechaini"));
    m_to->setObjectName(QStringLiteral("fechafin"));
    SetUpRange(m_from, m_to);
    m_calculate->setObjectName(QStringLiteral("SSCommand1"));
    m_concepts->setObjectName(QStringLiteral("Grid1"));
    // The minimum width is every column plus the vertical scroll bar and 4 more pixels.
    int width = 0;
    for (int c = 0; c < ColumnCount; ++c)
        width += columnPixels(c);
    m_concepts->setMinimumSize(width + m_concepts->verticalScrollBar()->sizeHint().width() + 4,
                               widgets::TwipsToPixels(3600));
    m_print->setObjectName(QStringLiteral("SSCommand3"));
    m_print->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // The exit button has only an icon, so its tooltip and accessible name carry "Salir".
    m_exit->setObjectName(QStringLiteral("SSCommand2"));
    m_exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_exit->setToolTip(QStringLiteral("Salir"));
    m_exit->setAccessibleName(QStringLiteral("Salir"));

    auto* range = new QHBoxLayout;
    range->addWidget(widgets::NamedLabel(this, "Label2", QStringLiteral("Fecha Inicio"), m_from));
    range->addWidget(m_from);
    range->addSpacing(12);
    range->addWidget(widgets::NamedLabel(this, "Label3", QStringLiteral("Fecha Fin"), m_to));
    range->addWidget(m_to);
    range->addStretch();
    range->addWidget(m_calculate);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(widgets::NamedLabel(this, "Label8", QStringLiteral("Ingresos"), m_income));
    totals->addWidget(m_income);
    totals->addWidget(widgets::NamedLabel(this, "Label9", QStringLiteral("Gastos"), m_expense));
    totals->addWidget(m_expense);
    totals->addWidget(widgets::NamedLabel(this, "Label7", QStringLiteral("Saldo"), m_balance));
    totals->addWidget(m_balance);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addStretch();
    buttons->addWidget(exporting::OfferExport(
        *this, [this] { return exporting::GridTable(*m_concepts, windowTitle()); }));
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(m_concepts);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    setFocusProxy(m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_calculate);
    setTabOrder(m_calculate, m_concepts);
    setTabOrder(m_concepts, m_print);
    setTabOrder(m_print, m_exit);

    // Before any calculation the grid shows its headings and one blank row.
    clearGrid();
    connect(m_calculate, &QPushButton::clicked, this, [this] { calculate(); });
    connect(m_print, &QPushButton::clicked, this, &ConceptSummaryWindow::print);
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

void ConceptSummaryWindow::unloading() {
    // The summary's report ends with its window.
    report::WriterFor(*this).PrvReset();
}

int ConceptSummaryWindow::columnPixels(int col) const {
    const int pixels = widgets::TwipsToPixels(Columns[col].twips);
    // Columns 3 and 5 are the percent columns; all the others keep their twip width.
    if (col != 3 && col != 5)
        return pixels;
    // A percent column is narrow, but a concept that takes the whole total shows "100,00"
    // in full rather than cut short.
    const int widest =
        m_concepts->fontMetrics().horizontalAdvance(regional::Format(100.0, u"#0.00")) + 12;
    return std::max(pixels, widest);
}

void ConceptSummaryWindow::clearGrid() {
    // A new shape of two rows: the header and one blank row. Widths, headings and alignment are
    // set again each time.
    m_concepts->setRows(2);
    m_concepts->setCols(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c) {
        m_concepts->setColumnWidth(c, columnPixels(c));
        m_concepts->setTextAt(0, c, QString::fromUtf8(Columns[c].heading));
        m_concepts->setTextAt(1, c, QString());
        // Columns 2 to 5 hold figures and get alignment 1.
        if (c >= 2)
            m_concepts->setColAlignment(c, 1);
    }
}

void ConceptSummaryWindow::recalculate() {
    // Before a first listing there is nothing to redo.
    if (!m_calculated)
        return;
    for (QLineEdit* total : {m_income, m_expense, m_balance})
        total->setText(QStringLiteral("0"));
    // The grid is emptied first, so if the new calculation stops early no stale rows remain.
    clearGrid();
    // false keeps an automatic relisting from showing the "no concepts" message.
    calculate(false);
}

void ConceptSummaryWindow::calculate(bool tell) {
    for (QLineEdit* total : {m_income, m_expense, m_balance})
        total->setText(QStringLiteral("0"));
    const std::optional<widgets::DateRange> range = widgets::TypedRange(m_from, m_to);
    // An unusable range stops here, with all three totals at "0".
    if (!range)
        return;
    const money::Currency shown = currency();
    ConceptSummary summary;
    if (!widgets::Guarded(m_env.messages, this, [&] {
            summary = SummariseByConcept(companyDb(), range->first, range->last, shown);
        }))
        return;
    // Set even when no concept exists, since the totals were found.
    m_calculated = true;
    m_income->setText(money::FormatAmount(summary.income, shown));
    m_expense->setText(money::FormatAmount(summary.expense, shown));
    m_balance->setText(money::FormatAmount(summary.balance, shown));
    // The totals stay shown even without concepts, because they count every entry of the range.
    if (summary.lines.empty()) {
        if (tell)
            m_env.messages.message(this, QStringLiteral("No hay conceptos definidos"));
        return;
    }
    // One row per concept plus the header: 5 concepts give 6 rows.
    m_concepts->setRows(int(summary.lines.size()) + 1);
    int row = 1;
    for (const ConceptLine& line : summary.lines) {
        m_concepts->setTextAt(row, 0, line.code);
        m_concepts->setTextAt(row, 1, line.description);
        m_concepts->setTextAt(row, 2, money::FormatAmount(line.income, shown));
        // The shares arrive as formatted text and go in unchanged.
        m_concepts->setTextAt(row, 3, line.incomeShare);
        m_concepts->setTextAt(row, 4, money::FormatAmount(line.expense, shown));
        m_concepts->setTextAt(row, 5, line.expenseShare);
        ++row;
    }
}

// The summary as the window shows it, 42 concepts a page, the totals under the last one;
// the balance is not printed.
void ConceptSummaryWindow::print() {
    static constexpr PrintedColumn Columns[] = {
        {2, "Código", 2, false},   {5, "Descripción", 4, false}, {11, "Ingresos", 13, true},
        {13.5f, "%", 14.5f, true}, {15, "Gastos", 17, true},     {17.5f, "%", 18.5f, true}};
    report::ReportWriter& writer = report::WriterFor(*this);
    const QString title = QStringLiteral("Resumen por Conceptos del ") + m_from->text() +
                          QStringLiteral(" al ") + m_to->text();
    const float y =
        PrintGridPages(writer, title, m_env.state.company->name(), Columns, *m_concepts);
    // Dashed rules of 15 characters sit over the totals, at positions 11 and 15, which the
    // Ingresos and Gastos print columns also use.
    const QString rule(15, u'-');
    writer.PrvTextLeft(11, y, rule, Arial, 12, -1);
    writer.PrvTextLeft(15, y, rule, Arial, 12, -1);
    writer.PrvTextLeft(5, y + LineStep, QStringLiteral("Total ..... "), Arial, 12, -1);
    // The totals print exactly as the boxes show them, right-aligned at positions 13 and 17.
    writer.PrvTextRight(13, y + LineStep, m_income->text(), Arial, 12, -1);
    writer.PrvTextRight(17, y + LineStep, m_expense->text(), Arial, 12, -1);
    writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
}

void ConceptSummaryWindow::booksChanged(const books::BooksChange& change) {
    // Any change to figures goes to recalculate, which does nothing before the first listing.
    if (change.touchesFigures())
        recalculate();
}

} // namespace hacendo::analysis
