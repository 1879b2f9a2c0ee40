#include "journal/EntryWindow.h"

#include "books/AppState.h"
#include "books/Company.h"
#include "books/Concepts.h"
#include "books/Entries.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "documents/DocumentFiles.h"
#include "documents/DocumentsWindow.h"
#include "documents/PictureBox.h"
#include "export/ExportCommand.h"
#include "journal/JournalGridRows.h"
#include "widgets/ChangeNote.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Controls.h"
#include "widgets/EntryGrid.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace hacendo::journal {

using books::EntryColumn;

EntryWindow::EntryWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("Form_apun"), QStringLiteral("Apuntes Contables")) {
    m_entries = new widgets::Grid(this);
    m_entries->setObjectName(QStringLiteral("Grid1"));
    m_entries->setMinimumSize(widgets::EntryGridWidth(*m_entries), widgets::TwipsToPixels(3800));

    m_picture = new documents::PictureBox(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setFixedSize(widgets::TwipsToPixels(2600), widgets::TwipsToPixels(3200));
    m_openPicture = widgets::PictureButton(this, "Imagena", QStyle::SP_FileDialogContentsView,
                                           QStringLiteral("Acceder a Imagen"));

    auto* label1 = new QLabel(QStringLiteral("Fecha"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("Fecha"));
    m_date->setMaxLength(10);
    m_date->setFixedWidth(widgets::TwipsToPixels(1300));
    label1->setBuddy(m_date);

    auto* label2 = new QLabel(QStringLiteral("Concepto"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_concept = new widgets::ConceptCombo(this);
    m_concept->setObjectName(QStringLiteral("DBCombo1"));
    m_concept->setFixedWidth(widgets::TwipsToPixels(1300));
    label2->setBuddy(m_concept);

    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("Text3"));
    m_description->setMaxLength(30);

    m_amountLabel = new QLabel(this);
    m_amountLabel->setObjectName(QStringLiteral("Label3"));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("Text4"));
    m_amount->setMaxLength(14);
    m_amount->setAlignment(Qt::AlignRight);
    m_amount->setFixedWidth(widgets::TwipsToPixels(1500));
    m_amountLabel->setBuddy(m_amount);

    m_income = new QRadioButton(QStringLiteral("Ingreso"), this);
    m_income->setObjectName(QStringLiteral("Option1"));
    m_expense = new QRadioButton(QStringLiteral("Gasto"), this);
    m_expense->setObjectName(QStringLiteral("Option2"));
    m_expense->setChecked(true);

    m_accept = widgets::PictureButton(this, "Acept", QStyle::SP_DialogApplyButton,
                                      QStringLiteral("Aceptar"));
    m_cancel = widgets::PictureButton(this, "Cancela", QStyle::SP_DialogCancelButton,
                                      QStringLiteral("Cancelar"));
    m_delete =
        widgets::PictureButton(this, "Borrar", QStyle::SP_TrashIcon, QStringLiteral("Borrar"));
    m_add = new QPushButton(QStringLiteral("&Añadir"), this);
    m_add->setObjectName(QStringLiteral("Añadir"));
    m_exit = new QPushButton(QStringLiteral("&Salir"), this);
    m_exit->setObjectName(QStringLiteral("Salir"));

    // Layout: the journal with the picture beside it, then the fields of one entry, then the
    // buttons.
    auto* picture = new QVBoxLayout;
    picture->addWidget(m_picture);
    picture->addWidget(m_openPicture, 0, Qt::AlignHCenter);
    picture->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_entries, 1);
    top->addLayout(picture);

    auto* fields = new QGridLayout;
    fields->addWidget(label1, 0, 0);
    fields->addWidget(m_date, 0, 1);
    fields->addWidget(label2, 0, 2);
    fields->addWidget(m_concept, 0, 3);
    fields->addWidget(m_description, 0, 4, 1, 3);
    fields->addWidget(m_amountLabel, 1, 0);
    fields->addWidget(m_amount, 1, 1);
    fields->addWidget(m_income, 1, 3);
    fields->addWidget(m_expense, 1, 4);
    fields->setColumnStretch(6, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(exporting::OfferExport(
        *this, [this] { return exporting::GridTable(*m_entries, windowTitle()); }));
    buttons->addWidget(m_exit);

    m_note = new widgets::ChangeNote(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fields);
    layout->addWidget(m_note);
    layout->addLayout(buttons);

    // The Enter key follows this order.
    setTabOrder(m_date, m_concept);
    setTabOrder(m_concept, m_description);
    setTabOrder(m_description, m_amount);
    setTabOrder(m_amount, m_income);
    setTabOrder(m_income, m_expense);
    setTabOrder(m_expense, m_openPicture);
    setTabOrder(m_openPicture, m_accept);
    setTabOrder(m_accept, m_cancel);
    setTabOrder(m_cancel, m_delete);
    setTabOrder(m_delete, m_add);
    setTabOrder(m_add, m_exit);

    m_checks = new widgets::FieldChecks(this);
    m_checks->onEntry(m_date, [this] {
        if (m_date->text().trimmed().isEmpty())
            m_date->setText(widgets::TodayText());
    });
    // A date that cannot be read is refused as typed, never replaced by today's.
    m_checks->dateBoxes(m_env.messages, {m_date});
    m_checks->onLeave(m_description, [this] { return !m_description->text().isEmpty(); });
    // An amount that cannot be read is refused as typed, never replaced by another number.
    m_checks->numberBoxes(m_env.messages, {m_amount});
    m_checks->selectAllOnEntry({m_date, m_description, m_amount});
    m_checks->exits({m_cancel});
    m_checks->enterMovesOn(
        {m_date, m_concept, m_description, m_amount, m_income, m_expense, m_openPicture});

    connect(m_entries, &widgets::Grid::doubleClicked, this, &EntryWindow::modify);
    connect(m_concept, &QComboBox::currentTextChanged, this, &EntryWindow::conceptChosen);
    connect(m_description, &QLineEdit::textEdited, this, [this] { m_descriptionTyped = true; });
    connect(m_add, &QPushButton::clicked, this, &EntryWindow::add);
    connect(m_accept, &QPushButton::clicked, this, &EntryWindow::save);
    connect(m_cancel, &QPushButton::clicked, this, &EntryWindow::cancel);
    connect(m_delete, &QPushButton::clicked, this, &EntryWindow::remove);
    connect(m_openPicture, &QPushButton::clicked, this, &EntryWindow::openDocuments);
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

bool EntryWindow::conceptsExist() {
    bool exist = false;
    widgets::Guarded(m_env.messages, this, [&] { exist = books::ConceptsExist(companyDb()); });
    return exist;
}

bool EntryWindow::load() {
    if (!conceptsExist()) {
        m_env.messages.message(this, QStringLiteral("Debe dar de alta Conceptos"));
        return false;
    }
    refreshCurrency();
    fillGrid();
    browse();
    // The window becomes active right after it opens; the grid it has just filled stands.
    m_freshlyFilled = true;
    QTimer::singleShot(0, this, [this] { m_freshlyFilled = false; });
    return true;
}

void EntryWindow::activated() {
    refreshCurrency();
    if (m_freshlyFilled) {
        m_freshlyFilled = false;
        return;
    }
    // Other windows post and move entries: show the journal as it is now.
    if (conceptsExist())
        fillGrid();
}

void EntryWindow::companyClosing() {
    m_closingFile = m_env.state.company->path();
    // The grid's rows were read from the closing file; the reopened one gets rows of its own.
    if (m_journal)
        m_journal->forget();
    m_journal.reset();
}

void EntryWindow::companyReopened() {
    // An entry being typed or changed belongs to the books it was opened on: with another
    // company's books in their place it is dropped, never written there.
    if (m_mode != Mode::Browsing && m_env.state.company->path() != m_closingFile)
        browse();
    refreshCurrency();
    fillGrid();
}

void EntryWindow::booksChanged(const books::BooksChange& change) {
    if (change.touches(QStringLiteral("Conceptos")) && m_mode == Mode::Browsing)
        widgets::Guarded(m_env.messages, this, [&] { m_concept->reload(companyDb()); });
    if (!change.touches(books::Book::Journal))
        return;
    fillGrid();
    // An undo or another window changed or took away the entry on the form: the form no longer
    // shows what is not in the books.
    if (m_mode == Mode::Browsing && m_shown &&
        (change.allEntries(books::Book::Journal) ||
         change.entries(books::Book::Journal).contains(m_shown->number))) {
        std::optional<books::Entry> now;
        widgets::Guarded(m_env.messages, this, [&] {
            now = books::FindEntry(companyDb(), books::Book::Journal, m_shown->number);
        });
        if (now != m_shown)
            clearForm();
    }
    if (m_mode == Mode::Modifying && (change.allEntries(books::Book::Journal) ||
                                      change.entries(books::Book::Journal).contains(m_selected))) {
        m_note->say(QStringLiteral("El apunte %1 se ha cambiado en otra ventana mientras lo "
                                   "modificaba. Lo escrito aquí sigue igual: «Aceptar» lo "
                                   "guarda en su lugar y «Cancelar» lo deja como está ahora.")
                        .arg(m_selected));
    }
}

void EntryWindow::currencyChanged() {
    refreshCurrency();
    fillGrid();
}

void EntryWindow::refreshCurrency() {
    m_amountLabel->setText(money::AmountHeading(currency()));
    widgets::Guarded(m_env.messages, this, [&] { m_concept->reload(companyDb()); });
}

void EntryWindow::fillGrid() {
    const money::Currency& currency = m_env.state.company->currency();
    if (m_entries->Cols() != EntryColumn::Count) {
        m_entries->setRows(2);
        m_entries->setCols(EntryColumn::Count);
    }
    widgets::ShowEntryHeadings(*m_entries, currency);

    // The rows come newest first, read as they are drawn; a refill reads only the entry
    // numbers again.
    std::shared_ptr<JournalGridRows> journal = m_journal;
    JournalRows::Change change;
    if (!widgets::Guarded(m_env.messages, this, [&] {
            if (!journal)
                journal = std::make_shared<JournalGridRows>(companyDb());
            change = journal->reload(currency);
        })) {
        m_entries->setRows(2);
        return;
    }
    m_journal = journal;
    if (journal->rowCount() == 0) {
        m_entries->setRows(2);
        for (int c = 0; c < EntryColumn::Count; ++c)
            m_entries->setTextAt(1, c, QString());
        m_env.messages.message(this, QStringLiteral("Contabilidad Vacia. Introduzca Apuntes"));
        return;
    }
    if (m_entries->source() != journal.get())
        m_entries->setSource(journal);
    else
        m_entries->sourceChanged(change.row, change.removed, change.inserted);
    // Numbers outgrow the column's width after many years of entries: it widens to show the
    // highest, the newest, whole, with a digit's room to spare for the cell's own margins.
    const int margin =
        m_entries->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_entries) + 1;
    const int numberWidth =
        m_entries->fontMetrics().horizontalAdvance(QString::number(journal->numberAt(1)) + u'0') +
        2 * margin + 1;
    if (m_entries->columnWidth(0) < numberWidth)
        m_entries->setColumnWidth(0, numberWidth);
    // A refill starts again at the top with nothing chosen, the current row at most the first.
    m_entries->setRow(std::min(m_entries->Row(), 1));
    m_entries->clearSelection();
    m_entries->selectionModel()->clearCurrentIndex();
    m_entries->scrollToTop();
}

void EntryWindow::setEditing(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_date, m_concept, m_description, m_amount, m_income,
                                         m_expense, m_accept, m_cancel, m_delete, m_openPicture})
        w->setEnabled(on);
}

