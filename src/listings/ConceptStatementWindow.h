#pragma once

#include "widgets/ChildWindow.h"

class QLineEdit;
class QPushButton;

namespace hacendo::widgets {
class ConceptCombo;
class Grid;
} // namespace hacendo::widgets

namespace hacendo::listings {

// The yearly statement of one concept: its monthly income, expenses and profit in the
// journal and the history together, shown when "Mostrar Datos" is pressed.
class ConceptStatementWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ConceptStatementWindow(widgets::Env& env);

    bool load() override;

protected:
    void companyReopened() override;
    void currencyChanged() override;
    void booksChanged(const books::BooksChange& change) override;

private:
    void fill();

    QLineEdit* m_year;
    widgets::ConceptCombo* m_concept;
    widgets::Grid* m_grid;
    QPushButton* m_show;
    QPushButton* m_exit;
    bool m_filled = false; // the grid shows figures, which follow the company's file
};

} // namespace hacendo::listings
