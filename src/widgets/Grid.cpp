/*
 * Converts measures in twips to screen pixels and back, and shows text cells in a table view whose
 * row 0 is the heading row. GridModel keeps its cells in one row-major vector. With a GridSource
 * it keeps only the headings and reads the body from the source; model rows 1 and on are view rows
 * 0 and on. Writes to body cells are gathered into a single dataChanged sent from the event loop.
 * Grid keeps a current cell in model numbering, set by clicks and Enter and read or written
 * through Text and setText. It saves column widths across the model resets that resizing causes.
 */
#include "widgets/Grid.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace hacendo::widgets {

namespace {

const QString Empty;

// Pixels of the screen for one twip. Window measures in twips were laid out for an 8-point
// system font whose characters average five pixels; ours is wider, so the measures grow
// with it and a five-letter code still fits its 654-twip column.
qreal pixelsPerTwip() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 dots an inch is assumed.
    const qreal dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // The font factor never drops below 1, so measures grow with a wider font but never shrink. An
    // average width of 7 px gives 1.4, so at 96 dpi one twip is 96/1440*1.4 ≈ 0.093 px and 654
    // twips come to about 61 px.
    const qreal fontScale =
        std::max<qreal>(1.0, QFontMetricsF(QApplication::font()).averageCharWidth() / 5.0);
    return dpi / 1440.0 * fontScale;
}

} // namespace

int TwipsToPixels(int twips) {
    // The factor is worked out again on each call, so a later change of font or screen shows in
    // later conversions.
    return qRound(twips * pixelsPerTwip());
}

int PixelsToTwips(int pixels) {
    return qRound(pixels / pixelsPerTwip());
}

void GridModel::resize(int rows, int cols) {
    // Negative sizes count as zero. With a source the reset always happens, even at the same size,
    // because the source is let go.
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    if (rows == m_rows && cols == m_cols && !m_source)
        return;
    beginResetModel();
    // With a source, only the heading row is held.
    const int heldRows = m_source ? std::min(m_rows, 1) : m_rows;
    // The cells are rebuilt into a fresh row-major vector. The overlap of the old and new sizes
    // keeps its text, and new cells start empty: growing 3×2 to 5×4 keeps the six old cells at
    // their row and column.
    std::vector<QString> cells(size_t(rows) * size_t(cols));
    const int keepRows = std::min(rows, heldRows), keepCols = std::min(cols, m_cols);
    for (int r = 0; r < keepRows; ++r) {
        for (int c = 0; c < keepCols; ++c)
            cells[size_t(r) * size_t(cols) + size_t(c)] =
                std::move(m_cells[size_t(r) * size_t(m_cols) + size_t(c)]);
    }
    m_source.reset();
    m_cells = std::move(cells);
    m_rows = rows;
    m_cols = cols;
    // New columns start left-aligned (0). Pending dirty rows are forgotten, since the reset
    // redraws everything and a flush still queued then sends nothing.
    m_alignment.resize(size_t(cols), 0);
    m_dirtyFrom = m_dirtyTo = -1;
    endResetModel();
}

void GridModel::setSource(std::shared_ptr<GridSource> source) {
    beginResetModel();
    // Only the heading row stays in m_cells; any body text held before is dropped.
    m_cells.resize(size_t(m_cols)); // the heading row
    m_source = std::move(source);
    // Counts the source's rows plus the heading row. A negative source count counts as none, and
    // no source leaves the headings alone.
    m_rows = m_source ? 1 + std::max(m_source->rowCount(), 0) : 1;
    m_dirtyFrom = m_dirtyTo = -1;
    endResetModel();
}

void GridModel::sourceChanged(int row, int removed, int inserted) {
    if (!m_source)
        return;
    // Any row of 0 or less is treated as source row 1, the first view row.
    const int first = std::max(row, 1) - 1; // the view's rows start under the headings
    // Removal is clipped to the view rows from `first` on: with m_rows 11 (10 view rows) and first
    // 8, at most 2 go.
    removed = std::clamp(removed, 0, std::max(m_rows - 1 - first, 0));
    if (removed > 0) {
        beginRemoveRows({}, first, first + removed - 1);
        m_rows -= removed;
        endRemoveRows();
    }
    inserted = std::max(inserted, 0);
    if (inserted > 0) {
        beginInsertRows({}, first, first + inserted - 1);
        m_rows += inserted;
        endInsertRows();
    }
    // Whatever the caller says, the count is the source's.
    if (m_rows != 1 + m_source->rowCount()) {
        // When the counts disagree after the reported edits, a full reset sets them right and
        // redraws every row.
        beginResetModel();
        m_rows = 1 + std::max(m_source->rowCount(), 0);
        endResetModel();
        return;
    }
    // Otherwise every body row is redrawn, since the rows after the edit may have shifted.
    if (m_rows > 1)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 2, m_cols - 1));
}

QString GridModel::text(int row, int col) const {
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return Empty;
    // Source rows are read on every call, in the grid's numbering (1 is the first row under the
    // headings).
    if (m_source && row > 0)
        return m_source->text(row, col);
    return m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
}

void GridModel::setText(int row, int col, const QString& text) {
    // Writes out of range, and writes to source rows, are ignored without notice.
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols || (m_source && row > 0))
        return;
    m_cells[size_t(row) * size_t(m_cols) + size_t(col)] = text;
    changed(row);
}

void GridModel::setAlignment(int col, int alignment) {
    if (col < 0 || col >= m_cols)
        return;
    m_alignment[size_t(col)] = alignment;
    // Only body rows are told, since headerData fixes the heading alignment.
    if (m_rows > 1)
        Q_EMIT dataChanged(index(0, col), index(m_rows - 2, col), {Qt::TextAlignmentRole});
}

