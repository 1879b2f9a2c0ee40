#pragma once

#include "data/Recordset.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <optional>

namespace hacendo::data {
class Database;
}

namespace hacendo::widgets {

class MessageService;

// A table of a database shown and edited in place, as a data control with its bound grid:
// the rows in the table's order, then an empty row where a new one is typed. Each finished
// cell is written at once; when the engine refuses it (a repeated key, a text too long) the
// message service tells why and the cell keeps its stored value.
class BoundTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Columns show fields 0, 1, ... of the table under the given headings.
    BoundTableModel(data::Database& db, QString table, QStringList headings,
                    MessageService& messages, QWidget* messageParent);

    // How a stored value is shown (default: as text).
    std::function<QString(int column, const QVariant& stored)> display;
    // The value written for a typed text, or nothing to refuse it (after telling the user).
    // Default: the text, and null for an empty cell.
    std::function<std::optional<QVariant>(int column, const QString& typed, bool newRow)> store;

    void refresh();
    // Binds the model to another database (the company's file opened again) and reads the
    // table there; null drops the rows and the record set at once, before their file closes,
    // and leaves the grid empty and read-only until a database is given again.
    void setDatabase(data::Database* db);
    bool deleteRow(int row);
    int storedRows() const { return m_count; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    data::Database* m_db;
    QString m_table;
    QStringList m_headings;
    MessageService& m_messages;
    QWidget* m_messageParent;
    mutable data::Recordset m_rows;
    int m_count = 0;
};

// The grid of a BoundTableModel. Typing into a cell stops at the column's limit (the cell's
// text without blanks at either end; Backspace always works); Enter finishes the cell and
// goes on to the next one, as Tab does; Delete removes the selected row, without a question.
class BoundGrid final : public QTableView {
    Q_OBJECT
public:
    explicit BoundGrid(QWidget* parent = nullptr);
    void setBoundModel(BoundTableModel* model);
    void setTypingLimit(int column, int characters);
    int typingLimit(int column) const;
    // A column typed like a password: its editor hides what is typed and starts empty.
    void setMaskedColumn(int column);
    bool isMaskedColumn(int column) const { return m_masked.contains(column); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    BoundTableModel* m_bound = nullptr;
    QList<int> m_limits;
    QList<int> m_masked;
};

} // namespace hacendo::widgets
