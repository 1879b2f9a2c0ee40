#pragma once

#include "widgets/ChildWindow.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hacendo::data {
class Database;
}

namespace hacendo::money {
struct Currency;
}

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

private:
    data::Database& db() const;
    const money::Currency& currency() const;
    void draw();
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
};

} // namespace hacendo::charts
