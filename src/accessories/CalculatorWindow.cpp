/*
 * A child window around a CalculatorEngine: a readout label on top and a five-column grid of
 * buttons below it. Each button calls one engine method and then refresh, which warns about the
 * outcome and copies the engine's display into the label. Keyboard keys map to buttons through
 * m_keys, so a key press clicks the same button and follows the same path as a mouse click. Esc
 * goes through the C button, and a second Esc in a row closes the window.
 */
#include "accessories/CalculatorWindow.h"

#include "widgets/MessageService.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace hacendo::accessories {

CalculatorWindow::CalculatorWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("Calc"), QStringLiteral("Calculadora")),
      m_readout(new QLabel(this)) {
    QFont bold = font();
    bold.setPointSizeF(9.6);
    bold.setBold(true);
    // A font set on the window passes down to the readout and buttons unless they set their own.
    setFont(bold);
    // The window takes the keys; the buttons never hold the focus.
    setFocusPolicy(Qt::StrongFocus);

    m_readout->setObjectName(QStringLiteral("Readout"));
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_readout->setAutoFillBackground(true);
    // With autofill on, this palette paints the readout white with black text whatever the style
    // is.
    QPalette white = m_readout->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    m_readout->setPalette(white);
    m_readout->setFrameShape(QFrame::Panel);
    m_readout->setFrameShadow(QFrame::Sunken);
    m_readout->setMinimumHeight(28);
    // Shows the engine's starting "0" and separator before any key is pressed.
    m_readout->setText(m_engine.display());

    auto* layout = new QGridLayout(this);
    // Row 0 spans all five columns.
    layout->addWidget(m_readout, 0, 0, 1, 5);
    // Each button gets a name, a grid cell, its action on click, and its keys. QHash::insert
    // replaces an existing mapping, so each key presses only one button.
    const auto key = [this, layout](const QString& name, const QString& caption, int row, int col,
                                    const QList<int>& keys, auto action, int span = 1) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Because no button takes the focus, every key press reaches keyPressEvent and goes
        // through m_keys.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(40, 32);
        layout->addWidget(b, row, col, 1, span);
        connect(b, &QPushButton::clicked, this, action);
        for (int k : keys)
            m_keys.insert(k, b);
    };

    const int digitAt[10][2] = {{4, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 0},
                                {2, 1}, {2, 2}, {1, 0}, {1, 1}, {1, 2}};
    for (int d = 0; d <= 9; ++d) {
        key(
            QStringLiteral("Number(%1)").arg(d), QString::number(d), digitAt[d][0], digitAt[d][1],
            {Qt::Key_0 + d},
            [this, d] {
                m_engine.digit(d);
                refresh(CalculatorEngine::Outcome::Done);
            },
            d == 0 ? 2 : 1);
    }
    struct Op {
        QChar caption;
        int row, col;
        QList<int> keys;
    };
    // '=' also answers Return and Enter, and 'X' answers '*' as well as the letter X.
    const Op ops[] = {{u'/', 3, 4, {Qt::Key_Slash}},
                      {u'+', 2, 3, {Qt::Key_Plus}},
                      {u'X', 3, 3, {Qt::Key_Asterisk, Qt::Key_X}},
                      {u'-', 2, 4, {Qt::Key_Minus}},
                      {u'=', 4, 4, {Qt::Key_Equal, Qt::Key_Return, Qt::Key_Enter}}};
    for (int i = 0; i < 5; ++i) {
        const QChar op = ops[i].caption;
        // Object names are numbered by position in ops, not by caption.
        key(QStringLiteral("Operator(%1)").arg(i), QString(op), ops[i].row, ops[i].col, ops[i].keys,
            [this, op] { refresh(m_engine.operatorKey(op)); });
    }
    // Both period and comma type the regional separator, whichever one it is.
    key(QStringLiteral("Decimal"), QStringLiteral("."), 4, 2, {Qt::Key_Period, Qt::Key_Comma},
        [this] {
            m_engine.decimalPoint();
            refresh(CalculatorEngine::Outcome::Done);
        });
    key(QStringLiteral("Percent"), QStringLiteral("%"), 4, 3, {Qt::Key_Percent},
        [this] { refresh(m_engine.percent()); });
    key(QStringLiteral("Cancel"), QStringLiteral("C"), 1, 3, {Qt::Key_Escape, Qt::Key_C}, [this] {
        m_engine.clear();
        refresh(CalculatorEngine::Outcome::Done);
    });
    key(QStringLiteral("CancelEntry"), QStringLiteral("CE"), 1, 4,
        {Qt::Key_Delete, Qt::Key_Backspace}, [this] {
            m_engine.clearEntry();
            refresh(CalculatorEngine::Outcome::Done);
        });
}

void CalculatorWindow::keyPressEvent(QKeyEvent* event) {
    // Esc clears, as "C" does; Esc on a calculator it has just cleared closes it.
    const bool escape = event->key() == Qt::Key_Escape;
    if (escape && m_clearedByEscape) {
        unload();
        return;
    }
    m_clearedByEscape = escape;
    // value() gives nullptr for an unmapped key, which then goes to the base class.
    if (QAbstractButton* button = m_keys.value(event->key())) {
        button->click();
        return;
    }
    ChildWindow::keyPressEvent(event);
}

void CalculatorWindow::refresh(CalculatorEngine::Outcome outcome) {
    // The warning is shown first. The display is still refreshed afterwards, because the engine
    // has kept its running result.
    switch (outcome) {
    case CalculatorEngine::Outcome::DivideByZero:
        m_env.messages.message(this, QStringLiteral("Can't divide by zero"),
                               QStringLiteral("Calculator"), widgets::Icon::Warning);
        break;
    case CalculatorEngine::Outcome::Overflow:
        m_env.messages.message(this, QStringLiteral("El resultado es demasiado grande"),
                               QStringLiteral("Calculator"), widgets::Icon::Warning);
        break;
    case CalculatorEngine::Outcome::Done:
        break;
    }
    m_readout->setText(m_engine.display());
}

} // namespace hacendo::accessories
