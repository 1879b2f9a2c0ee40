#include "analysis/ConceptSummaryWindow.h"

#include "analysis/ConceptSummary.h"
#include "analysis/GridPrinting.h"
#include "analysis/RangeFields.h"
#include "books/AppState.h"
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

struct Column {
    const char* heading;
    int twips;
};
constexpr Column Columns[] = {{"Conc.", 654},     {"Descripcion Concepto", 3200},
                              {"Ingresos", 1300}, {" % ", 550},
                              {"Gastos", 1300},   {" % ", 550}};
constexpr int ColumnCount = 6;

const QString Arial = QStringLiteral("Arial");

} // namespace

ConceptSummaryWindow::ConceptSummaryWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("estaconcep"), QStringLiteral("Resumen por Conceptos")),
      m_fechaini(new QLineEdit(this)), m_fechafin(new QLineEdit(this)),
      m_consultar(new QPushButton(QStringLiteral("Consultar"), this)),
      m_grid1(new widgets::Grid(this)), m_text1(TotalBox(this, "Text1")),
      m_text2(TotalBox(this, "Text2")), m_text3(TotalBox(this, "Text3")),
      m_listar(new QPushButton(QStringLiteral("Listar"), this)), m_salir(new QPushButton(this)) {
    m_fechaini->setObjectName(QStringLiteral("fechaini"));
    m_fechafin->setObjectName(QStringLiteral("fechafin"));
    SetUpRange(m_fechaini, m_fechafin);
    m_consultar->setObjectName(QStringLiteral("SSCommand1"));
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    int width = 0;
    for (int c = 0; c < ColumnCount; ++c)
        width += columnPixels(c);
    m_grid1->setMinimumSize(width + m_grid1->verticalScrollBar()->sizeHint().width() + 4,
                            widgets::TwipsToPixels(3600));
    m_listar->setObjectName(QStringLiteral("SSCommand3"));
    m_listar->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_salir->setObjectName(QStringLiteral("SSCommand2"));
    m_salir->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_salir->setToolTip(QStringLiteral("Salir"));
    m_salir->setAccessibleName(QStringLiteral("Salir"));

    auto* range = new QHBoxLayout;
    range->addWidget(
        widgets::NamedLabel(this, "Label2", QStringLiteral("Fecha Inicio"), m_fechaini));
    range->addWidget(m_fechaini);
    range->addSpacing(12);
    range->addWidget(widgets::NamedLabel(this, "Label3", QStringLiteral("Fecha Fin"), m_fechafin));
    range->addWidget(m_fechafin);
    range->addStretch();
    range->addWidget(m_consultar);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(widgets::NamedLabel(this, "Label8", QStringLiteral("Ingresos"), m_text1));
    totals->addWidget(m_text1);
    totals->addWidget(widgets::NamedLabel(this, "Label9", QStringLiteral("Gastos"), m_text2));
    totals->addWidget(m_text2);
    totals->addWidget(widgets::NamedLabel(this, "Label7", QStringLiteral("Saldo"), m_text3));
    totals->addWidget(m_text3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_listar);
    buttons->addStretch();
    buttons->addWidget(exporting::OfferExport(
        *this, [this] { return exporting::GridTable(*m_grid1, windowTitle()); }));
    buttons->addWidget(m_salir);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(m_grid1);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    setFocusProxy(m_fechaini);
    setTabOrder(m_fechaini, m_fechafin);
    setTabOrder(m_fechafin, m_consultar);
    setTabOrder(m_consultar, m_grid1);
    setTabOrder(m_grid1, m_listar);
    setTabOrder(m_listar, m_salir);

    clearGrid();
    connect(m_consultar, &QPushButton::clicked, this, [this] { calculate(); });
    connect(m_listar, &QPushButton::clicked, this, &ConceptSummaryWindow::print);
    connect(m_salir, &QPushButton::clicked, this, &ChildWindow::unload);
}

void ConceptSummaryWindow::unloading() {
    // The summary's report ends with its window.
    report::WriterFor(*this).PrvReset();
}

int ConceptSummaryWindow::columnPixels(int col) const {
    const int pixels = widgets::TwipsToPixels(Columns[col].twips);
    if (col != 3 && col != 5)
        return pixels;
    // A percent column is narrow, but a concept that takes the whole total shows "100,00"
    // in full rather than cut short.
    const int widest =
        m_grid1->fontMetrics().horizontalAdvance(regional::Format(100.0, u"#0.00")) + 12;
    return std::max(pixels, widest);
}

void ConceptSummaryWindow::clearGrid() {
    m_grid1->setRows(2);
    m_grid1->setCols(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c) {
        m_grid1->setColumnWidth(c, columnPixels(c));
        m_grid1->setTextAt(0, c, QString::fromUtf8(Columns[c].heading));
        m_grid1->setTextAt(1, c, QString());
        if (c >= 2)
            m_grid1->setColAlignment(c, 1);
    }
}

void ConceptSummaryWindow::recalculate() {
    if (!m_calculated)
        return;
    for (QLineEdit* total : {m_text1, m_text2, m_text3})
        total->setText(QStringLiteral("0"));
    clearGrid();
    calculate(false);
}

void ConceptSummaryWindow::calculate(bool tell) {
    for (QLineEdit* total : {m_text1, m_text2, m_text3})
        total->setText(QStringLiteral("0"));
    const std::optional<widgets::DateRange> range = widgets::TypedRange(m_fechaini, m_fechafin);
    if (!range)
        return;
    const money::Currency shown = currency();
    ConceptSummary summary;
    if (!widgets::Guarded(m_env.messages, this, [&] {
            summary = SummariseByConcept(companyDb(), range->first, range->last, shown);
        }))
        return;
    m_calculated = true;
    m_text1->setText(money::FormatAmount(summary.income, shown));
    m_text2->setText(money::FormatAmount(summary.expense, shown));
    m_text3->setText(money::FormatAmount(summary.balance, shown));
    if (summary.lines.empty()) {
        if (tell)
            m_env.messages.message(this, QStringLiteral("No hay conceptos definidos"));
        return;
    }
    m_grid1->setRows(int(summary.lines.size()) + 1);
    int row = 1;
    for (const ConceptLine& line : summary.lines) {
        m_grid1->setTextAt(row, 0, line.code);
        m_grid1->setTextAt(row, 1, line.description);
        m_grid1->setTextAt(row, 2, money::FormatAmount(line.income, shown));
        m_grid1->setTextAt(row, 3, line.incomeShare);
        m_grid1->setTextAt(row, 4, money::FormatAmount(line.expense, shown));
        m_grid1->setTextAt(row, 5, line.expenseShare);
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
    const QString title = QStringLiteral("Resumen por Conceptos del ") + m_fechaini->text() +
                          QStringLiteral(" al ") + m_fechafin->text();
    const float y = PrintGridPages(writer, title, m_env.state.company->name(), Columns, *m_grid1);
    const QString rule(15, u'-');
    writer.PrvTextLeft(11, y, rule, Arial, 12, -1);
    writer.PrvTextLeft(15, y, rule, Arial, 12, -1);
    writer.PrvTextLeft(5, y + LineStep, QStringLiteral("Total ..... "), Arial, 12, -1);
    writer.PrvTextRight(13, y + LineStep, m_text1->text(), Arial, 12, -1);
    writer.PrvTextRight(17, y + LineStep, m_text2->text(), Arial, 12, -1);
    writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
}

} // namespace hacendo::analysis
