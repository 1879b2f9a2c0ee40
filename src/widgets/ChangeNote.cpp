/*
 * Builds the note as a wrapped, framed, tinted label that never takes the focus and starts hidden;
 * say sets its text and shows it, clear empties and hides it.
 */
#include "widgets/ChangeNote.h"

namespace hacendo::widgets {

ChangeNote::ChangeNote(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("avisoCambios"));
    setWordWrap(true);
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("QLabel { background: #fff6d5; padding: 3px; }"));
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void ChangeNote::say(const QString& text) {
    setText(text);
    show();
}

void ChangeNote::clear() {
    QLabel::clear();
    hide();
}

} // namespace hacendo::widgets
