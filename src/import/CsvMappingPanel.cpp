/*
 * Edits a CsvLayout through a group of controls and shows the file as the chosen encoding and
 * separator split it. setFile stores the bytes and loads a layout into the controls. showRows then
 * decodes the bytes, splits the first rows into the preview table and rebuilds the column combos
 * to the widest row. layout() reads the controls back into a new CsvLayout. Changing the encoding
 * or separator reruns showRows, which keeps each column choice by index. The Aplicar button only
 * emits applied, so whoever listens must read layout() itself.
 */
#include "import/CsvMappingPanel.h"

#include "widgets/Controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace hacendo::import {

namespace {

// The order matches the separator combo's items, so a combo index picks its character here and
// back; a layout separator not in this list leaves the combo where it was.
const QChar Separators[] = {u';', u',', u'\t', u'|'};
// How many rows the preview splits and shows, although the whole file is decoded each time.
constexpr int PreviewRows = 12;
// The widest the preview table and the column combos get, and the highest column number the text
// field accepts.
constexpr int MaxColumns = 40;

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items = {}) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

// The combo's column, from 0; -1 for "(ninguna)".
int column(const QComboBox* box) {
    // Item 0 is "(ninguna)", so "Columna 3" at index 3 gives column 2.
    return box->currentIndex() - 1;
}

void setColumn(QComboBox* box, int col) {
    // Column -1 lands on "(ninguna)", and a column past the last item lands on the last one, so
    // the combos must already be filled for the file's width.
    box->setCurrentIndex(std::clamp(col + 1, 0, box->count() - 1));
}

} // namespace

CsvMappingPanel::CsvMappingPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("Columnas del CSV: diga qué trae cada una la primera vez; se "
                               "recuerdan para los siguientes archivos de este banco"),
                parent) {
    setObjectName(QStringLiteral("mapeo"));
    m_encoding = combo(this, "codificacion",
                       {"UTF-8", "WINDOWS-1252", "ISO-8859-1", "ISO-8859-15", "IBM850"});
    // Editable, so an encoding that is not offered can be typed in; layout() takes the trimmed
    // text.
    m_encoding->setEditable(true);
    m_separator =
        combo(this, "separador", {"; (punto y coma)", ", (coma)", "Tabulador", "| (barra)"});
    m_skip = new QSpinBox(this);
    m_skip->setObjectName(QStringLiteral("saltar"));
    m_skip->setRange(0, 1000);
    m_date = combo(this, "colfecha");
    m_order = combo(this, "ordenfecha", {"día/mes/año", "año/mes/día", "mes/día/año"});
    m_valueDate = combo(this, "colvalor");
    m_amount = combo(this, "colimporte");
    m_debit = combo(this, "colcargo");
    m_credit = combo(this, "colabono");
    m_decimal = combo(this, "decimal", {"coma: 1.234,56", "punto: 1,234.56"});
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("coldescripcion"));
    m_description->setToolTip(QStringLiteral("Números de las columnas del texto, separados por "
                                             "comas: 3 o 3, 5"));
    m_rows = new QTableWidget(this);
    m_rows->setObjectName(QStringLiteral("vista"));
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setMinimumHeight(150);
    m_apply = new QPushButton(QStringLiteral("A&plicar"), this);
    m_apply->setObjectName(QStringLiteral("aplicar"));

    auto* grid = new QGridLayout(this);
    int r = 0;
    // Each field takes two grid cells, its label and itself, so three fields fill columns 0 to 5
    // of a row.
    auto add = [&](int row, int col, const QString& text, QWidget* field) {
        grid->addWidget(widgets::NamedLabel(this, nullptr, text, field), row, col);
        grid->addWidget(field, row, col + 1);
    };
    add(r, 0, QStringLiteral("Codificación"), m_encoding);
    add(r, 2, QStringLiteral("Separador"), m_separator);
    add(r, 4, QStringLiteral("Filas antes del primer movimiento"), m_skip);
    ++r;
    add(r, 0, QStringLiteral("Fecha"), m_date);
    add(r, 2, QStringLiteral("Orden de la fecha"), m_order);
    add(r, 4, QStringLiteral("Fecha valor"), m_valueDate);
    ++r;
    add(r, 0, QStringLiteral("Importe con signo"), m_amount);
    add(r, 2, QStringLiteral("o bien Cargos"), m_debit);
    add(r, 4, QStringLiteral("y Abonos"), m_credit);
    ++r;
    add(r, 0, QStringLiteral("Decimales con"), m_decimal);
    add(r, 2, QStringLiteral("Texto (columnas)"), m_description);
    grid->addWidget(m_apply, r, 5, Qt::AlignRight);
    ++r;
    grid->addWidget(m_rows, r, 0, 1, 6);

    // Typing into the editable encoding box splits the file again on every change.
    connect(m_encoding, &QComboBox::currentTextChanged, this, &CsvMappingPanel::showRows);
    connect(m_separator, &QComboBox::currentIndexChanged, this, &CsvMappingPanel::showRows);
    // The panel reads nothing itself on Aplicar; the listener calls layout().
    connect(m_apply, &QPushButton::clicked, this, &CsvMappingPanel::applied);
}

