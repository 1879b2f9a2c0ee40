#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace hacendo::test {

// The pages of a PDF file as Qt writes it, and whether the first is wider than tall.
struct PdfPages {
    int pages = 0;
    bool landscape = false;
};

inline PdfPages ReadPdf(const QString& path) {
    PdfPages out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression page(QStringLiteral(R"(/Type\s*/Page[^s])"));
    for (auto it = page.globalMatch(text); it.hasNext(); it.next())
        ++out.pages;
    static const QRegularExpression box(QStringLiteral(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])"));
    const auto m = box.match(text);
    out.landscape = m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
    return out;
}

// The text of a PDF file as pdftotext reads it, lines as they stand on the pages.
inline QString PdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    pdftotext.waitForFinished();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace hacendo::test
