#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QStatusBar;

namespace hacendo::widgets {
class Workspace;
}

namespace hacendo::report {

class ReportWriter;

// The main window's status line while a long report is written: once the report has taken
// longer than a moment it names the page reached, and a few times a second the screen is
// painted (the status line, the preview's first page), so that the program does not look
// stuck. It runs no timers, queued calls, input or close requests meanwhile: the report's
// handler is still writing and nothing else may start or close a window under it. A report
// is over when the spool starts over, its writing fails, or the event loop turns again (the
// handler that wrote it has returned, however it ended).
class ReportProgress final : public QObject {
    Q_OBJECT
public:
    ReportProgress(ReportWriter& writer, widgets::Workspace& workspace);

    // How long a report is written before its progress shows, and how long at least between
    // two refreshes of the screen, in ms.
    static constexpr int DefaultDelay = 150;
    static constexpr int DefaultInterval = 100;
    void setDelay(int ms) { m_delay = ms; }
    void setInterval(int ms) { m_interval = ms; }

    // The status line's text at page `page`.
    static QString text(int page);

private:
    void begin();
    void pagesListed(const QList<int>& pages);
    void refresh(int page);
    void end();

    widgets::Workspace& m_workspace;
    int m_delay = DefaultDelay;
    int m_interval = DefaultInterval;
    QElapsedTimer m_clock;
    qint64 m_refreshedAt = 0;
    bool m_writing = false;
    bool m_showing = false;
    // The status line the progress shows in; one that was hidden is shown only meanwhile.
    QPointer<QStatusBar> m_bar;
    bool m_barWasHidden = false;
    QTimer m_end;
};

} // namespace hacendo::report
