#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <memory>
#include <vector>

namespace hacendo::widgets {

// Rows that a grid reads when it needs them instead of holding their text: lists too long to
// write out cell by cell. Row 1 is the first row under the headings.
class GridSource {
public:
    virtual ~GridSource() = default;
    virtual int rowCount() const = 0;
    virtual QString text(int row, int col) const = 0;
};

// The cells behind a Grid: plain text in rows and columns; row 0 is the heading row. With a
// source, only the headings are held here and the rows under them are the source's.
class GridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int gridRows() const { return m_rows; }
    int gridCols() const { return m_cols; }
    // Sizes the cells; a source in use is let go (the headings stay).
    void resize(int rows, int cols);
    QString text(int row, int col) const;
    // Writes a cell; with a source, only headings can be written.
    void setText(int row, int col, const QString& text);
    const std::shared_ptr<GridSource>& source() const { return m_source; }
    void setSource(std::shared_ptr<GridSource> source);
    // The source's rows from `row` on changed: `removed` rows gave way to `inserted` new ones,
    // the rest moved up or down with them. Every row on screen is drawn again.
    void sourceChanged(int row, int removed, int inserted);
    void setAlignment(int col, int alignment);
    int alignment(int col) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void changed(int row);

    int m_rows = 0;
    int m_cols = 0;
    std::vector<QString> m_cells; // with a source, the headings only
    std::shared_ptr<GridSource> m_source;
    std::vector<int> m_alignment; // 0 left, 1 right, 2 centre
    int m_dirtyFrom = -1, m_dirtyTo = -1;
    bool m_flushQueued = false;
};

// The grid that windows fill with figures, cell by cell: Rows and Cols size it, Row and Col
// choose the current cell whose Text is read or written, ColWidth is in twips, ColAlignment
// 1 aligns a column to the right. Row 0 holds the headings and stays in view. A click makes
// the clicked row current and emits clicked(); a double click emits doubleClicked(), and so
// does Enter on the current row of a grid whose rows open with a double click.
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
    // Widens every column too narrow to show its heading whole; wider columns stay as they
    // are.
    void fitHeadings();
    int ColAlignment(int col) const { return m_model.alignment(col); }
    // Rows read from a source as they are drawn or asked for (see GridSource); Rows counts
    // them with the heading row, Text and textAt read them as any other cell. setRows lets
    // the source go.
    void setSource(std::shared_ptr<GridSource> source);
    GridSource* source() const { return m_model.source().get(); }
    void sourceChanged(int row, int removed, int inserted);

    GridModel& model() { return m_model; }
    const GridModel& model() const { return m_model; }

Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    GridModel m_model;
    int m_row = 0;
    int m_col = 0;
};

// Screen twips (1440 an inch, grown with the system font) to pixels and back.
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);

} // namespace hacendo::widgets
