/*
 * Shows, as a pie, each concept's percent share of the income or of the expense in a typed date
 * range, with journal and history entries summed together. The Dibujar button checks the two
 * dates, then drawShares sums the books, fills one graph point per concept and draws. Only a draw
 * that succeeds is remembered in m_drawn. That choice is drawn again when the company is reopened,
 * the working currency changes or entries change, and a redraw the books no longer allow puts back
 * the placeholder chart from prepare. Printing goes through the graph's Print draw mode and gets a
 * heading of the company name and the drawn range.
 */
#include "charts/ConceptChartWindow.h"

#include "books/AppState.h"
#include "books/Company.h"
#include "books/Concepts.h"
#include "books/EntryQueries.h"
#include "charts/ChartLook.h"
#include "charts/Graph.h"
#include "charts/Shares.h"
#include "data/Regional.h"
#include "widgets/FieldChecks.h"
#include "widgets/Guard.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hacendo::charts {

namespace {

// Cool colours for income, warm ones for expense, so the two charts are told apart at a look.
const QList<QColor>& IncomeColours() {
    // Twelve colours per list; the graph picks a slice's colour by its index modulo the list size,
    // so a thirteenth concept takes the first colour again.
    static const QList<QColor> colours{
        QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0x00, 0x83, 0x8f),
        QColor(0x7c, 0xb3, 0x42), QColor(0x39, 0x49, 0xab), QColor(0x00, 0x96, 0x88),
        QColor(0x55, 0x8b, 0x2f), QColor(0x02, 0x88, 0xd1), QColor(0x00, 0x69, 0x5c),
        QColor(0x9e, 0x9d, 0x24), QColor(0x5e, 0x35, 0xb1), QColor(0x26, 0xa6, 0x9a)};
    return colours;
}

const QList<QColor>& ExpenseColours() {
    static const QList<QColor> colours{
        QColor(0xc6, 0x28, 0x28), QColor(0xef, 0x6c, 0x00), QColor(0xad, 0x14, 0x57),
        QColor(0xf9, 0xa8, 0x25), QColor(0x6d, 0x4c, 0x41), QColor(0x7b, 0x1f, 0xa2),
        QColor(0xf0, 0x62, 0x92), QColor(0xbf, 0x36, 0x0c), QColor(0x9e, 0x9d, 0x24),
        QColor(0x8d, 0x6e, 0x63), QColor(0x88, 0x0e, 0x4f), QColor(0xff, 0xca, 0x28)};
    return colours;
}

} // namespace

