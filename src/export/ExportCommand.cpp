/*
 * Ties tables to the user's export command. OfferExport gives a window a button and a Ctrl+E key
 * filter, both of which call the window's table function and then ExportTable. ExportTable asks
 * for the file, picks the format from its extension and writes the table, showing progress in the
 * main window's status bar. GridTable turns a grid into a table whose rows are read from the grid
 * only while it is being written.
 */
#include "export/ExportCommand.h"

#include "data/Regional.h"
#include "export/EntryTable.h"
#include "widgets/ChildWindow.h"
#include "widgets/Env.h"
#include "widgets/FileToWrite.h"
#include "widgets/Grid.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

namespace hacendo::exporting {

namespace {

// Ctrl+E on the window or any of its controls, before a text box takes it for its own.
class ExportKey final : public QObject {
public:
    ExportKey(QWidget* window, std::function<void()> run) : QObject(window), m_run(std::move(run)) {
        // The filter goes on the window and on each child it has at this moment; children added
        // later are not watched. Being the window's child, the filter is deleted with the window.
        window->installEventFilter(this);
        for (QWidget* child : window->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl on its own counts: Ctrl+Shift+E passes through untouched.
        if (key->key() != Qt::Key_E || key->modifiers() != Qt::ControlModifier)
            return false;
        // Accepting the shortcut override makes Qt deliver Ctrl+E as a key press rather than as a
        // shortcut. That press is then taken here and runs the export.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key press comes to us
            return true;
        }
        m_run();
        return true;
    }

private:
    std::function<void()> m_run;
};

QStatusBar* StatusLine(widgets::Env& env) {
    auto* main = qobject_cast<QMainWindow*>(env.workspace.mainWindow());
    // The result is null when the main window is not a QMainWindow, and progress is then not
    // shown.
    return main ? main->statusBar() : nullptr;
}

} // namespace

QString ExportFilter() {
    return QStringLiteral("Hoja de cálculo ODS (*.ods);;Texto CSV (*.csv)");
}

bool ExportTable(widgets::Env& env, QWidget* parent, const Table& table) {
    const QString name =
        widgets::AskFileToWrite(env.messages, parent, QStringLiteral("Exportar"),
                                widgets::ProposedFileName(table.title, QStringLiteral("ods")),
                                ExportFilter(), {QStringLiteral("ods"), QStringLiteral("csv")});
    if (name.isEmpty())
        return false;
    // A name whose extension gives no format is written as a spreadsheet.
    const Format format = FormatOfName(name).value_or(Format::Ods);

    QStatusBar* status = StatusLine(env);
    // The status bar's current message is kept and put back once writing ends, before either
    // failure returns.
    const QString before = status ? status->currentMessage() : QString();
    auto show = [status](const QString& text) {
        if (!status)
            return;
        status->showMessage(text);
        // The export runs without returning to the event loop, so repaint draws each message at
        // once.
        status->repaint();
    };
    // Each progress line ends "N de total filas" when the row count is known beforehand, and "N
    // filas" when it is not.
    const QString total = table.expectedRows > 0
                              ? QStringLiteral(" de %1").arg(regional::Format(
                                    double(table.expectedRows), u"###,###,###,##0"))
                              : QString();
    show(QStringLiteral("Exportando..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Outcome outcome;
    const bool read = widgets::Guarded(env.messages, parent, [&] {
        outcome = WriteTable(table, format, name, [&](qint64 rows) {
            show(QStringLiteral("Exportando: %1%2 filas")
                     .arg(regional::Format(double(rows), u"###,###,###,##0"), total));
        });
    });
    QApplication::restoreOverrideCursor();
    if (status)
        status->showMessage(before);
    // When Guarded gives false, false is returned here with no further message.
    if (!read)
        return false;
    if (!outcome.ok) {
        env.messages.message(parent, outcome.error, QStringLiteral("Hacendo"),
                             widgets::Icon::Warning);
        return false;
    }
    return true;
}

Table GridTable(const widgets::Grid& grid, const QString& title) {
    Table table;
    table.title = title;
    const int cols = grid.Cols();
    for (int c = 0; c < cols; ++c)
        table.headings.append(grid.textAt(0, c));
    table.expectedRows = std::max(0, grid.Rows() - 1);
    // The grid is held by reference and read when rows is called, so it must outlive that call.
    // The grid's row count is read again on each pass.
    table.rows = [&grid, cols](const auto& take) {
        std::vector<bool> figures(size_t(cols), false);
        for (int c = 0; c < cols; ++c)
            figures[size_t(c)] = grid.ColAlignment(c) == 1;
        // One Row is reused, and every cell is rewritten for each grid row.
        Row row(static_cast<size_t>(cols));
        for (int r = 1; r < grid.Rows(); ++r) {
            bool empty = true;
            for (int c = 0; c < cols; ++c) {
                row[size_t(c)] = CellFromShown(grid.textAt(r, c), figures[size_t(c)]);
                empty = empty && row[size_t(c)].kind == Cell::Kind::Empty;
            }
            // The blank rows a grid keeps under its last line are no rows of the table.
            if (!empty)
                take(row);
        }
    };
    return table;
}

QPushButton* OfferExport(widgets::ChildWindow& window,
                         std::function<std::optional<Table>()> table) {
    auto* button = new QPushButton(QStringLiteral("E&xportar..."), &window);
    button->setObjectName(QStringLiteral("Exportar"));
    button->setToolTip(QStringLiteral("Exportar a una hoja de cálculo o a CSV (Ctrl+E)"));
    // Reached by Alt+X and Ctrl+E; the window's own order of fields stays as it was.
    button->setFocusPolicy(Qt::NoFocus);
    widgets::ChildWindow* w = &window;
    // The table function is copied into the lambda, so the button and the key filter each hold
    // their own copy.
    auto run = [w, table] {
        if (const std::optional<Table> t = table())
            ExportTable(w->env(), w, *t);
    };
    // With the window as the context, this connection ends when the window is destroyed.
    QObject::connect(button, &QPushButton::clicked, &window, run);
    // The key filter is parented to the window, which owns and deletes it.
    new ExportKey(&window, run);
    return button;
}

} // namespace hacendo::exporting
