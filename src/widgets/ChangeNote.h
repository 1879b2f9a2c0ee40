#pragma once

#include <QLabel>

namespace hacendo::widgets {

// A line at the foot of a window that holds typed, unsaved work: it says that the books
// behind that work changed meanwhile, without taking the focus or the typed values. Hidden
// while there is nothing to say.
class ChangeNote final : public QLabel {
    Q_OBJECT
public:
    explicit ChangeNote(QWidget* parent = nullptr);

    void say(const QString& text);
    void clear();
};

} // namespace hacendo::widgets
