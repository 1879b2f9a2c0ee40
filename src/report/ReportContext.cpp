/*
 * Holds the report machinery of one environment: the spool in the current folder, the writer that
 * fills it, a printer made on first use and the PDF file last chosen in setup. The writer's
 * signals drive the windows: a spool reset closes the print dialog and the preview, each page list
 * opens or feeds the preview, and a write failure is reported and closes the preview.
 * ensurePrinter and choosePrinter decide where printing goes, and exportPdf writes the whole spool
 * to a PDF through a temporary file. returnFrom picks which window gets the focus back when a
 * report window closes. Give must run before of is used.
 */
#include "report/ReportContext.h"

#include "report/PageRenderer.h"
#include "report/PreviewWindow.h"
#include "report/PrintDialog.h"
#include "widgets/Env.h"
#include "widgets/FileToWrite.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopedValueRollback>
#include <QTemporaryFile>
#include <filesystem>
#include <utility>

namespace hacendo::report {

namespace {

const QString PdfFilter = QStringLiteral("Documentos PDF (*.pdf)");

// The open child window's frame in the work area; none when the window has closed.
QMdiSubWindow* OpenFrameOf(const widgets::Workspace& workspace, const QWidget* window) {
    // A frame that is found but hidden counts as closed, so the focus is never moved to a hidden
    // window.
    if (!window)
        return nullptr;
    for (QMdiSubWindow* sub : workspace.area()->subWindowList()) {
        if (sub->widget() == window)
            return sub->isHidden() ? nullptr : sub;
    }
    return nullptr;
}

} // namespace

ReportContext::ReportContext(widgets::Env& env)
    : QObject(&env.workspace), m_env(env), m_spool(QDir::currentPath()), m_writer(m_spool) {
    setObjectName(QStringLiteral("ReportContext"));
    m_writer.setFollowsCurrentFolder(true);
    connect(&m_writer, &ReportWriter::spoolReset, this, &ReportContext::closeReportWindows);
    connect(&m_writer, &ReportWriter::pagesListed, this, &ReportContext::listPages);
    connect(&m_writer, &ReportWriter::writeFailed, this, &ReportContext::tellWriteFailed);
    // Made after the connections above, so that it finds the preview listing the pages.
    m_progress = std::make_unique<ReportProgress>(m_writer, env.workspace);
}

ReportContext::~ReportContext() = default;

ReportContext& ReportContext::Give(widgets::Env& env) {
    // The workspace owns the new context through the QObject parent given in the constructor;
    // env.reports only points at it.
    env.reports = new ReportContext(env);
    return *env.reports;
}

ReportContext& ReportContext::of(widgets::Env& env) {
    // Calling of before Give asserts in debug builds.
    Q_ASSERT(env.reports);
    return *env.reports;
}

QString ReportContext::spoolDir() const {
    QString dir = QDir::toNativeSeparators(m_spool.folder());
    // The result always ends with a native separator, for example "C:/data" becomes "C:\data\" on
    // Windows.
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

QPrinter& ReportContext::printer() {
    if (!m_printer) {
        // Made on first use at high resolution on A4. Later setups change this same object, so
        // their choices hold for the rest of the session.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
    }
    return *m_printer;
}

bool ReportContext::choosePrinter(QWidget* parent) {
    QPrinter& p = printer();
    // Cleared first, so a cancelled setup or a chosen paper printer leaves no file name. Only a
    // confirmed PDF setup records the file that ensurePrinter then takes without asking again.
    m_chosenFile.clear();
    if (!m_env.messages.printSetup(parent, p))
        return false;
    if (p.outputFormat() == QPrinter::PdfFormat)
        m_chosenFile = p.outputFileName();
    return true;
}

bool ReportContext::ensurePrinter(QWidget* parent, const QString& documentName) {
    QPrinter& p = printer();
    if (p.outputFormat() != QPrinter::PdfFormat) {
        // For a paper printer, any installed printer is enough. With none, setup is shown, and if
        // the user still picks a printer, the answer depends on one existing now.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            return true;
        if (!choosePrinter(parent))
            return false;
        if (p.outputFormat() != QPrinter::PdfFormat)
            return !QPrinterInfo::availablePrinters().isEmpty();
    }
    // Each print to a file goes to a file of its own; the last one is never overwritten
    // unnoticed by the next.
    QString name = std::exchange(m_chosenFile, QString());
    // The chosen name stands only if the printer still writes there and, when the file exists, the
    // user lets it be replaced; otherwise a new name is asked for.
    if (name != p.outputFileName() ||
        (QFileInfo::exists(name) && !widgets::MayReplace(m_env.messages, parent, name)))
        name.clear();
    if (name.isEmpty()) {
        // The proposal uses the folder of the last output file, or no folder when there was none.
        const QString folder =
            p.outputFileName().isEmpty() ? QString() : QFileInfo(p.outputFileName()).absolutePath();
        const QString what = documentName.isEmpty() ? m_writer.title() : documentName;
        name = widgets::AskFileToWrite(
            m_env.messages, parent, QStringLiteral("Imprimir en un archivo PDF"),
            widgets::ProposedFileName(what, QStringLiteral("pdf"), QDate::currentDate(), folder),
            PdfFilter, {QStringLiteral("pdf")});
        if (name.isEmpty())
            return false;
    }
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(name);
    return true;
}

bool ReportContext::exportPdf(QWidget* parent) {
    // An empty spool returns false before any dialog opens.
    const int pages = int(m_spool.pageList().size());
    if (pages == 0)
        return false;
    const QString name =
        widgets::AskFileToWrite(m_env.messages, parent, QStringLiteral("Exportar a PDF"),
                                widgets::ProposedFileName(m_writer.title(), QStringLiteral("pdf")),
                                PdfFilter, {QStringLiteral("pdf")});
    if (name.isEmpty())
        return false;
    // The pages are laid out on the paper of the printer they would be printed on, and
    // written beside the target until they are all there.
    const QFileInfo target(name);
    // A hidden temporary name in the target's own folder, with XXXXXX filled in by QTemporaryFile.
    // The rename then stays within one folder, and a failed export leaves the target untouched.
    QTemporaryFile partial(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    bool ok = partial.open();
    int printed = -1;
    if (ok) {
        // Closed so that QPrinter can write to it by name; the file stays reserved until
        // QTemporaryFile removes it.
        partial.close();
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setPageLayout(printer().pageLayout());
        pdf.setDocName(m_writer.title());
        pdf.setCreator(QStringLiteral("Hacendo"));
        pdf.setOutputFileName(partial.fileName());
        // The callback never stops the run, so success means every page came out, for example 12
        // of 12.
        printed = PrintPages(m_spool, pdf, 1, pages, [](int) { return true; });
        ok = printed == pages;
    }
    if (ok) {
        std::error_code error;
        std::filesystem::rename(partial.fileName().toStdString(),
                                target.absoluteFilePath().toStdString(), error);
        ok = !error;
        if (ok) {
            // Kept once renamed. The permissions are widened because QTemporaryFile creates its
            // files readable and writable by the owner only.
            partial.setAutoRemove(false);
            QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
    }
    if (!ok) {
        m_env.messages.message(
            parent, QStringLiteral("No se puede escribir %1").arg(QDir::toNativeSeparators(name)),
            QStringLiteral("Hacendo"), widgets::Icon::Warning);
        return false;
    }
    return true;
}

void ReportContext::closeReportWindows() {
    // Closing quietly keeps returnFrom from moving the focus while the two windows close.
    const QScopedValueRollback quietly(m_closingQuietly, true);
    // The print dialog's page lists belonged to the old report.
    if (auto* dialog = m_env.workspace.find<PrintDialog>())
        dialog->unload();
    if (auto* preview = m_env.workspace.find<PreviewWindow>())
        preview->unload();
}

void ReportContext::listPages(const QList<int>& pages, quint64 generation) {
    PreviewWindow* preview = m_env.workspace.find<PreviewWindow>();
    // An empty list means the report has no pages: the user is told, and any open preview is
    // closed.
    if (pages.isEmpty()) {
        QWidget* parent = preview ? static_cast<QWidget*>(preview) : m_env.workspace.mainWindow();
        m_env.messages.message(parent, QStringLiteral("No pages to print!"),
                               QStringLiteral("Preview non available"), widgets::Icon::Information,
                               widgets::Buttons::Ok);
        if (preview) {
            const QScopedValueRollback quietly(m_closingQuietly, true);
            preview->unload();
        }
        return;
    }
    // The preview opens with the first page that ends.
    if (!preview)
        preview = m_env.workspace.open<PreviewWindow>(m_env);
    if (preview)
        preview->listPages(pages, generation);
}

void ReportContext::tellWriteFailed(const QString& error) {
    PreviewWindow* preview = m_env.workspace.find<PreviewWindow>();
    // An empty error text closes the preview without a message.
    if (!error.isEmpty()) {
        QWidget* parent = preview ? static_cast<QWidget*>(preview) : m_env.workspace.mainWindow();
        m_env.messages.message(parent,
                               QStringLiteral("No se puede escribir el informe en %1\n%2")
                                   .arg(QDir::toNativeSeparators(m_spool.filePath()), error),
                               QStringLiteral("Hacendo"), widgets::Icon::Warning);
    }
    if (preview) {
        const QScopedValueRollback quietly(m_closingQuietly, true);
        preview->unload();
    }
}

void ReportContext::returnFrom(QWidget* closing) {
    // Closings started by this context (a reset, an empty list or a write failure) leave the focus
    // where it is.
    if (m_closingQuietly)
        return;
    QMdiSubWindow* back = nullptr;
    // A closing print dialog gives the focus to the preview first, then to the report window,
    // unless that window is the one closing.
    if (qobject_cast<PrintDialog*>(closing))
        back = OpenFrameOf(m_env.workspace, m_env.workspace.find<PreviewWindow>());
    if (!back && m_reportWindow != closing)
        back = OpenFrameOf(m_env.workspace, m_reportWindow);
    // Activated while the closing window still has the focus, so that the work area does not
    // pass it on to whichever window comes next in its own order.
    if (back)
        m_env.workspace.area()->setActiveSubWindow(back);
}

ReportWriter& WriterFor(widgets::ChildWindow& window) {
    ReportContext& context = ReportContext::of(window.env());
    // Records the asking window as the report window, so that returnFrom can give it the focus
    // back.
    context.setReportWindow(&window);
    return context.writer();
}

Spool& SpoolOf(widgets::Env& env) {
    return ReportContext::of(env).spool();
}

} // namespace hacendo::report
