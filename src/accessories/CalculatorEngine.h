#pragma once

#include <QChar>
#include <QString>

namespace hacendo::accessories {

// The pocket calculator: a display text driven by key presses. Numbers are typed and shown
// with the regional decimal separator; operations apply strictly from left to right, each
// operator key first completing the pending one.
class CalculatorEngine final {
public:
    // What an operator or percent key asks the window to tell the user.
    enum class Outcome { Done, DivideByZero, Overflow };

    // Uses the decimal separator of the regional settings in force.
    CalculatorEngine();

    const QString& display() const { return m_display; }

    void digit(int d);
    void decimalPoint();
    // `op` is the caption of the key: '/', '+', 'X', '-' or '='.
    Outcome operatorKey(QChar op);
    Outcome percent();
    void clearEntry(); // CE
    void clear();      // C

private:
    // An operand is the display text as it was typed until an operation computes a number.
    struct Operand {
        QString text;
        double number = 0;
        bool computed = true;
    };

    enum class Last { None, Digit, Operator, Percent, Negative, EntryCleared };

    double valueOf(const Operand& operand) const;
    double valueOf(const QString& text) const;
    QString textOf(const Operand& operand) const;
    QString numberText(double value) const;
    void reset();

    QChar m_sep;
    QString m_display;
    Operand m_first;
    Operand m_second;
    bool m_decimalEntered = false;
    int m_operandCount = 0;
    Last m_last = Last::None;
    QChar m_pending = u' '; // ' ', '+', '-', 'X', '/', '=' or '%'
    QString m_readoutBeforeOperator;
};

} // namespace hacendo::accessories
