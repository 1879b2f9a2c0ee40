#pragma once

#include "widgets/ChildWindow.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hacendo::widgets {
class ConceptCombo;
class Grid;
} // namespace hacendo::widgets

namespace hacendo::analysis {

// The entries of one concept in a date range, from the journal, the history or both, newest
// first, with the running totals of income, expense and balance; the list can be printed.
class ConceptEntriesWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ConceptEntriesWindow(widgets::Env& env);

    bool load() override;

protected:
    void companyReopened() override;
    void currencyChanged() override;
    void booksChanged(const books::BooksChange& change) override;

private:
    void calculate();
    // Lists again what the window shows, once it has listed: the company's file or its
    // currency changed.
    void recalculate();
    void print();

    widgets::ConceptCombo* m_dbcombo1;
    QLineEdit* m_fechaini;
    QLineEdit* m_fechafin;
    QRadioButton* m_option1;
    QRadioButton* m_option2;
    QRadioButton* m_option3;
    QPushButton* m_consultar;
    widgets::Grid* m_grid1;
    QLineEdit* m_text1;
    QLineEdit* m_text2;
    QLineEdit* m_text3;
    QPushButton* m_imprimir;
    QPushButton* m_salir;
    bool m_calculated = false;
};

} // namespace hacendo::analysis
