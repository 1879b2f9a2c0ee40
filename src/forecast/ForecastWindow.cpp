/*
 * Window for typing a year's monthly budget, with tabs for the entry fields, the year's real
 * figures and the budget-against-real differences. Leaving the year box loads that year: it makes
 * any missing rows, fills the twelve fields, the actual grid and the comparison, and remembers the
 * year in m_loadedYear. m_lastForecastValues holds the figures last loaded or saved. It feeds the
 * comparison and Deshacer, and is what typed text is checked against when the books change under
 * the window. Actualizar and Deshacer are turned off while the year box or another tab has the
 * focus and turned back on when a year loads or the entry tab is chosen; both do nothing until a
 * year has loaded.
 */
#include "forecast/ForecastWindow.h"

#include "books/AppState.h"
#include "books/Company.h"
#include "data/Regional.h"
#include "export/ExportCommand.h"
#include "widgets/ChangeNote.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/MonthGrid.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace hacendo::forecast {

namespace {

// Index 0 is January, matching the order of the fields and of Months.
const QStringList& MonthLabels() {
    static const QStringList labels{
        QStringLiteral("Enero"),   QStringLiteral("Febrero"),   QStringLiteral("Marzo"),
        QStringLiteral("Abril"),   QStringLiteral("Mayo"),      QStringLiteral("Junio"),
        QStringLiteral("Julio"),   QStringLiteral("Agosto"),    QStringLiteral("Septiembre"),
        QStringLiteral("Octubre"), QStringLiteral("Noviembre"), QStringLiteral("Diciembre")};
    return labels;
}

// Column headings of the differences grid, column 0 the month.
const QStringList& ComparisonHeadings() {
    static const QStringList headings{QStringLiteral("MES"), QStringLiteral("PREVISION"),
                                      QStringLiteral("REAL"), QStringLiteral("DIFERENCIA")};
    return headings;
}

// A month grid on a page of its own, centred.
QWidget* gridPage(widgets::Grid* grid) {
    // The stretches on either side keep the grid centred across the page.
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addStretch();
    layout->addWidget(grid);
    layout->addStretch();
    return page;
}

} // namespace

