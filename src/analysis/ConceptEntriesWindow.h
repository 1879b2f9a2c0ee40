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

    widgets::ConceptCombo* m_concept;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QRadioButton* m_journal;
    QRadioButton* m_history;
    QRadioButton* m_both;
    QPushButton* m_list;
    widgets::Grid* m_entries;
    QLineEdit* m_income;
    QLineEdit* m_expense;
    QLineEdit* m_balance;
    QPushButton* m_print;
    QPushButton* m_exit;
    bool m_calculated = false;
};

} // namespace hacendo::analysis
