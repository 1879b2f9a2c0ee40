#pragma once

#include "widgets/ChildWindow.h"

class QLineEdit;
class QPushButton;

namespace hacendo::widgets {
class Grid;
}

namespace hacendo::analysis {

// The summary of a date range by concept, journal and history together: each concept's
// income and expense with its share of the totals, the totals and the balance below, and the
// summary printed. Closing it ends the report it printed.
class ConceptSummaryWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ConceptSummaryWindow(widgets::Env& env);

protected:
    void unloading() override;
    void companyReopened() override { recalculate(); }
    // Figures of the books are read again when the books change.
    void booksChanged(const books::BooksChange& change) override;
    void currencyChanged() override { recalculate(); }

private:
    // A column's width on screen.
    int columnPixels(int col) const;
    void clearGrid();
    // Sums the typed range; `tell` shows the message when no concept exists.
    void calculate(bool tell = true);
    // Sums again what the window shows, once it has been calculated: the company's file or
    // its currency changed.
    void recalculate();
    void print();

    QLineEdit* m_from;
    QLineEdit* m_to;
    QPushButton* m_calculate;
    widgets::Grid* m_concepts;
    QLineEdit* m_income;
    QLineEdit* m_expense;
    QLineEdit* m_balance;
    QPushButton* m_print;
    QPushButton* m_exit;
    bool m_calculated = false;
};

} // namespace hacendo::analysis
