/*
 * A small dialog that shows only its title bar, coloured by its palette and centred over a given
 * widget or the screen. It does not take focus when shown. showNow paints it at once by handling
 * pending events except user input, so it is visible before the blocking work that follows.
 */
#include "maintenance/WaitWindow.h"

#include <QApplication>
#include <QScreen>

namespace hacendo::maintenance {

WaitWindow::WaitWindow(const QString& name, const QString& caption, const QColor& background,
                       const QColor& foreground, QWidget* over)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(name);
    setWindowTitle(caption);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, foreground);
    setPalette(colours);
    setAutoFillBackground(true);
    // The width follows the caption, its pixel width plus 160, so a longer caption gives a wider
    // window.
    setFixedSize(fontMetrics().horizontalAdvance(caption) + 160, 8);
    // With no widget and no screen, the window is centred in a 1024×768 area.
    const QRect area = over ? over->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    move(area.center() - rect().center());
}

void WaitWindow::showNow() {
    show();
    raise();
    // Only drawing: no click reaches a window while the step runs.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace hacendo::maintenance
