/*
 * Shows, for the year typed in the year box, each month's income, expense and profit, plus the
 * year's totals, over the books named by a StatementKind. The constructor builds the year box,
 * grid and buttons and ties both leaving the year box and "Calcular" to fill. fill reads
 * YearFigures in the company's currency and sets m_filled once the grid shows them. refill reruns
 * fill only for a window already filled, on company reopen, currency change or entry changes.
 * print refuses until filled, then writes the grid's rows onto one page.
 */
#include "listings/YearlyStatementWindow.h"

#include "books/AppState.h"
#include "books/Company.h"
#include "books/MonthFigures.h"
#include "data/Regional.h"
#include "export/ExportCommand.h"
#include "listings/StatementYear.h"
#include "report/ReportContext.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/MonthGrid.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace hacendo::listings {

// TotalStatement lists both books, so its grid adds the journal and history sums; titlePrefix is
// followed by the year text in the printed title.
const StatementKind JournalStatement{QStringLiteral("Ingas"),
                                     QStringLiteral("Ingresos y Gastos"),
                                     {books::Book::Journal},
                                     QStringLiteral("Ingresos y Gastos Diario del ")};
const StatementKind HistoryStatement{QStringLiteral("Ingashis"),
                                     QStringLiteral("Ingresos y Gastos Historico"),
                                     {books::Book::History},
                                     QStringLiteral("Ingresos y Gastos Historico del ")};
const StatementKind TotalStatement{QStringLiteral("Ingastot"),
                                   QStringLiteral("Ingresos y Gastos Consolidado"),
                                   {books::Book::Journal, books::Book::History},
                                   QStringLiteral("Ingresos y Gastos Totales del ")};

namespace {

// y of the report line n, in centimetres.
float lineY(int n) {
    // Report row 0 sits at 3 cm, below the 1.5 cm headings; each next row is half a centimetre
    // lower, so row 12 lands at 3 + 0.5 × 12 = 9 cm.
    return 3.0f + 0.5f * float(n);
}

} // namespace

YearlyStatementWindow::YearlyStatementWindow(widgets::Env& env, const StatementKind& kind)
    : ChildWindow(env, kind.name, kind.caption), m_kind(kind), m_year(new QLineEdit(this)),
      m_grid(new widgets::Grid(this)), m_print(new QPushButton(QStringLiteral("&Imprimir"), this)),
      m_exit(new QPushButton(QStringLiteral("&Salir"), this)),
      m_calculate(new QPushButton(QStringLiteral("&Calcular"), this)),
      m_checks(new widgets::FieldChecks(this)) {
    m_year->setObjectName(QStringLiteral("Text1"));
    // Four characters at most; the box starts with the current year.
    m_year->setMaxLength(4);
    m_year->setText(QString::number(QDate::currentDate().year()));
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_print->setObjectName(QStringLiteral("SSCommand2"));
    m_exit->setObjectName(QStringLiteral("SSCommand1"));
    m_calculate->setObjectName(QStringLiteral("SSCommand3"));
    widgets::SetUpMonthGrid(*m_grid);

    auto* yearLabel = new QLabel(QStringLiteral("Seleccione Año"), this);
    yearLabel->setBuddy(m_year);
    auto* top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(m_year);
    top->addWidget(m_calculate);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addStretch();
    // The export table is built from the grid and titled with the window title, a space and the
    // year box's text.
    buttons->addWidget(exporting::OfferExport(*this, [this] {
        return exporting::GridTable(*m_grid, windowTitle() + u' ' + m_year->text());
    }));
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    // Focus given to the window goes to the year box.
    setFocusProxy(m_year);
    setTabOrder(m_year, m_calculate);
    setTabOrder(m_calculate, m_grid);
    setTabOrder(m_grid, m_print);
    setTabOrder(m_print, m_exit);

    // Leaving the year box fills the grid, and so does "Calcular" (Alt+C from the year box).
    m_checks->onLeave(m_year, [this] { return fill(); });
    connect(m_calculate, &QPushButton::clicked, this, [this] {
        // A text that is no year sends the focus back to the year box.
        if (!fill())
            m_year->setFocus(Qt::OtherFocusReason);
    });
    m_checks->enterMovesOn({m_year});
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { unload(); });
}

bool YearlyStatementWindow::fill() {
    // No year: the grid and m_filled are left untouched.
    const std::optional<int> year = YearOf(m_year->text());
    if (!year)
        return false;
    try {
        data::Database& db = companyDb();
        const money::Currency& currency = m_env.state.company->currency();
        widgets::ShowMonthFigures(*m_grid, books::YearFigures(db, m_kind.books, *year, currency),
                                  currency);
        // Set only after the grid was shown, so a database error on a first fill leaves print
        // refusing.
        m_filled = true;
    } catch (const data::EngineError& e) {
        // The focus is on its way to another control: tell the user once it has arrived.
        QTimer::singleShot(0, this, [this, text = e.text()] {
            m_env.messages.message(this, text, QStringLiteral("Hacendo"), widgets::Icon::Warning);
        });
    }
    // True after a database error as well: the result tells only whether the text was a year.
    return true;
}

void YearlyStatementWindow::refill() {
    // A window never filled stays empty when the company, currency or entries change.
    if (m_filled)
        fill();
}

// The grid as it stands, amounts empty when it was never filled, on one page.
void YearlyStatementWindow::print() {
    // Nothing printed yet: the user is told to calculate and the year box gets the focus.
    if (!m_filled) {
        m_env.messages.message(this, QStringLiteral("No hay nada que imprimir: escriba el año y "
                                                    "pulse «Calcular»."));
        m_year->setFocus(Qt::OtherFocusReason);
        return;
    }
    report::ReportWriter& writer = report::WriterFor(*this);
    writer.PrvReset();
    // Title is the prefix plus the year as typed, e.g. "Ingresos y Gastos Diario del 2024"; the
    // header carries the company name and page 1.
    writer.PrvStartPage(m_kind.titlePrefix + m_year->text(),
                        report::PageHeader(m_env.state.company->name(), 1));
    const QString arial = QStringLiteral("Arial");
    // Headings start at 1, 6, 11 and 15.5 cm; the amounts below are right-aligned to 8, 13 and 18
    // cm so that they end under their headings.
    writer.PrvTextLeft(1, 1.5f, QStringLiteral("Mes"), arial, 14, -1);
    writer.PrvTextLeft(6, 1.5f, QStringLiteral("Ingresos"), arial, 14, -1);
    writer.PrvTextLeft(11, 1.5f, QStringLiteral("Gastos"), arial, 14, -1);
    writer.PrvTextLeft(15.5f, 1.5f, QStringLiteral("Beneficios"), arial, 14, -1);
    // Grid row 0 is not printed; row 1 goes to lineY(0), 3 cm.
    for (int row = 1; row < m_grid->Rows(); ++row) {
        const float y = lineY(row - 1);
        writer.PrvTextLeft(1, y, m_grid->textAt(row, 0), arial, 8, 0);
        writer.PrvTextRight(8, y, m_grid->textAt(row, 1), arial, 8, 0);
        writer.PrvTextRight(13, y, m_grid->textAt(row, 2), arial, 8, 0);
        writer.PrvTextRight(18, y, m_grid->textAt(row, 3), arial, 8, 0);
    }
    writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
}

void YearlyStatementWindow::booksChanged(const books::BooksChange& change) {
    // Only changes that touch entries alter the sums, so other book changes leave the grid as it
    // is.
    if (change.touchesEntries())
        refill();
}

} // namespace hacendo::listings
