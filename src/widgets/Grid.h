#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

namespace hacendo::widgets {

// The cells behind a Grid: plain text in rows and columns; row 0 is the heading row.
class GridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int gridRows() const { return m_rows; }
    int gridCols() const { return m_cols; }
    void resize(int rows, int cols);
    const QString& text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    void setAlignment(int col, int alignment);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void changed(int row);

    int m_rows = 0;
    int m_cols = 0;
    std::vector<QString> m_cells;
    std::vector<int> m_alignment; // 0 left, 1 right, 2 centre
    int m_dirtyFrom = -1, m_dirtyTo = -1;
    bool m_flushQueued = false;
};

// The grid that windows fill with figures, cell by cell: Rows and Cols size it, Row and Col
// choose the current cell whose Text is read or written, ColWidth is in twips, ColAlignment
// 1 aligns a column to the right. Row 0 holds the headings and stays in view. A click makes
// the clicked row current and emits clicked(); a double click emits doubleClicked().
class Grid final : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);

    int Rows() const { return m_model.gridRows(); }
    void setRows(int rows);
    int Cols() const { return m_model.gridCols(); }
    void setCols(int cols);
    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);
    QString Text() const;
    void setText(const QString& text);
    // Direct cell access for code that fills many cells.
    QString textAt(int row, int col) const;
    void setTextAt(int row, int col, const QString& text);
    void setColWidth(int col, int twips);
    int ColWidth(int col) const;
    void setColAlignment(int col, int alignment);

    GridModel& model() { return m_model; }

Q_SIGNALS:
    void clicked();
    void doubleClicked();

private:
    GridModel m_model;
    int m_row = 0;
    int m_col = 0;
};

// Screen twips (1440 an inch, grown with the system font) to pixels and back.
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);

} // namespace hacendo::widgets