void EntryWindow::browse() {
    m_note->clear();
    setEditing(false);
    m_entries->setEnabled(true);
    m_exit->setEnabled(true);
    m_add->setEnabled(true);
    m_mode = Mode::Browsing;
    // The field being edited is disabled now; the keyboard goes on in the grid.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !focus->isEnabled() || !isAncestorOf(focus))
        m_entries->setFocus(Qt::OtherFocusReason);
}

void EntryWindow::add() {
    m_entries->setEnabled(false);
    m_exit->setEnabled(false);
    m_add->setEnabled(false);
    setEditing(true);
    m_delete->setEnabled(false);
    m_mode = Mode::Adding;
    m_shown.reset();
    m_descriptionTyped = false;
    m_amount->setText(money::FormatAmount(0, currency()));
    m_expense->setChecked(true);
    m_picture->clear();
    m_documentPath.clear();
    m_date->setFocus(Qt::OtherFocusReason);
}

void EntryWindow::modify() {
    const int row = m_entries->Row();
    const QString number = m_entries->textAt(row, EntryColumn::Number).trimmed();
    if (row < 1 || number.isEmpty()) {
        m_env.messages.message(this, QStringLiteral("NO ha seleccionado ningun registro"));
        return;
    }
    m_entries->setEnabled(false);
    m_exit->setEnabled(false);
    m_add->setEnabled(false);
    setEditing(true);
    m_mode = Mode::Modifying;

    m_selected = number.toLongLong();
    m_date->setText(regional::Format(
        regional::ToDate(m_entries->textAt(row, EntryColumn::Date)).value_or(QDate()),
        u"dd-mm-yyyy"));
    // The entry shows its own description; choosing another concept afterwards proposes that
    // concept's. The text left from the entry opened before never carries over.
    m_concept->setCode(m_entries->textAt(row, EntryColumn::Concept));
    m_description->setText(m_entries->textAt(row, EntryColumn::Description));
    m_descriptionTyped = true; // the entry's own description, kept for any code typed
    m_amount->setText(m_entries->textAt(row, EntryColumn::Amount));
    (m_entries->textAt(row, EntryColumn::Kind) == QLatin1String("I") ? m_income : m_expense)
        ->setChecked(true);

    QString path;
    m_shown.reset();
    widgets::Guarded(m_env.messages, this, [&] {
        m_shown = books::FindEntry(companyDb(), books::Book::Journal, m_selected);
        if (m_shown)
            path = m_shown->documentPath;
    });
    if (!path.isEmpty() && documents::IsDocumentFile(path) && m_picture->load(path)) {
        m_documentPath = path;
    } else {
        m_picture->clear();
        m_documentPath.clear();
    }
    m_date->setFocus(Qt::OtherFocusReason);
}

