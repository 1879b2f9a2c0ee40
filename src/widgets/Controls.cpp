/*
 * Creates a label with an optional name and buddy, and a named picture button whose tooltip is
 * also its accessible name.
 */
#include "widgets/Controls.h"

#include <QLabel>
#include <QPushButton>

namespace hacendo::widgets {

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromUtf8(name));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QPushButton* PictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture,
                           const QString& tip) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    // The picture comes from the parent's style, so these buttons need a parent.
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    // ChildWindow's Esc handling matches a picture button by this name, since it has no caption.
    button->setAccessibleName(tip);
    return button;
}

} // namespace hacendo::widgets
