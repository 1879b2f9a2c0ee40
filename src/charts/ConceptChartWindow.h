#pragma once

#include "widgets/ChildWindow.h"

#include <QDate>
#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hacendo::widgets {
class FieldChecks;
}

namespace hacendo::charts {

class Graph;

// The share of each concept in the income or in the expense of a date range, in percent, one
// slice per concept, journal and history together.
class ConceptChartWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ConceptChartWindow(widgets::Env& env);

protected:
    void companyReopened() override { drawAgain(); }
    // Figures of the books are read again when the books change.
    void booksChanged(const books::BooksChange& change) override;
    void currencyChanged() override { drawAgain(); }

private:
    // What a draw was asked for.
    struct Choice {
        QDate from;
        QDate to;
        bool income = true;
    };

    void prepare();
    void draw();
    void drawAgain();
    // Draws the shares of the choice; the text of the refusal when it cannot, with the chart
    // drawn before left as it was.
    QString drawShares(const Choice& choice);
    void tell(const QString& text);

    QLineEdit* m_from;
    QLineEdit* m_to;
    QRadioButton* m_income;
    QRadioButton* m_expense;
    QPushButton* m_draw;
    QPushButton* m_print;
    QPushButton* m_close;
    Graph* m_graph;
    widgets::FieldChecks* m_checks;
    std::optional<Choice> m_drawn;
};

} // namespace hacendo::charts
