/*
 * Keeps the periodic entry definitions and their scheduled payments: the upper grid lists the
 * definitions, the lower one the schedule of one definition, and the box below edits either a
 * definition or a single payment. m_state records which of these is under way; addDefinition,
 * openDefinition and openEntry lock the lists and open the box, and browse returns to Browsing,
 * locking the box and optionally rereading both lists. The definition fields and the payment box
 * share one cell, and showEntryFrame shows one of them. Changes made in other windows arrive
 * through booksChanged: they are read at once while browsing, and only noted in m_note while
 * editing.
 */
#include "periodic/PeriodicEntriesWindow.h"

#include "books/AppState.h"
#include "books/Company.h"
#include "books/Concepts.h"
#include "books/PeriodicEntries.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "export/ExportCommand.h"
#include "periodic/ScheduleGrid.h"
#include "widgets/ChangeNote.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Controls.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace hacendo::periodic {

namespace {

// The columns of the definitions' list.
struct Column {
    const char* heading; // nullptr: the amount heading of the working currency
    int twips;
};
// Headings and widths, in twips, of the definitions grid, in the order that loadPeriodicGrids
// writes columns 0 to 7 and openDefinition reads them back.
constexpr int DefinitionColumns = 8;
constexpr Column Definition[DefinitionColumns] = {
    {"Codigo", 520},       {"Fecha Inicial", 1000}, {"Pagos", 550}, {"Conc.", 550},
    {"Descripción", 2500}, {"Tipo", 1400},          {nullptr, 920}, {"I", 200}};
// Index of the amount column, the entry with no heading; loadPeriodicGrids aligns it apart from
// the rest and openDefinition reads the amount from it.
constexpr int DefinitionAmount = 6;

// A maxLength or twips of 0 keeps Qt's default length limit or lets the layout set the width; the
// description boxes pass 0 for width and span several layout columns instead.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength, int twips) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (twips > 0)
        edit->setFixedWidth(widgets::TwipsToPixels(twips));
    return edit;
}

QRadioButton* option(QWidget* parent, const char* name, const QString& text) {
    auto* o = new QRadioButton(text, parent);
    o->setObjectName(QString::fromUtf8(name));
    return o;
}

// Links each control to the one after it; the first control's predecessor is left as it was, and a
// list of one sets nothing.
void tabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

// A date of the lists ("dd/mm/yyyy") as a date box shows it for change.
QString forChange(const QString& listed) {
    // Text that does not read as a date, such as a blank cell, is given back unchanged.
    const auto date = regional::ToDate(listed);
    return date ? regional::Format(*date, u"dd-mm-yyyy") : listed;
}

} // namespace

