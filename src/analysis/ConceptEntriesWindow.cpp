/*
 * The window lists the entries of one concept over a date range, from the journal, the history or
 * both, into an entry grid with income, expense and balance boxes. load fills the concept combo
 * from the company file. calculate checks the code and the range, calls ListConceptEntries under a
 * guard and shows the result. A successful listing sets m_calculated, after which a reopened file,
 * a new currency or changed figures list again. print sends the grid to the window's report
 * writer, with the income and expense totals below.
 */
#include "analysis/ConceptEntriesWindow.h"

#include "analysis/ConceptEntries.h"
#include "analysis/GridPrinting.h"
#include "analysis/RangeFields.h"
#include "books/AppState.h"
#include "books/Company.h"
#include "data/Regional.h"
#include "export/ExportCommand.h"
#include "report/ReportContext.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Controls.h"
#include "widgets/EntryGrid.h"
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

// Font of the printed totals.
const QString Arial = QStringLiteral("Arial");

} // namespace

ConceptEntriesWindow::ConceptEntriesWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("apunconcep"), QStringLiteral("Apuntes por Conceptos")),
      m_concept(new widgets::ConceptCombo(this)), m_from(new QLineEdit(this)),
      m_to(new QLineEdit(this)), m_journal(new QRadioButton(this)),
      m_history(new QRadioButton(this)), m_both(new QRadioButton(this)),
      m_list(new QPushButton(QStringLiteral("Consultar"), this)),
      m_entries(new widgets::Grid(this)), m_income(TotalBox(this, "Text1")),
      m_expense(TotalBox(this, "Text2")), m_balance(TotalBox(this, "Text3")),
      m_print(widgets::PictureButton(this, "SSCommand3", QStyle::SP_FileDialogDetailedView,
                                     QStringLiteral("Imprimir"))),
      m_exit(widgets::PictureButton(this, "SSCommand2", QStyle::SP_DialogCloseButton,
                                    QStringLiteral("Salir"))) {
    m_concept->setObjectName(QStringLiteral("DBCombo1"));
    m_concept->setFixedWidth(widgets::TwipsToPixels(1300));
    m_from->setObjectName(QStringLiteral("fechaini"));
    m_to->setObjectName(QStringLiteral("fechafin"));
    // Both date fields are prepared the same way as in the summary window.
    SetUpRange(m_from, m_to);
    m_journal->setObjectName(QStringLiteral("Option1"));
    m_history->setObjectName(QStringLiteral("Option2"));
    m_both->setObjectName(QStringLiteral("Option3"));
    // The journal is the default source.
    m_journal->setChecked(true);
    m_list->setObjectName(QStringLiteral("SSCommand1"));
    m_entries->setObjectName(QStringLiteral("Grid1"));
    m_entries->setMinimumSize(widgets::EntryGridWidth(*m_entries), widgets::TwipsToPixels(3600));

    auto* choice = new QGridLayout;
    choice->addWidget(widgets::NamedLabel(this, "Label1", QStringLiteral("Concepto"), m_concept), 0,
                      0);
    choice->addWidget(m_concept, 0, 1);
    choice->addWidget(widgets::NamedLabel(this, "Label2", QStringLiteral("Fecha Inicio"), m_from),
                      1, 0);
    choice->addWidget(m_from, 1, 1);
    choice->addWidget(widgets::NamedLabel(this, "Label3", QStringLiteral("Fecha Fin"), m_to), 1, 2);
    choice->addWidget(m_to, 1, 3);
    auto* sources = new QHBoxLayout;
    const std::pair<QRadioButton*, const char*> options[] = {
        {m_journal, "Diario"}, {m_history, "Historico"}, {m_both, "Ambos"}};
    // The option labels are numbered Label4 to Label6, after Label1 to Label3.
    int labelNumber = 4;
    for (const auto& [option, text] : options) {
        auto* optionLabel = new widgets::OptionLabel(QString::fromUtf8(text), option, this);
        optionLabel->setObjectName(QStringLiteral("Label%1").arg(labelNumber++));
        sources->addWidget(option);
        sources->addWidget(optionLabel);
        sources->addSpacing(8);
    }
    // The three options sit beside the concept in row 0. Column 4 stretches so the list button at
    // column 5 stays at the right edge.
    choice->addLayout(sources, 0, 2, 1, 2);
    choice->setColumnStretch(4, 1);
    choice->addWidget(m_list, 0, 5);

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
        *this, [this] { return exporting::GridTable(*m_entries, windowTitle()); }));
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(m_entries);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    setFocusProxy(m_concept);
    setTabOrder(m_concept, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_journal);
    setTabOrder(m_journal, m_history);
    setTabOrder(m_history, m_both);
    setTabOrder(m_both, m_list);
    setTabOrder(m_list, m_entries);
    setTabOrder(m_entries, m_print);
    setTabOrder(m_print, m_exit);

    // Before any listing the grid shows only its headings, laid out for the current currency.
    widgets::ClearEntryGrid(*m_entries, currency());
    connect(m_list, &QPushButton::clicked, this, &ConceptEntriesWindow::calculate);
    connect(m_print, &QPushButton::clicked, this, &ConceptEntriesWindow::print);
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

