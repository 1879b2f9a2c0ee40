/*
 * Shows one concept's monthly figures for a typed year, with the journal and the history summed
 * together, in a month grid that can be exported. The concept combo is loaded by load and reloaded
 * when the company reopens or when a change touches "Conceptos". fill reads the year and the
 * concept, queries books::YearFigures and marks the grid as filled. From then on, changes to
 * figures and changes of currency refill the grid. Errors in each of these steps go through
 * widgets::Guarded and the message service.
 */
#include "listings/ConceptStatementWindow.h"

#include "books/AppState.h"
#include "books/Company.h"
#include "books/MonthFigures.h"
#include "export/ExportCommand.h"
#include "listings/StatementYear.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/MonthGrid.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hacendo::listings {

ConceptStatementWindow::ConceptStatementWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("ingasconcep"),
                  QStringLiteral("Ingresos y Gastos por Conceptos")),
      m_year(new QLineEdit(this)), m_concept(new widgets::ConceptCombo(this)),
      m_grid(new widgets::Grid(this)), m_show(new QPushButton(this)),
      m_exit(new QPushButton(QStringLiteral("&Salir"), this)) {
    m_year->setObjectName(QStringLiteral("Text1"));
    m_year->setMaxLength(4);
    // The year box holds at most four digits and defaults to the current year.
    m_year->setText(QString::number(QDate::currentDate().year()));
    m_concept->setObjectName(QStringLiteral("DBCombo1"));
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_show->setObjectName(QStringLiteral("SSCommand1"));
    m_show->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_show->setToolTip(QStringLiteral("Mostrar Datos"));
    m_exit->setObjectName(QStringLiteral("SSCommand2"));
    m_exit->setToolTip(QStringLiteral("Salir"));
    widgets::SetUpMonthGrid(*m_grid);

    auto* yearLabel = new QLabel(QStringLiteral("Año"), this);
    yearLabel->setBuddy(m_year);
    auto* conceptLabel = new QLabel(QStringLiteral("Concepto"), this);
    conceptLabel->setBuddy(m_concept);
    auto* choice = new QGridLayout;
    choice->addWidget(yearLabel, 0, 0);
    choice->addWidget(m_year, 0, 1);
    choice->addWidget(conceptLabel, 1, 0);
    choice->addWidget(m_concept, 1, 1);
    choice->addWidget(m_show, 0, 2, 2, 1);
    choice->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Export takes whatever the grid is showing, titled with the window's caption.
    buttons->addWidget(exporting::OfferExport(
        *this, [this] { return exporting::GridTable(*m_grid, windowTitle()); }));
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    setFocusProxy(m_year);

    connect(m_show, &QPushButton::clicked, this, [this] { fill(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { unload(); });
}

bool ConceptStatementWindow::load() {
    // load reports success or failure through Guarded's result; no parent widget is passed for its
    // messages.
    return widgets::Guarded(m_env.messages, nullptr, [this] { m_concept->reload(companyDb()); });
}

void ConceptStatementWindow::fill() {
    // A year that doesn't parse only returns focus to the box; the grid and m_filled are left as
    // they were.
    const std::optional<int> year = YearOf(m_year->text());
    if (!year) {
        m_year->setFocus();
        return;
    }
    // The code as typed or chosen; it reaches the statement as a parameter, whatever it holds.
    const QString code = m_concept->code();
    widgets::Guarded(m_env.messages, this, [&] {
        data::Database& db = companyDb();
        const money::Currency& currency = m_env.state.company->currency();
        // Both books go into a single set of monthly figures, expressed in the company's current
        // currency.
        const books::MonthFigures figures = books::YearFigures(
            db, {books::Book::Journal, books::Book::History}, *year, currency, code);
        widgets::ShowMonthFigures(*m_grid, figures, currency);
        // Set only when the query and the display did not throw. Until a fill succeeds, changes to
        // the books or the currency never trigger a refill.
        m_filled = true;
    });
}

void ConceptStatementWindow::companyReopened() {
    widgets::Guarded(m_env.messages, this, [this] { m_concept->reload(companyDb()); });
    // Reopening also refills a grid that already shows figures, through currencyChanged.
    currencyChanged();
}

void ConceptStatementWindow::booksChanged(const books::BooksChange& change) {
    if (change.touches(QStringLiteral("Conceptos")))
        widgets::Guarded(m_env.messages, this, [this] { m_concept->reload(companyDb()); });
    // The refill reads the year box and the combo again, so edits typed since the last "Mostrar
    // Datos" take effect here too.
    if (change.touchesFigures() && m_filled)
        fill();
}

void ConceptStatementWindow::currencyChanged() {
    if (m_filled)
        fill();
}

} // namespace hacendo::listings
