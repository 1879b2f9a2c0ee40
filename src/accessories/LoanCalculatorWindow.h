#pragma once

#include "widgets/ChildWindow.h"

class QLineEdit;
class QPushButton;

namespace hacendo::widgets {
class FieldChecks;
class Grid;
} // namespace hacendo::widgets

namespace hacendo::accessories {

// The loan calculator: the monthly instalment of a loan and its amortisation table, month by
// month, in the working currency. It stores nothing.
class LoanCalculatorWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit LoanCalculatorWindow(widgets::Env& env);

private:
    void calculate();
    bool checkStartDate();

    QLineEdit* m_amount;
    QLineEdit* m_start;
    QLineEdit* m_rate;
    QLineEdit* m_years;
    QLineEdit* m_months;
    QLineEdit* m_instalment;
    widgets::Grid* m_grid;
    QPushButton* m_calculate;
    QPushButton* m_exit;
    widgets::FieldChecks* m_checks;
    QString m_amountFormat;
};

} // namespace hacendo::accessories
