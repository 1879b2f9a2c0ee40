/*
 * Opens the calculator through the "Calc" command and works it in two ways: by clicking buttons
 * found by object name, and by typing keys. It reads results from the label named "Readout" and
 * from the message boxes that the fixture's message service recorded.
 */
#include "WindowFixture.h"

#include "accessories/CalculatorWindow.h"
#include "shell/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::accessories;

namespace {

// The calculator opened from the main window's command.
class CalculatorWindowTest : public test::WindowFixture {
protected:
    CalculatorWindow* open() {
        // The window is looked up only after settle. `window` stays null when the command opened
        // none.
        EXPECT_TRUE(shell::RunCommand(u"Calc", env));
        test::settle();
        window = workspace->find<CalculatorWindow>();
        return window;
    }
    QString readout() const {
        return window->findChild<QLabel*>(QStringLiteral("Readout"))->text();
    }
    // Clicks the buttons of a sequence of captions.
    void clickKeys(const QStringList& captions) {
        // Operators are numbered in the order "/", "+", "X", "-", "=", so "X" is "Operator(2)".
        // Any caption not listed, such as "7", becomes "Number(7)".
        static const QHash<QString, QString> names{
            {"/", "Operator(0)"}, {"+", "Operator(1)"}, {"X", "Operator(2)"},
            {"-", "Operator(3)"}, {"=", "Operator(4)"}, {".", "Decimal"},
            {"%", "Percent"},     {"C", "Cancel"},      {"CE", "CancelEntry"}};
        for (const QString& caption : captions) {
            const QString name = names.value(caption, QStringLiteral("Number(%1)").arg(caption));
            auto* b = window->findChild<QPushButton*>(name);
            // An ASSERT inside this helper ends only the helper: the remaining captions go
            // unclicked, and the test carries on.
            ASSERT_NE(b, nullptr) << name.toStdString();
            // The button's visible caption must match the list too, so a button with the right
            // name but the wrong label fails.
            EXPECT_EQ(b->text(), caption);
            test::click(b);
        }
    }

    CalculatorWindow* window = nullptr;
};

// Esc clears as "C" does; a second Esc on the cleared calculator closes it, so the keyboard
// alone opens, uses and closes it.
TEST_F(CalculatorWindowTest, EscClearsAndASecondEscClosesTheCalculator) {
    ASSERT_NE(open(), nullptr);
    test::pressKey(window, Qt::Key_7);
    test::pressKey(window, Qt::Key_Escape);
    EXPECT_EQ(readout(), u"0,");
    EXPECT_NE(workspace->find<CalculatorWindow>(), nullptr);
    // find skips hidden windows, so once settled, the closed calculator is no longer found.
    test::pressKey(window, Qt::Key_Escape);
    test::settle();
    EXPECT_EQ(workspace->find<CalculatorWindow>(), nullptr);
}

TEST_F(CalculatorWindowTest, TheButtonsWorkTheCalculator) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window->objectName(), u"Calc");
    EXPECT_EQ(window->windowTitle(), u"Calculadora");
    EXPECT_EQ(readout(), u"0,");
    clickKeys({"1", "2"});
    EXPECT_EQ(readout(), u"12,");
    clickKeys({".", "5"});
    EXPECT_EQ(readout(), u"12,5");
    clickKeys({"C", "7", "+", "8", "="});
    EXPECT_EQ(readout(), u"15");
    clickKeys({"X", "2", "="});
    EXPECT_EQ(readout(), u"30");
    clickKeys({"C", "3", "+", "4", "CE", "5", "="});
    EXPECT_EQ(readout(), u"8");
    clickKeys({"C", "5", "0", "%"});
    EXPECT_EQ(readout(), u"0,5");
    // A "-" before any digit signs the number: -96 / 3 = -32.
    clickKeys({"C", "-", "9", "6", "/", "3", "="});
    EXPECT_EQ(readout(), u"-32");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(CalculatorWindowTest, DividingByZeroWarnsAndShowsTheFirstOperand) {
    ASSERT_NE(open(), nullptr);
    clickKeys({"6", "/", "0", "="});
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Can't divide by zero");
    EXPECT_EQ(messages.shown[0].title, u"Calculator");
    EXPECT_EQ(messages.shown[0].icon, widgets::Icon::Warning);
    EXPECT_EQ(readout(), u"6,");
}

TEST_F(CalculatorWindowTest, TheKeyboardWorksTheCalculator) {
    ASSERT_NE(open(), nullptr);
    const auto type = [this](const QString& keys) {
        QTest::keyClicks(window, keys);
        test::settle();
    };
    // When typed, ',' works as the decimal key, and '.' does too: "9-4.5=" gives 4,5.
    type(QStringLiteral("12,5"));
    EXPECT_EQ(readout(), u"12,5");
    // '*' and lowercase 'x' both multiply: 12,5 × 2 = 25, and later 15 × 3 = 45.
    type(QStringLiteral("*2="));
    EXPECT_EQ(readout(), u"25");
    test::pressKey(window, Qt::Key_Escape);
    EXPECT_EQ(readout(), u"0,");
    type(QStringLiteral("7+8"));
    // Return and Enter both act as "=".
    test::pressKey(window, Qt::Key_Return);
    EXPECT_EQ(readout(), u"15");
    type(QStringLiteral("x3"));
    test::pressKey(window, Qt::Key_Enter);
    EXPECT_EQ(readout(), u"45");
    type(QStringLiteral("3+4"));
    // Delete clears the entry as "CE" does, so 3 + 5 = 8.
    test::pressKey(window, Qt::Key_Delete);
    type(QStringLiteral("5="));
    EXPECT_EQ(readout(), u"8");
    type(QStringLiteral("50%"));
    EXPECT_EQ(readout(), u"0,5");
    // Esc clears the 0,5 so that the next sum starts afresh.
    test::pressKey(window, Qt::Key_Escape);
    type(QStringLiteral("9-4.5="));
    EXPECT_EQ(readout(), u"4,5");
    type(QStringLiteral("1/0="));
    EXPECT_EQ(messages.texts(), QStringList{"Can't divide by zero"});
}

} // namespace
