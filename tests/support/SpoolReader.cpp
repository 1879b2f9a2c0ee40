/*
 * Reads back the report spool file in the current directory and builds the exact line sequences
 * the report writer should put there, so tests can compare whole pages with one EXPECT_EQ. Left
 * and Right give one text item through Text. PageStart and PageEnd give the frame every page
 * shares, built from the same rule and text pieces. Twips turns centimetres into the spool's
 * number form.
 */
#include "SpoolReader.h"

#include "data/Regional.h"
#include "report/ReportWriter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace hacendo::test {

namespace {

QString spoolPath() {
    return QDir::current().filePath(QStringLiteral("_$$_TEMP.TMP"));
}

} // namespace

bool SpoolExists() {
    return QFile::exists(spoolPath());
}

QStringList SpoolLines() {
    QFile file(spoolPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromLocal8Bit(file.readAll());
    if (all.isEmpty())
        return {};
    EXPECT_TRUE(all.endsWith(QLatin1String("\r\n")));
    QStringList lines = all.split(QStringLiteral("\r\n"));
    // The split leaves an empty string after the final CR LF, and dropping it leaves only the real
    // lines.
    lines.removeLast(); // after the last CR LF
    // A lone CR or LF inside a line means a break without CR LF, which the split above cannot see.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r')) << line.toStdString();
    return lines;
}

QStringList Text(const QString& command, const QString& x, const QString& y, const QString& text,
                 int size, bool bold) {
    // The order is fixed: font name, size and bold (-1 for bold, 0 for plain), then y before x,
    // then the command and the text.
    return {QStringLiteral("#fontname"),
            QStringLiteral("Arial"),
            QStringLiteral("#fontsize"),
            QString::number(size),
            QStringLiteral("#fontbold"),
            bold ? QStringLiteral("-1") : QStringLiteral("0"),
            QStringLiteral("#y"),
            y,
            QStringLiteral("#x"),
            x,
            command,
            text};
}

QStringList Left(const QString& x, const QString& y, const QString& text, int size, bool bold) {
    return Text(QStringLiteral("#txt_l"), x, y, text, size, bold);
}

QStringList Right(const QString& x, const QString& y, const QString& text, int size, bool bold) {
    return Text(QStringLiteral("#txt_r"), x, y, text, size, bold);
}

namespace {

QStringList rule(const QString& y1, const QString& y2) {
    // A ruled line between y1 and y2 that spans the same x positions, 1134 to 10206, where the
    // header and footer texts start and end.
    return {QStringLiteral("#fill"),
            QStringLiteral("1"),
            QStringLiteral("#color"),
            QStringLiteral("0"),
            QStringLiteral("#line"),
            QStringLiteral("1134"),
            y1,
            QStringLiteral("10206"),
            y2,
            QString(),
            QStringLiteral("B")};
}

} // namespace

QStringList PageStart(const QString& title, const QString& rightHeader) {
    return QStringList{QStringLiteral("#startpage")} +
           rule(QStringLiteral("510,3"), QStringLiteral("515,97")) +
           Left(QStringLiteral("1134"), QStringLiteral("311,85"), title, 8, false) +
           Right(QStringLiteral("10206"), QStringLiteral("311,85"), rightHeader, 8, false);
}

QStringList PageEnd() {
    return rule(QStringLiteral("14742"), QStringLiteral("14747,67")) +
           Left(QStringLiteral("1134"), QStringLiteral("14798,7"), report::FooterProgram(), 8,
                false) +
           Right(QStringLiteral("10206"), QStringLiteral("14798,7"), report::FooterDate(), 8,
                 false) +
           QStringList{QStringLiteral("#endpage")};
}

QString Twips(float cm) {
    // There are 567 twips to the centimetre, multiplied in float and then widened: 1.5 cm gives
    // 850.5, which the header's example writes as "850,5".
    return regional::GeneralNumber(double(cm * 567.0f));
}

} // namespace hacendo::test
