#include "analysis/ConceptEntriesWindow.h"

#include "analysis/ConceptEntries.h"
#include "analysis/GridPrinting.h"
#include "analysis/RangeFields.h"
#include "books/AppState.h"
#include "data/Regional.h"
#include "export/ExportCommand.h"
#include "journal/EntryGrid.h"
#include "report/ReportContext.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Controls.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/OptionLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hacendo::analysis {

namespace {

const QString Arial = QStringLiteral("Arial");

} // namespace

ConceptEntriesWindow::ConceptEntriesWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("apunconcep"), QStringLiteral("Apuntes por Conceptos")),
      m_dbcombo1(new widgets::ConceptCombo(this)), m_fechaini(new QLineEdit(this)),
      m_fechafin(new QLineEdit(this)), m_option1(new QRadioButton(this)),
      m_option2(new QRadioButton(this)), m_option3(new QRadioButton(this)),
      m_consultar(new QPushButton(QStringLiteral("Consultar"), this)),
      m_grid1(new widgets::Grid(this)), m_text1(TotalBox(this, "Text1")),
      m_text2(TotalBox(this, "Text2")), m_text3(TotalBox(this, "Text3")),
      m_imprimir(widgets::PictureButton(this, "SSCommand3", QStyle::SP_FileDialogDetailedView,
                                        QStringLiteral("Imprimir"))),
      m_salir(widgets::PictureButton(this, "SSCommand2", QStyle::SP_DialogCloseButton,
                                     QStringLiteral("Salir"))) {
    m_dbcombo1->setObjectName(QStringLiteral("DBCombo1"));
    m_dbcombo1->setFixedWidth(widgets::TwipsToPixels(1300));
    m_fechaini->setObjectName(QStringLiteral("fechaini"));
    m_fechafin->setObjectName(QStringLiteral("fechafin"));
    SetUpRange(m_fechaini, m_fechafin);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_option3->setObjectName(QStringLiteral("Option3"));
    m_option1->setChecked(true);
    m_consultar->setObjectName(QStringLiteral("SSCommand1"));
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->setMinimumSize(journal::EntryGridWidth(*m_grid1), widgets::TwipsToPixels(3600));

    auto* choice = new QGridLayout;
    choice->addWidget(widgets::NamedLabel(this, "Label1", QStringLiteral("Concepto"), m_dbcombo1),
                      0, 0);
    choice->addWidget(m_dbcombo1, 0, 1);
    choice->addWidget(
        widgets::NamedLabel(this, "Label2", QStringLiteral("Fecha Inicio"), m_fechaini), 1, 0);
    choice->addWidget(m_fechaini, 1, 1);
    choice->addWidget(widgets::NamedLabel(this, "Label3", QStringLiteral("Fecha Fin"), m_fechafin),
                      1, 2);
    choice->addWidget(m_fechafin, 1, 3);
    auto* sources = new QHBoxLayout;
    const std::pair<QRadioButton*, const char*> options[] = {
        {m_option1, "Diario"}, {m_option2, "Historico"}, {m_option3, "Ambos"}};
    int labelNumber = 4;
    for (const auto& [option, text] : options) {
        auto* optionLabel = new widgets::OptionLabel(QString::fromUtf8(text), option, this);
        optionLabel->setObjectName(QStringLiteral("Label%1").arg(labelNumber++));
        sources->addWidget(option);
        sources->addWidget(optionLabel);
        sources->addSpacing(8);
    }
    choice->addLayout(sources, 0, 2, 1, 2);
    choice->setColumnStretch(4, 1);
    choice->addWidget(m_consultar, 0, 5);

    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(widgets::NamedLabel(this, "Label8", QStringLiteral("Ingresos"), m_text1));
    totals->addWidget(m_text1);
    totals->addWidget(widgets::NamedLabel(this, "Label9", QStringLiteral("Gastos"), m_text2));
    totals->addWidget(m_text2);
    totals->addWidget(widgets::NamedLabel(this, "Label7", QStringLiteral("Saldo"), m_text3));
    totals->addWidget(m_text3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_imprimir);
    buttons->addStretch();
    buttons->addWidget(exporting::OfferExport(
        *this, [this] { return exporting::GridTable(*m_grid1, windowTitle()); }));
    buttons->addWidget(m_salir);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(m_grid1);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    setFocusProxy(m_dbcombo1);
    setTabOrder(m_dbcombo1, m_fechaini);
    setTabOrder(m_fechaini, m_fechafin);
    setTabOrder(m_fechafin, m_option1);
    setTabOrder(m_option1, m_option2);
    setTabOrder(m_option2, m_option3);
    setTabOrder(m_option3, m_consultar);
    setTabOrder(m_consultar, m_grid1);
    setTabOrder(m_grid1, m_imprimir);
    setTabOrder(m_imprimir, m_salir);

    journal::ClearEntryGrid(*m_grid1, currency());
    connect(m_consultar, &QPushButton::clicked, this, &ConceptEntriesWindow::calculate);
    connect(m_imprimir, &QPushButton::clicked, this, &ConceptEntriesWindow::print);
    connect(m_salir, &QPushButton::clicked, this, &ChildWindow::unload);
}

