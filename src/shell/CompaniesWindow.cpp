/*
 * Maintains the companies kept in the shared file. It shows one company at a time by its index
 * into a list read from that file, and it can move through the list, add a company under the code
 * NextCompanyCode proposes, rename the shown company when its name is typed over, and delete any
 * company except company 1 and the open one. lock() switches between browsing and adding through
 * m_adding, and browsing() enables the moves and actions. Each change re-reads the list through
 * reopenAt, so the index always points into fresh data. Closing the window, except at program end,
 * makes the shown company the open one.
 */
#include "shell/CompaniesWindow.h"

#include "books/AppState.h"
#include "data/Companies.h"
#include "data/CompanyFile.h"
#include "data/DataFolder.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "shell/Icons.h"
#include "shell/Startup.h"
#include "widgets/FieldChecks.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace hacendo::shell {

namespace {

QPushButton* pictureButton(QWidget* parent, const QString& name, Pictogram picture,
                           const QColor& colour, const QString& tip) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(PlainIcon(picture, colour));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tip);
    b->setFixedSize(46, 34);
    return b;
}

} // namespace

CompaniesWindow::CompaniesWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("frmcarga"), QStringLiteral("Mantenimiento Empresas")) {
    // Locked boxes still show the company plainly.
    setStyleSheet(QStringLiteral("QLineEdit:disabled { color: #202020; background: #ececec; }"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);

    auto* codeLabel = new QLabel(QStringLiteral("Codigo"), this);
    codeLabel->setObjectName(QStringLiteral("Label1"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Text1"));
    // Codes run past 999: the box holds any code the shared file does.
    m_code->setMaxLength(10);
    // The box is wide enough for seven digits plus 16 pixels.
    m_code->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16);
    auto* nameLabel = new QLabel(QStringLiteral("Nombre"), this);
    nameLabel->setObjectName(QStringLiteral("Label2"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text2"));
    m_name->setMaxLength(25);
    m_name->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 18);
    grid->addWidget(codeLabel, 0, 0);
    grid->addWidget(m_code, 0, 1, Qt::AlignLeft);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(m_name, 1, 1);

    const QColor blue(0x2f, 0x5f, 0x9a), green(0x2e, 0x8b, 0x4a), red(0xb0, 0x30, 0x30);
    m_previous = pictureButton(this, QStringLiteral("Anterior"), Pictogram::Previous, blue,
                               QStringLiteral("Empresa anterior"));
    m_next = pictureButton(this, QStringLiteral("Siguiente"), Pictogram::Next, blue,
                           QStringLiteral("Empresa siguiente"));
    m_accept = pictureButton(this, QStringLiteral("acept"), Pictogram::Accept, green,
                             QStringLiteral("Guardar la empresa"));
    m_cancel = pictureButton(this, QStringLiteral("cancela"), Pictogram::Cancel, red,
                             QStringLiteral("Cancelar"));
    m_cancel->setAccessibleName(QStringLiteral("Cancelar"));
    // Saving or cancelling a new company is never held up by the name's check.
    m_accept->setFocusPolicy(Qt::TabFocus);
    m_cancel->setFocusPolicy(Qt::TabFocus);
    auto* moves = new QHBoxLayout;
    moves->addWidget(m_previous);
    moves->addWidget(m_next);
    moves->addStretch(1);
    moves->addWidget(m_accept);
    moves->addWidget(m_cancel);
    grid->addLayout(moves, 2, 0, 1, 2);

    m_add = new QPushButton(QStringLiteral("&Añadir"), this);
    m_add->setObjectName(QStringLiteral("añadir"));
    m_delete = new QPushButton(QStringLiteral("&Borrar"), this);
    m_delete->setObjectName(QStringLiteral("borrar"));
    m_exit = new QPushButton(QStringLiteral("&Salir"), this);
    m_exit->setObjectName(QStringLiteral("salir"));
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_add);
    actions->addWidget(m_delete);
    actions->addStretch(1);
    actions->addWidget(m_exit);
    grid->addLayout(actions, 3, 0, 1, 2);

    auto* checks = new widgets::FieldChecks(this);
    // The name box's check passes only for a name that is not blank once trimmed.
    checks->onLeave(m_name, [this] { return !m_name->text().trimmed().isEmpty(); });

    connect(m_previous, &QPushButton::clicked, this, &CompaniesWindow::previous);
    connect(m_next, &QPushButton::clicked, this, &CompaniesWindow::next);
    connect(m_add, &QPushButton::clicked, this, &CompaniesWindow::add);
    // One button does both jobs: while adding it saves the new company; otherwise it saves the
    // name typed over the shown one.
    connect(m_accept, &QPushButton::clicked, this, [this] {
        if (m_adding)
            save();
        else
            rename();
    });
    // textEdited fires only for typing, not for setText, so showCompany filling the box never
    // counts as an edit.
    connect(m_name, &QLineEdit::textEdited, this, &CompaniesWindow::nameEdited);
    connect(m_cancel, &QPushButton::clicked, this, &CompaniesWindow::cancel);
    connect(m_delete, &QPushButton::clicked, this, &CompaniesWindow::remove);
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

bool CompaniesWindow::load() {
    // A failed read makes load return false before any button is set up.
    if (!reopenAtFirst())
        return false;
    m_add->setEnabled(true);
    m_exit->setEnabled(true);
    // The window starts browsing. The code box, accept and cancel stay disabled until a name is
    // edited or adding begins.
    lock(true);
    return true;
}

bool CompaniesWindow::reopenAtFirst() {
    return reopenAt(0);
}

bool CompaniesWindow::reopenAt(int code) {
    // reopenAt returns this result even though the company is shown below either way.
    const bool read = widgets::Guarded(
        m_env.messages, this, [&] { m_companies = data::ListCompanies(*m_env.state.SharedDb); });
    m_current = 0;
    // The index falls back to 0 when no company has the code. Example: with codes 1, 2 and 5, code
    // 5 gives index 2 and code 4 gives index 0.
    for (qsizetype i = 0; i < m_companies.size(); ++i) {
        if (m_companies[i].code == code)
            m_current = i;
    }
    showCompany();
    return read;
}

void CompaniesWindow::nameEdited() {
    // Adding has its own accept and cancel, and with no company shown there is nothing to compare.
    if (m_adding || m_current < 0 || m_current >= m_companies.size())
        return;
    // The comparison uses the untrimmed text, so typing the listed name back exactly disables
    // saving again and frees the moves.
    const bool changed = m_name->text() != m_companies[m_current].name;
    m_accept->setEnabled(changed);
    m_cancel->setEnabled(changed);
    // Moving to another company, adding or deleting waits until the new name is saved or
    // cancelled.
    for (QPushButton* b : {m_add, m_delete, m_next, m_previous})
        b->setEnabled(!changed);
}

void CompaniesWindow::rename() {
    if (m_current < 0 || m_current >= m_companies.size())
        return;
    const int code = m_companies[m_current].code;
    const QString name = m_name->text().trimmed();
    if (!widgets::Guarded(m_env.messages, this,
                          [&] { data::RenameCompany(*m_env.state.SharedDb, code, name); })) {
        // On failure the window stays in its edited state, with accept and cancel still enabled,
        // so the user can retry or cancel.
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The open company's own name is kept in step when it is the company renamed.
    if (m_env.state.company->code() == code)
        m_env.state.company->rename(name);
    // Reloading on the same code shows the stored name. lock and browsing then disable accept and
    // cancel, and free the moves that nameEdited held back.
    reopenAt(code);
    lock(true);
    browsing(true);
}

void CompaniesWindow::showCompany() {
    if (m_current < 0 || m_current >= m_companies.size())
        return;
    m_code->setText(QString::number(m_companies[m_current].code));
    m_name->setText(m_companies[m_current].name);
}

// Locked, the window browses: the code stays as it is, and the name can be typed over to
// rename the company shown.
void CompaniesWindow::lock(bool locked) {
    // Unlocked means adding.
    m_adding = !locked;
    for (QWidget* w : {static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_accept),
                       static_cast<QWidget*>(m_cancel)})
        w->setEnabled(!locked);
    // The name stays editable in both modes, because browsing needs it for renaming.
    m_name->setEnabled(true);
}

void CompaniesWindow::browsing(bool enabled) {
    for (QPushButton* b : {m_exit, m_add, m_delete, m_next, m_previous})
        b->setEnabled(enabled);
}

void CompaniesWindow::previous() {
    // At index 0 it stays at 0.
    m_current = std::max<qsizetype>(m_current - 1, 0);
    showCompany();
}

void CompaniesWindow::next() {
    // The index is clamped to the last one and then to 0, so an empty list gives 0 rather than -1.
    // Example: with three companies at index 2, next stays on 2.
    m_current = std::max<qsizetype>(std::min(m_current + 1, m_companies.size() - 1), 0);
    showCompany();
}

void CompaniesWindow::add() {
    const bool read = widgets::Guarded(
        m_env.messages, this, [&] { m_newCode = data::NextCompanyCode(*m_env.state.SharedDb); });
    // When no code can be read, the window keeps browsing as it was.
    if (!read)
        return;
    browsing(false);
    lock(false);
    m_code->setText(QString::number(m_newCode));
    // This must follow lock(false), which enables the code box: the code is shown but cannot be
    // changed.
    m_code->setEnabled(false);
    m_name->clear();
    m_name->setFocus(Qt::OtherFocusReason);
}

void CompaniesWindow::save() {
    // The code proposed when adding began, never read back from the box.
    const int code = m_newCode;
    // A blank name is replaced in the box itself by "EMPRE" and the code in the "###" format, so a
    // failed add leaves that generated name showing.
    if (m_name->text().trimmed().isEmpty())
        m_name->setText(QStringLiteral("EMPRE") + regional::Format(code, u"###"));
    const bool added = widgets::Guarded(m_env.messages, this, [&] {
        data::AddCompany(*m_env.state.SharedDb, m_env.state.ProgramDir, code, m_name->text());
    });
    if (!added)
        return; // still adding: the user may cancel
    // The window returns to browsing only after a successful add.
    lock(true);
    browsing(true);
    // The window stays on the company just added.
    reopenAt(code);
}

void CompaniesWindow::cancel() {
    // m_adding is read before lock(true), which clears it.
    const bool adding = m_adding;
    lock(true);
    browsing(true);
    // A new company cancelled goes back to the first; a new name, to the name listed.
    if (adding)
        m_current = 0;
    // showCompany rewrites the name box with the listed name, undoing a rename in progress.
    showCompany();
}

void CompaniesWindow::remove() {
    if (m_current < 0 || m_current >= m_companies.size())
        return;
    const int code = m_companies[m_current].code;
    // Company 1 and the open company are refused with a message, and nothing changes.
    if (code == 1 || code == m_env.state.company->code()) {
        m_env.messages.message(this,
                               QStringLiteral("No se puede borrar la Empresa 1, ni la actual"));
        return;
    }
    // Whether or not the delete succeeds, the window returns to browsing and re-reads the list
    // from its first company.
    widgets::Guarded(m_env.messages, this, [&] {
        data::DeleteCompany(*m_env.state.SharedDb, m_env.state.ProgramDir, code);
    });
    lock(true);
    browsing(true);
    reopenAtFirst();
}

QString CompaniesWindow::companyFile(int code) const {
    // The file name for the code, placed by the application state's FilePath.
    return m_env.state.FilePath(data::CompanyFileName(code));
}

void CompaniesWindow::unloading() {
    // At the end of the program there is no company to open and no window to show.
    if (m_env.workspace.ending())
        return;
    switchCompany();
}

void CompaniesWindow::switchCompany() {
    if (m_current < 0 || m_current >= m_companies.size())
        return;
    // The chosen entry is copied before the company is reopened.
    const data::ListedCompany chosen = m_companies[m_current];
    books::Company& company = *m_env.state.company;
    // The chosen company's file is opened before the open one is closed: a company whose file
    // cannot be opened leaves the open company as it was, and the message names the file.
    if (!widgets::Guarded(m_env.messages, this, [&] {
            company.reopen(companyFile(chosen.code), chosen.code, chosen.name);
        }))
        return;

    // The file was brought up to date (the document field) when it was opened.
    QWidget* main = m_env.workspace.mainWindow();
    // Warnings go to the main window, since this window is closing.
    if (!company.cannotSave().isEmpty())
        startup::WarnCannotSave(m_env.messages, main, {company.cannotSave()});
    startup::WarnRate(m_env.messages, main, company);
    // Due periodic entries are shown only once the chosen company is open.
    startup::ShowDuePeriodicEntries(m_env);
}

} // namespace hacendo::shell
