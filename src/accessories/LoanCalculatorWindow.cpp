/*
 * Builds the loan calculator: five typed fields (amount, start date, rate, years, months), a
 * read-only instalment box and a four-column amortisation grid. The years and months boxes rewrite
 * each other as either is typed, and every field is checked as it is left. The start date refuses
 * a day 31. Calculate passes the typed texts, and whether the working currency is pesetas, to
 * CalculateLoan. It then fills the instalment box and writes one grid row per month. A calculation
 * that fails shows a message and closes the window.
 */
#include "accessories/LoanCalculatorWindow.h"

#include "accessories/Loan.h"
#include "books/AppState.h"
#include "data/Regional.h"
#include "export/ExportCommand.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

namespace hacendo::accessories {

namespace {

constexpr int Columns = 4;
// Every grid column gets this width in twips.
constexpr int ColumnTwips = 1200;
// The grid's fixed height holds this many body rows below the header.
constexpr int VisibleLines = 12;

// Limits what is typed to a number of characters while text set by the program (the years
// that follow from the months) goes in whole.
class TypedLength final : public QValidator {
public:
    TypedLength(int length, QObject* parent) : QValidator(parent), m_length(length) {}
    // The cursor position is ignored and only the length counts. With length 2 on the years box,
    // "12" passes while it is typed and "123" is refused.
    State validate(QString& input, int&) const override {
        return input.size() > m_length ? Invalid : Acceptable;
    }

private:
    int m_length;
};

// Each field is owned by `parent` and carries an object name, so it can be found by that name.
QLineEdit* field(QWidget* parent, const char* name, const QString& text, Qt::Alignment align) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAlignment(align);
    return edit;
}

} // namespace

