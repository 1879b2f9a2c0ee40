/*
 * Fills an editable box, limited to five typed characters, with the company's concept codes;
 * reload refills the list without losing the text, and setCode selects a listed code or simply
 * types it.
 */
#include "widgets/ConceptCombo.h"

#include "books/Concepts.h"

#include <QLineEdit>

namespace hacendo::widgets {

ConceptCombo::ConceptCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setMaxLength(5);
}

void ConceptCombo::reload(data::Database& companyDb) {
    const QString text = currentText();
    // Blocking signals keeps the clear and refill from reporting a change of text or index to
    // listeners.
    const QSignalBlocker quiet(this);
    const QStringList codes = books::ConceptCodes(companyDb);
    clear();
    addItems(codes);
    setEditText(text);
}

void ConceptCombo::setCode(const QString& code) {
    const int index = findText(code, Qt::MatchFixedString);
    // MatchFixedString ignores case, so the exact comparison keeps a typed "abc" from selecting a
    // listed "ABC"; the text is set in either case.
    if (index >= 0 && itemText(index) == code)
        setCurrentIndex(index);
    setEditText(code);
}

} // namespace hacendo::widgets