void EntryWindow::conceptChosen(const QString& code) {
    widgets::Guarded(m_env.messages, this, [&] {
        // A code that names no concept leaves a description the user typed for this entry,
        // and empties any other: the text left from another concept, or from the entry typed
        // before, must never be saved under this code.
        if (const std::optional<books::Concept> chosen = books::FindConcept(companyDb(), code)) {
            m_description->setText(chosen->description.trimmed());
            m_descriptionTyped = false;
        } else if (!m_descriptionTyped) {
            m_description->clear();
        }
    });
}

void EntryWindow::entryGone() {
    m_env.messages.message(
        this,
        QStringLiteral("El apunte %1 ya no está en el Diario (otra ventana lo ha borrado o lo "
                       "ha pasado al Histórico). No se ha cambiado nada.")
            .arg(m_selected),
        QStringLiteral("Hacendo"), widgets::Icon::Warning);
}

void EntryWindow::save() {
    const auto amounts = money::FromTyped(m_amount->text(), currency());
    if (!amounts) {
        widgets::RefuseNumber(m_env.messages, m_amount);
        return;
    }
    // The description's own check may have been passed by on the way to Cancel.
    if (m_description->text().isEmpty()) {
        m_description->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::optional<QDate> date = widgets::TakeTypedDate(m_date);
    if (!date) {
        widgets::RefuseDate(m_env.messages, m_date);
        return;
    }
    books::Entry entry;
    entry.date = *date;
    entry.conceptCode = m_concept->code();
    entry.description = m_description->text();
    entry.setAmounts(*amounts);
    entry.kind = m_income->isChecked() ? books::EntryKind::Income : books::EntryKind::Expense;
    entry.documentPath = m_documentPath;

    bool gone = false;
    const bool saved = widgets::Guarded(m_env.messages, this, [&] {
        data::Database& db = companyDb();
        if (m_mode == Mode::Modifying) {
            entry.number = m_selected;
            gone = !books::ChangeEntry(db, books::Book::Journal, entry);
        } else {
            entry.number = books::PostEntry(db, entry);
        }
        m_shown = gone ? std::nullopt : books::FindEntry(db, books::Book::Journal, entry.number);
    });
    if (!saved)
        return; // the engine said why; the entry stays open to be put right or cancelled
    if (gone)
        entryGone();
    browse();
    fillGrid();
}

void EntryWindow::remove() {
    bool gone = false;
    const bool done = widgets::Guarded(m_env.messages, this, [&] {
        // The entry goes to the bin; the document file itself stays where it is.
        gone =
            !books::DeleteEntry(companyDb(), books::Book::Journal, m_selected, m_env.state.Today());
    });
    if (!done)
        return;
    if (gone) {
        entryGone();
    } else {
        // The form no longer shows an entry that is not there.
        clearForm();
        m_env.workspace.say(QStringLiteral("Apunte %1 borrado. Ctrl+Z lo recupera.")
                                .arg(books::NumberText(m_selected)));
    }
    browse();
    fillGrid();
}

void EntryWindow::clearForm() {
    m_date->clear();
    m_concept->setCode(QString());
    m_description->clear();
    m_amount->clear();
    m_expense->setChecked(true);
    m_picture->clear();
    m_documentPath.clear();
    m_shown.reset();
}

void EntryWindow::cancel() {
    browse();
    fillGrid();
}

bool EntryWindow::mayLeave() {
    if (m_mode == Mode::Browsing)
        return true;
    if (m_env.messages.message(this, QStringLiteral("¿Desea salir sin guardar el apunte?"),
                               QStringLiteral("Hacendo"), widgets::Icon::Question,
                               widgets::Buttons::YesNo) != widgets::Answer::Yes)
        return false;
    browse();
    return true;
}

void EntryWindow::openDocuments() {
    auto* documents = m_env.workspace.open<documents::DocumentsWindow>(m_env, this, m_documentPath);
    if (!documents)
        return;
    connect(documents, &documents::DocumentsWindow::closed, this, [this](const QString& path) {
        m_documentPath = path;
        if (path.isEmpty())
            m_picture->clear();
        else
            m_picture->load(path);
    });
}

} // namespace hacendo::journal
