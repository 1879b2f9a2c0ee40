#pragma once

#include "import/Csv.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace hacendo::import {

// The mapping step of a CSV file: which encoding and separator it has, how many rows come
// before the first movement, and which column holds the date, the amount (or the debits and
// the credits) and the text, with the file's first rows shown as they are split.
class CsvMappingPanel final : public QGroupBox {
    Q_OBJECT
public:
    explicit CsvMappingPanel(QWidget* parent = nullptr);

    // Shows the file's first rows with the layout given, the encoding detected named.
    void setFile(const QByteArray& bytes, const CsvLayout& layout, const QString& detected);
    // The layout as the controls have it.
    CsvLayout layout() const;

Q_SIGNALS:
    // "Aplicar": read the file with this layout.
    void applied();

private:
    void showRows();
    void fillColumns(int count);

    QByteArray m_bytes;
    QComboBox* m_encoding;
    QComboBox* m_separator;
    QSpinBox* m_skip;
    QComboBox* m_date;
    QComboBox* m_order;
    QComboBox* m_valueDate;
    QComboBox* m_amount;
    QComboBox* m_debit;
    QComboBox* m_credit;
    QComboBox* m_decimal;
    QLineEdit* m_description;
    QTableWidget* m_rows;
    QPushButton* m_apply;
};

} // namespace hacendo::import
