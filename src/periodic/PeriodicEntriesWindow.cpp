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
constexpr int DefinitionColumns = 8;
constexpr Column Definition[DefinitionColumns] = {
    {"Codigo", 520},       {"Fecha Inicial", 1000}, {"Pagos", 550}, {"Conc.", 550},
    {"Descripción", 2500}, {"Tipo", 1400},          {nullptr, 920}, {"I", 200}};
constexpr int DefinitionAmount = 6;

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
    const auto date = regional::ToDate(listed);
    return date ? regional::Format(*date, u"dd-mm-yyyy") : listed;
}

} // namespace

PeriodicEntriesWindow::PeriodicEntriesWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("Form_perio"), QStringLiteral("Apuntes Periódicos")) {
    // Locked boxes still show their number plainly.
    setStyleSheet(QStringLiteral("QLineEdit:disabled { color: #202020; background: #ececec; }"));

    m_grid1 = new widgets::Grid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->setMinimumSize(GridWidth(*m_grid1, {520, 1000, 550, 550, 2500, 1400, 920, 200}),
                            widgets::TwipsToPixels(2000));
    m_grid2 = new widgets::Grid(this);
    m_grid2->setObjectName(QStringLiteral("Grid2"));
    m_grid2->setMinimumSize(GridWidth(*m_grid2, {520, 620, 1200, 620, 3000, 1500, 200}),
                            widgets::TwipsToPixels(2000));

    // The definition being made or looked at.
    m_bt1 = new QGroupBox(QStringLiteral("Apuntes Periódicos"), this);
    m_bt1->setObjectName(QStringLiteral("bt_1"));
    m_definitionFields = new QWidget(m_bt1);
    QWidget* d = m_definitionFields;
    m_codigo = lineEdit(d, "Codigo", 0, 700);
    m_codigo->setEnabled(false);
    m_fecha = lineEdit(d, "Fecha", 10, 1300);
    m_pagos = lineEdit(d, "pagos", 6, 700);
    m_pagos->setAlignment(Qt::AlignRight);
    m_dbcombo1 = new widgets::ConceptCombo(d);
    m_dbcombo1->setObjectName(QStringLiteral("DBCombo1"));
    m_dbcombo1->setFixedWidth(widgets::TwipsToPixels(1200));
    m_descri = lineEdit(d, "descri", 30, 0);
    m_tipo = new QComboBox(d);
    m_tipo->setObjectName(QStringLiteral("tipo"));
    for (int p = int(books::Period::Weekly); p <= int(books::Period::Yearly); ++p)
        m_tipo->addItem(books::PeriodText(books::Period(p)));
    m_cantidad = lineEdit(d, "cantidad", 14, 1500);
    m_cantidad->setAlignment(Qt::AlignRight);
    m_cantidadLabel = widgets::NamedLabel(d, nullptr, QString(), m_cantidad);
    m_option2 = option(d, "Option2", QStringLiteral("Gasto"));
    m_option1 = option(d, "Option1", QStringLiteral("Ingreso"));
    m_option2->setChecked(true);
    m_sscommand2 = widgets::PictureButton(d, "SSCommand2", QStyle::SP_DialogSaveButton,
                                          QStringLiteral("Guardar"));
    m_sscommand5 = widgets::PictureButton(d, "SSCommand5", QStyle::SP_DialogCancelButton,
                                          QStringLiteral("Cancelar"));
    m_borrar = widgets::PictureButton(d, "borrar", QStyle::SP_TrashIcon, QStringLiteral("Borrar"));

    auto* definitionGrid = new QGridLayout(d);
    definitionGrid->setContentsMargins(0, 0, 0, 0);
    definitionGrid->addWidget(widgets::NamedLabel(d, nullptr, QStringLiteral("Código"), m_codigo),
                              0, 0);
    definitionGrid->addWidget(m_codigo, 0, 1);
    definitionGrid->addWidget(
        widgets::NamedLabel(d, nullptr, QStringLiteral("Fecha Inicio"), m_fecha), 0, 2);
    definitionGrid->addWidget(m_fecha, 0, 3);
    definitionGrid->addWidget(
        widgets::NamedLabel(d, nullptr, QStringLiteral("Número Gas/Ing."), m_pagos), 0, 4);
    definitionGrid->addWidget(m_pagos, 0, 5);
    definitionGrid->addWidget(
        widgets::NamedLabel(d, nullptr, QStringLiteral("Concepto"), m_dbcombo1), 1, 0);
    definitionGrid->addWidget(m_dbcombo1, 1, 1, 1, 2);
    definitionGrid->addWidget(m_descri, 1, 3, 1, 4);
    definitionGrid->addWidget(widgets::NamedLabel(d, nullptr, QStringLiteral("Tipo"), m_tipo), 2,
                              0);
    definitionGrid->addWidget(m_tipo, 2, 1, 1, 2);
    definitionGrid->addWidget(m_cantidadLabel, 2, 3);
    definitionGrid->addWidget(m_cantidad, 2, 4, 1, 2);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_option2);
    kinds->addWidget(m_option1);
    kinds->addStretch();
    definitionGrid->addLayout(kinds, 3, 1, 1, 4);
    auto* definitionButtons = new QHBoxLayout;
    definitionButtons->addWidget(m_sscommand2);
    definitionButtons->addWidget(m_sscommand5);
    definitionButtons->addWidget(m_borrar);
    definitionButtons->addStretch();
    definitionGrid->addLayout(definitionButtons, 4, 0, 1, 7);
    definitionGrid->setColumnStretch(6, 1);

    // One scheduled payment; it lies over the definition's fields while it is shown.
    m_bt2 = new QGroupBox(QStringLiteral("Apuntes"), m_bt1);
    m_bt2->setObjectName(QStringLiteral("bt2"));
    m_cedi2 = lineEdit(m_bt2, "cedi2", 0, 700);
    m_cedi2->setEnabled(false);
    m_numero2 = lineEdit(m_bt2, "Numero2", 0, 700);
    m_numero2->setEnabled(false);
    m_fecha2 = lineEdit(m_bt2, "fecha2", 10, 1300);
    m_dbcombo2 = new widgets::ConceptCombo(m_bt2);
    m_dbcombo2->setObjectName(QStringLiteral("DBCombo2"));
    m_dbcombo2->setFixedWidth(widgets::TwipsToPixels(1200));
    m_descri2 = lineEdit(m_bt2, "descri2", 30, 0);
    m_impor2 = lineEdit(m_bt2, "impor2", 14, 1500);
    m_impor2->setAlignment(Qt::AlignRight);
    m_impor2Label = widgets::NamedLabel(m_bt2, nullptr, QString(), m_impor2);
    m_option3 = option(m_bt2, "Option3", QStringLiteral("Gasto"));
    m_option4 = option(m_bt2, "Option4", QStringLiteral("Ingreso"));
    m_option3->setChecked(true);
    m_sscommand1 = widgets::PictureButton(m_bt2, "SSCommand1", QStyle::SP_DialogSaveButton,
                                          QStringLiteral("Guardar"));
    m_sscommand3 = widgets::PictureButton(m_bt2, "SSCommand3", QStyle::SP_DialogCancelButton,
                                          QStringLiteral("Cancelar"));
    m_borrar2 =
        widgets::PictureButton(m_bt2, "Borrar2", QStyle::SP_TrashIcon, QStringLiteral("Borrar"));

    auto* entryGrid = new QGridLayout(m_bt2);
    entryGrid->addWidget(widgets::NamedLabel(m_bt2, nullptr, QStringLiteral("Código"), m_cedi2), 0,
                         0);
    entryGrid->addWidget(m_cedi2, 0, 1);
    entryGrid->addWidget(widgets::NamedLabel(m_bt2, nullptr, QStringLiteral("Número"), m_numero2),
                         0, 2);
    entryGrid->addWidget(m_numero2, 0, 3);
    entryGrid->addWidget(widgets::NamedLabel(m_bt2, nullptr, QStringLiteral("Fecha"), m_fecha2), 0,
                         4);
    entryGrid->addWidget(m_fecha2, 0, 5);
    entryGrid->addWidget(widgets::NamedLabel(m_bt2, nullptr, QStringLiteral("Código"), m_dbcombo2),
                         1, 0);
    entryGrid->addWidget(m_dbcombo2, 1, 1, 1, 2);
    entryGrid->addWidget(m_descri2, 1, 3, 1, 4);
    entryGrid->addWidget(m_impor2Label, 2, 0);
    entryGrid->addWidget(m_impor2, 2, 1, 1, 2);
    auto* entryKinds = new QHBoxLayout;
    entryKinds->addWidget(m_option3);
    entryKinds->addWidget(m_option4);
    entryKinds->addStretch();
    entryGrid->addLayout(entryKinds, 2, 3, 1, 4);
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addWidget(m_sscommand1);
    entryButtons->addWidget(m_sscommand3);
    entryButtons->addWidget(m_borrar2);
    entryButtons->addStretch();
    entryGrid->addLayout(entryButtons, 3, 0, 1, 7);
    entryGrid->setColumnStretch(6, 1);

    // Both sets of fields take the same place in bt_1: the payment covers the definition.
    auto* frame = new QGridLayout(m_bt1);
    frame->addWidget(m_definitionFields, 0, 0);
    frame->addWidget(m_bt2, 0, 0);
    // The lists keep their size whichever of the two is shown.
    const int fieldsHeight =
        std::max(m_definitionFields->sizeHint().height(), m_bt2->sizeHint().height());
    m_definitionFields->setMinimumHeight(fieldsHeight);
    m_bt2->setMinimumHeight(fieldsHeight);

    m_anadir = new QPushButton(QStringLiteral("&Añadir"), this);
    m_anadir->setObjectName(QStringLiteral("Añadir"));
    m_salir = new QPushButton(QStringLiteral("&Salir"), this);
    m_salir->setObjectName(QStringLiteral("Salir"));

    auto* commands = new QVBoxLayout;
    commands->addStretch();
    // The payments when their list has the focus, otherwise the definitions.
    commands->addWidget(exporting::OfferExport(*this, [this] {
        const bool payments = m_grid2->hasFocus();
        return exporting::GridTable(payments ? *m_grid2 : *m_grid1,
                                    windowTitle() +
                                        (payments ? QStringLiteral(" pagos") : QString()));
    }));
    commands->addWidget(m_anadir);
    commands->addWidget(m_salir);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_bt1, 1);
    bottom->addLayout(commands);
    m_note = new widgets::ChangeNote(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid1);
    layout->addWidget(m_grid2);
    layout->addWidget(m_note);
    layout->addLayout(bottom);

    // The Enter key follows this order.
    tabOrder({m_fecha, m_pagos, m_dbcombo1, m_descri, m_tipo, m_cantidad, m_option2, m_option1,
              m_sscommand2, m_sscommand5, m_borrar});
    tabOrder({m_fecha2, m_dbcombo2, m_descri2, m_impor2, m_option3, m_option4, m_sscommand1,
              m_sscommand3, m_borrar2});

    m_checks = new widgets::FieldChecks(this);
    for (QLineEdit* date : {m_fecha, m_fecha2}) {
        m_checks->onEntry(date, [date] {
            if (date->text().trimmed().isEmpty())
                date->setText(widgets::TodayText());
        });
    }
    // A date that cannot be read is refused as typed, never replaced by today's.
    m_checks->dateBoxes(m_env.messages, {m_fecha, m_fecha2});
    // The date boxes come filled and take ten characters: unless their text is selected when
    // the window puts the focus there, a date typed over it is dropped key by key.
    m_checks->selectAllOnEntry({m_fecha, m_fecha2});
    m_checks->numberBoxes(m_env.messages, {m_pagos, m_cantidad, m_impor2});
    m_checks->onLeave(m_tipo, [this] {
        // The message waits until the focus has settled where the user sent it.
        if (!startDateProblem().isEmpty())
            QTimer::singleShot(0, this, &PeriodicEntriesWindow::periodLeft);
        return true;
    });
    m_checks->enterMovesOn({m_fecha, m_pagos, m_dbcombo1, m_descri, m_tipo, m_cantidad, m_option2,
                            m_option1, m_fecha2, m_dbcombo2, m_descri2, m_impor2, m_option3,
                            m_option4});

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
    connect(m_dbcombo1, &QComboBox::currentTextChanged, this, describeConcept(m_descri));
    connect(m_dbcombo2, &QComboBox::currentTextChanged, this, describeConcept(m_descri2));

    connect(m_grid1, &widgets::Grid::clicked, this, &PeriodicEntriesWindow::definitionClicked);
    connect(m_grid1, &widgets::Grid::doubleClicked, this, &PeriodicEntriesWindow::openDefinition);
    connect(m_grid2, &widgets::Grid::doubleClicked, this, &PeriodicEntriesWindow::openEntry);
    connect(m_anadir, &QPushButton::clicked, this, &PeriodicEntriesWindow::addDefinition);
    connect(m_sscommand2, &QPushButton::clicked, this, &PeriodicEntriesWindow::saveDefinition);
    connect(m_sscommand5, &QPushButton::clicked, this, [this] { browse(true); });
    connect(m_borrar, &QPushButton::clicked, this, &PeriodicEntriesWindow::deleteDefinition);
    connect(m_sscommand1, &QPushButton::clicked, this, &PeriodicEntriesWindow::saveEntry);
    connect(m_sscommand3, &QPushButton::clicked, this, &PeriodicEntriesWindow::cancelEntry);
    connect(m_borrar2, &QPushButton::clicked, this, &PeriodicEntriesWindow::deleteEntry);
    connect(m_salir, &QPushButton::clicked, this, &ChildWindow::unload);

    showEntryFrame(false);
}

