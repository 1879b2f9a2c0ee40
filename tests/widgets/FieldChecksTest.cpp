/*
 * Tests FieldChecks on a small form. A check run when a field is left can keep the focus there,
 * and a click that would take the focus away is dropped while the check fails. Enter moves on to
 * the next field, and IsFullDate accepts only complete, existing dates.
 */
#include "WindowFixture.h"

#include "widgets/FieldChecks.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::widgets;

namespace {

// A small form: a date that must be complete, a second box and a button.
class Form : public test::WindowFixture {
protected:
    Form() {
        window = new QWidget(main);
        auto* layout = new QVBoxLayout(window);
        date = new QLineEdit(window);
        other = new QLineEdit(window);
        button = new QPushButton(QStringLiteral("Aceptar"), window);
        layout->addWidget(date);
        layout->addWidget(other);
        layout->addWidget(button);
        checks = new FieldChecks(window);
        // A date that is not complete is replaced with today's and the check fails, so the focus
        // stays on the field.
        checks->onLeave(date, [this] {
            if (IsFullDate(date->text()))
                return true;
            date->setText(TodayText());
            return false;
        });
        checks->enterMovesOn({date, other});
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        main->setCentralWidget(window);
        test::settle();
    }

    QWidget* window;
    QLineEdit* date;
    QLineEdit* other;
    QPushButton* button;
    FieldChecks* checks;
    int clicks = 0;
};

TEST_F(Form, AFieldThatFailsItsCheckKeepsTheFocusWithTheReplacedText) {
    // "1/2/2003" has eight characters, so it is not full and leaving the field fails.
    test::typeInto(date, QStringLiteral("1/2/2003"));
    test::focusOn(other);
    EXPECT_TRUE(date->hasFocus());
    EXPECT_EQ(date->text(), TodayText());

    test::typeInto(date, QStringLiteral("01/02/2003"));
    test::focusOn(other);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(date->text(), u"01/02/2003");
}

TEST_F(Form, TheClickThatTookTheFocusFromAFailingFieldIsDropped) {
    // Day 32 fails the check. The press that took the focus is dropped, and the date becomes
    // today's, so the next click goes through.
    test::typeInto(date, QStringLiteral("32/01/2003"));
    test::click(button);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(date->hasFocus());
    test::click(button); // the date is valid now
    EXPECT_EQ(clicks, 1);
}

TEST_F(Form, EnterMovesOnAsTabDoes) {
    test::typeInto(date, QStringLiteral("01/02/2003"));
    test::pressKey(date, Qt::Key_Return);
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(Form, AFieldThatGivesTheFocusBackIsNotCheckedOnTheWay) {
    int otherChecks = 0;
    checks->onLeave(other, [&] {
        ++otherChecks;
        return !other->text().isEmpty(); // an empty box keeps the focus
    });
    test::typeInto(date, QStringLiteral("1/2/2003"));
    test::focusOn(other);
    EXPECT_TRUE(date->hasFocus());
    // The focus went back to the date before the other box was ever left, so the other box's check
    // never ran.
    EXPECT_EQ(otherChecks, 0);
    test::focusOn(other); // the date is valid now
    EXPECT_TRUE(other->hasFocus());
    test::focusOn(date);
    // The empty box fails its own check, so the focus stays there and the count reaches one.
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(otherChecks, 1);
}

TEST(DateText, IsFullOnlyWithTenCharacters) {
    EXPECT_TRUE(IsFullDate(QStringLiteral("01/02/2003")));
    EXPECT_FALSE(IsFullDate(QStringLiteral("1/2/2003")));
    // It has ten characters but there is no 31 February, so the date must also exist.
    EXPECT_FALSE(IsFullDate(QStringLiteral("31/02/2003")));
    EXPECT_EQ(TodayText().size(), 10);
}

} // namespace