PeriodicEntriesWindow::PeriodicEntriesWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("Form_perio"), QStringLiteral("Apuntes Periódicos")) {
    // Locked boxes still show their number plainly.
    setStyleSheet(QStringLiteral("QLineEdit:disabled { color: #202020; background: #ececec; }"));

    m_definitions = new widgets::Grid(this);
    m_definitions->setObjectName(QStringLiteral("Grid1"));
    // These widths repeat the twips of the Definition table, and the two lists have to stay equal.
    m_definitions->setMinimumSize(
        GridWidth(*m_definitions, {520, 1000, 550, 550, 2500, 1400, 920, 200}),
        widgets::TwipsToPixels(2000));
    m_payments = new widgets::Grid(this);
    m_payments->setObjectName(QStringLiteral("Grid2"));
    // The seven schedule columns that FillScheduleGrid fills, with the same widths as the pending
    // entries list.
    m_payments->setMinimumSize(GridWidth(*m_payments, {520, 620, 1200, 620, 3000, 1500, 200}),
                               widgets::TwipsToPixels(2000));

    // The definition being made or looked at.
    m_definitionBox = new QGroupBox(QStringLiteral("Apuntes Periódicos"), this);
    m_definitionBox->setObjectName(QStringLiteral("bt_1"));
    m_definitionFields = new QWidget(m_definitionBox);
    QWidget* d = m_definitionFields;
    m_code = lineEdit(d, "Codigo", 0, 700);
    // The code is never typed: addDefinition takes it from NextDefinitionCode and openDefinition
    // from the list, and saveDefinition and deleteDefinition read it back from here.
    m_code->setEnabled(false);
    // Ten characters, the length of a dd-mm-yyyy date.
    m_startDate = lineEdit(d, "Fecha", 10, 1300);
    m_paymentCount = lineEdit(d, "pagos", 6, 700);
    m_paymentCount->setAlignment(Qt::AlignRight);
    m_concept = new widgets::ConceptCombo(d);
    m_concept->setObjectName(QStringLiteral("DBCombo1"));
    m_concept->setFixedWidth(widgets::TwipsToPixels(1200));
    m_description = lineEdit(d, "descri", 30, 0);
    m_period = new QComboBox(d);
    m_period->setObjectName(QStringLiteral("tipo"));
    // Index i holds Period(int(Weekly) + i); restart's index 0 and addDefinition's index
    // int(Monthly) pick the intended period only while Weekly is 0.
    for (int p = int(books::Period::Weekly); p <= int(books::Period::Yearly); ++p)
        m_period->addItem(books::PeriodText(books::Period(p)));
    m_amount = lineEdit(d, "cantidad", 14, 1500);
    m_amount->setAlignment(Qt::AlignRight);
    // The text is left blank here; showAmountHeadings puts the working currency's amount heading
    // in it.
    m_amountLabel = widgets::NamedLabel(d, nullptr, QString(), m_amount);
    m_expense = option(d, "Option2", QStringLiteral("Gasto"));
    m_income = option(d, "Option1", QStringLiteral("Ingreso"));
    m_expense->setChecked(true);
    m_saveDefinition = widgets::PictureButton(d, "SSCommand2", QStyle::SP_DialogSaveButton,
                                              QStringLiteral("Guardar"));
    m_cancelDefinition = widgets::PictureButton(d, "SSCommand5", QStyle::SP_DialogCancelButton,
                                                QStringLiteral("Cancelar"));
    m_deleteDefinition =
        widgets::PictureButton(d, "borrar", QStyle::SP_TrashIcon, QStringLiteral("Borrar"));

    auto* definitionGrid = new QGridLayout(d);
    definitionGrid->setContentsMargins(0, 0, 0, 0);
    definitionGrid->addWidget(widgets::NamedLabel(d, nullptr, QStringLiteral("Código"), m_code), 0,
                              0);
    definitionGrid->addWidget(m_code, 0, 1);
    definitionGrid->addWidget(
        widgets::NamedLabel(d, nullptr, QStringLiteral("Fecha Inicio"), m_startDate), 0, 2);
    definitionGrid->addWidget(m_startDate, 0, 3);
    definitionGrid->addWidget(
        widgets::NamedLabel(d, nullptr, QStringLiteral("Número Gas/Ing."), m_paymentCount), 0, 4);
    definitionGrid->addWidget(m_paymentCount, 0, 5);
    definitionGrid->addWidget(
        widgets::NamedLabel(d, nullptr, QStringLiteral("Concepto"), m_concept), 1, 0);
    definitionGrid->addWidget(m_concept, 1, 1, 1, 2);
    definitionGrid->addWidget(m_description, 1, 3, 1, 4);
    definitionGrid->addWidget(widgets::NamedLabel(d, nullptr, QStringLiteral("Tipo"), m_period), 2,
                              0);
    definitionGrid->addWidget(m_period, 2, 1, 1, 2);
    definitionGrid->addWidget(m_amountLabel, 2, 3);
    definitionGrid->addWidget(m_amount, 2, 4, 1, 2);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_expense);
    kinds->addWidget(m_income);
    kinds->addStretch();
    definitionGrid->addLayout(kinds, 3, 1, 1, 4);
    auto* definitionButtons = new QHBoxLayout;
    definitionButtons->addWidget(m_saveDefinition);
    definitionButtons->addWidget(m_cancelDefinition);
    definitionButtons->addWidget(m_deleteDefinition);
    definitionButtons->addStretch();
    definitionGrid->addLayout(definitionButtons, 4, 0, 1, 7);
    definitionGrid->setColumnStretch(6, 1);

    // One scheduled payment; it lies over the definition's fields while it is shown.
    m_paymentBox = new QGroupBox(QStringLiteral("Apuntes"), m_definitionBox);
    m_paymentBox->setObjectName(QStringLiteral("bt2"));
    m_paymentCode = lineEdit(m_paymentBox, "cedi2", 0, 700);
    // Code and number identify the payment and are filled only from the list; saveEntry and
    // deleteEntry read them back to find it.
    m_paymentCode->setEnabled(false);
    m_paymentNumber = lineEdit(m_paymentBox, "Numero2", 0, 700);
    m_paymentNumber->setEnabled(false);
    m_paymentDate = lineEdit(m_paymentBox, "fecha2", 10, 1300);
    m_paymentConcept = new widgets::ConceptCombo(m_paymentBox);
    m_paymentConcept->setObjectName(QStringLiteral("DBCombo2"));
    m_paymentConcept->setFixedWidth(widgets::TwipsToPixels(1200));
    m_paymentDescription = lineEdit(m_paymentBox, "descri2", 30, 0);
    m_paymentAmount = lineEdit(m_paymentBox, "impor2", 14, 1500);
    m_paymentAmount->setAlignment(Qt::AlignRight);
    m_paymentAmountLabel = widgets::NamedLabel(m_paymentBox, nullptr, QString(), m_paymentAmount);
    m_paymentExpense = option(m_paymentBox, "Option3", QStringLiteral("Gasto"));
    m_paymentIncome = option(m_paymentBox, "Option4", QStringLiteral("Ingreso"));
    m_paymentExpense->setChecked(true);
    m_savePayment = widgets::PictureButton(m_paymentBox, "SSCommand1", QStyle::SP_DialogSaveButton,
                                           QStringLiteral("Guardar"));
    m_cancelPayment = widgets::PictureButton(
        m_paymentBox, "SSCommand3", QStyle::SP_DialogCancelButton, QStringLiteral("Cancelar"));
    m_deletePayment = widgets::PictureButton(m_paymentBox, "Borrar2", QStyle::SP_TrashIcon,
                                             QStringLiteral("Borrar"));

    auto* entryGrid = new QGridLayout(m_paymentBox);
    entryGrid->addWidget(
        widgets::NamedLabel(m_paymentBox, nullptr, QStringLiteral("Código"), m_paymentCode), 0, 0);
    entryGrid->addWidget(m_paymentCode, 0, 1);
    entryGrid->addWidget(
        widgets::NamedLabel(m_paymentBox, nullptr, QStringLiteral("Número"), m_paymentNumber), 0,
        2);
    entryGrid->addWidget(m_paymentNumber, 0, 3);
    entryGrid->addWidget(
        widgets::NamedLabel(m_paymentBox, nullptr, QStringLiteral("Fecha"), m_paymentDate), 0, 4);
    entryGrid->addWidget(m_paymentDate, 0, 5);
    entryGrid->addWidget(
        widgets::NamedLabel(m_paymentBox, nullptr, QStringLiteral("Código"), m_paymentConcept), 1,
        0);
    entryGrid->addWidget(m_paymentConcept, 1, 1, 1, 2);
    entryGrid->addWidget(m_paymentDescription, 1, 3, 1, 4);
    entryGrid->addWidget(m_paymentAmountLabel, 2, 0);
    entryGrid->addWidget(m_paymentAmount, 2, 1, 1, 2);
    auto* entryKinds = new QHBoxLayout;
    entryKinds->addWidget(m_paymentExpense);
    entryKinds->addWidget(m_paymentIncome);
    entryKinds->addStretch();
    entryGrid->addLayout(entryKinds, 2, 3, 1, 4);
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addWidget(m_savePayment);
    entryButtons->addWidget(m_cancelPayment);
    entryButtons->addWidget(m_deletePayment);
    entryButtons->addStretch();
    entryGrid->addLayout(entryButtons, 3, 0, 1, 7);
    entryGrid->setColumnStretch(6, 1);

    // Both sets of fields take the same place in bt_1: the payment covers the definition.
    auto* frame = new QGridLayout(m_definitionBox);
    frame->addWidget(m_definitionFields, 0, 0);
    // Same cell as the definition fields; showEntryFrame makes one of the two visible and hides
    // the other.
    frame->addWidget(m_paymentBox, 0, 0);
    // The lists keep their size whichever of the two is shown.
    const int fieldsHeight =
        std::max(m_definitionFields->sizeHint().height(), m_paymentBox->sizeHint().height());
    m_definitionFields->setMinimumHeight(fieldsHeight);
    m_paymentBox->setMinimumHeight(fieldsHeight);

    m_add = new QPushButton(QStringLiteral("&Añadir"), this);
    m_add->setObjectName(QStringLiteral("Añadir"));
    m_exit = new QPushButton(QStringLiteral("&Salir"), this);
    m_exit->setObjectName(QStringLiteral("Salir"));

    auto* commands = new QVBoxLayout;
    commands->addStretch();
    // The payments when their list has the focus, otherwise the definitions.
    commands->addWidget(exporting::OfferExport(*this, [this] {
        const bool payments = m_payments->hasFocus();
        return exporting::GridTable(payments ? *m_payments : *m_definitions,
                                    windowTitle() +
                                        (payments ? QStringLiteral(" pagos") : QString()));
    }));
    commands->addWidget(m_add);
    commands->addWidget(m_exit);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_definitionBox, 1);
    bottom->addLayout(commands);
    m_note = new widgets::ChangeNote(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_definitions);
    layout->addWidget(m_payments);
    layout->addWidget(m_note);
    layout->addLayout(bottom);

    // The Enter key follows this order.
    tabOrder({m_startDate, m_paymentCount, m_concept, m_description, m_period, m_amount, m_expense,
              m_income, m_saveDefinition, m_cancelDefinition, m_deleteDefinition});
    tabOrder({m_paymentDate, m_paymentConcept, m_paymentDescription, m_paymentAmount,
              m_paymentExpense, m_paymentIncome, m_savePayment, m_cancelPayment, m_deletePayment});

    m_checks = new widgets::FieldChecks(this);
    for (QLineEdit* date : {m_startDate, m_paymentDate}) {
        // On entering an empty date box, today's date is put in it.
        m_checks->onEntry(date, [date] {
            if (date->text().trimmed().isEmpty())
                date->setText(widgets::TodayText());
        });
    }
    // A date that cannot be read is refused as typed, never replaced by today's.
    m_checks->dateBoxes(m_env.messages, {m_startDate, m_paymentDate});
    // The date boxes come filled and take ten characters: unless their text is selected when
    // the window puts the focus there, a date typed over it is dropped key by key.
    m_checks->selectAllOnEntry({m_startDate, m_paymentDate});
    m_checks->numberBoxes(m_env.messages, {m_paymentCount, m_amount, m_paymentAmount});
    // Leaving the period box is never held up: the handler always returns true, and only queues
    // periodLeft when the start date does not suit the chosen period.
    m_checks->onLeave(m_period, [this] {
        // The message waits until the focus has settled where the user sent it.
        if (!startDateProblem().isEmpty())
            QTimer::singleShot(0, this, &PeriodicEntriesWindow::periodLeft);
        return true;
    });
    m_checks->enterMovesOn({m_startDate, m_paymentCount, m_concept, m_description, m_period,
                            m_amount, m_expense, m_income, m_paymentDate, m_paymentConcept,
                            m_paymentDescription, m_paymentAmount, m_paymentExpense,
                            m_paymentIncome});

    // Builds one slot for each pair of boxes: each concept combo fills its own description box
    // when the code it shows changes.
    auto describeConcept = [this](QLineEdit* description) {
        return [this, description](const QString& code) {
            widgets::Guarded(m_env.messages, this, [&] {
                // A code that names no concept leaves the description as it is.
                if (const std::optional<books::Concept> chosen =
                        books::FindConcept(companyDb(), code))
                    description->setText(chosen->description.trimmed());
            });
        };
    };
    connect(m_concept, &QComboBox::currentTextChanged, this, describeConcept(m_description));
    connect(m_paymentConcept, &QComboBox::currentTextChanged, this,
            describeConcept(m_paymentDescription));

    connect(m_definitions, &widgets::Grid::clicked, this,
            &PeriodicEntriesWindow::definitionClicked);
    connect(m_definitions, &widgets::Grid::doubleClicked, this,
            &PeriodicEntriesWindow::openDefinition);
    connect(m_payments, &widgets::Grid::doubleClicked, this, &PeriodicEntriesWindow::openEntry);
    connect(m_add, &QPushButton::clicked, this, &PeriodicEntriesWindow::addDefinition);
    connect(m_saveDefinition, &QPushButton::clicked, this, &PeriodicEntriesWindow::saveDefinition);
    // Cancelling a definition rereads both lists, unlike cancelling a payment.
    connect(m_cancelDefinition, &QPushButton::clicked, this, [this] { browse(true); });
    connect(m_deleteDefinition, &QPushButton::clicked, this,
            &PeriodicEntriesWindow::deleteDefinition);
    connect(m_savePayment, &QPushButton::clicked, this, &PeriodicEntriesWindow::saveEntry);
    connect(m_cancelPayment, &QPushButton::clicked, this, &PeriodicEntriesWindow::cancelEntry);
    connect(m_deletePayment, &QPushButton::clicked, this, &PeriodicEntriesWindow::deleteEntry);
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);

    // The window opens with the definition fields in the box and the payment box hidden.
    showEntryFrame(false);
}