void PeriodicEntriesWindow::say(const QString& text) {
    ++m_speaking;
    m_env.messages.message(this, text);
    --m_speaking;
}

bool PeriodicEntriesWindow::conceptsExist() {
    bool exist = false;
    widgets::Guarded(m_env.messages, this, [&] { exist = books::ConceptsExist(companyDb()); });
    return exist;
}

bool PeriodicEntriesWindow::load() {
    if (!conceptsExist()) {
        say(QStringLiteral("Debe dar de alta Conceptos"));
        return false;
    }
    restart();
    // The window becomes active right after it opens; what it has just read stands.
    m_freshlyLoaded = true;
    QTimer::singleShot(0, this, [this] { m_freshlyLoaded = false; });
    return true;
}

void PeriodicEntriesWindow::activated() {
    if (m_speaking > 0)
        return;
    if (m_freshlyLoaded) {
        m_freshlyLoaded = false;
        return;
    }
    comeBack();
}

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
    if (!change.touches(QStringLiteral("period")) && !change.touches(QStringLiteral("perapun")) &&
        !change.touches(QStringLiteral("Conceptos")))
        return;
    if (m_state == State::Browsing) {
        if (change.touches(QStringLiteral("Conceptos")) && !conceptsExist()) {
            comeBack();
            return;
        }
        // Both lists are read again; the schedule on show stays the same definition's, and
        // the frames stay as they are.
        const qint64 shown = m_grid2->textAt(1, ScheduleColumn::Code).toLongLong();
        widgets::Guarded(m_env.messages, this, [&] {
            m_dbcombo1->reload(companyDb());
            m_dbcombo2->reload(companyDb());
        });
        loadPeriodicGrids();
        if (shown > 0)
            loadSchedule(shown);
        return;
    }
    m_note->say(QStringLiteral("Los apuntes periódicos o los conceptos han cambiado en otra "
                               "ventana. Lo escrito sigue aquí; las listas se pondrán al día "
                               "al aceptarlo o cancelarlo."));
}

