/*
 * Adds field checks and keyboard habits to one window through one event filter, installed on the
 * window and on each watched control. The registration methods fill sets and maps keyed by
 * control: a check runs when the focus leaves a field for another control of the same window, an
 * action runs on entry, and Enter, the keypad's decimal key and select-all behave as registered. A
 * failed check swallows the next button click, then a zero-delay timer puts the focus back and
 * runs the field's refusal message. Free helpers read typed dates and ranges, and report refused
 * numbers and dates.
 */
#include "widgets/FieldChecks.h"

#include "data/Regional.h"
#include "widgets/MessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace hacendo::widgets {

// Parented to the window, so it lives as long as the window; filtering the window itself catches
// its first Show.
FieldChecks::FieldChecks(QWidget* window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
}

// The set keeps an object from being filtered twice when it is registered for several behaviours.
void FieldChecks::watch(QObject* object) {
    if (m_watched.contains(object))
        return;
    m_watched.insert(object);
    object->installEventFilter(this);
    // An editable combo box types into its own line edit.
    if (auto* combo = qobject_cast<QComboBox*>(object); combo && combo->lineEdit())
        watch(combo->lineEdit());
}

// A second onLeave for the same field replaces its check, as QHash::insert overwrites.
void FieldChecks::onLeave(QWidget* field, std::function<bool()> check) {
    m_checks.insert(field, std::move(check));
    watch(field);
}

void FieldChecks::onEntry(QWidget* field, std::function<void()> action) {
    m_entry.insert(field, std::move(action));
    watch(field);
}

// The combo's line edit is marked too because keys reach it, while eventFilter sends the Tab to
// the combo itself.
void FieldChecks::enterMovesOn(std::initializer_list<QWidget*> controls) {
    for (QWidget* c : controls) {
        m_enterMovesOn.insert(c);
        watch(c);
        if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->lineEdit())
            m_enterMovesOn.insert(combo->lineEdit());
    }
}

void FieldChecks::selectAllOnEntry(std::initializer_list<QLineEdit*> fields) {
    for (QLineEdit* f : fields) {
        m_selectAll.insert(f);
        watch(f);
    }
}

void FieldChecks::keypadDecimal(std::initializer_list<QLineEdit*> boxes) {
    for (QLineEdit* box : boxes) {
        m_numberBoxes.insert(box);
        watch(box);
    }
}

// A box must read as a number and pass rule when one is given; the refusal message speaks only of
// a text that is not a number, so a box refused by rule alone just gets the focus back. messages
// is captured by reference and must outlive these checks.
void FieldChecks::numberBoxes(MessageService& messages, std::initializer_list<QLineEdit*> boxes,
                              std::function<bool(QLineEdit*)> rule) {
    keypadDecimal(boxes);
    for (QLineEdit* box : boxes) {
        onLeave(box,
                [box, rule] { return regional::IsNumeric(box->text()) && (!rule || rule(box)); });
        m_refused.insert(box, [box, &messages] {
            if (!regional::IsNumeric(box->text()))
                messages.message(box->window(), regional::NotANumber(box->text()),
                                 QStringLiteral("Hacendo"), Icon::Warning);
        });
    }
}

// Leaving runs TakeTypedDate, which also writes a short date out in full; the message appears only
// when the text cannot be read as a date.
void FieldChecks::dateBoxes(MessageService& messages, std::initializer_list<QLineEdit*> boxes) {
    for (QLineEdit* box : boxes) {
        onLeave(box, [box] { return TakeTypedDate(box).has_value(); });
        m_refused.insert(box, [box, &messages] {
            if (!regional::ReadTypedDate(box->text()))
                messages.message(box->window(), regional::NotADate(box->text()),
                                 QStringLiteral("Hacendo"), Icon::Warning);
        });
    }
}

void FieldChecks::guard(QAbstractButton* button) {
    watch(button);
}

void FieldChecks::exits(std::initializer_list<QWidget*> controls) {
    for (QWidget* c : controls)
        m_exits.insert(c);
}

// A field with no check, a disabled field, or the focus being put back by the timer below is not
// checked.
void FieldChecks::leaving(QWidget* field) {
    const auto check = m_checks.constFind(field);
    if (check == m_checks.constEnd() || !field->isEnabled() || m_restoring)
        return;
    // Only a move to another control of this window checks the field: switching to another
    // window, or opening a list, does not.
    QWidget* next = QApplication::focusWidget();
    // Also skipped when the focus stays inside the field, such as a combo's own line edit, or
    // moves to a control registered with exits.
    if (!next || next == field || !m_window->isAncestorOf(next) || field->isAncestorOf(next) ||
        m_exits.contains(next))
        return;
    if ((*check)())
        return;
    // The flag lasts until the timer fires, so the click that moved the focus onto a button does
    // not also press it.
    m_dropNextClick = true;
    QPointer<QWidget> back(field);
    // Deferred so the focus change under way finishes before the focus is moved back; the QPointer
    // covers a field deleted meanwhile.
    QTimer::singleShot(0, this, [this, back] {
        m_dropNextClick = false;
        // The field the user was heading for gives the focus back unchecked: the user never
        // left it of their own will.
        m_restoring = true;
        // The focus returns only to a field still enabled and shown, but the refusal runs whenever
        // the field still exists.
        if (back && back->isEnabled() && back->isVisible())
            back->setFocus(Qt::OtherFocusReason);
        m_restoring = false;
        if (back) {
            if (auto refused = m_refused.constFind(back.data()); refused != m_refused.constEnd())
                (*refused)();
        }
    });
}

