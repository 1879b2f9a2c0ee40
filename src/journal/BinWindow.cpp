/*
 * Shows the bin of deleted entries in a grid and puts the selected ones back into their books.
 * fill reads the bin as of today, shows the entries in the shared entry-grid layout and adds two
 * columns for the book and the deletion time. m_entries keeps the list in the order the grid shows
 * it. putBack maps the selected rows to entry ids through m_entries, puts them back in one call,
 * refreshes the grid and reports any entry that came back under another number. The grid is
 * refilled on load, on company reopen, on a currency change and on any change that touches the bin
 * table.
 */
#include "journal/BinWindow.h"

#include "books/AppState.h"
#include "books/Company.h"
#include "books/Entries.h"
#include "widgets/EntryGrid.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace hacendo::journal {

namespace {

// The columns beside the entry's own.
constexpr int BookColumn = books::EntryColumn::Count;
// Both extra columns follow straight after the entry columns, so adding entry columns moves them
// too.
constexpr int DeletedColumn = BookColumn + 1;

} // namespace

BinWindow::BinWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("papelera"), QStringLiteral("Papelera")) {
    auto* label = new QLabel(QStringLiteral("Los apuntes borrados se guardan aquí %1 días. Elija "
                                            "los que quiere recuperar y pulse «Recuperar»: "
                                            "vuelven con su número si está libre.")
                                 .arg(books::BinDays),
                             this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    m_grid1 = new widgets::Grid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    // Several entries can be chosen at once and put back together.
    m_grid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid1->setMinimumSize(widgets::EntryGridWidth(*m_grid1) + widgets::TwipsToPixels(2900),
                            widgets::TwipsToPixels(3800));
    m_putBack = new QPushButton(QStringLiteral("&Recuperar"), this);
    m_putBack->setObjectName(QStringLiteral("Recuperar"));
    m_exit = new QPushButton(QStringLiteral("&Salir"), this);
    m_exit->setObjectName(QStringLiteral("Salir"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_putBack);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_grid1);
    layout->addLayout(buttons);

    // A double click puts back whatever is selected, just like the button.
    connect(m_grid1, &widgets::Grid::doubleClicked, this, &BinWindow::putBack);
    connect(m_putBack, &QPushButton::clicked, this, &BinWindow::putBack);
    connect(m_exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

bool BinWindow::load() {
    fill();
    return true;
}

void BinWindow::booksChanged(const books::BooksChange& change) {
    if (change.touches(books::BinTable))
        fill();
}

void BinWindow::fill() {
    m_entries.clear();
    // m_entries is cleared first, so a failed read inside Guarded leaves an empty list and an
    // empty grid rather than the old ones.
    widgets::Guarded(m_env.messages, this,
                     [&] { m_entries = books::BinEntries(companyDb(), m_env.state.Today()); });
    std::vector<books::Entry> entries;
    for (const books::BinEntry& e : m_entries)
        entries.push_back(e.entry);
    // With no entries the grid is cleared to its empty layout instead of being handed an empty
    // list.
    if (entries.empty())
        widgets::ClearEntryGrid(*m_grid1, currency());
    else
        widgets::ShowEntries(*m_grid1, entries, currency());
    // setCols comes after ShowEntries or ClearEntryGrid, which lay out the entry columns. The two
    // extra headings go in row 0, and entry i goes in row i + 1.
    m_grid1->setCols(DeletedColumn + 1);
    m_grid1->setTextAt(0, BookColumn, QStringLiteral("Libro"));
    m_grid1->setTextAt(0, DeletedColumn, QStringLiteral("Borrado el"));
    m_grid1->setColWidth(BookColumn, 1100);
    m_grid1->setColWidth(DeletedColumn, 1800);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const books::BinEntry& e = m_entries[i];
        m_grid1->setTextAt(int(i) + 1, BookColumn, books::BookName(e.book));
        m_grid1->setTextAt(int(i) + 1, DeletedColumn,
                           e.deleted.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    }
    // There is nothing to put back while the bin is empty.
    m_putBack->setEnabled(!m_entries.isEmpty());
}

void BinWindow::putBack() {
    QList<qint64> ids;
    std::vector<int> rows;
    for (const QModelIndex& index : m_grid1->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The rows are sorted so the ids go out in grid order, whatever order they were selected in. A
    // row position past the end of m_entries is skipped.
    std::sort(rows.begin(), rows.end());
    for (const int row : rows) {
        if (row >= 0 && row < m_entries.size())
            ids.append(m_entries[row].id);
    }
    if (ids.isEmpty()) {
        m_env.messages.message(this, QStringLiteral("Elija en la lista los apuntes que quiere "
                                                    "recuperar."));
        return;
    }
    QList<books::PutBackEntry> back;
    // Guarded reports the failure itself, and nothing is refreshed in that case.
    if (!widgets::Guarded(m_env.messages, this, [&] { back = books::PutBack(companyDb(), ids); }))
        return;
    QStringList moved;
    for (const books::PutBackEntry& e : back) {
        // Only entries that came back under a different number are listed; for example, was 12 and
        // now 15 gives one line naming both numbers and the book.
        if (e.now != e.was) {
            moved.append(QStringLiteral("El apunte %1 ha vuelto al %2 con el número %3, porque "
                                        "el %1 ya lo tiene otro apunte.")
                             .arg(books::NumberText(e.was), books::BookName(e.book),
                                  books::NumberText(e.now)));
        }
    }
    // The grid is refilled before reporting, so it no longer lists the entries put back.
    fill();
    // A single entry is named by its new number; more than one are just counted.
    const QString done = back.size() == 1
                             ? QStringLiteral("Apunte %1 recuperado. Ctrl+Z lo devuelve a la "
                                              "papelera.")
                                   .arg(books::NumberText(back.front().now))
                             : QStringLiteral("%1 apuntes recuperados. Ctrl+Z los devuelve a la "
                                              "papelera.")
                                   .arg(back.size());
    m_env.workspace.say(done);
    if (!moved.isEmpty())
        m_env.messages.message(this, moved.join(u'\n'), QStringLiteral("Hacendo"),
                               widgets::Icon::Information);
}

} // namespace hacendo::journal