void PeriodicEntriesWindow::comeBack() {
    // An edit in progress is dropped and both lists are read afresh.
    if (!conceptsExist()) {
        QTimer::singleShot(0, this, &ChildWindow::unload);
        say(QStringLiteral("Debe dar de alta Conceptos"));
        return;
    }
    restart();
}

void PeriodicEntriesWindow::restart() {
    m_note->clear();
    m_tipo->setCurrentIndex(0);
    showEntryFrame(false);
    showAmountHeadings();
    widgets::Guarded(m_env.messages, this, [&] {
        m_dbcombo1->reload(companyDb());
        m_dbcombo2->reload(companyDb());
    });
    browse(true);
}

void PeriodicEntriesWindow::showAmountHeadings() {
    m_cantidadLabel->setText(money::AmountHeading(currency()));
    m_impor2Label->setText(money::AmountHeading(currency()));
}

void PeriodicEntriesWindow::loadPeriodicGrids() {
    const money::Currency& c = currency();
    m_grid1->setRows(2);
    m_grid1->setCols(DefinitionColumns);
    for (int col = 0; col < DefinitionColumns; ++col) {
        m_grid1->setColWidth(col, Definition[col].twips);
        m_grid1->setTextAt(0, col,
                           Definition[col].heading ? QString::fromUtf8(Definition[col].heading)
                                                   : money::AmountHeading(c));
        m_grid1->setTextAt(1, col, QString());
    }
    m_grid1->setColAlignment(DefinitionAmount, 1);
    m_grid1->fitHeadings();

    QList<books::PeriodicDefinition> definitions;
    widgets::Guarded(m_env.messages, this,
                     [&] { definitions = books::ReadDefinitions(companyDb()); });
    if (definitions.isEmpty()) {
        loadSchedule(0);
        return;
    }
    const QString format = money::AmountFormat(c);
    m_grid1->setRows(int(definitions.size()) + 1);
    int row = 1;
    for (const books::PeriodicDefinition& def : definitions) {
        m_grid1->setTextAt(row, 0, QString::number(def.code));
        m_grid1->setTextAt(row, 1, regional::Format(def.start, u"dd/mm/yyyy"));
        m_grid1->setTextAt(row, 2, QString::number(def.payments));
        m_grid1->setTextAt(row, 3, def.conceptCode);
        m_grid1->setTextAt(row, 4, def.description);
        m_grid1->setTextAt(row, 5, def.period);
        m_grid1->setTextAt(row, 6, regional::Format(def.amount(c), format));
        m_grid1->setTextAt(row, 7, books::KindCode(def.kind));
        ++row;
    }
    loadSchedule(definitions.front().code);
}