// The two grids start without a parent and get one when they are laid out on their pages.
ForecastWindow::ForecastWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("Form_prev"), QStringLiteral("Previsiones")),
      m_year(new QLineEdit(this)), m_tabs(new QTabWidget(this)), m_actual(new widgets::Grid),
      m_differences(new widgets::Grid),
      m_save(new QPushButton(QStringLiteral("&Actualizar"), this)),
      m_restore(new QPushButton(QStringLiteral("&Deshacer"), this)),
      m_exit(new QPushButton(QStringLiteral("&Salir"), this)),
      m_checks(new widgets::FieldChecks(this)), m_note(new widgets::ChangeNote(this)) {
    m_year->setObjectName(QStringLiteral("Text1"));
    m_year->setMaxLength(4);
    // The current year is only proposed; nothing loads until the focus leaves the box.
    m_year->setText(QString::number(QDate::currentDate().year()));
    QFont large = m_year->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    m_year->setFont(large);
    // Wide enough for five zeros, one more than the four digits the box accepts.
    m_year->setFixedWidth(m_year->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    auto* yearLabel = new QLabel(QStringLiteral("Seleccione Año"), this);
    yearLabel->setObjectName(QStringLiteral("Label1"));
    yearLabel->setBuddy(m_year);

    // The entry tab: January to June on the left, July to December on the right.
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("SSFrame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* fields = new QGridLayout(frame);
    fields->setHorizontalSpacing(12);
    fields->setColumnMinimumWidth(2, 24);
    for (int m = 0; m < 12; ++m) {
        auto* field = new QLineEdit;
        // The year box is Text1, so the months run from Text2 (January) to Text13 (December).
        field->setObjectName(QStringLiteral("Text%1").arg(m + 2));
        field->setMaxLength(12);
        field->setAlignment(Qt::AlignRight);
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 14);
        auto* label = new QLabel(MonthLabels().at(m));
        label->setObjectName(QStringLiteral("Label%1").arg(m + 2));
        label->setBuddy(field);
        // For example, m = 7 (Agosto) goes to row 1 with its label in column 3 and its field in
        // column 4; column 2 stays empty as a gap at least 24 wide.
        const int row = m % 6, col = m < 6 ? 0 : 3;
        fields->addWidget(label, row, col);
        fields->addWidget(field, row, col + 1);
        m_months[size_t(m)] = field;
    }
    auto* entryPage = new QWidget;
    auto* entryLayout = new QVBoxLayout(entryPage);
    entryLayout->addWidget(frame);
    entryLayout->addStretch();

    m_actual->setObjectName(QStringLiteral("Grid1"));
    m_differences->setObjectName(QStringLiteral("Grid2"));
    widgets::SetUpMonthGrid(*m_actual);
    widgets::SetUpMonthGrid(*m_differences, ComparisonHeadings());

    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(entryPage, QStringLiteral("Entrada Datos"));
    m_tabs->addTab(gridPage(m_actual), QStringLiteral("Valores Actuales"));
    m_tabs->addTab(gridPage(m_differences), QStringLiteral("Diferencias"));
    // A click on a tab takes the focus, so that it leaves the year box as it would leave any
    // other field.
    m_tabs->tabBar()->setFocusPolicy(Qt::StrongFocus);

    m_save->setObjectName(QStringLiteral("SSCommand2"));
    m_restore->setObjectName(QStringLiteral("SSCommand3"));
    m_exit->setObjectName(QStringLiteral("SSCommand1"));

    auto* top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(m_year);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addStretch();
    // The differences when their page is on show, otherwise the actual figures.
    buttons->addWidget(exporting::OfferExport(*this, [this] {
        // The entry tab also exports the actual figures. The title joins the window title, the
        // tab's text and whatever the year box holds now, which may differ from the loaded year.
        const int page = m_tabs->currentIndex() == 2 ? 2 : 1;
        return exporting::GridTable(page == 2 ? *m_differences : *m_actual,
                                    windowTitle() + u' ' + m_tabs->tabText(page) + u' ' +
                                        m_year->text());
    }));
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabs);
    layout->addWidget(m_note);
    layout->addLayout(buttons);

    // Enter or Tab after the year goes on to January, so that figures typed next land there;
    // the tab strip comes after the buttons.
    setFocusProxy(m_year);
    // The order runs year, January to December, the three buttons, then the tab bar, with each
    // linked to the next.
    QList<QWidget*> order{m_year};
    for (QLineEdit* field : m_months)
        order.append(field);
    order << m_save << m_restore << m_exit << m_tabs->tabBar();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Its result goes back to the checks, false when YearOf rejects the text.
    m_checks->onLeave(m_year, [this] { return LoadForecastYear(); });
    // Entering the year box turns the buttons off until a year loads on leaving it.
    m_checks->onEntry(m_year, [this] { botonesoff(); });
    // Focus on the tab bar turns them off unless the entry tab is current.
    m_checks->onEntry(m_tabs->tabBar(), [this] {
        if (m_tabs->currentIndex() != 0)
            botonesoff();
    });
    m_checks->enterMovesOn({m_year});
    for (QLineEdit* field : m_months) {
        m_checks->numberBoxes(m_env.messages, {field});
        m_checks->enterMovesOn({field});
        m_checks->selectAllOnEntry({field});
    }
    m_checks->selectAllOnEntry({m_year});
    // Both signals are connected, so a click on the tab already current still sets the buttons. A
    // click on no tab gives -1, which tabChosen ignores.
    connect(m_tabs->tabBar(), &QTabBar::tabBarClicked, this, &ForecastWindow::tabChosen);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ForecastWindow::tabChosen);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_restore, &QPushButton::clicked, this, [this] { restore(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { unload(); });
    // No year is loaded yet, so the buttons start off.
    botonesoff();
}

void ForecastWindow::botoneson() {
    m_save->setEnabled(true);
    m_restore->setEnabled(true);
}

void ForecastWindow::botonesoff() {
    m_save->setEnabled(false);
    m_restore->setEnabled(false);
}

// The year on screen follows the company: read again from a file opened again, its figures
// shown in a new working currency. Figures typed and not saved give way to the stored ones.
void ForecastWindow::showLoadedYearAgain() {
    // Nothing has been shown before the first year loads.
    if (m_loadedYear)
        showYear(*m_loadedYear);
}

// Index 0 is the entry tab; -1 leaves the buttons as they are.
void ForecastWindow::tabChosen(int tab) {
    if (tab == 0)
        botoneson();
    else if (tab > 0)
        botonesoff();
}

bool ForecastWindow::LoadForecastYear() {
    // A rejected year loads nothing and leaves the buttons off and the previous year's figures and
    // note on screen.
    const std::optional<int> year = YearOf(m_year->text());
    if (!year)
        return false;
    m_note->clear();
    QString error;
    // A year chosen for the first time gets its twelve rows at once, saved or not; a write error
    // is kept and the year is still shown below.
    try {
        // A year chosen for the first time gets its twelve rows at once, saved or not.
        EnsureYear(companyDb(), *year);
    } catch (const data::EngineError& e) {
        // A file that cannot be written still shows what it holds.
        error = e.text();
    }
    showYear(*year, error);
    botoneson();
    return true;
}