bool ConceptEntriesWindow::load() {
    // A failure while filling the combo goes to the message service, and load returns false.
    return widgets::Guarded(m_env.messages, nullptr, [this] { m_concept->reload(companyDb()); });
}

void ConceptEntriesWindow::companyReopened() {
    // The chosen code stays typed; the list offers the codes of the file now open.
    load();
    // Lists again only if the window has listed before; otherwise it just clears the grid.
    recalculate();
}

void ConceptEntriesWindow::booksChanged(const books::BooksChange& change) {
    // Changes that touch no figures, or come before a first listing, leave the grid as it is.
    if (change.touchesFigures() && m_calculated)
        calculate();
}

void ConceptEntriesWindow::currencyChanged() {
    recalculate();
}

void ConceptEntriesWindow::recalculate() {
    if (!m_calculated) {
        // Even with nothing listed, the empty grid is redrawn for a new currency.
        widgets::ClearEntryGrid(*m_entries, currency());
        return;
    }
    calculate();
}

void ConceptEntriesWindow::calculate() {
    // Totals are reset before any check, so a refused code or range leaves "0" in all three boxes.
    for (QLineEdit* total : {m_income, m_expense, m_balance})
        total->setText(QStringLiteral("0"));
    // The code as chosen or typed; it reaches the engine as a parameter, whatever it holds.
    const QString code = m_concept->code();
    // No code means no listing and no message; only the focus moves to the combo.
    if (code.isEmpty()) {
        m_concept->setFocus();
        return;
    }
    const std::optional<widgets::DateRange> range = widgets::TypedRange(m_from, m_to);
    // An unusable range stops here, with the totals at "0" and the grid as it was.
    if (!range)
        return;
    // With neither Journal nor History checked, both books are read.
    const EntrySource source = m_journal->isChecked()   ? EntrySource::Journal
                               : m_history->isChecked() ? EntrySource::History
                                                        : EntrySource::Both;
    // The currency is read once, so the listing and its formatting agree.
    const money::Currency shown = currency();
    ConceptEntries list;
    // If the query fails, the window stays unlisted and the grid keeps its previous rows.
    if (!widgets::Guarded(m_env.messages, this, [&] {
            list = ListConceptEntries(companyDb(), source, code, range->first, range->last, shown);
        }))
        return;
    // Set only after a listing succeeds, so later changes relist only from then on.
    m_calculated = true;
    widgets::ShowEntries(*m_entries, list.entries, shown);
    // Nothing found leaves the totals at "0".
    if (list.entries.empty())
        return;
    m_income->setText(money::FormatAmount(list.income, shown));
    m_expense->setText(money::FormatAmount(list.expense, shown));
    m_balance->setText(money::FormatAmount(list.balance, shown));
}

// The list as the window shows it, 42 entries a page, the two totals under the last one; the
// balance is not printed.
void ConceptEntriesWindow::print() {
    static constexpr PrintedColumn Columns[] = {
        {2, "Apunte", 2, false},      {4, "Fecha", 4, false},       {6, "Concep", 6, false},
        {9, "Descripción", 9, false}, {14.5f, "Importe", 17, true}, {17.5f, "D/H", 17.5f, false}};
    report::ReportWriter& writer = report::WriterFor(*this);
    const QString title = QStringLiteral("Apuntes por Conceptos del ") + m_from->text() +
                          QStringLiteral(" al ") + m_to->text();
    // PrintGridPages returns the height just below the last printed row, and the totals go there
    // and on the next line.
    const float y = PrintGridPages(writer, title, m_env.state.company->name(), Columns, *m_entries);
    const money::Currency shown = currency();
    auto total = [&](const QLineEdit* box) {
        // Totals are reread from their boxes; text that does not read as a number prints as 0.
        return money::FormatAmount(regional::ToNumber(box->text()).value_or(0), shown);
    };
    writer.PrvTextLeft(5, y, QStringLiteral("Total Ingresos. ") + total(m_income), Arial, 12, -1);
    writer.PrvTextLeft(5, y + LineStep, QStringLiteral("Total Gastos.... ") + total(m_expense),
                       Arial, 12, -1);
    writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
}

} // namespace hacendo::analysis
