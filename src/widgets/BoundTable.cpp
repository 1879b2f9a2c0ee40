/*
 * Binds a database table to an editable grid. BoundTableModel opens the table as a dynaset and
 * answers each cell by moving the recordset to that row, and it adds one empty row at the end
 * where typing creates a record. Optional display and store callbacks let the owner change how
 * values show and what is written, or refuse a write. BoundGrid shows the model, deletes the
 * current row on Delete and moves on after Enter. It also keeps per-column typing limits and
 * masked columns, which its LimitDelegate applies to each cell editor it creates, the limits
 * through LimitFilter.
 */
#include "widgets/BoundTable.h"

#include "data/Database.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace hacendo::widgets {

namespace {

// Stops typing at the column's limit, measured on the text without blanks at either end.
class LimitFilter final : public QObject {
public:
    // The filter is parented to the edit, so it is deleted with the editor.
    LimitFilter(QLineEdit* edit, int limit) : QObject(edit), m_edit(edit), m_limit(limit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only keys that produce a printable character count; arrows, Home and the like pass.
            const bool typesText = !key->text().isEmpty() && key->text().at(0).isPrint();
            // Typing over a selection is allowed, since it replaces text. Example: with limit 10,
            // "abcdefghij" blocks the next letter, but "abc" followed by seven spaces trims to 3
            // and still accepts one.
            if (typesText && key->key() != Qt::Key_Backspace &&
                m_edit->text().trimmed().size() >= m_limit && !m_edit->hasSelectedText())
                return true;
        }
        // Returning true above swallows the key; any other event reaches the edit as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* m_edit;
    int m_limit;
};

class LimitDelegate final : public QStyledItemDelegate {
public:
    LimitDelegate(BoundGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setObjectName(QStringLiteral("celda"));
            // A limit of 0, the value for any column never set, installs no filter.
            if (const int limit = m_grid->typingLimit(index.column()); limit > 0)
                edit->installEventFilter(new LimitFilter(edit, limit));
            // Password echo hides what is typed into masked columns.
            if (m_grid->isMaskedColumn(index.column()))
                edit->setEchoMode(QLineEdit::Password);
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* edit = qobject_cast<QLineEdit*>(editor);
            edit && m_grid->isMaskedColumn(index.column())) {
            // The masked cell's editor starts empty, so neither the mask nor the stored value gets
            // into it; in UsersWindow, leaving it empty keeps the password.
            edit->clear();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    BoundGrid* m_grid;
};

} // namespace

BoundTableModel::BoundTableModel(data::Database& db, QString table, QStringList headings,
                                 MessageService& messages, QWidget* messageParent)
    : m_db(&db), m_table(std::move(table)), m_headings(std::move(headings)), m_messages(messages),
      m_messageParent(messageParent) {
    // The rows load at once, so the model is usable as soon as it is built.
    refresh();
}

void BoundTableModel::setDatabase(data::Database* db) {
    m_db = db;
    refresh();
}

void BoundTableModel::refresh() {
    // Every outcome, a null database and a failed open included, falls between the begin and end
    // of the reset, so views drop their old rows.
    beginResetModel();
    if (!m_db) {
        m_rows = data::Recordset();
        m_count = 0;
        endResetModel();
        return;
    }
    try {
        m_rows = m_db->OpenRecordset(m_table, data::RecordsetType::Dynaset);
        m_count = m_rows.RecordCount();
    } catch (const data::EngineError& e) {
        m_rows = data::Recordset();
        m_count = 0;
        // A failure leaves an empty model and is shown to the user instead of being thrown.
        m_messages.message(m_messageParent, e.text());
    }
    endResetModel();
}

int BoundTableModel::rowCount(const QModelIndex& parent) const {
    // There is one row more than there are records: the last is the empty row for a new entry,
    // with a * in its header.
    return parent.isValid() ? 0 : m_count + 1;
}

int BoundTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant BoundTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // The empty last row reads as an empty string.
    if (index.row() >= m_count)
        return QString();
    try {
        // Row numbers are recordset positions, so each read first moves the recordset there.
        m_rows.SetAbsolutePosition(index.row());
        const QVariant stored = m_rows.Fields(index.column()).Value();
        // The hook gets the raw stored value; without a hook, the field's own text is shown.
        if (display)
            return display(index.column(), stored);
        return m_rows.Fields(index.column()).Text();
    } catch (const data::EngineError&) {
        return QString();
    }
}

