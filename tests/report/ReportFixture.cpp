/*
 * Helpers for report tests that sit on a main window: reading the spool file that the window's
 * report writer fills, writing a multi-page listing through that writer, and asking the pdftotext
 * and pdfinfo tools for a PDF page's text and its page count. The spool readers flush the writer
 * before they read, so they see every line written so far.
 */
#include "ReportFixture.h"

#include "report/ReportContext.h"
#include "report/ReportWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace hacendo::test {

QByteArray ReportFixture::spoolBytes() {
    // The writer buffers its lines, so without this flush the file could lag behind what was
    // written. An unreadable file, such as a folder at that path, gives an empty result.
    report::SpoolOf(env).flush();
    QFile file(folder.file(QStringLiteral("_$$_TEMP.TMP")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList ReportFixture::spoolLines() {
    // Lines end in CRLF, so the final terminator leaves one empty item, which is dropped below. An
    // empty text line before it stays: "#txt_r\r\n\r\n" yields "#txt_r" and "".
    QStringList lines = QString::fromUtf8(spoolBytes()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void ReportFixture::writeReport(int pages, int rows) {
    using namespace report;
    const QString arial = QStringLiteral("Arial");
    writer().PrvReset();
    for (int p = 1; p <= pages; ++p) {
        writer().PrvStartPage(QStringLiteral("Listado de Apuntes del 01/01/2004 al 31/12/2004"),
                              PageHeader(state.company->name(), p));
        writer().PrvTextLeft(2, 1.5f, QStringLiteral("Fecha"), arial, 14, -1);
        writer().PrvTextRight(18, 1.5f, QStringLiteral("Importe"), arial, 14, -1);
        writer().PrvLine(2, 2.2f, 18, 2.21f);
        for (int r = 1; r <= rows; ++r) {
            // Rows step down 0.5 cm from 2.5 cm, so row 1 sits at 2.5 and row 3 at 3.5.
            const float y = 2.5f + 0.5f * float(r - 1);
            writer().PrvTextLeft(2, y, QStringLiteral("Fila %1 de la página %2").arg(r).arg(p),
                                 arial, 8, 0);
            writer().PrvTextRight(18, y, QStringLiteral("%1,50").arg(r * 100), arial, 8, 0);
        }
        writer().PrvEndPage(FooterProgram(), FooterDate());
    }
}

namespace {

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Gives up after 30 seconds, so a program that fails to start or hangs yields an empty string.
    // Only standard output is read.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString PdfText(const QString& file, int page) {
    // "-" sends the text to standard output, and giving the same page as first and last limits the
    // text to that one page.
    return Run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), QStringLiteral("-layout"), file, QStringLiteral("-")});
}

int PdfPages(const QString& file) {
    const QString info = Run(QStringLiteral("pdfinfo"), {file});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Zero when the output has no Pages line, as when pdfinfo cannot run or cannot read the file.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace hacendo::test
