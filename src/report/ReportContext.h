#pragma once

#include "report/Spool.h"

#include <QObject>

namespace hacendo::widgets {
struct Env;
}

namespace hacendo::report {

// What the report engine keeps for one main window: the spool, its folder and the flag that
// stops a print run.
class ReportContext final : public QObject {
    Q_OBJECT
public:
    // The context of the window the environment belongs to, made on first use.
    static ReportContext& of(widgets::Env& env);

    Spool& spool() { return m_spool; }
    // Takes the process's current directory as the spool folder, as the preview does every
    // time it loads.
    void takeCurrentFolder();
    // The spool folder, ending in the path separator.
    QString spoolDir() const;

    // Writes one line, and sends the buffer to the file once the running handler is done.
    void writeLine(QStringView line);

    bool cancelPrint() const { return m_cancelPrint; }
    void setCancelPrint(bool cancel) { m_cancelPrint = cancel; }

private:
    explicit ReportContext(QObject* owner);

    Spool m_spool;
    bool m_flushPosted = false;
    bool m_cancelPrint = false;
};

// The spool of the environment's main window.
Spool& SpoolOf(widgets::Env& env);

} // namespace hacendo::report
