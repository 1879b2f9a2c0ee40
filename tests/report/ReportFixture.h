#pragma once

#include "WindowFixture.h"

#include "report/PreviewWindow.h"
#include "report/PrintDialog.h"
#include "report/ReportContext.h"
#include "widgets/Workspace.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace hacendo::test {

// A main window for the report windows; its data folder, where the spool lives, is the
// current directory.
class ReportFixture : public WindowFixture {
protected:
    // The writer of the main window's reports.
    report::ReportWriter& writer() { return report::ReportContext::of(env).writer(); }

    // The spool file as it is on disk once the writer has flushed.
    QByteArray spoolBytes();
    QStringList spoolLines();

    // A listing of `pages` pages, `rows` rows each, written the way the report windows write:
    // row r of page p reads "Fila r de la página p".
    void writeReport(int pages, int rows = 3);

    report::PreviewWindow* preview() const { return workspace->find<report::PreviewWindow>(); }
    report::PrintDialog* printDialog() const { return workspace->find<report::PrintDialog>(); }
};

// The text of a PDF page as pdftotext reads it, and the number of pages of the file.
QString PdfText(const QString& file, int page);
int PdfPages(const QString& file);

} // namespace hacendo::test
