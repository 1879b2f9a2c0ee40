/*
 * Shows the company's concepts, each a code and a description, in a grid bound to the "Conceptos"
 * table, where they are edited in place, and prints their list. Every typed value passes through
 * the model's store hook before it is written. The hook refuses a blank code, and any description
 * typed on a new row before its code. It also refuses a code that another concept already has,
 * which codeIsFree checks. printList writes through the window's report writer, and unloading
 * resets that writer. companyClosing detaches the model from the database and companyReopened
 * attaches it again.
 */
#include "journal/ConceptsWindow.h"

#include "books/AppState.h"
#include "books/Concepts.h"
#include "books/Uniqueness.h"
#include "journal/ConceptList.h"
#include "report/ReportContext.h"
#include "widgets/BoundTable.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>

namespace hacendo::journal {

namespace {

// Column widths in twips; the grid's minimum width below is built from their sum, 4154 twips.
constexpr int CodeWidth = 654, DescriptionWidth = 3500; // twips
// The most characters that can be typed in the code and description columns.
constexpr int CodeLimit = 5, DescriptionLimit = 30;

} // namespace

ConceptsWindow::ConceptsWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("concep"), QStringLiteral("Conceptos Contables")) {
    m_model = new widgets::BoundTableModel(
        env.state.company->db(), QStringLiteral("Conceptos"),
        {QStringLiteral("Codigo"), QStringLiteral("Descripcion")}, env.messages, this);
    m_model->setParent(this);
    // Returns nullopt to refuse the value, so the change is not saved, or else the value to store.
    // For example, typing a description on a new row is refused with the warning, because that row
    // would have no code.
    m_model->store = [this](int column, const QString& typed,
                            bool newRow) -> std::optional<QVariant> {
        // Entries find their concept by its code: a concept without one could never be used.
        if ((column == 0 && typed.trimmed().isEmpty()) || (column != 0 && newRow)) {
            m_env.messages.message(
                this,
                QStringLiteral("Un concepto necesita un código: escriba primero el código. No se "
                               "ha guardado el cambio."),
                QStringLiteral("Hacendo"), widgets::Icon::Warning);
            return std::nullopt;
        }
        // A code with content must not already belong to another concept; a failed check has
        // already told the user why.
        if (column == 0 && !codeIsFree(typed, newRow))
            return std::nullopt;
        // An empty description is stored as a null value rather than an empty string.
        return typed.isEmpty() ? QVariant() : QVariant(typed);
    };

    m_conceptos = new widgets::BoundGrid(this);
    m_conceptos->setObjectName(QStringLiteral("Conceptos"));
    m_conceptos->setBoundModel(m_model);
    m_conceptos->setTypingLimit(0, CodeLimit);
    m_conceptos->setTypingLimit(1, DescriptionLimit);
    m_conceptos->setColumnWidth(0, widgets::TwipsToPixels(CodeWidth));
    m_conceptos->setColumnWidth(1, widgets::TwipsToPixels(DescriptionWidth));
    // Minimum width: the row header, both columns, the vertical scroll bar and 4 spare pixels;
    // minimum height: 4200 twips.
    m_conceptos->setMinimumSize(m_conceptos->verticalHeader()->width() +
                                    widgets::TwipsToPixels(CodeWidth + DescriptionWidth) +
                                    m_conceptos->verticalScrollBar()->sizeHint().width() + 4,
                                widgets::TwipsToPixels(4200));

    auto* listar = new QPushButton(QStringLiteral("&Listar"), this);
    listar->setObjectName(QStringLiteral("SSCommand2"));
    auto* salir = new QPushButton(QStringLiteral("&Salir"), this);
    salir->setObjectName(QStringLiteral("SSCommand1"));
    connect(listar, &QPushButton::clicked, this, &ConceptsWindow::printList);
    connect(salir, &QPushButton::clicked, this, &ChildWindow::unload);

    auto* layout = new QGridLayout(this);
    // The grid spans rows 0 to 2 of the first column; row 1 stretches, so "Listar" stays at the
    // top and "Salir" at the bottom.
    layout->addWidget(m_conceptos, 0, 0, 3, 1);
    layout->addWidget(listar, 0, 1, Qt::AlignTop);
    layout->setRowStretch(1, 1);
    layout->addWidget(salir, 2, 1, Qt::AlignBottom);
    setFocusProxy(m_conceptos);
}

bool ConceptsWindow::codeIsFree(const QString& code, bool newRow) {
    // An empty code is not checked here.
    if (code.isEmpty())
        return true;
    // A concept may keep its own code or change its letter case.
    QString own;
    // While editing an existing row, its stored code is excluded from the check, so "ab" may
    // become "AB" without being refused.
    if (!newRow) {
        const QModelIndex editing = m_conceptos->currentIndex();
        if (editing.isValid())
            own = m_model->index(editing.row(), 0).data().toString();
    }
    data::Database& db = companyDb();
    bool taken = false;
    // When the code is taken, this becomes the stored concept's own spelling, so the warning names
    // the code as it is kept.
    QString existing = code;
    // If the engine fails, the code is refused.
    if (!widgets::Guarded(m_env.messages, this, [&] {
            taken = books::ConceptCodeTaken(db, code, own);
            if (taken) {
                if (const std::optional<books::Concept> other = books::FindConcept(db, code))
                    existing = other->code;
            }
        }))
        return false;
    if (!taken)
        return true;
    m_env.messages.message(this,
                           QStringLiteral("Ya existe un concepto con el código «%1». No se ha "
                                          "guardado el cambio.")
                               .arg(existing),
                           QStringLiteral("Hacendo"), widgets::Icon::Warning);
    return false;
}

void ConceptsWindow::printList() {
    report::ReportWriter& writer = report::WriterFor(*this);
    // The writer is reset before the list is written into it.
    writer.PrvReset();
    widgets::Guarded(m_env.messages, this, [&] {
        data::Recordset concepts = companyDb().OpenRecordset(QStringLiteral("Conceptos"),
                                                             data::RecordsetType::ForwardOnly);
        // A fresh forward-only recordset at Eof or Bof holds no concepts, so the user is told and
        // nothing is written.
        if (concepts.Eof() || concepts.Bof()) {
            m_env.messages.message(this, QStringLiteral("No hay conceptos definidos"));
            return;
        }
        WriteConceptList(writer, m_env.state.company->name(), concepts);
    });
}

void ConceptsWindow::unloading() {
    // Leaving the window resets the report writer it used.
    report::WriterFor(*this).PrvReset();
}

void ConceptsWindow::companyClosing() {
    // While the company file is closing, the model has no database to read or write.
    m_model->setDatabase(nullptr);
}

void ConceptsWindow::companyReopened() {
    // The model is bound to the reopened company's database.
    m_model->setDatabase(&companyDb());
}

} // namespace hacendo::journal