// m_speaking counts the messages on screen; while it is above 0, activated() does nothing, so an
// activation that arrives while a message is up does not run comeBack and drop the edit under way.
void PeriodicEntriesWindow::say(const QString& text) {
    ++m_speaking;
    m_env.messages.message(this, text);
    --m_speaking;
}

// Returns false both when the company has no concepts and when the read fails, since exist keeps
// its initial false unless the call completes.
bool PeriodicEntriesWindow::conceptsExist() {
    bool exist = false;
    widgets::Guarded(m_env.messages, this, [&] { exist = books::ConceptsExist(companyDb()); });
    return exist;
}

bool PeriodicEntriesWindow::load() {
    // Without concepts the window says so and does not open.
    if (!conceptsExist()) {
        say(QStringLiteral("Debe dar de alta Conceptos"));
        return false;
    }
    // restart reads both lists and leaves the window browsing.
    restart();
    // The window becomes active right after it opens; what it has just read stands.
    m_freshlyLoaded = true;
    QTimer::singleShot(0, this, [this] { m_freshlyLoaded = false; });
    return true;
}

void PeriodicEntriesWindow::activated() {
    // Checked before the flag, so an activation caused by a message is ignored without using up
    // m_freshlyLoaded.
    if (m_speaking > 0)
        return;
    if (m_freshlyLoaded) {
        m_freshlyLoaded = false;
        return;
    }
    comeBack();
}

