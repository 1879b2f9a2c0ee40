/*
 * Lists the scheduled payments that are due today or earlier and posts the one on the grid's
 * current row into the journal, closing the window when none is left. loadPendingEntries is the
 * one path that reads the list: load, refresh and post all go through it, and differ only in
 * whether they keep the current payment. The grid's Row() counts the heading as row 0, so its data
 * rows start at 1, while the selection model's rows start at 0; selectRow and the
 * currentRowChanged handler translate between the two. m_freshlyLoaded lasts only until the next
 * turn of the event loop after load, so the activation that follows opening does not read the list
 * a second time.
 */
#include "periodic/PendingEntriesWindow.h"

#include "books/AppState.h"
#include "books/Company.h"
#include "books/PeriodicEntries.h"
#include "export/ExportCommand.h"
#include "periodic/ScheduleGrid.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"

#include <QDate>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace hacendo::periodic {

PendingEntriesWindow::PendingEntriesWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("Form_inser"), QStringLiteral("Apuntes Pendientes")) {
    m_grid2 = new widgets::Grid(this);
    m_grid2->setObjectName(QStringLiteral("Grid2"));
    // The seven widths, in twips, are those of the schedule columns that FillScheduleGrid fills;
    // the periodic entries window gives its payments list the same ones.
    m_grid2->setMinimumSize(GridWidth(*m_grid2, {520, 620, 1200, 620, 3000, 1500, 200}),
                            widgets::TwipsToPixels(3000));
    m_insert = new QPushButton(QStringLiteral("&Insertar"), this);
    m_insert->setObjectName(QStringLiteral("SSCommand2"));
    m_exit = new QPushButton(QStringLiteral("&Salir"), this);
    m_exit->setObjectName(QStringLiteral("SSCommand1"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_insert);
    buttons->addStretch();
    buttons->addWidget(exporting::OfferExport(
        *this, [this] { return exporting::GridTable(*m_grid2, windowTitle()); }));
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid2);
    layout->addLayout(buttons);

    // The row the keyboard moves to is the one posted, as the one clicked is.
    connect(m_grid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index, as when the selection is cleared, leaves the grid's row where
                // it was.
                if (current.isValid())
                    m_grid2->setRow(current.row() + 1);
            });
    connect(m_insert, &QPushButton::clicked, this, &PendingEntriesWindow::post);
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

bool PendingEntriesWindow::load() {
    if (!loadPendingEntries())
        return false;
    // The window becomes active right after it opens; the list it has just read stands.
    m_freshlyLoaded = true;
    // Queued, so the flag is cleared on the next turn of the event loop whether or not activated()
    // ran.
    QTimer::singleShot(0, this, [this] { m_freshlyLoaded = false; });
    return true;
}

void PendingEntriesWindow::activated() {
    if (m_freshlyLoaded) {
        m_freshlyLoaded = false;
        return;
    }
    // Payments may have been changed or deleted in the periodic entries window meanwhile.
    refresh();
}

void PendingEntriesWindow::booksChanged(const books::BooksChange& change) {
    if (change.touches(QStringLiteral("perapun")) || change.touches(QStringLiteral("period")))
        refresh();
}

void PendingEntriesWindow::refresh() {
    // On the heading row the code and number read as 0, and loadPendingEntries then falls back to
    // the last row.
    const int row = m_grid2->Row();
    const qint64 code = m_grid2->textAt(row, ScheduleColumn::Code).toLongLong();
    const qint64 number = m_grid2->textAt(row, ScheduleColumn::Number).toLongLong();
    if (!loadPendingEntries(code, number))
        QTimer::singleShot(0, this, &ChildWindow::unload);
}

bool PendingEntriesWindow::loadPendingEntries(qint64 code, qint64 number) {
    QList<books::ScheduledEntry> due;
    widgets::Guarded(m_env.messages, this,
                     [&] { due = books::DueEntries(companyDb(), QDate::currentDate()); });
    // The grid is filled before the empty check, so an empty result still clears the old rows.
    FillScheduleGrid(*m_grid2, due, currency());
    if (due.isEmpty())
        return false;
    // Defaults to the last row. With three payments due and code 5, number 2 at index 1, the loop
    // stops with row 2; if nothing matches, row stays 3. A code of 0 skips the search.
    int row = int(due.size());
    for (qsizetype i = 0; i < due.size() && code > 0; ++i) {
        if (due[i].code == code && due[i].number == number) {
            row = int(i) + 1;
            break;
        }
    }
    selectRow(row);
    return true;
}

void PendingEntriesWindow::selectRow(int row) {
    m_grid2->selectRow(row - 1);
    m_grid2->setRow(row);
}

void PendingEntriesWindow::post() {
    const int row = m_grid2->Row();
    const QString code = m_grid2->textAt(row, ScheduleColumn::Code).trimmed();
    // The heading row, or a row with no code, posts nothing.
    if (row < 1 || code.isEmpty())
        return;
    const qint64 number = m_grid2->textAt(row, ScheduleColumn::Number).toLongLong();
    std::optional<qint64> posted;
    widgets::Guarded(m_env.messages, this, [&] {
        posted = books::PostScheduledEntry(companyDb(), code.toLongLong(), number, currency());
        if (!posted) {
            m_env.messages.message(
                this,
                QStringLiteral("El pago %1 del apunte periódico %2 ya no está pendiente (se ha "
                               "insertado o borrado en otra ventana). No se ha insertado nada.")
                    .arg(number)
                    .arg(code),
                QStringLiteral("Hacendo"), widgets::Icon::Warning);
        }
    });
    // The list is read again whether or not the payment was posted, with the current row on the
    // last payment; an empty list closes the window at once.
    if (!loadPendingEntries())
        unload();
}

} // namespace hacendo::periodic