int GridModel::alignment(int col) const {
    return col >= 0 && size_t(col) < m_alignment.size() ? m_alignment[size_t(col)] : 0;
}

// Cells are written one at a time, often by the hundred thousand: the view hears of them
// once, when control returns to the event loop.
void GridModel::changed(int row) {
    // A heading change reaches the header at once and is not batched.
    if (row == 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
        return;
    }
    // The dirty span only widens: writes to rows 5 and then 2 leave rows 2..5, view rows 1..4, to
    // redraw.
    m_dirtyFrom = m_dirtyFrom < 0 ? row : std::min(m_dirtyFrom, row);
    m_dirtyTo = std::max(m_dirtyTo, row);
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    // A zero-time timer owned by the model fires once control returns to the event loop, so a
    // single flush covers every earlier write. m_flushQueued keeps the count to one timer.
    QTimer::singleShot(0, this, [this] {
        m_flushQueued = false;
        // A reset or removal in between can leave the span cleared or past the end; then nothing
        // is sent.
        if (m_dirtyFrom >= 1 && m_dirtyTo < m_rows)
            Q_EMIT dataChanged(index(m_dirtyFrom - 1, 0), index(m_dirtyTo - 1, m_cols - 1));
        m_dirtyFrom = m_dirtyTo = -1;
    });
}

int GridModel::rowCount(const QModelIndex& parent) const {
    // The heading row is no view row: with m_rows 1 the view shows no body rows.
    return parent.isValid() ? 0 : std::max(m_rows - 1, 0);
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row() + 1, index.column());
    if (role == Qt::TextAlignmentRole) {
        // Any value other than 1 or 2 aligns left.
        const int a = m_alignment[size_t(index.column())];
        return int((a == 1   ? Qt::AlignRight
                    : a == 2 ? Qt::AlignHCenter
                             : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    }
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return text(0, section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Grid::Grid(QWidget* parent) : QTableView(parent) {
    setModel(&m_model);
    // Whole-row single selection, no editing and Tab leaving the grid make it a read-only list
    // driven by its current cell.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(TwipsToPixels(150)); // the narrow "I" column
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The view row is turned back into model numbering (+1 for the heading row) before the grid's
    // own signal is sent.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        m_row = index.row() + 1;
        m_col = index.column();
        Q_EMIT clicked();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        m_row = index.row() + 1;
        m_col = index.column();
        Q_EMIT doubleClicked();
    });
}

void Grid::fitHeadings() {
    const QFontMetrics metrics(horizontalHeader()->font());
    // Leaves the header margin on both sides plus 4 pixels of slack.
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 4;
    for (int c = 0; c < Cols(); ++c) {
        const int needed = metrics.horizontalAdvance(textAt(0, c)) + margin;
        if (columnWidth(c) < needed)
            setColumnWidth(c, needed);
    }
}

void Grid::keyPressEvent(QKeyEvent* event) {
    // Enter, from the keypad too but with no other modifier, counts as a double click only when
    // doubleClicked has a receiver. Otherwise the view's own key handling runs.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QModelIndex current = currentIndex();
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        current.isValid() && isSignalConnected(QMetaMethod::fromSignal(&Grid::doubleClicked))) {
        event->accept();
        m_row = current.row() + 1;
        m_col = current.column();
        Q_EMIT doubleClicked();
        return;
    }
    QTableView::keyPressEvent(event);
}

void Grid::setRows(int rows) {
    // Widths are saved before the model reset and set again after it, so resizing keeps the
    // columns as the user left them.
    QList<int> widths;
    for (int c = 0; c < Cols(); ++c)
        widths.append(columnWidth(c));
    m_model.resize(rows, Cols());
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c, widths[c]);
    // Keeps the current row within 0..rows-1.
    m_row = std::clamp(m_row, 0, std::max(rows - 1, 0));
}

void Grid::setSource(std::shared_ptr<GridSource> source) {
    QList<int> widths;
    for (int c = 0; c < Cols(); ++c)
        widths.append(columnWidth(c));
    m_model.setSource(std::move(source));
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c, widths[c]);
    m_row = std::clamp(m_row, 0, std::max(Rows() - 1, 0));
}

void Grid::sourceChanged(int row, int removed, int inserted) {
    m_model.sourceChanged(row, removed, inserted);
    m_row = std::clamp(m_row, 0, std::max(Rows() - 1, 0));
}

// Only the widths of surviving columns are saved; new columns take the header's default width.
void Grid::setCols(int cols) {
    QList<int> widths;
    for (int c = 0; c < std::min(cols, Cols()); ++c)
        widths.append(columnWidth(c));
    m_model.resize(Rows(), cols);
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c, widths[c]);
    m_col = std::clamp(m_col, 0, std::max(cols - 1, 0));
}

void Grid::setRow(int row) {
    // No bounds check: a current cell out of range reads as empty text and ignores writes, through
    // GridModel::text and setText.
    m_row = row;
}

void Grid::setCol(int col) {
    m_col = col;
}

QString Grid::Text() const {
    return m_model.text(m_row, m_col);
}

void Grid::setText(const QString& text) {
    m_model.setText(m_row, m_col, text);
}

QString Grid::textAt(int row, int col) const {
    return m_model.text(row, col);
}

void Grid::setTextAt(int row, int col, const QString& text) {
    m_model.setText(row, col, text);
}

void Grid::setColWidth(int col, int twips) {
    // Widths are held in pixels, so after rounding ColWidth may return a value slightly different
    // from the twips given here.
    setColumnWidth(col, TwipsToPixels(twips));
}

int Grid::ColWidth(int col) const {
    return PixelsToTwips(columnWidth(col));
}

void Grid::setColAlignment(int col, int alignment) {
    m_model.setAlignment(col, alignment);
}

} // namespace hacendo::widgets