// Leaving while browsing needs no question. In any other state, a Yes drops the edit through
// browse(false), which rereads the lists only if a change was noted meanwhile; any other answer
// keeps the window open.
bool PeriodicEntriesWindow::mayLeave() {
    if (m_state == State::Browsing)
        return true;
    ++m_speaking;
    const widgets::Answer answer = m_env.messages.message(
        this, QStringLiteral("¿Desea salir sin guardar los cambios?"), QStringLiteral("Hacendo"),
        widgets::Icon::Question, widgets::Buttons::YesNo);
    --m_speaking;
    if (answer != widgets::Answer::Yes)
        return false;
    browse(false);
    return true;
}

void PeriodicEntriesWindow::booksChanged(const books::BooksChange& change) {
    // Only the definitions, their payments and the concepts concern this window; changes to other
    // tables are ignored.
    if (!change.touches(QStringLiteral("period")) && !change.touches(QStringLiteral("perapun")) &&
        !change.touches(QStringLiteral("Conceptos")))
        return;
    if (m_state == State::Browsing) {
        // With the last concept gone, comeBack closes the window.
        if (change.touches(QStringLiteral("Conceptos")) && !conceptsExist()) {
            comeBack();
            return;
        }
        // Both lists are read again; the schedule on show stays the same definition's, and
        // the frames stay as they are.
        const qint64 shown = m_payments->textAt(1, ScheduleColumn::Code).toLongLong();
        widgets::Guarded(m_env.messages, this, [&] {
            m_concept->reload(companyDb());
            m_paymentConcept->reload(companyDb());
        });
        loadPeriodicGrids();
        if (shown > 0)
            loadSchedule(shown);
        return;
    }
    // While a definition or payment is open, the lists are left as they are; browse sees this note
    // later and rereads them.
    m_note->say(QStringLiteral("Los apuntes periódicos o los conceptos han cambiado en otra "
                               "ventana. Lo escrito sigue aquí; las listas se pondrán al día "
                               "al aceptarlo o cancelarlo."));
}