void PeriodicEntriesWindow::loadSchedule(qint64 code) {
    QList<books::ScheduledEntry> payments;
    if (code > 0)
        widgets::Guarded(m_env.messages, this,
                         [&] { payments = books::ReadSchedule(companyDb(), code); });
    FillScheduleGrid(*m_grid2, payments, currency());
}

void PeriodicEntriesWindow::browse(bool reload) {
    m_bt1->setEnabled(false);
    m_grid1->setEnabled(true);
    m_grid2->setEnabled(true);
    // Lists that changed behind the work just finished are read again too.
    if (reload || !m_note->text().isEmpty())
        loadPeriodicGrids();
    m_note->clear();
    m_anadir->setEnabled(true);
    m_salir->setEnabled(true);
    m_state = State::Browsing;
}

void PeriodicEntriesWindow::showEntryFrame(bool shown) {
    m_bt2->setVisible(shown);
    m_definitionFields->setVisible(!shown);
}

void PeriodicEntriesWindow::definitionClicked() {
    m_grid1->setCol(0);
    showEntryFrame(false);
    const QString code = m_grid1->textAt(m_grid1->Row(), 0).trimmed();
    if (m_grid1->Row() >= 1 && !code.isEmpty())
        loadSchedule(code.toLongLong());
}

void PeriodicEntriesWindow::addDefinition() {
    qint64 code = 0;
    if (!widgets::Guarded(m_env.messages, this,
                          [&] { code = books::NextDefinitionCode(companyDb()); }))
        return;
    m_grid1->setEnabled(false);
    m_grid2->setEnabled(false);
    m_salir->setEnabled(false);
    m_anadir->setEnabled(false);
    m_bt1->setEnabled(true);
    showEntryFrame(false);
    m_sscommand2->setEnabled(true);
    m_borrar->setEnabled(false);
    m_state = State::NewDefinition;

    m_codigo->setText(QString::number(code));
    m_tipo->setCurrentIndex(int(books::Period::Monthly));
    m_pagos->setText(QStringLiteral("1"));
    m_cantidad->setText(money::FormatAmount(0, currency()));
    m_option2->setChecked(true);
    m_fecha->setFocus(Qt::OtherFocusReason);
}

