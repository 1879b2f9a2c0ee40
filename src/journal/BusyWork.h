#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>

class QProgressBar;
class QWidget;

namespace hacendo::widgets {
struct Env;
}

namespace hacendo::journal {

// Long work on the books run from a window: the main window and the window's buttons are
// disabled while it runs, a progress bar follows it, and whatever happens they are enabled
// again and the bar goes back to 0. An engine error or any other failure is told to the user,
// prefixed by what was being done; then it returns false.
class BusyWork final {
public:
    BusyWork(widgets::Env& env, QWidget* window, QProgressBar* progress,
             std::initializer_list<QWidget*> buttons);

    // The work gets the progress callback to hand on to the library.
    bool run(const QString& failure,
             const std::function<void(const std::function<void(qint64, qint64)>&)>& work);

private:
    void enable(bool on);
    void show(qint64 done, qint64 total);

    widgets::Env& m_env;
    QPointer<QWidget> m_window;
    QPointer<QProgressBar> m_progress;
    QList<QPointer<QWidget>> m_buttons;
};

} // namespace hacendo::journal