bool ConceptEntriesWindow::load() {
    return widgets::Guarded(m_env.messages, nullptr, [this] { m_dbcombo1->reload(companyDb()); });
}

void ConceptEntriesWindow::companyReopened() {
    // The chosen code stays typed; the list offers the codes of the file now open.
    load();
    recalculate();
}

void ConceptEntriesWindow::currencyChanged() {
    recalculate();
}

void ConceptEntriesWindow::recalculate() {
    if (!m_calculated) {
        journal::ClearEntryGrid(*m_grid1, currency());
        return;
    }
    calculate();
}

void ConceptEntriesWindow::calculate() {
    for (QLineEdit* total : {m_text1, m_text2, m_text3})
        total->setText(QStringLiteral("0"));
    // The code as chosen or typed; it reaches the engine as a parameter, whatever it holds.
    const QString code = m_dbcombo1->code();
    if (code.isEmpty()) {
        m_dbcombo1->setFocus();
        return;
    }
    const std::optional<widgets::DateRange> range = widgets::TypedRange(m_fechaini, m_fechafin);
    if (!range)
        return;
    const EntrySource source = m_option1->isChecked()   ? EntrySource::Journal
                               : m_option2->isChecked() ? EntrySource::History
                                                        : EntrySource::Both;
    const money::Currency shown = currency();
    ConceptEntries list;
    if (!widgets::Guarded(m_env.messages, this, [&] {
            list = ListConceptEntries(companyDb(), source, code, range->first, range->last, shown);
        }))
        return;
    m_calculated = true;
    journal::ShowEntries(*m_grid1, list.entries, shown);
    // Nothing found leaves the totals at "0".
    if (list.entries.empty())
        return;
    m_text1->setText(money::FormatAmount(list.income, shown));
    m_text2->setText(money::FormatAmount(list.expense, shown));
    m_text3->setText(money::FormatAmount(list.balance, shown));
}

// The list as the window shows it, 42 entries a page, the two totals under the last one; the
// balance is not printed.
void ConceptEntriesWindow::print() {
    static constexpr PrintedColumn Columns[] = {
        {2, "Apunte", 2, false},      {4, "Fecha", 4, false},       {6, "Concep", 6, false},
        {9, "Descripción", 9, false}, {14.5f, "Importe", 17, true}, {17.5f, "D/H", 17.5f, false}};
    report::ReportWriter& writer = report::WriterFor(*this);
    const QString title = QStringLiteral("Apuntes por Conceptos del ") + m_fechaini->text() +
                          QStringLiteral(" al ") + m_fechafin->text();
    const float y = PrintGridPages(writer, title, m_env.state.company->name(), Columns, *m_grid1);
    const money::Currency shown = currency();
    auto total = [&](const QLineEdit* box) {
        return money::FormatAmount(regional::ToNumber(box->text()).value_or(0), shown);
    };
    writer.PrvTextLeft(5, y, QStringLiteral("Total Ingresos. ") + total(m_text1), Arial, 12, -1);
    writer.PrvTextLeft(5, y + LineStep, QStringLiteral("Total Gastos.... ") + total(m_text2), Arial,
                       12, -1);
    writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
}

} // namespace hacendo::analysis
