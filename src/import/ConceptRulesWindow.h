#pragma once

#include "import/ConceptRules.h"
#include "widgets/ChildWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace hacendo::widgets {
class ConceptCombo;
}

namespace hacendo::import {

// "Reglas de conceptos": the user's rules for the concepts of imported lines, in the order
// they are tried, each shown in the fields below the list to be changed; and the concept of
// each Norma 43 common concept, the last resort. Every change is kept in the company file at
// once.
class ConceptRulesWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ConceptRulesWindow(widgets::Env& env);

    bool load() override;
    // Starts a new rule from this one, for the user to adjust and keep ("Crear regla" of the
    // import window).
    void startRule(const ConceptRule& rule);

    // "Nueva", "Guardar", "Borrar", "Subir", "Bajar".
    void newRule();
    bool saveRule();
    void deleteRule();
    void moveRule(int by);

Q_SIGNALS:
    // The rules or the common concepts changed in the company file.
    void rulesChanged();

protected:
    void companyReopened() override;

private:
    void fill(int current);
    void show(int row);
    void showRule(const ConceptRule& rule);
    bool keep(const QList<ConceptRule>& rules, int current);
    void saveCommonConcepts();
    void warn(const QString& text, QWidget* focus);

    QList<ConceptRule> m_rules;
    int m_current = -1; // the rule in the fields; -1 for a new one

    QTableWidget* m_grid;
    QComboBox* m_test;
    QLineEdit* m_text;
    QComboBox* m_kind;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLineEdit* m_common;
    widgets::ConceptCombo* m_concept;
    QLineEdit* m_description;
    QTableWidget* m_commons;
};

} // namespace hacendo::import
