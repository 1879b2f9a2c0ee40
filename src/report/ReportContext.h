#pragma once

#include "report/ReportProgress.h"
#include "report/ReportWriter.h"
#include "report/Spool.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class QPrinter;

namespace hacendo::widgets {
struct Env;
class ChildWindow;
} // namespace hacendo::widgets

namespace hacendo::report {

// What the report engine keeps for one main window, in its work area: the spool and its
// writer, the printer, the flag that stops a print run and the window the report was written
// from. It opens the preview as pages are written, shows how far a long report has got, and
// closes the report windows when a new report begins.
class ReportContext final : public QObject {
    Q_OBJECT
public:
    // The context of the environment's work area, which deletes it; the environment is given
    // it. The spool starts in the current folder and follows it.
    static ReportContext& Give(widgets::Env& env);
    // The context the environment was given.
    static ReportContext& of(widgets::Env& env);
    ~ReportContext() override;

    Spool& spool() { return m_spool; }
    ReportWriter& writer() { return m_writer; }
    // The progress of a long report in the main window's status line.
    ReportProgress& progress() { return *m_progress; }
    // The spool folder, ending in the path separator.
    QString spoolDir() const;

    // The printer chosen last in print setup, otherwise the system's default printer.
    QPrinter& printer();
    // Makes sure printing has somewhere to go. Where no printer is installed it opens print
    // setup first. Pages printed to a PDF file go to a file named for this print: the one
    // chosen in print setup just before, or one asked for, proposed from `documentName` (the
    // report's title when empty) and the day. An existing file is never replaced without
    // asking. False when the user cancelled.
    bool ensurePrinter(QWidget* parent, const QString& documentName = {});
    // Print setup; a PDF file chosen there is the one the next print goes to.
    bool choosePrinter(QWidget* parent);
    // Writes every page of the spool to a PDF file as the printer prints them; the user is told
    // when it cannot be written. Asks for the file's name first.
    bool exportPdf(QWidget* parent);

    bool cancelPrint() const { return m_cancelPrint; }
    void setCancelPrint(bool cancel) { m_cancelPrint = cancel; }

    // The window the next report is written from.
    void setReportWindow(QWidget* window) { m_reportWindow = window; }
    // Called as the preview or the print dialog closes: the user goes back where they came
    // from, the print dialog to the preview while it is open, otherwise to the report's
    // window; not when they close because a new report began.
    void returnFrom(QWidget* closing);

private:
    explicit ReportContext(widgets::Env& env);
    void listPages(const QList<int>& pages, quint64 generation);
    void tellWriteFailed(const QString& error);
    void closeReportWindows();

    widgets::Env& m_env;
    Spool m_spool;
    ReportWriter m_writer;
    std::unique_ptr<ReportProgress> m_progress;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QWidget> m_reportWindow;
    QString m_chosenFile; // chosen in print setup and not printed to yet
    bool m_cancelPrint = false;
    bool m_closingQuietly = false;
};

// The writer of the window's main window, for a report written from that window.
ReportWriter& WriterFor(widgets::ChildWindow& window);
// The spool of the environment's main window.
Spool& SpoolOf(widgets::Env& env);

} // namespace hacendo::report