void CsvMappingPanel::setFile(const QByteArray& bytes, const CsvLayout& layout,
                              const QString& detected) {
    m_bytes = bytes;
    {
        // Blocked so that setting the encoding and the separator does not run showRows once for
        // each; it runs once, below.
        const QSignalBlocker a(m_encoding), b(m_separator);
        if (m_encoding->findText(layout.encoding) < 0)
            m_encoding->addItem(layout.encoding);
        m_encoding->setCurrentText(layout.encoding);
        m_encoding->setToolTip(QStringLiteral("Detectada: %1").arg(detected));
        for (int i = 0; i < int(std::size(Separators)); ++i) {
            if (Separators[i] == layout.separator)
                m_separator->setCurrentIndex(i);
        }
    }
    // Must come before the column combos are set: it fills them for this file's width, and
    // setColumn clamps to what is there.
    showRows();
    m_skip->setValue(layout.skipRows);
    setColumn(m_date, layout.dateColumn);
    // DateOrder's values follow the combo's items, so the enum converts straight to an index.
    m_order->setCurrentIndex(int(layout.dateOrder));
    setColumn(m_valueDate, layout.valueDateColumn);
    setColumn(m_amount, layout.amountColumn);
    setColumn(m_debit, layout.debitColumn);
    setColumn(m_credit, layout.creditColumn);
    // Any decimal mark other than '.' shows as a comma.
    m_decimal->setCurrentIndex(layout.decimal == u'.' ? 1 : 0);
    QStringList description;
    // Stored from 0 and shown from 1: {2, 4} becomes "3, 5".
    for (const int c : layout.descriptionColumns)
        description.append(QString::number(c + 1));
    m_description->setText(description.join(QStringLiteral(", ")));
}

CsvLayout CsvMappingPanel::layout() const {
    CsvLayout l;
    l.encoding = m_encoding->currentText().trimmed();
    // max guards against index -1, which a combo with nothing selected reports.
    l.separator = Separators[std::max(0, m_separator->currentIndex())];
    l.skipRows = m_skip->value();
    l.dateColumn = column(m_date);
    l.dateOrder = DateOrder(std::max(0, m_order->currentIndex()));
    l.valueDateColumn = column(m_valueDate);
    l.amountColumn = column(m_amount);
    l.debitColumn = column(m_debit);
    l.creditColumn = column(m_credit);
    l.decimal = m_decimal->currentIndex() == 1 ? u'.' : u',';
    l.descriptionColumns.clear();
    // Parts that are not numbers, or that lie outside 1..40, are dropped: "3, x, 45" gives {2},
    // and an empty field gives no description columns.
    for (const QString& part : m_description->text().split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int c = part.trimmed().toInt(&ok);
        if (ok && c >= 1 && c <= MaxColumns)
            l.descriptionColumns.append(c - 1);
    }
    return l;
}

void CsvMappingPanel::showRows() {
    const QChar separator = Separators[std::max(0, m_separator->currentIndex())];
    const QList<QStringList> rows =
        SplitCsv(DecodeCsv(m_bytes, m_encoding->currentText()), separator, PreviewRows);
    int width = 0;
    for (const QStringList& row : rows)
        width = std::max(width, int(row.size()));
    // A row wider than 40 columns loses the rest in the table.
    width = std::min(width, MaxColumns);
    m_rows->clear();
    m_rows->setRowCount(int(rows.size()));
    m_rows->setColumnCount(width);
    QStringList headings;
    for (int c = 0; c < width; ++c)
        headings.append(QString::number(c + 1));
    m_rows->setHorizontalHeaderLabels(headings);
    for (int r = 0; r < rows.size(); ++r) {
        // Short rows leave their last cells empty.
        for (int c = 0; c < rows[r].size() && c < width; ++c)
            m_rows->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    }
    // Rebuilt after every split, since a new separator can change the width.
    fillColumns(width);
}

void CsvMappingPanel::fillColumns(int count) {
    for (QComboBox* box : {m_date, m_valueDate, m_amount, m_debit, m_credit}) {
        // The index, not the text, is kept: "Columna 4" stays chosen if the new width still has 4
        // columns, and otherwise falls to the last one.
        const int keep = box->currentIndex();
        // Quiet, so clearing and refilling the combo emits no change while the choice is put back.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItem(QStringLiteral("(ninguna)"));
        for (int c = 1; c <= count; ++c)
            box->addItem(QStringLiteral("Columna %1").arg(c));
        box->setCurrentIndex(std::clamp(keep, 0, box->count() - 1));
    }
}

} // namespace hacendo::import