void PeriodicEntriesWindow::openDefinition() {
    m_grid1->setCol(0);
    const int row = m_grid1->Row();
    if (row < 1 || m_grid1->textAt(row, 0).trimmed().isEmpty()) {
        say(QStringLiteral("NO ha seleccionado ningun registro"));
        return;
    }
    m_grid1->setEnabled(false);
    m_grid2->setEnabled(false);
    m_anadir->setEnabled(false);
    m_salir->setEnabled(false);
    m_sscommand2->setEnabled(false);
    m_bt1->setEnabled(true);
    showEntryFrame(false);
    m_borrar->setEnabled(true);
    m_state = State::DefinitionOpened;

    m_codigo->setText(m_grid1->textAt(row, 0));
    m_fecha->setText(forChange(m_grid1->textAt(row, 1)));
    m_pagos->setText(m_grid1->textAt(row, 2));
    // Choosing the code shows the concept's description, not the definition's own.
    m_dbcombo1->setCode(m_grid1->textAt(row, 3));
    if (const int period = m_tipo->findText(m_grid1->textAt(row, 5), Qt::MatchExactly); period >= 0)
        m_tipo->setCurrentIndex(period);
    m_cantidad->setText(m_grid1->textAt(row, DefinitionAmount));
    (m_grid1->textAt(row, 7) == QLatin1String("I") ? m_option1 : m_option2)->setChecked(true);
    m_fecha->setFocus(Qt::OtherFocusReason);
}