bool BoundTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !m_db)
        return false;
    const QString typed = value.toString();
    const bool newRow = index.row() >= m_count;
    if (newRow && typed.trimmed().isEmpty())
        return false; // nothing typed into the empty row: no row
    std::optional<QVariant> stored;
    if (store)
        stored = store(index.column(), typed, newRow);
    else
        stored = typed.isEmpty() ? QVariant() : QVariant(typed);
    // An empty optional from the hook means the write is refused: nothing is written, and the cell
    // keeps showing the model's value.
    if (!stored)
        return false;
    try {
        if (newRow) {
            m_rows.AddNew();
            // Only the edited column is set on the new record.
            m_rows.Fields(index.column()).SetValue(*stored);
            m_rows.Update();
            // Example: with 3 records the rows are 0 to 3, and row 3 is empty. Typing into row 3
            // adds the record there, inserts a fresh empty row 4, raises the count to 4 and
            // reports row 3 as changed, so it redraws as a record.
            beginInsertRows({}, m_count + 1, m_count + 1);
            ++m_count;
            endInsertRows();
            Q_EMIT dataChanged(this->index(m_count - 1, 0),
                               this->index(m_count - 1, columnCount() - 1));
        } else {
            m_rows.SetAbsolutePosition(index.row());
            m_rows.Edit();
            m_rows.Fields(index.column()).SetValue(*stored);
            m_rows.Update();
            Q_EMIT dataChanged(index, index);
        }
        return true;
    } catch (const data::EngineError& e) {
        try {
            // Drops the pending AddNew or Edit so the recordset is not left mid-update; an error
            // from this is ignored, so the first error is the one shown.
            m_rows.CancelUpdate();
        } catch (const data::EngineError&) {
        }
        m_messages.message(m_messageParent, e.text());
        return false;
    }
}

bool BoundTableModel::deleteRow(int row) {
    // The empty last row and rows out of range cannot be deleted.
    if (row < 0 || row >= m_count)
        return false;
    try {
        m_rows.SetAbsolutePosition(row);
        m_rows.Delete();
    } catch (const data::EngineError& e) {
        m_messages.message(m_messageParent, e.text());
        return false;
    }
    // The view loses the row only after the database delete has succeeded.
    beginRemoveRows({}, row, row);
    --m_count;
    endRemoveRows();
    return true;
}

Qt::ItemFlags BoundTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without a database, cells can be neither selected nor edited.
    if (!m_db)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant BoundTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_headings.value(section);
    // Only the empty last row gets a row header, the *.
    return section >= m_count ? QStringLiteral("*") : QString();
}

BoundGrid::BoundGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new LimitDelegate(this));
    // Selection is one cell at a time.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a selected cell start editing it at once.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The row header is just wide enough for the * of the empty row.
    verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(u'*') + 14);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void BoundGrid::setBoundModel(BoundTableModel* model) {
    m_bound = model;
    setModel(model);
}

void BoundGrid::setTypingLimit(int column, int characters) {
    // Columns skipped on the way get 0, meaning no limit.
    while (m_limits.size() <= column)
        m_limits.append(0);
    m_limits[column] = characters;
}

int BoundGrid::typingLimit(int column) const {
    return m_limits.value(column, 0);
}

void BoundGrid::setMaskedColumn(int column) {
    if (!m_masked.contains(column))
        m_masked.append(column);
}

void BoundGrid::keyPressEvent(QKeyEvent* event) {
    // Delete acts only outside editing; inside a cell it goes to the editor and deletes
    // characters.
    if (event->key() == Qt::Key_Delete && m_bound && state() != QAbstractItemView::EditingState &&
        currentIndex().isValid()) {
        m_bound->deleteRow(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void BoundGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Enter ends a cell with this hint. Staying on the cell would let the next thing typed
    // (the code of the next row) replace what was just written there.
    if (hint != QAbstractItemDelegate::SubmitModelCache) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // MoveNext steps to the next cell across and wraps past the last column to the next row; the
    // cursor moves only when the result is valid.
    const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}

} // namespace hacendo::widgets
