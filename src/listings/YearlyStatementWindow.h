#pragma once

#include "widgets/ChildWindow.h"

#include <QStringList>

class QLineEdit;
class QPushButton;

namespace hacendo::widgets {
class FieldChecks;
class Grid;
} // namespace hacendo::widgets

namespace hacendo::listings {

// What tells the yearly statements apart: their name and caption, the tables whose month
// sums they add up, and the title of their printed page.
struct StatementKind {
    QString name;
    QString caption;
    QStringList tables;
    QString titlePrefix;
};

// The yearly income and expense statement: income, expenses and profit of each month of the
// year typed in Text1 and of the whole year, filled when the year box is left, and printed
// as a one-page report.
class YearlyStatementWindow : public widgets::ChildWindow {
    Q_OBJECT
public:
    YearlyStatementWindow(widgets::Env& env, const StatementKind& kind);

private:
    // Fills the grid for the typed year; false, with nothing filled, when it is not a year.
    bool fill();
    void print();

    const StatementKind& m_kind;
    QLineEdit* m_year;
    widgets::Grid* m_grid;
    QPushButton* m_print;
    QPushButton* m_exit;
    QPushButton* m_calculate;
    widgets::FieldChecks* m_checks;
};

// The statement of the journal.
class Ingas final : public YearlyStatementWindow {
public:
    explicit Ingas(widgets::Env& env);
};

// The statement of the history.
class Ingashis final : public YearlyStatementWindow {
public:
    explicit Ingashis(widgets::Env& env);
};

// The statement of journal and history together.
class Ingastot final : public YearlyStatementWindow {
public:
    explicit Ingastot(widgets::Env& env);
};

} // namespace hacendo::listings
