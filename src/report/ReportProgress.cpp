#include "report/ReportProgress.h"

#include "report/PreviewWindow.h"
#include "report/ReportWriter.h"
#include "widgets/Workspace.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace hacendo::report {

ReportProgress::ReportProgress(ReportWriter& writer, widgets::Workspace& workspace)
    : m_workspace(workspace) {
    m_end.setSingleShot(true);
    m_end.setInterval(0);
    connect(&m_end, &QTimer::timeout, this, &ReportProgress::end);
    connect(&writer, &ReportWriter::spoolReset, this, &ReportProgress::begin);
    connect(&writer, &ReportWriter::pagesListed, this, &ReportProgress::pagesListed);
    connect(&writer, &ReportWriter::writeFailed, this, &ReportProgress::end);
}

QString ReportProgress::text(int page) {
    return QStringLiteral("Escribiendo el informe: página %1").arg(page);
}

void ReportProgress::begin() {
    end();
    m_writing = true;
    m_clock.start();
    // Fires once the handler writing the report has returned to the event loop.
    m_end.start();
}

void ReportProgress::pagesListed(const QList<int>& pages) {
    if (pages.isEmpty()) {
        // No page was ended: the report is over, and has said so.
        end();
        return;
    }
    if (!m_writing)
        begin();
    // Checked once a page, never once a line: a page is some hundreds of lines.
    const qint64 now = m_clock.elapsed();
    if (now < m_delay || (m_showing && now - m_refreshedAt < m_interval))
        return;
    m_refreshedAt = now;
    refresh(int(pages.size()));
}

void ReportProgress::refresh(int page) {
    m_showing = true;
    if (PreviewWindow* preview = m_workspace.find<PreviewWindow>())
        preview->drawPending();
    if (!m_bar) {
        if (auto* main = qobject_cast<QMainWindow*>(m_workspace.mainWindow())) {
            m_bar = main->statusBar();
            m_barWasHidden = m_bar->isHidden();
            if (m_barWasHidden)
                m_bar->show();
        }
    }
    if (m_bar)
        m_bar->showMessage(text(page));
    // Only what is laid out and painted: the report's handler is still writing, so no timer,
    // queued call, input or close request may run now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void ReportProgress::end() {
    m_end.stop();
    m_writing = false;
    m_showing = false;
    if (!m_bar)
        return;
    m_bar->clearMessage();
    if (m_barWasHidden)
        m_bar->hide();
    m_bar = nullptr;
}

} // namespace hacendo::report
