#pragma once

#include "books/Entry.h"
#include "widgets/ChildWindow.h"

#include <vector>

class QLineEdit;
class QPushButton;

namespace hacendo::widgets {
class FieldChecks;
class Grid;
} // namespace hacendo::widgets

namespace hacendo::listings {

// What tells the yearly statements apart: their name and caption, the books whose month
// sums they add up, and the title of their printed page.
struct StatementKind {
    QString name;
    QString caption;
    std::vector<books::Book> books;
    QString titlePrefix;
};

// The statement of the journal ("Ingas"), of the history ("Ingashis") and of both together
// ("Ingastot").
extern const StatementKind JournalStatement;
extern const StatementKind HistoryStatement;
extern const StatementKind TotalStatement;

// The yearly income and expense statement: income, expenses and profit of each month of the
// year typed in Text1 and of the whole year, filled when the year box is left, and printed
// as a one-page report.
class YearlyStatementWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    YearlyStatementWindow(widgets::Env& env, const StatementKind& kind);

protected:
    void companyReopened() override { refill(); }
    // Figures of the books are read again when the books change.
    void booksChanged(const books::BooksChange& change) override;
    void currencyChanged() override { refill(); }

private:
    // Fills the grid for the typed year; false, with nothing filled, when it is not a year.
    bool fill();
    // Fills the grid again once it has been filled: the company's file or currency changed.
    void refill();
    void print();

    const StatementKind& m_kind;
    QLineEdit* m_year;
    widgets::Grid* m_grid;
    QPushButton* m_print;
    QPushButton* m_exit;
    QPushButton* m_calculate;
    widgets::FieldChecks* m_checks;
    bool m_filled = false;
};

} // namespace hacendo::listings