QString PeriodicEntriesWindow::startDateProblem() const {
    const QDate start = regional::ReadTypedDate(m_fecha->text()).value_or(QDate());
    const auto period = books::PeriodFromText(m_tipo->currentText());
    return books::StartDateProblem(start, period.value_or(books::Period::Weekly));
}

void PeriodicEntriesWindow::periodLeft() {
    if (m_state != State::NewDefinition && m_state != State::DefinitionOpened)
        return;
    const QString problem = startDateProblem();
    if (problem.isEmpty())
        return;
    say(problem);
    m_fecha->setFocus(Qt::OtherFocusReason);
}

void PeriodicEntriesWindow::saveDefinition() {
    if (m_state != State::NewDefinition)
        return;
    const auto amount = regional::ToNumber(m_cantidad->text());
    if (!amount) {
        widgets::RefuseNumber(m_env.messages, m_cantidad);
        return;
    }
    // Both checks speak, then nothing is written if either refused.
    const auto payments = books::PaymentsFromText(m_pagos->text());
    if (!payments)
        say(books::PaymentsRefusal());
    const QString problem = startDateProblem();
    if (!problem.isEmpty())
        say(problem);
    if (payments && problem.isEmpty()) {
        books::PeriodicDefinition def;
        def.code = m_codigo->text().toLongLong();
        def.start = regional::ToDate(m_fecha->text()).value_or(QDate());
        def.payments = *payments;
        def.conceptCode = m_dbcombo1->code();
        def.description = m_descri->text();
        def.period = m_tipo->currentText();
        def.setAmounts(books::RoundedAmounts(*amount, currency()));
        def.kind = m_option1->isChecked() ? books::EntryKind::Income : books::EntryKind::Expense;
        widgets::Guarded(m_env.messages, this, [&] { books::SaveDefinition(companyDb(), def); });
    }
    // Saved or refused, the user starts again from the lists.
    browse(true);
}

