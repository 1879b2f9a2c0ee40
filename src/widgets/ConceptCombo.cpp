#include "widgets/ConceptCombo.h"

#include "data/Database.h"

#include <QLineEdit>

namespace hacendo::widgets {

ConceptCombo::ConceptCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setMaxLength(5);
}

void ConceptCombo::reload(data::Database& companyDb) {
    const QString text = currentText();
    const QSignalBlocker quiet(this);
    clear();
    data::Recordset concepts =
        companyDb.OpenRecordset(QStringLiteral("Conceptos"), data::RecordsetType::Dynaset);
    for (; !concepts.Eof(); concepts.MoveNext())
        addItem(concepts.Fields(0).Text());
    setEditText(text);
}

void ConceptCombo::setCode(const QString& code) {
    const int index = findText(code, Qt::MatchFixedString);
    if (index >= 0 && itemText(index) == code)
        setCurrentIndex(index);
    setEditText(code);
}

} // namespace hacendo::widgets