void PeriodicEntriesWindow::comeBack() {
    // An edit in progress is dropped and both lists are read afresh.
    if (!conceptsExist()) {
        // Queued before the message, so the close takes effect once control is back in the event
        // loop.
        QTimer::singleShot(0, this, &ChildWindow::unload);
        say(QStringLiteral("Debe dar de alta Conceptos"));
        return;
    }
    restart();
}

void PeriodicEntriesWindow::restart() {
    m_note->clear();
    m_period->setCurrentIndex(0);
    showEntryFrame(false);
    // Taken from the working currency each time, as the grid's amount heading is in
    // loadPeriodicGrids.
    showAmountHeadings();
    widgets::Guarded(m_env.messages, this, [&] {
        m_concept->reload(companyDb());
        m_paymentConcept->reload(companyDb());
    });
    browse(true);
}

void PeriodicEntriesWindow::showAmountHeadings() {
    m_amountLabel->setText(money::AmountHeading(currency()));
    m_paymentAmountLabel->setText(money::AmountHeading(currency()));
}

void PeriodicEntriesWindow::loadPeriodicGrids() {
    const money::Currency& c = currency();
    // Reset to the heading plus one blank row, so old rows vanish and an empty list still shows
    // one row.
    m_definitions->setRows(2);
    m_definitions->setCols(DefinitionColumns);
    for (int col = 0; col < DefinitionColumns; ++col) {
        m_definitions->setColWidth(col, Definition[col].twips);
        m_definitions->setTextAt(0, col,
                                 Definition[col].heading
                                     ? QString::fromUtf8(Definition[col].heading)
                                     : money::AmountHeading(c));
        m_definitions->setTextAt(1, col, QString());
    }
    m_definitions->setColAlignment(DefinitionAmount, 1);
    m_definitions->fitHeadings();

    QList<books::PeriodicDefinition> definitions;
    widgets::Guarded(m_env.messages, this,
                     [&] { definitions = books::ReadDefinitions(companyDb()); });
    if (definitions.isEmpty()) {
        // With no definitions, loadSchedule(0) clears the payments list without reading anything.
        loadSchedule(0);
        return;
    }
    const QString format = money::AmountFormat(c);
    // One row for each definition after the heading: three definitions give four rows, with the
    // first at row 1.
    m_definitions->setRows(int(definitions.size()) + 1);
    int row = 1;
    for (const books::PeriodicDefinition& def : definitions) {
        m_definitions->setTextAt(row, 0, QString::number(def.code));
        m_definitions->setTextAt(row, 1, regional::Format(def.start, u"dd/mm/yyyy"));
        m_definitions->setTextAt(row, 2, QString::number(def.payments));
        m_definitions->setTextAt(row, 3, def.conceptCode);
        m_definitions->setTextAt(row, 4, def.description);
        m_definitions->setTextAt(row, 5, def.period);
        // Amount in the working currency, in its own format; column 7 holds the kind code that
        // openDefinition compares with I.
        m_definitions->setTextAt(row, 6, regional::Format(def.amount(c), format));
        m_definitions->setTextAt(row, 7, books::KindCode(def.kind));
        ++row;
    }
    // After every reread, the schedule shown is the first definition's.
    loadSchedule(definitions.front().code);
}

