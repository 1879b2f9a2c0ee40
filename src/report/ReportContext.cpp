#include "report/ReportContext.h"

#include "widgets/Env.h"
#include "widgets/Workspace.h"

#include <QDir>
#include <QTimer>

namespace hacendo::report {

ReportContext::ReportContext(QObject* owner) : QObject(owner), m_spool(QDir::currentPath()) {
    setObjectName(QStringLiteral("ReportContext"));
}

ReportContext& ReportContext::of(widgets::Env& env) {
    auto* context = env.workspace.findChild<ReportContext*>(QString(), Qt::FindDirectChildrenOnly);
    if (!context)
        context = new ReportContext(&env.workspace);
    return *context;
}

void ReportContext::takeCurrentFolder() {
    m_spool.setFolder(QDir::currentPath());
}

QString ReportContext::spoolDir() const {
    QString dir = QDir::toNativeSeparators(m_spool.folder());
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

void ReportContext::writeLine(QStringView line) {
    m_spool.writeLine(line);
    if (!m_flushPosted) {
        m_flushPosted = true;
        QTimer::singleShot(0, this, [this] {
            m_flushPosted = false;
            m_spool.flush();
        });
    }
}

Spool& SpoolOf(widgets::Env& env) {
    return ReportContext::of(env).spool();
}

} // namespace hacendo::report
