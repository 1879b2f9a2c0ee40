/*
 * A child window that shows one yearly chart kind for a typed year, with buttons to draw, print
 * and close. The constructor fixes the graph's design once from the kind. draw() checks the year
 * and hands it to drawYear, which reads the sums, fills the graph, asks it to draw and remembers
 * the year. After that, reopening the company, a currency change or a change to entries redraws
 * the remembered year through drawAgain. Printing only switches the graph to print mode, which
 * prints whatever was drawn last.
 */
#include "charts/YearlyChartWindow.h"

#include "books/AppState.h"
#include "books/Company.h"
#include "charts/ChartLook.h"
#include "widgets/FieldChecks.h"
#include "widgets/Guard.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hacendo::charts {

namespace {

// Twelve names in month order, one per point; index 0 is the first point.
const QStringList& ShortMonths() {
    static const QStringList names{
        QStringLiteral("Ene"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Abr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dic")};
    return names;
}

const QStringList& Months() {
    static const QStringList names{
        QStringLiteral("Enero"),   QStringLiteral("Febrero"),   QStringLiteral("Marzo"),
        QStringLiteral("Abril"),   QStringLiteral("Mayo"),      QStringLiteral("Junio"),
        QStringLiteral("Julio"),   QStringLiteral("Agosto"),    QStringLiteral("Septiembre"),
        QStringLiteral("Octubre"), QStringLiteral("Noviembre"), QStringLiteral("Diciembre")};
    return names;
}

} // namespace

// m_kind is kept as a reference, so the kind must outlive the window; the three kinds are
// namespace-scope constants.
YearlyChartWindow::YearlyChartWindow(widgets::Env& env, const YearlyChartKind& kind)
    : ChildWindow(env, kind.name, kind.caption), m_kind(kind), m_year(new QLineEdit(this)),
      m_graph(new Graph(this)), m_draw(new QPushButton(QStringLiteral("&Dibujar"), this)),
      m_print(new QPushButton(QStringLiteral("&Imprimir"), this)),
      m_exit(new QPushButton(QStringLiteral("&Salir"), this)),
      m_checks(new widgets::FieldChecks(this)) {
    m_year->setObjectName(QStringLiteral("Text1"));
    // Four characters hold a year.
    m_year->setMaxLength(4);
    // Starting at the current year lets Dibujar work without any typing.
    m_year->setText(QString::number(QDate::currentDate().year()));
    // The field is as wide as six zeros plus 12 pixels.
    m_year->setFixedWidth(m_year->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    auto* yearLabel = new QLabel(QStringLiteral("Seleccione Año"), this);
    yearLabel->setObjectName(QStringLiteral("Label1"));
    yearLabel->setBuddy(m_year);
    m_graph->setObjectName(QStringLiteral("Graph1"));
    m_draw->setObjectName(QStringLiteral("SSCommand2"));
    m_print->setObjectName(QStringLiteral("SSCommand3"));
    m_exit->setObjectName(QStringLiteral("SSCommand1"));

    // The chart's design: twelve months in each of its sets, its title and looks.
    m_graph->setKind(Graph::Kind::Bars);
    // The graph gets one set per set of the kind and one point per month, matching the set and
    // point numbers FillGraph writes to.
    m_graph->setSetCount(int(kind.sets.size()));
    m_graph->setPointCount(12);
    for (size_t s = 0; s < kind.sets.size(); ++s)
        m_graph->setSetLook(int(s) + 1, kind.sets[s].look);
    // Short names go in the first argument and full names in the second.
    m_graph->setPointNames(ShortMonths(), Months());
    m_graph->setTitle(kind.title);
    SizeForWindow(*m_graph);
    PrintThroughMainWindow(*m_graph, m_env, this, [this] { return m_env.state.company->name(); });
    // This captures the currency in force at construction; drawYear replaces it with the currency
    // of each draw.
    m_graph->setValueText([c = currency()](double value) { return money::FormatAmount(value, c); });
    // Draws at once, before any sums are filled, so the chart shows its values as they stand.
    m_graph->setDrawMode(Graph::Draw);

    auto* top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(m_year);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_draw);
    buttons->addWidget(m_print);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_graph, 1);
    layout->addLayout(buttons);
    // Focus given to the window goes to the year field.
    setFocusProxy(m_year);
    setTabOrder(m_year, m_draw);
    setTabOrder(m_draw, m_print);
    setTabOrder(m_print, m_exit);

    // The field passes only when forecast::YearOf reads a year from it, the same test draw
    // applies.
    m_checks->onLeave(m_year, [this] { return forecast::YearOf(m_year->text()).has_value(); });
    m_checks->enterMovesOn({m_year});
    m_checks->selectAllOnEntry({m_year});
    connect(m_draw, &QPushButton::clicked, this, [this] { draw(); });
    // Only asks the graph to print its last drawing; no sums are read again.
    connect(m_print, &QPushButton::clicked, this, [this] { m_graph->setDrawMode(Graph::Print); });
    connect(m_exit, &QPushButton::clicked, this, [this] { unload(); });
}

// A chart drawn follows the company: drawn again in a new working currency, and from the file
// when it has been opened again.
void YearlyChartWindow::drawAgain() {
    // Nothing drawn yet means nothing to redraw. A redraw uses the year last drawn, not whatever
    // the field holds now.
    if (m_drawnYear)
        drawYear(*m_drawnYear);
}

void YearlyChartWindow::draw() {
    const std::optional<int> year = forecast::YearOf(m_year->text());
    // An unreadable year sends focus back to the field and leaves both the chart and m_drawnYear
    // as they were.
    if (!year) {
        m_year->setFocus();
        return;
    }
    drawYear(*year);
}

void YearlyChartWindow::drawYear(int year) {
    widgets::Guarded(m_env.messages, this, [&] {
        // The currency is read afresh at each draw, so a redraw after a currency change sums in
        // the new one.
        const YearSums sums = SumsFor(m_kind, companyDb(), year, currency());
        FillGraph(*m_graph, m_kind, sums);
        // Hovering tells the values in the currency they were summed in.
        m_graph->setValueText(
            [c = currency()](double value) { return money::FormatAmount(value, c); });
        // The year goes under the axis as a plain number.
        m_graph->setAxisTitle(QStringLiteral("Año %1").arg(year));
        m_graph->setDrawMode(Graph::Draw);
        // Set last, so the year is remembered only when the read and the draw before it returned
        // normally.
        m_drawnYear = year;
    });
}

void YearlyChartWindow::booksChanged(const books::BooksChange& change) {
    // Changes that do not touch entries leave the drawn chart as it is.
    if (change.touchesEntries())
        drawAgain();
}

} // namespace hacendo::charts