void PeriodicEntriesWindow::loadSchedule(qint64 code) {
    QList<books::ScheduledEntry> payments;
    // A code of 0 or less reads nothing, and FillScheduleGrid gets an empty list.
    if (code > 0)
        widgets::Guarded(m_env.messages, this,
                         [&] { payments = books::ReadSchedule(companyDb(), code); });
    FillScheduleGrid(*m_payments, payments, currency());
}

void PeriodicEntriesWindow::browse(bool reload) {
    // Locking bt_1 also locks the payment box inside it.
    m_definitionBox->setEnabled(false);
    m_definitions->setEnabled(true);
    m_payments->setEnabled(true);
    // Lists that changed behind the work just finished are read again too.
    if (reload || !m_note->text().isEmpty())
        loadPeriodicGrids();
    // The note is checked above before it is cleared here; if the two steps were swapped, a noted
    // change would never be read.
    m_note->clear();
    m_add->setEnabled(true);
    m_exit->setEnabled(true);
    m_state = State::Browsing;
}

void PeriodicEntriesWindow::showEntryFrame(bool shown) {
    m_paymentBox->setVisible(shown);
    m_definitionFields->setVisible(!shown);
}

void PeriodicEntriesWindow::definitionClicked() {
    m_definitions->setCol(0);
    showEntryFrame(false);
    const QString code = m_definitions->textAt(m_definitions->Row(), 0).trimmed();
    // The heading row, and the blank row of an empty list, leave the payments list as it was.
    if (m_definitions->Row() >= 1 && !code.isEmpty())
        loadSchedule(code.toLongLong());
}

void PeriodicEntriesWindow::addDefinition() {
    qint64 code = 0;
    // If the next code cannot be read, nothing is opened.
    if (!widgets::Guarded(m_env.messages, this,
                          [&] { code = books::NextDefinitionCode(companyDb()); }))
        return;
    m_definitions->setEnabled(false);
    m_payments->setEnabled(false);
    m_exit->setEnabled(false);
    m_add->setEnabled(false);
    m_definitionBox->setEnabled(true);
    showEntryFrame(false);
    m_saveDefinition->setEnabled(true);
    // A new definition can be saved but not deleted; openDefinition does the reverse.
    m_deleteDefinition->setEnabled(false);
    m_state = State::NewDefinition;

    m_code->setText(QString::number(code));
    m_period->setCurrentIndex(int(books::Period::Monthly));
    m_paymentCount->setText(QStringLiteral("1"));
    m_amount->setText(money::FormatAmount(0, currency()));
    m_expense->setChecked(true);
    m_startDate->setFocus(Qt::OtherFocusReason);
}

