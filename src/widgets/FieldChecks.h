#pragma once

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace hacendo::widgets {

class MessageService;

// The keyboard and focus rules of a data-entry window, written once:
//  - a field's check runs when the focus leaves it for another control of the same window;
//    when the check fails (it may have replaced the text already) the field takes the focus
//    back, and the button click that took it away is dropped;
//  - Enter in the listed controls moves the focus on, as Tab does;
//  - entering a text box can select its whole text, or run a small action.
// Checks run while the focus moves and must not open windows.
class FieldChecks final : public QObject {
public:
    explicit FieldChecks(QWidget* window);

    void onLeave(QWidget* field, std::function<bool()> check);
    void onEntry(QWidget* field, std::function<void()> action);
    void enterMovesOn(std::initializer_list<QWidget*> controls);
    // Fields whose whole text is selected when they are entered; entered from the keyboard,
    // the first key typed replaces the text (an amount typed into "0,00" is never added to
    // it).
    void selectAllOnEntry(std::initializer_list<QLineEdit*> fields);
    // Boxes where the keypad's decimal key types the regional decimal separator, as in
    // spreadsheets, whichever character the keyboard's layout gives it.
    void keypadDecimal(std::initializer_list<QLineEdit*> boxes);
    // Boxes that take a number: the keypad's decimal key as above, and text that is no number
    // under the regional rules is refused on leaving with a message that shows how to type
    // one, the text kept as typed. `rule`, when given, is the box's own further check
    // (refused without a message).
    void numberBoxes(MessageService& messages, std::initializer_list<QLineEdit*> boxes,
                     std::function<bool(QLineEdit*)> rule = {});
    // Boxes that take a date: on leaving, a date typed in any form a user types (1/2/2026,
    // 1/2/26, 01022026) is written out in full, dd/mm/yyyy; anything else, an impossible date
    // such as 31/02/2026 included, is refused with a message saying how to type one, the
    // focus and the text kept as typed.
    void dateBoxes(MessageService& messages, std::initializer_list<QLineEdit*> boxes);
    // Buttons of the window are guarded when it first shows; this guards one made later.
    void guard(QAbstractButton* button);
    // Controls that give up what is being typed (Cancel): the focus moving to them checks
    // nothing and their clicks are never dropped, so a field check never traps the user.
    void exits(std::initializer_list<QWidget*> controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    void leaving(QWidget* field);

    QWidget* m_window;
    QHash<QObject*, std::function<bool()>> m_checks;
    QHash<QObject*, std::function<void()>> m_entry;
    QHash<QObject*, std::function<void()>> m_refused; // said once the focus is back
    QSet<QObject*> m_enterMovesOn;
    QSet<QObject*> m_selectAll;
    // Boxes entered from the keyboard and not typed in since: the first key typed replaces
    // their whole text, whatever moved the cursor or the selection in between.
    QSet<QObject*> m_freshFromKeyboard;
    QSet<QObject*> m_numberBoxes;
    QSet<QObject*> m_exits;
    QSet<QObject*> m_watched;
    bool m_buttonsGuarded = false;
    bool m_dropNextClick = false;
    bool m_restoring = false; // giving the focus back to a field that failed its check
};

// Refuses the text of a number box that is no number: says how to type one and puts the focus
// back in the box, its text as typed. For the buttons that read a box left unchecked.
void RefuseNumber(MessageService& messages, QLineEdit* box);

// The date typed in a date box, written out in full in the box; nothing, the box as typed,
// when it is no date.
std::optional<QDate> TakeTypedDate(QLineEdit* box);
// Refuses the text of a date box that is no date: says how to type one and puts the focus
// back in the box, its text as typed.
void RefuseDate(MessageService& messages, QLineEdit* box);

// Today's date as the date boxes show it, "dd/mm/yyyy".
QString TodayText();
// A date typed in full: exactly ten characters and a valid date.
bool IsFullDate(const QString& text);

// A range of dates typed into two boxes.
struct DateRange {
    QDate first;
    QDate last;
};
// The range typed, both dates in full (ten characters) and in order; otherwise nothing, with
// the focus on the box to put right: the first date when the two are the wrong way round.
std::optional<DateRange> TypedRange(QLineEdit* from, QLineEdit* to);

} // namespace hacendo::widgets
