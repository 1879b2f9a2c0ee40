/*
 * A label tied to a radio button as its buddy and accessible name; it passes left clicks on to the
 * button.
 */
#include "widgets/OptionLabel.h"

#include <QMouseEvent>
#include <QRadioButton>

namespace hacendo::widgets {

OptionLabel::OptionLabel(const QString& text, QRadioButton* option, QWidget* parent)
    : QLabel(text, parent), m_option(option) {
    setBuddy(option);
    option->setAccessibleName(text);
}

void OptionLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the label counts, so dragging off the label cancels the click. A
    // disabled option is left alone.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_option->isEnabled()) {
        m_option->click();
        m_option->setFocus(Qt::MouseFocusReason);
    }
    QLabel::mouseReleaseEvent(event);
}

} // namespace hacendo::widgets