// The window opens on 100 at 3% over 1 year and 12 months, starting today. The amount format is
// taken once, from the company's currency at construction.
LoanCalculatorWindow::LoanCalculatorWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("prestam"), QStringLiteral("Calculo Prestamos")),
      m_amount(field(this, "txtPrestamo", QStringLiteral("100"), Qt::AlignRight)),
      m_start(field(this, "fechaini", regional::Format(QDate::currentDate(), u"dd-mm-yyyy"),
                    Qt::AlignCenter)),
      m_rate(field(this, "txtTipo", QStringLiteral("3"), Qt::AlignRight)),
      m_years(field(this, "txtDuracion", QStringLiteral("1"), Qt::AlignRight)),
      m_months(field(this, "txtMeses", QStringLiteral("12"), Qt::AlignRight)),
      m_instalment(field(this, "lbdCuotaMensual", QString(), Qt::AlignCenter)),
      m_grid(new widgets::Grid(this)),
      m_calculate(new QPushButton(QStringLiteral("&Calcular"), this)),
      m_exit(new QPushButton(QStringLiteral("&Salir"), this)),
      m_checks(new widgets::FieldChecks(this)),
      m_amountFormat(money::AmountFormat(env.state.company->currency())) {
    // Ten characters fit the "dd-mm-yyyy" form the field starts with.
    m_start->setMaxLength(10);
    // The validator is parented to the box, so it is deleted with it. Typed years stop at two
    // characters, at most "99".
    m_years->setValidator(new TypedLength(2, m_years));
    // The instalment box only shows the result and is skipped by the focus chain.
    m_instalment->setReadOnly(true);
    m_instalment->setFocusPolicy(Qt::NoFocus);
    m_calculate->setObjectName(QStringLiteral("calcular"));
    m_exit->setObjectName(QStringLiteral("SSCommand1"));

    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setCols(Columns);
    // A header row plus one empty body row until the first calculation.
    m_grid->setRows(2);
    const QStringList headings{QStringLiteral("Fecha"), QStringLiteral("Capital"),
                               QStringLiteral("Intereses"), QStringLiteral("Pendiente")};
    for (int col = 0; col < Columns; ++col) {
        m_grid->setColWidth(col, ColumnTwips);
        m_grid->setTextAt(0, col, headings[col]);
        // The three figure columns get alignment 1; the date column keeps the grid's default.
        if (col > 0)
            m_grid->setColAlignment(col, 1);
    }
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The horizontal bar is off and the vertical bar always on. The width is therefore both
    // frames, the four columns and the vertical bar. The height is both frames, the header and
    // twelve rows.
    m_grid->setFixedSize(2 * m_grid->frameWidth() + Columns * m_grid->columnWidth(0) +
                             m_grid->verticalScrollBar()->sizeHint().width(),
                         2 * m_grid->frameWidth() +
                             m_grid->horizontalHeader()->sizeHint().height() +
                             VisibleLines * m_grid->verticalHeader()->defaultSectionSize());

    // Years and months follow each other; a box set to the text it holds hears of no change,
    // which ends the exchange.
    connect(m_years, &QLineEdit::textChanged, this,
            [this](const QString& years) { m_months->setText(MonthsForYears(years)); });
    // Typing "2" in years sets months to "24". That change sets years to YearsForMonths("24"),
    // which is "2", the text already there, so the exchange stops.
    connect(m_months, &QLineEdit::textChanged, this,
            [this](const QString& months) { m_years->setText(YearsForMonths(months)); });

    // The figures keep the focus until they read as numbers, without a message.
    for (QLineEdit* figure : {m_amount, m_rate, m_months})
        m_checks->onLeave(figure, [figure] { return IsLoanFigure(figure->text()); });
    // The years need more than a number: their whole value must be above 0, so "0" keeps the
    // focus.
    m_checks->onLeave(m_years, [this] { return IsLoanYears(m_years->text()); });
    m_checks->keypadDecimal({m_amount, m_rate});
    // The start date may also raise a message, posted to run after the check.
    m_checks->onLeave(m_start, [this] { return checkStartDate(); });
    m_checks->selectAllOnEntry({m_amount, m_start, m_rate, m_years, m_months});

    auto* fields = new QGridLayout;
    const auto addRow = [this, fields](int row, const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        fields->addWidget(label, row, 0);
        fields->addWidget(box, row, 1);
    };
    addRow(0, QStringLiteral("Cantidad Préstamo"), m_amount);
    addRow(1, QStringLiteral("Fecha de inicio"), m_start);
    addRow(2, QStringLiteral("Tipo Interés"), m_rate);
    addRow(3, QStringLiteral("Años"), m_years);
    addRow(4, QStringLiteral("Meses"), m_months);
    addRow(5, QStringLiteral("Cuota Mensual"), m_instalment);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_calculate);
    buttons->addStretch();
    // The export builds its table from the grid as it stands when asked, titled with the window's
    // title.
    buttons->addWidget(exporting::OfferExport(
        *this, [this] { return exporting::GridTable(*m_grid, windowTitle()); }));
    buttons->addWidget(m_exit);
    auto* top = new QHBoxLayout;
    top->addLayout(fields);
    top->addSpacing(12);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    // Focusing the window puts the cursor in the amount.
    setFocusProxy(m_amount);
    setTabOrder(m_amount, m_start);
    setTabOrder(m_start, m_rate);
    setTabOrder(m_rate, m_years);
    setTabOrder(m_years, m_months);
    setTabOrder(m_months, m_calculate);
    setTabOrder(m_calculate, m_exit);

    connect(m_calculate, &QPushButton::clicked, this, [this] { calculate(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { unload(); });
}

// The date has to be readable and must not fall on the 31st. Any other day, including the 29th and
// 30th, passes this check.
bool LoanCalculatorWindow::checkStartDate() {
    const std::optional<QDate> start = widgets::TakeTypedDate(m_start);
    if (!start) {
        // The message waits until the check is over: checks must not open windows.
        QTimer::singleShot(0, this, [this] { widgets::RefuseDate(m_env.messages, m_start); });
        return false;
    }
    // A readable date stays valid unless its day is 31.
    bool valid = true;
    if (start->day() == 31) {
        valid = false;
        // The message waits until the check is over: checks must not open windows.
        QTimer::singleShot(0, this, [this] {
            m_env.messages.message(
                this, QStringLiteral("No puede calcular mensualidades sobre esta fecha"));
        });
    }
    return valid;
}

// The start date goes to CalculateLoan as typed text and is read again there. The pesetas flag
// makes every figure whole pesetas.
void LoanCalculatorWindow::calculate() {
    const std::optional<AmortisationTable> table = CalculateLoan(
        {m_amount->text(), m_rate->text(), m_years->text(), m_months->text(), m_start->text()},
        money::IsPesetas(currency()));
    if (!table) {
        // After the message the window closes, so nothing of a bad calculation is left on screen.
        m_env.messages.message(this, QStringLiteral("Revise los parametros"));
        unload();
        return;
    }
    m_instalment->setText(regional::Format(table->instalment, m_amountFormat));
    // One row for the header plus one per instalment: 12 months give 13 rows.
    m_grid->setRows(int(table->rows.size()) + 1);
    int row = 1;
    for (const Instalment& line : table->rows) {
        // The table shows dates with '/', while the start field uses '-'.
        m_grid->setTextAt(row, 0, regional::Format(line.date, u"dd/mm/yyyy"));
        m_grid->setTextAt(row, 1, regional::Format(line.capital, m_amountFormat));
        m_grid->setTextAt(row, 2, regional::Format(line.interest, m_amountFormat));
        m_grid->setTextAt(row, 3, regional::Format(line.pending, m_amountFormat));
        ++row;
    }
}

} // namespace hacendo::accessories