void PeriodicEntriesWindow::deleteDefinition() {
    const qint64 code = m_codigo->text().toLongLong();
    widgets::Guarded(m_env.messages, this, [&] { books::DeleteDefinition(companyDb(), code); });
    m_sscommand2->setEnabled(true);
    browse(true);
}

void PeriodicEntriesWindow::openEntry() {
    m_grid2->setCol(0);
    const int row = m_grid2->Row();
    if (row < 1 || m_grid2->textAt(row, ScheduleColumn::Code).trimmed().isEmpty()) {
        say(QStringLiteral("NO ha seleccionado ningun registro"));
        return;
    }
    m_anadir->setEnabled(false);
    m_salir->setEnabled(false);
    m_bt1->setEnabled(true);
    showEntryFrame(true);
    m_bt2->setEnabled(true);
    m_grid1->setEnabled(false);
    m_grid2->setEnabled(false);
    m_state = State::EntryOpened;

    m_cedi2->setText(m_grid2->textAt(row, ScheduleColumn::Code));
    m_numero2->setText(m_grid2->textAt(row, ScheduleColumn::Number));
    m_fecha2->setText(forChange(m_grid2->textAt(row, ScheduleColumn::Date)));
    m_dbcombo2->setCode(m_grid2->textAt(row, ScheduleColumn::Concept));
    m_descri2->setText(m_grid2->textAt(row, ScheduleColumn::Description));
    m_impor2->setText(m_grid2->textAt(row, ScheduleColumn::Amount));
    (m_grid2->textAt(row, ScheduleColumn::Kind) == QLatin1String("I") ? m_option4 : m_option3)
        ->setChecked(true);
    m_fecha2->setFocus(Qt::OtherFocusReason);
}

void PeriodicEntriesWindow::saveEntry() {
    if (m_state != State::EntryOpened)
        return;
    if (!regional::IsNumeric(m_impor2->text())) {
        widgets::RefuseNumber(m_env.messages, m_impor2);
        return;
    }
    if (!widgets::TakeTypedDate(m_fecha2)) {
        widgets::RefuseDate(m_env.messages, m_fecha2);
        return;
    }
    books::ScheduledEntry entry;
    entry.code = m_cedi2->text().toLongLong();
    entry.number = m_numero2->text().toLongLong();
    entry.date = regional::ToDate(m_fecha2->text()).value_or(QDate());
    entry.conceptCode = m_dbcombo2->code();
    entry.description = m_descri2->text();
    entry.setAmounts(
        books::RoundedAmounts(regional::ToNumber(m_impor2->text()).value_or(0), currency()));
    entry.kind = m_option3->isChecked() ? books::EntryKind::Expense : books::EntryKind::Income;
    bool changed = false;
    if (!widgets::Guarded(m_env.messages, this,
                          [&] { changed = books::ChangeScheduledEntry(companyDb(), entry); }))
        return; // the engine said why; the payment stays open to be put right or cancelled
    if (!changed) {
        say(QStringLiteral("El pago %1 del apunte periódico %2 ya no está pendiente (se ha "
                           "insertado o borrado). No se ha cambiado nada.")
                .arg(entry.number)
                .arg(entry.code));
    }
    m_bt2->setEnabled(false);
    showEntryFrame(false);
    browse(false);
    loadSchedule(entry.code);
}

void PeriodicEntriesWindow::deleteEntry() {
    const qint64 code = m_cedi2->text().toLongLong();
    const qint64 number = m_numero2->text().toLongLong();
    widgets::Guarded(m_env.messages, this,
                     [&] { books::DeleteScheduledEntry(companyDb(), code, number); });
    loadSchedule(code);
    // The payment's frame stays in view, locked, until the next click in the definitions.
    browse(false);
}

void PeriodicEntriesWindow::cancelEntry() {
    browse(false);
}

} // namespace hacendo::periodic