void PeriodicEntriesWindow::openDefinition() {
    m_definitions->setCol(0);
    const int row = m_definitions->Row();
    // Row 0 is the heading; a blank code marks the empty row that loadPeriodicGrids leaves when
    // nothing is defined.
    if (row < 1 || m_definitions->textAt(row, 0).trimmed().isEmpty()) {
        say(QStringLiteral("NO ha seleccionado ningun registro"));
        return;
    }
    m_definitions->setEnabled(false);
    m_payments->setEnabled(false);
    m_add->setEnabled(false);
    m_exit->setEnabled(false);
    // An opened definition cannot be saved, only deleted or cancelled; saveDefinition also returns
    // unless the state is NewDefinition.
    m_saveDefinition->setEnabled(false);
    m_definitionBox->setEnabled(true);
    showEntryFrame(false);
    m_deleteDefinition->setEnabled(true);
    m_state = State::DefinitionOpened;

    m_code->setText(m_definitions->textAt(row, 0));
    m_startDate->setText(forChange(m_definitions->textAt(row, 1)));
    m_paymentCount->setText(m_definitions->textAt(row, 2));
    // Choosing the code shows the concept's description, not the definition's own.
    m_concept->setCode(m_definitions->textAt(row, 3));
    // A period text that is not in the combo leaves the current choice in place.
    if (const int period = m_period->findText(m_definitions->textAt(row, 5), Qt::MatchExactly);
        period >= 0)
        m_period->setCurrentIndex(period);
    m_amount->setText(m_definitions->textAt(row, DefinitionAmount));
    (m_definitions->textAt(row, 7) == QLatin1String("I") ? m_income : m_expense)->setChecked(true);
    m_startDate->setFocus(Qt::OtherFocusReason);
}

QString PeriodicEntriesWindow::startDateProblem() const {
    // An unreadable date goes on as an invalid QDate and an unknown period as Weekly, and
    // StartDateProblem judges them; an empty result means the date is accepted.
    const QDate start = regional::ReadTypedDate(m_startDate->text()).value_or(QDate());
    const auto period = books::PeriodFromText(m_period->currentText());
    return books::StartDateProblem(start, period.value_or(books::Period::Weekly));
}

void PeriodicEntriesWindow::periodLeft() {
    // The call was queued, so by the time it runs the edit may have been saved or cancelled, and
    // then there is nothing to check.
    if (m_state != State::NewDefinition && m_state != State::DefinitionOpened)
        return;
    const QString problem = startDateProblem();
    if (problem.isEmpty())
        return;
    say(problem);
    m_startDate->setFocus(Qt::OtherFocusReason);
}

void PeriodicEntriesWindow::saveDefinition() {
    if (m_state != State::NewDefinition)
        return;
    const auto amount = regional::ToNumber(m_amount->text());
    // An unreadable amount is refused before any other check, and the definition stays open.
    if (!amount) {
        widgets::RefuseNumber(m_env.messages, m_amount);
        return;
    }
    // Both checks speak, then nothing is written if either refused.
    const auto payments = books::PaymentsFromText(m_paymentCount->text());
    if (!payments)
        say(books::PaymentsRefusal());
    const QString problem = startDateProblem();
    if (!problem.isEmpty())
        say(problem);
    if (payments && problem.isEmpty()) {
        books::PeriodicDefinition def;
        def.code = m_code->text().toLongLong();
        def.start = regional::ToDate(m_startDate->text()).value_or(QDate());
        def.payments = *payments;
        def.conceptCode = m_concept->code();
        def.description = m_description->text();
        def.period = m_period->currentText();
        // The amount is rounded for the working currency before it is stored.
        def.setAmounts(books::RoundedAmounts(*amount, currency()));
        def.kind = m_income->isChecked() ? books::EntryKind::Income : books::EntryKind::Expense;
        widgets::Guarded(m_env.messages, this, [&] { books::SaveDefinition(companyDb(), def); });
    }
    // Saved or refused, the user starts again from the lists.
    browse(true);
}

void PeriodicEntriesWindow::deleteDefinition() {
    // Deletes the definition open in the box, found by the code shown there.
    const qint64 code = m_code->text().toLongLong();
    widgets::Guarded(m_env.messages, this, [&] { books::DeleteDefinition(companyDb(), code); });
    m_saveDefinition->setEnabled(true);
    browse(true);
}