ConceptChartWindow::ConceptChartWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("grapconcep"), QStringLiteral("Gráfico de Conceptos")),
      m_from(new QLineEdit(this)), m_to(new QLineEdit(this)),
      m_income(new QRadioButton(QStringLiteral("Ingresos"), this)),
      m_expense(new QRadioButton(QStringLiteral("Gastos"), this)),
      m_draw(new QPushButton(QStringLiteral("Dibujar"), this)),
      m_print(new QPushButton(QStringLiteral("&Imprimir"), this)), m_close(new QPushButton(this)),
      m_graph(new Graph(this)), m_checks(new widgets::FieldChecks(this)) {
    m_from->setObjectName(QStringLiteral("fechaini"));
    m_to->setObjectName(QStringLiteral("fechafin"));
    m_income->setObjectName(QStringLiteral("SSOption1"));
    m_expense->setObjectName(QStringLiteral("SSOption2"));
    m_draw->setObjectName(QStringLiteral("SSCommand1"));
    m_print->setObjectName(QStringLiteral("SSCommand3"));
    m_close->setObjectName(QStringLiteral("SSCommand2"));
    m_graph->setObjectName(QStringLiteral("Graph1"));
    // Ten characters fit a date typed as dd/mm/yyyy; the width measures one digit more than that
    // plus 14 pixels of frame and margin.
    for (QLineEdit* box : {m_from, m_to}) {
        box->setMaxLength(10);
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                           14);
    }
    // The default range runs from 1 January of the current year to today.
    m_from->setText(QStringLiteral("01/01/") + QString::number(QDate::currentDate().year()));
    m_to->setText(widgets::TodayText());
    m_income->setChecked(true);
    m_close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_close->setToolTip(QStringLiteral("Salir"));
    m_close->setAccessibleName(QStringLiteral("Salir"));

    m_graph->setKind(Graph::Kind::Pie);
    // The graph appends this suffix to every non-empty slice label and to each legend entry that
    // has a label, so a share of 25 reads "25 %".
    m_graph->setLabelSuffix(QStringLiteral(" %"));
    // The placeholder is set before any draw, so the window opens on one whole slice with no
    // labels and no legend.
    prepare();
    SizeForWindow(*m_graph);
    // On paper the range drawn goes with the company's name: the chart alone does not tell it.
    PrintThroughMainWindow(*m_graph, m_env, this, [this] {
        QString heading = m_env.state.company->name();
        if (m_drawn)
            heading += QStringLiteral("   Del %1 al %2")
                           .arg(regional::Format(m_drawn->from, u"dd/mm/yyyy"),
                                regional::Format(m_drawn->to, u"dd/mm/yyyy"));
        return heading;
    });

    auto* fromLabel = new QLabel(QStringLiteral("Fecha Inicio"), this);
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel(QStringLiteral("Fecha Fin"), this);
    toLabel->setBuddy(m_to);
    auto* top = new QGridLayout;
    top->addWidget(fromLabel, 0, 0);
    top->addWidget(m_from, 0, 1);
    top->addWidget(toLabel, 1, 0);
    top->addWidget(m_to, 1, 1);
    top->setColumnMinimumWidth(2, 24);
    top->addWidget(m_income, 0, 3);
    top->addWidget(m_expense, 1, 3);
    top->setColumnStretch(4, 1);
    top->addWidget(m_draw, 0, 5);
    top->addWidget(m_print, 1, 5);
    top->addWidget(m_close, 0, 6, 2, 1, Qt::AlignTop | Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_graph, 1);
    setFocusProxy(m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_income);
    setTabOrder(m_income, m_expense);
    setTabOrder(m_expense, m_draw);
    setTabOrder(m_draw, m_print);
    setTabOrder(m_print, m_close);

    m_checks->enterMovesOn({m_from, m_to});
    m_checks->selectAllOnEntry({m_from, m_to});
    connect(m_draw, &QPushButton::clicked, this, [this] { draw(); });
    // This button does not print directly: draw mode Print makes the graph emit printRequested,
    // which PrintThroughMainWindow connected to the printing code. What prints is the chart last
    // drawn, not the dates now typed.
    connect(m_print, &QPushButton::clicked, this, [this] { m_graph->setDrawMode(Graph::Print); });
    connect(m_close, &QPushButton::clicked, this, [this] { unload(); });
}

void ConceptChartWindow::tell(const QString& text) {
    m_env.messages.message(this, text, QStringLiteral("Hacendo"), widgets::Icon::None,
                           widgets::Buttons::Ok);
}

// Before any draw: one set of two points, the first whole.
void ConceptChartWindow::prepare() {
    // The income colours are set back here, so a reset after an expense chart does not keep the
    // warm colours.
    m_graph->setSliceColours(IncomeColours());
    m_graph->setTitle(QString());
    m_graph->setSetCount(1);
    m_graph->setPointCount(2);
    for (int k = 1; k <= 2; ++k) {
        m_graph->setCurrentPoint(k);
        // Values 100 and 0 make a pie with one full slice. With no labels and no legends, the
        // graph shows no slice text and hides the legend.
        m_graph->setPointValue(k == 1 ? 100 : 0);
        m_graph->setLabelText(QString());
        m_graph->setLegendText(QString());
    }
    m_graph->setCurrentPoint(1);
    // DrawShares renders at once, replacing whatever chart was on screen.
    m_graph->setDrawMode(Graph::DrawShares);
}

