/*
 * Runs one piece of long work with the user locked out. run disables the main window and the given
 * buttons, then passes the work a callback that updates the progress bar and lets the screen
 * repaint. Afterwards it enables everything again and resets the bar. An EngineError or
 * std::exception ends the work and is shown under the given failure text.
 */
#include "journal/BusyWork.h"

#include "data/EngineError.h"
#include "widgets/Env.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <exception>
#include <limits>

namespace hacendo::journal {

BusyWork::BusyWork(widgets::Env& env, QWidget* window, QProgressBar* progress,
                   std::initializer_list<QWidget*> buttons)
    : m_env(env), m_window(window), m_progress(progress) {
    // The buttons are held as QPointer, so any deleted meanwhile are skipped by enable.
    for (QWidget* button : buttons)
        m_buttons.append(button);
}

void BusyWork::enable(bool on) {
    if (QWidget* main = m_env.workspace.mainWindow())
        main->setEnabled(on);
    for (const QPointer<QWidget>& button : m_buttons) {
        if (button)
            button->setEnabled(on);
    }
}

void BusyWork::show(qint64 done, qint64 total) {
    if (m_progress) {
        // The bar counts in int; a count past its range is shown in proportion.
        const qint64 limit = std::numeric_limits<int>::max();
        // For example, with total 5,000,000,000 the scale is about 0.43, the maximum becomes about
        // 2,147,483,647, and done 2,500,000,000 shows at about half of it.
        const double scale = total > limit ? double(limit) / double(total) : 1.0;
        m_progress->setMaximum(int(double(total) * scale));
        m_progress->setValue(int(double(done) * scale));
    }
    // The bar is drawn while the work goes on; what the user types or clicks waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool BusyWork::run(const QString& failure,
                   const std::function<void(const std::function<void(qint64, qint64)>&)>& work) {
    enable(false);
    if (m_progress)
        m_progress->setValue(0);
    // failed stays true unless work returns normally.
    bool failed = true;
    QString error;
    try {
        work([this](qint64 done, qint64 total) { show(done, total); });
        failed = false;
    } catch (const data::EngineError& e) {
        error = e.text();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    enable(true);
    if (m_progress)
        m_progress->setValue(0);
    if (!failed)
        return true;
    // The caught text goes on its own line under the failure text; with no caught text, only the
    // failure text is shown.
    m_env.messages.message(m_window, error.isEmpty() ? failure : failure + u'\n' + error,
                           QStringLiteral("Hacendo"), widgets::Icon::Warning);
    return false;
}

} // namespace hacendo::journal
