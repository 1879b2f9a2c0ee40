#pragma once

#include <QComboBox>

namespace hacendo::data {
class Database;
}

namespace hacendo::widgets {

// The concept box of the entry windows: it lists the codes of the company's concepts and
// its text is the chosen or typed code.
class ConceptCombo final : public QComboBox {
    Q_OBJECT
public:
    explicit ConceptCombo(QWidget* parent = nullptr);

    // Lists the codes of the concepts table of that database again, keeping the text.
    void reload(data::Database& companyDb);
    QString code() const { return currentText(); }
    void setCode(const QString& code);
};

} // namespace hacendo::widgets