// Returns true only to swallow a click or a handled key; every other event goes on to the watched
// object.
bool FieldChecks::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Buttons are watched at the window's first show, when its children exist, so a click on
        // any of them can be dropped.
        if (watched == m_window && !m_buttonsGuarded) {
            m_buttonsGuarded = true;
            for (QAbstractButton* b : m_window->findChildren<QAbstractButton*>())
                watch(b);
        }
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing the focus to a popup or to another window is not leaving the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            QWidget* field = qobject_cast<QWidget*>(watched);
            // A combo box's line edit leaves with its combo box.
            if (auto* combo = qobject_cast<QComboBox*>(field ? field->parentWidget() : nullptr);
                combo && combo->lineEdit() == field)
                field = combo;
            if (field)
                leaving(field);
        }
        break;
    }
    case QEvent::FocusIn: {
        if (auto action = m_entry.constFind(watched); action != m_entry.constEnd())
            (*action)();
        // Keyboard focus marks the box fresh, so the first printable key replaces its whole text;
        // mouse focus does not. Select-all waits until the focus event is done, and only while the
        // box keeps the focus.
        if (m_selectAll.contains(watched)) {
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
                m_freshFromKeyboard.insert(watched);
            else
                m_freshFromKeyboard.remove(watched);
            QPointer<QLineEdit> edit(qobject_cast<QLineEdit*>(watched));
            QTimer::singleShot(0, this, [edit] {
                if (edit && edit->hasFocus())
                    edit->selectAll();
            });
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // A click in the box places the cursor where the user wants it.
        m_freshFromKeyboard.remove(watched);
        // After a failed check, a press, release or double click on any button but an exit is
        // swallowed.
        if (m_dropNextClick && qobject_cast<QAbstractButton*>(watched) &&
            !m_exits.contains(watched))
            return true;
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // While the box is fresh, typed text reselects everything first if the selection was lost,
        // so tabbing into "12,50" and typing 3 leaves "3".
        if (m_freshFromKeyboard.contains(watched)) {
            const int k = key->key();
            const bool modifierAlone = k == Qt::Key_Shift || k == Qt::Key_Control ||
                                       k == Qt::Key_Alt || k == Qt::Key_Meta || k == Qt::Key_AltGr;
            const bool typesText = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                                   !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (typesText) {
                if (auto* edit = qobject_cast<QLineEdit*>(watched);
                    edit && !edit->isReadOnly() && edit->selectedText() != edit->text())
                    edit->selectAll();
            }
            // Any other key (an arrow, Backspace, Home) is the user placing the cursor.
            if (!modifierAlone)
                m_freshFromKeyboard.remove(watched);
        }
        // The keypad's decimal key gives a point or a comma by the keyboard's layout; in a
        // number box it types the separator the numbers are read with.
        if ((key->modifiers() & Qt::KeypadModifier) &&
            (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma) &&
            m_numberBoxes.contains(watched)) {
            // The separator comes from the regional settings, so the same key types ',' or '.' by
            // them; the key is swallowed even in a read-only box.
            if (auto* box = qobject_cast<QLineEdit*>(watched); box && !box->isReadOnly())
                box->insert(QString(regional::Current().decimal));
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            m_enterMovesOn.contains(watched)) {
            // Enter is replayed as a Tab on the control, so the focus moves on as Tab would,
            // through the combo itself when typed in its line edit.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QWidget* target = qobject_cast<QWidget*>(watched);
            if (auto* combo = qobject_cast<QComboBox*>(target ? target->parentWidget() : nullptr);
                combo && combo->lineEdit() == target)
                target = combo;
            if (target)
                QCoreApplication::sendEvent(target, &tab);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The focus goes back to the box before the message, so the user lands on the wrong number after
// closing it.
void RefuseNumber(MessageService& messages, QLineEdit* box) {
    box->setFocus(Qt::OtherFocusReason);
    messages.message(box->window(), regional::NotANumber(box->text()), QStringLiteral("Hacendo"),
                     Icon::Warning);
}

std::optional<QDate> TakeTypedDate(QLineEdit* box) {
    // Unreadable text yields nothing and is left as typed.
    const std::optional<QDate> date = regional::ReadTypedDate(box->text());
    // A date typed in full stays as typed (25-03-2004 too); a short one is written out.
    if (date && !IsFullDate(box->text()))
        box->setText(regional::Format(*date, u"dd/mm/yyyy"));
    return date;
}

void RefuseDate(MessageService& messages, QLineEdit* box) {
    box->setFocus(Qt::OtherFocusReason);
    messages.message(box->window(), regional::NotADate(box->text()), QStringLiteral("Hacendo"),
                     Icon::Warning);
}

// Today in the same dd/mm/yyyy form that TakeTypedDate writes short dates out to.
QString TodayText() {
    return regional::Format(QDate::currentDate(), u"dd/mm/yyyy");
}

bool IsFullDate(const QString& text) {
    // Full means exactly ten characters that read as a date, so any shorter date text fails on
    // length alone.
    return text.size() == 10 && regional::IsDate(text);
}

// Reads both ends in turn, writing short dates out; the first box that fails, or the first box
// when the range ends before it starts, gets the focus and nothing is returned, with no message.
// Equal dates pass.
std::optional<DateRange> TypedRange(QLineEdit* from, QLineEdit* to) {
    const std::optional<QDate> first = TakeTypedDate(from);
    if (!first) {
        from->setFocus();
        return std::nullopt;
    }
    const std::optional<QDate> last = TakeTypedDate(to);
    if (!last) {
        to->setFocus();
        return std::nullopt;
    }
    const DateRange range{*first, *last};
    if (range.first > range.last) {
        from->setFocus();
        return std::nullopt;
    }
    return range;
}

} // namespace hacendo::widgets
