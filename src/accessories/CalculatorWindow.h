#pragma once

#include "accessories/CalculatorEngine.h"
#include "widgets/ChildWindow.h"

#include <QHash>

class QAbstractButton;
class QLabel;

namespace hacendo::accessories {

// The four-function pocket calculator, worked with its buttons or the keyboard.
class CalculatorWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit CalculatorWindow(widgets::Env& env);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Tells the user what the key led to, then shows the display.
    void refresh(CalculatorEngine::Outcome outcome);

    CalculatorEngine m_engine;
    QLabel* m_readout;
    QHash<int, QAbstractButton*> m_keys; // the button each key presses
    bool m_clearedByEscape = false;      // the last key was Esc, which cleared the calculator
};

} // namespace hacendo::accessories
