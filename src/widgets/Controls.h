#pragma once

#include <QString>
#include <QStyle>

class QLabel;
class QPushButton;
class QWidget;

namespace hacendo::widgets {

// A label named `name` (none when null) that gives the focus to `buddy` through its access
// key.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text,
                   QWidget* buddy = nullptr);

// A button that shows one of the style's pictures instead of a caption; `tip` is its tooltip
// and what screen readers say of it.
QPushButton* PictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture,
                           const QString& tip);

} // namespace hacendo::widgets