void ForecastWindow::showYear(int year, QString error) {
    try {
        const money::Currency& c = currency();
        const Months stored = ReadYear(companyDb(), year, c);
        for (size_t m = 0; m < 12; ++m) {
            // The stored value is formatted and then read back from the field, so the remembered
            // figure is exactly what the field shows and budgetTyped sees no change until the user
            // types.
            m_months[m]->setText(money::FormatAmount(stored[m], c));
            // The figures as the fields show them.
            m_lastForecastValues[m] = regional::ToNumber(m_months[m]->text()).value_or(0);
        }
        const books::MonthFigures real = RealFigures(companyDb(), year, c);
        widgets::ShowMonthFigures(*m_actual, real, c);
        // The thirteen real results, 12 the total, kept so that later comparisons after a save
        // need not read the books again.
        m_realResult = real.profit;
        showComparison(m_lastForecastValues);
        // Set only when everything above succeeded; after an error the previously loaded year
        // stays the one saved to.
        m_loadedYear = year;
    } catch (const data::EngineError& e) {
        error = e.text();
    }
    // An error from this function replaces one passed in.
    if (!error.isEmpty()) {
        // The focus may be on its way to another control: tell the user once it has arrived.
        QTimer::singleShot(0, this, [this, error] {
            m_env.messages.message(this, error, QStringLiteral("Hacendo"), widgets::Icon::Warning);
        });
    }
}

bool ForecastWindow::budgetTyped() const {
    for (size_t m = 0; m < 12; ++m) {
        // Empty or unreadable text counts as 0, so clearing a field that held 0 is not a change.
        if (regional::ToNumber(m_months[m]->text()).value_or(0) != m_lastForecastValues[m])
            return true;
    }
    return false;
}

void ForecastWindow::booksChanged(const books::BooksChange& change) {
    // Nothing happens before a year has loaded, or for changes to books other than the journal and
    // the history.
    if (!m_loadedYear ||
        !(change.touches(books::Book::Journal) || change.touches(books::Book::History)))
        return;
    showRealFigures();
    // Figures being typed are left in place; only the note explains that the grids moved under
    // them.
    if (budgetTyped()) {
        m_note->say(QStringLiteral("Se han anotado o cambiado apuntes mientras escribía la "
                                   "previsión: los valores actuales y las diferencias ya los "
                                   "incluyen. Lo escrito sigue aquí, sin guardar."));
    }
}

void ForecastWindow::showRealFigures() {
    // Errors reading the books are handed to widgets::Guarded and leave the grids as they were.
    widgets::Guarded(m_env.messages, this, [&] {
        const money::Currency& c = currency();
        const books::MonthFigures real = RealFigures(companyDb(), *m_loadedYear, c);
        widgets::ShowMonthFigures(*m_actual, real, c);
        m_realResult = real.profit;
        showComparison(m_lastForecastValues);
    });
}

void ForecastWindow::showComparison(const Months& forecast) {
    const money::Currency& c = currency();
    const Comparison comparison = Compare(forecast, m_realResult, c);
    for (int col = 1; col < 4; ++col)
        m_differences->setColAlignment(col, 1);
    for (size_t line = 0; line < 13; ++line) {
        const int row = int(line) + 1;
        m_differences->setTextAt(row, 1, money::FormatAmount(comparison.forecast[line], c));
        m_differences->setTextAt(row, 2, money::FormatAmount(comparison.real[line], c));
        m_differences->setTextAt(row, 3, money::FormatAmount(comparison.difference[line], c));
    }
}

void ForecastWindow::save() {
    if (!m_loadedYear)
        return;
    const money::Currency& c = currency();
    std::array<QString, 12> typed;
    for (size_t m = 0; m < 12; ++m)
        typed[m] = m_months[m]->text();
    // Receives the index of the first month that is not an amount; that field is refused and
    // nothing is saved.
    int bad = 0;
    const auto amounts = AmountsOf(typed, c, &bad);
    if (!amounts) {
        widgets::RefuseNumber(m_env.messages, m_months[size_t(bad)]);
        return;
    }
    widgets::Guarded(m_env.messages, this, [&] {
        SaveYear(companyDb(), *m_loadedYear, *amounts);
        m_note->clear();
        // The remembered figures become the stored amounts in the working currency, not a
        // re-reading of the fields, whose text stays as typed.
        for (size_t m = 0; m < 12; ++m)
            m_lastForecastValues[m] =
                money::IsPesetas(c) ? (*amounts)[m].pesetas : (*amounts)[m].euros;
        // The real figures stay as they were read.
        showComparison(m_lastForecastValues);
    });
}

// Puts the last loaded or saved figures back in the fields and clears the note; the grids are not
// touched.
void ForecastWindow::restore() {
    if (!m_loadedYear)
        return;
    for (size_t m = 0; m < 12; ++m)
        m_months[m]->setText(money::FormatAmount(m_lastForecastValues[m], currency()));
    m_note->clear();
}

} // namespace hacendo::forecast