void ConceptChartWindow::draw() {
    // Dates typed in full, the range in order; otherwise the focus goes where to correct it.
    const std::optional<widgets::DateRange> range = widgets::TypedRange(m_from, m_to);
    if (!range)
        return;
    widgets::Guarded(m_env.messages, this, [&] {
        // A refusal text goes to the user in an OK box; drawShares has then not redrawn, so the
        // chart already on screen stays.
        const QString refusal = drawShares({range->first, range->last, m_income->isChecked()});
        if (!refusal.isEmpty())
            tell(refusal);
    });
}

// The chart on screen follows the company: drawn again from the file opened again or in a new
// working currency. When the books no longer give a chart for it (no concepts, nothing in the
// range), the chart goes back to how it stood before any draw rather than show the other
// books' figures.
void ConceptChartWindow::drawAgain() {
    // Nothing has been drawn yet, so there is nothing to follow.
    if (!m_drawn)
        return;
    widgets::Guarded(m_env.messages, this, [&] {
        if (!drawShares(*m_drawn).isEmpty()) {
            // The choice is forgotten, so a later print heading or redraw does not refer to a
            // chart that is no longer shown.
            m_drawn.reset();
            prepare();
        }
    });
}

QString ConceptChartWindow::drawShares(const Choice& choice) {
    // The currency decides which amount field of the entries is summed.
    const money::Currency& c = currency();
    books::ConceptSums sums =
        books::SumByConcept(companyDb(), books::Book::Journal, choice.from, choice.to, c);
    // History and journal sums are merged code by code, and their totals are added.
    sums += books::SumByConcept(companyDb(), books::Book::History, choice.from, choice.to, c);

    // The graph renders from the snapshot it took at the last draw mode. These setters, called
    // before the checks below, therefore change nothing on screen when the draw is refused.
    m_graph->setCurrentSet(1);
    m_graph->setFontSize(100);
    m_graph->setTitle(choice.income ? QStringLiteral(" % de INGRESOS")
                                    : QStringLiteral(" % de GASTOS"));
    // The total covers every entry of the chosen kind in the range, including entries whose
    // concept code is not listed as a concept.
    const double total = choice.income ? sums.total().income : sums.total().expense;
    if (total == 0)
        return QStringLiteral("El total de ingresos o gastos = 0");

    // The concept list decides the slices. A code that only the entries use gets no slice, though
    // its amounts are in the total.
    const QStringList codes = books::ConceptCodes(companyDb());
    if (codes.isEmpty())
        return QStringLiteral("No hay conceptos definidos");
    if (codes.size() < 2)
        return QStringLiteral("No se puede dibujar, se necesitan dos conceptos, mínimo");

    // Every concept gets a slice, one without movements in the range too.
    m_graph->setPointCount(int(codes.size()));
    for (int k = 1; k <= codes.size(); ++k) {
        const QString& code = codes.at(k - 1);
        const books::KindSums of = sums.of(code);
        // For example, income of 250 for this concept out of a total of 1000 gives 25, labelled
        // "25". A concept without entries gives 0 and so an empty-looking sliver.
        const double share = Percent(choice.income ? of.income : of.expense, total);
        m_graph->setCurrentPoint(k);
        m_graph->setLegendText(code);
        // The graph stores values as float, so about seven significant digits remain; the label
        // comes from the double.
        m_graph->setPointValue(share);
        m_graph->setLabelText(ShareLabel(share));
    }
    m_graph->setSliceColours(choice.income ? IncomeColours() : ExpenseColours());
    m_graph->setDrawMode(Graph::DrawShares);
    // Only a successful draw is remembered, so drawAgain repeats the last chart that was actually
    // shown.
    m_drawn = choice;
    return QString();
}

void ConceptChartWindow::booksChanged(const books::BooksChange& change) {
    // Only changes that touch entries can alter the sums; other changes leave the chart as it is.
    if (change.touchesEntries())
        drawAgain();
}

} // namespace hacendo::charts
