/*
 * Reads exported files back for the tests. ReadCsv splits text on a chosen separator and handles
 * quoted fields. ReadOds opens an OpenDocument zip, checks how its first entry is laid out, and
 * turns the cells of content.xml into typed QVariants. CellText is the helper ReadOds hands each
 * text cell to; it consumes the reader up to that cell's end tag. Both readers return their struct
 * with the lines or rows left empty when the file cannot be opened.
 */
#include "ExportFiles.h"

#include <QDate>
#include <QFile>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace hacendo::test {

CsvFile ReadCsv(const QString& path, QChar separator) {
    CsvFile csv;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return csv;
    QByteArray bytes = file.readAll();
    // A leading UTF-8 byte-order mark is noted and cut off before decoding, so it does not end up
    // in the first heading.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        csv.bom = true;
        bytes.remove(0, 3);
    }
    const QString text = QString::fromUtf8(bytes);
    QStringList line;
    QString field;
    bool quoted = false;
    // A small state machine. Inside quotes, a doubled quote is one literal quote and every other
    // character belongs to the field, separators and line breaks included. For example, a;"b""c"
    // gives the fields a and b"c.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            line.append(field);
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // Only CR LF outside quotes ends a record, so a lone LF or CR stays in the field.
            line.append(field);
            field.clear();
            csv.lines.append(line);
            line.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last record without a closing CR LF is still kept. A file ending in CR LF leaves both
    // empty here and adds no blank record.
    if (!field.isEmpty() || !line.isEmpty()) {
        line.append(field);
        csv.lines.append(line);
    }
    return csv;
}

namespace {

// The text of a cell: its paragraphs joined by line breaks, kept spaces and tabs written out.
QString CellText(QXmlStreamReader& xml) {
    QString text;
    int paragraphs = 0;
    // Stops at the cell's closing tag or at a parse error.
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == QLatin1String("table-cell"))
            break;
        if (xml.isStartElement()) {
            // name() is the local name, so p, s and tab match the text: elements. A break goes
            // before every paragraph but the first, and text:c gives the number of spaces a text:s
            // stands for.
            if (xml.name() == QLatin1String("p") && paragraphs++ > 0)
                text += u'\n';
            else if (xml.name() == QLatin1String("s"))
                text += QString(xml.attributes().value(QLatin1String("text:c")).toInt(), u' ');
            else if (xml.name() == QLatin1String("tab"))
                text += u'\t';
        } else if (xml.isCharacters()) {
            text += xml.text();
        }
    }
    return text;
}

} // namespace

OdsFile ReadOds(const QString& path) {
    OdsFile ods;
    QFile raw(path);
    if (raw.open(QIODevice::ReadOnly)) {
        // A zip local header is 30 bytes and is followed by the entry name. The name mimetype at
        // offset 30 with the media type right after it therefore means the first entry is named
        // mimetype, has no extra field and is stored uncompressed.
        const QByteArray head = raw.read(200);
        ods.mimetypeFirstAndStored =
            head.mid(30, 8) == "mimetype" &&
            head.mid(38).startsWith("application/vnd.oasis.opendocument.spreadsheet");
    }
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return ods;
    ods.opened = true;
    ods.entries = zip.getFileNameList();
    // Yields an empty array when the entry is missing or unreadable, which leaves manifest empty
    // or gives no rows.
    auto read = [&](const QString& name) {
        if (!zip.setCurrentFile(name))
            return QByteArray();
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    };
    ods.manifest = QString::fromUtf8(read(QStringLiteral("META-INF/manifest.xml")));
    QXmlStreamReader xml(read(QStringLiteral("content.xml")));
    QList<QVariant>* row = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Only the first table's name is kept, but rows from every table-row element in
        // content.xml are gathered.
        if (xml.name() == QLatin1String("table") && ods.sheetName.isEmpty()) {
            ods.sheetName = xml.attributes().value(QLatin1String("table:name")).toString();
        } else if (xml.name() == QLatin1String("table-row")) {
            ods.rows.append(QList<QVariant>());
            // row points at the row just appended and is reset on each new row; cells met before
            // any row are ignored.
            row = &ods.rows.last();
        } else if (xml.name() == QLatin1String("table-cell") && row) {
            const QXmlStreamAttributes a = xml.attributes();
            const QStringView type = a.value(QLatin1String("office:value-type"));
            if (type == QLatin1String("float")) {
                row->append(a.value(QLatin1String("office:value")).toDouble());
                // Skipping past the cell's contents keeps its displayed text out of the parse.
                xml.skipCurrentElement();
            } else if (type == QLatin1String("date")) {
                row->append(QDate::fromString(
                    a.value(QLatin1String("office:date-value")).toString(), Qt::ISODate));
                xml.skipCurrentElement();
            } else if (type == QLatin1String("string")) {
                // CellText reads through the cell's closing tag itself, so no skip follows it.
                row->append(CellText(xml));
            } else {
                row->append(QVariant());
                xml.skipCurrentElement();
            }
        }
    }
    // A content.xml that fails to parse yields no rows rather than a partial table.
    if (xml.hasError())
        ods.rows.clear();
    return ods;
}

} // namespace hacendo::test