void PeriodicEntriesWindow::openEntry() {
    m_payments->setCol(0);
    const int row = m_payments->Row();
    // Same check as openDefinition: not the heading, and not the blank row of an empty schedule.
    if (row < 1 || m_payments->textAt(row, ScheduleColumn::Code).trimmed().isEmpty()) {
        say(QStringLiteral("NO ha seleccionado ningun registro"));
        return;
    }
    m_add->setEnabled(false);
    m_exit->setEnabled(false);
    m_definitionBox->setEnabled(true);
    showEntryFrame(true);
    // bt_1 is enabled too, since a disabled parent would keep the payment box locked whatever its
    // own state.
    m_paymentBox->setEnabled(true);
    m_definitions->setEnabled(false);
    m_payments->setEnabled(false);
    m_state = State::EntryOpened;

    m_paymentCode->setText(m_payments->textAt(row, ScheduleColumn::Code));
    m_paymentNumber->setText(m_payments->textAt(row, ScheduleColumn::Number));
    m_paymentDate->setText(forChange(m_payments->textAt(row, ScheduleColumn::Date)));
    m_paymentConcept->setCode(m_payments->textAt(row, ScheduleColumn::Concept));
    m_paymentDescription->setText(m_payments->textAt(row, ScheduleColumn::Description));
    m_paymentAmount->setText(m_payments->textAt(row, ScheduleColumn::Amount));
    (m_payments->textAt(row, ScheduleColumn::Kind) == QLatin1String("I") ? m_paymentIncome
                                                                         : m_paymentExpense)
        ->setChecked(true);
    m_paymentDate->setFocus(Qt::OtherFocusReason);
}

void PeriodicEntriesWindow::saveEntry() {
    if (m_state != State::EntryOpened)
        return;
    // The amount is checked before the date, and each refusal leaves the payment open.
    if (!regional::IsNumeric(m_paymentAmount->text())) {
        widgets::RefuseNumber(m_env.messages, m_paymentAmount);
        return;
    }
    if (!widgets::TakeTypedDate(m_paymentDate)) {
        widgets::RefuseDate(m_env.messages, m_paymentDate);
        return;
    }
    books::ScheduledEntry entry;
    entry.code = m_paymentCode->text().toLongLong();
    entry.number = m_paymentNumber->text().toLongLong();
    entry.date = regional::ToDate(m_paymentDate->text()).value_or(QDate());
    entry.conceptCode = m_paymentConcept->code();
    entry.description = m_paymentDescription->text();
    entry.setAmounts(
        books::RoundedAmounts(regional::ToNumber(m_paymentAmount->text()).value_or(0), currency()));
    // Here the expense option decides and anything else is income; openEntry set one of the two
    // from the listed kind.
    entry.kind =
        m_paymentExpense->isChecked() ? books::EntryKind::Expense : books::EntryKind::Income;
    bool changed = false;
    if (!widgets::Guarded(m_env.messages, this,
                          [&] { changed = books::ChangeScheduledEntry(companyDb(), entry); }))
        return; // the engine said why; the payment stays open to be put right or cancelled
    // False means the payment was no longer pending; the message says so and the edit is closed
    // anyway.
    if (!changed) {
        say(QStringLiteral("El pago %1 del apunte periódico %2 ya no está pendiente (se ha "
                           "insertado o borrado). No se ha cambiado nada.")
                .arg(entry.number)
                .arg(entry.code));
    }
    m_paymentBox->setEnabled(false);
    showEntryFrame(false);
    // browse(false) may reread the lists and show the first definition's schedule; loadSchedule
    // afterwards puts back the schedule of the payment just edited.
    browse(false);
    loadSchedule(entry.code);
}

void PeriodicEntriesWindow::deleteEntry() {
    const qint64 code = m_paymentCode->text().toLongLong();
    const qint64 number = m_paymentNumber->text().toLongLong();
    widgets::Guarded(m_env.messages, this,
                     [&] { books::DeleteScheduledEntry(companyDb(), code, number); });
    // The same definition's schedule is shown again, without the deleted payment.
    loadSchedule(code);
    // The payment's frame stays in view, locked, until the next click in the definitions.
    browse(false);
}

void PeriodicEntriesWindow::cancelEntry() {
    // The lists are not reread unless a change was noted; as after deleteEntry, the payment frame
    // stays shown but locked.
    browse(false);
}

} // namespace hacendo::periodic
