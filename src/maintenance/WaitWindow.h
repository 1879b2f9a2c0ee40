#pragma once

#include <QColor>
#include <QWidget>

namespace hacendo::maintenance {

// A small window of its own, outside the work area, that says what the program is busy with
// while a step runs to its end: a title and a band of colour, no controls.
class WaitWindow final : public QWidget {
    Q_OBJECT
public:
    WaitWindow(const QString& name, const QString& caption, const QColor& background,
               const QColor& foreground = Qt::black, QWidget* over = nullptr);

    // Shows the window and has it drawn before the work starts.
    void showNow();
};

} // namespace hacendo::maintenance
