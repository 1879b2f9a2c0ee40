/*
 * A calculator that works strictly left to right. digit and decimalPoint build the display text.
 * operatorKey counts completed operands, and on the second one it applies the pending operator to
 * the first operand and the display. percent divides the display by 100. m_last records what kind
 * of key came before, which decides whether a digit starts a new number and whether '-' is a sign
 * or a subtraction. Operands keep their typed text until a computation replaces them with a
 * number, and numberText turns results back into text with the regional separator.
 */
#include "accessories/CalculatorEngine.h"

#include "data/Regional.h"

#include <cmath>

namespace hacendo::accessories {

CalculatorEngine::CalculatorEngine() : m_sep(regional::Current().decimal) {
    reset();
}

void CalculatorEngine::reset() {
    m_decimalEntered = false;
    m_operandCount = 0;
    m_last = Last::None;
    m_pending = u' ';
    m_display = QStringLiteral("0") + m_sep;
}

void CalculatorEngine::digit(int d) {
    if (m_last != Last::Digit) {
        // After any other kind of key a fresh number starts, so the display becomes just the
        // separator and the first digit goes in front of it.
        m_display = m_sep;
        m_decimalEntered = false;
    }
    // Example with ',' as separator: "12," plus 3 gives "123,"; after a decimal point, "12,5" plus
    // 3 gives "12,53".
    const QChar digitChar(u'0' + d);
    if (m_decimalEntered) {
        m_display += digitChar;
    } else {
        // The digits grow in front of a trailing separator.
        m_display = m_display.left(m_display.indexOf(m_sep)) + digitChar + m_sep;
    }
    // The minus of a pending sign is put back, because the display was just replaced; later digits
    // keep it through left().
    if (m_last == Last::Negative)
        m_display.prepend(u'-');
    m_last = Last::Digit;
}

void CalculatorEngine::decimalPoint() {
    if (m_last == Last::Negative)
        m_display = QStringLiteral("-0") + m_sep;
    else if (m_last != Last::Digit)
        m_display = QStringLiteral("0") + m_sep;
    m_decimalEntered = true;
    m_last = Last::Digit;
}

CalculatorEngine::Outcome CalculatorEngine::operatorKey(QChar op) {
    Outcome outcome = Outcome::Done;
    m_readoutBeforeOperator = m_display;
    // Only a finished number counts as an operand, so pressing two operators in a row only changes
    // the pending one.
    if (m_last == Last::Digit)
        ++m_operandCount;
    switch (m_operandCount) {
    case 0:
        if (op == u'-' && m_last != Last::Negative) {
            m_display.prepend(u'-');
            m_last = Last::Negative;
        }
        break;
    case 1:
        m_first = Operand{m_display, 0, false};
        if (op == u'-' && m_last != Last::Digit && m_pending != u'=') {
            m_display = QStringLiteral("-");
            m_last = Last::Negative;
        }
        break;
    case 2: {
        m_second = Operand{m_readoutBeforeOperator, 0, false};
        const double a = valueOf(m_first);
        const double b = valueOf(m_second);
        double result = 0;
        bool applied = true;
        switch (m_pending.unicode()) {
        case u'+':
            result = a + b;
            break;
        case u'-':
            result = a - b;
            break;
        case u'X':
        // '%' multiplies because percent has already divided by 100. For example 200 X 5 % = gives
        // 200 × 0.05 = 10.
        case u'%':
            result = a * b;
            break;
        case u'/':
            if (b == 0) {
                outcome = Outcome::DivideByZero;
                applied = false;
            } else {
                result = a / b;
            }
            break;
        case u'=':
            // With '=' pending, the newly typed number replaces the result instead of combining
            // with it.
            m_first = m_second;
            applied = false;
            break;
        default:
            applied = false;
            break;
        }
        if (applied && !std::isfinite(result)) {
            // A result beyond the range of numbers leaves the running result as it was.
            outcome = Outcome::Overflow;
            applied = false;
        }
        if (applied)
            m_first = Operand{QString(), result, true};
        // Showing the result and setting the count back to 1 makes the result the first operand of
        // the next operation.
        m_display = textOf(m_first);
        m_operandCount = 1;
        break;
    }
    default:
        break;
    }
    if (m_last != Last::Negative) {
        m_last = Last::Operator;
        m_pending = op;
    }
    return outcome;
}

CalculatorEngine::Outcome CalculatorEngine::percent() {
    Outcome outcome = Outcome::Done;
    // The display is used as typed. A non-finite quotient leaves the display unchanged and reports
    // an overflow.
    const double value = valueOf(m_display) / 100;
    if (std::isfinite(value))
        m_display = numberText(value);
    else
        outcome = Outcome::Overflow;
    m_last = Last::Percent;
    m_pending = u'%';
    // Percent completes an operand, so the next operator key computes.
    ++m_operandCount;
    m_decimalEntered = true;
    return outcome;
}

void CalculatorEngine::clearEntry() {
    m_display = QStringLiteral("0") + m_sep;
    m_decimalEntered = false;
    m_last = Last::EntryCleared;
}

void CalculatorEngine::clear() {
    m_display = QStringLiteral("0") + m_sep;
    m_first = Operand{};
    m_second = Operand{};
    reset();
}

double CalculatorEngine::valueOf(const Operand& operand) const {
    return operand.computed ? operand.number : valueOf(operand.text);
}

double CalculatorEngine::valueOf(const QString& text) const {
    // A display that holds no number (only the "-" of a pending sign) counts as 0.
    return regional::ToNumber(text).value_or(0);
}

QString CalculatorEngine::textOf(const Operand& operand) const {
    return operand.computed ? numberText(operand.number) : operand.text;
}

QString CalculatorEngine::numberText(double value) const {
    // -0 compares equal to 0, and assigning 0 turns it into +0.
    if (value == 0)
        value = 0; // no "-0"
    // Fifteen significant digits, an exponent only for very large or very small values.
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    // For example "1e+20" becomes "1E+20" and "1.5e-07" becomes "1.5E-07"; exponents are padded to
    // two digits.
    if (e >= 0) {
        const QString mantissa = text.left(e);
        const int exponent = text.mid(e + 1).toInt();
        text = mantissa + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
               QString::number(std::abs(exponent)).rightJustified(2, u'0');
    }
    text.replace(u'.', m_sep);
    return text;
}

} // namespace hacendo::accessories
