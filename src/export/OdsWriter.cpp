/*
 * Writes a table as an OpenDocument spreadsheet: a zip made with QuaZip that holds a mimetype
 * entry, content.xml and META-INF/manifest.xml. begin opens the zip, writes the mimetype, opens
 * content.xml and writes the styles and the heading row. row adds one table row per call. finish
 * ends the XML, closes content.xml, adds the manifest and closes the zip. The XML is gathered in
 * m_out and written into the open content.xml entry each time it reaches 64 KiB, so a long table
 * is never held whole. A failing step records the zip error in m_error and returns false.
 */
#include "data/Regional.h"
#include "export/TableWriter.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace hacendo::exporting {

namespace {

// These bytes are written without the string's terminating null.
constexpr char MimeType[] = "application/vnd.oasis.opendocument.spreadsheet";
// Numbers keep at most this many decimals; the styles N0 to N6 and n0 to n6 cover 0 to 6 decimals.
constexpr int MaxDecimals = 6;

// The head of content.xml, up to the opening of the automatic styles, which begin then fills in.
constexpr char ContentStart[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")"
    R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"
    R"( office:version="1.2">)"
    "<office:automatic-styles>";

// Lists the root as a spreadsheet and content.xml as XML; finish writes it last.
constexpr char Manifest[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0")"
    R"( manifest:version="1.2">)"
    R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.2")"
    R"( manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
    R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
    "</manifest:manifest>\n";

// Characters XML cannot carry at all: control characters other than tab and line ends.
bool Unwritable(char16_t c) {
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

// Appends the text escaped for XML.
void AppendEscaped(QByteArray& out, QStringView text) {
    // A first pass looks for anything to escape, so that plain texts are appended without building
    // a copy.
    bool plain = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Any control character, tab and line ends included, sends the text down the slow path.
        // There tab, LF and CR are kept and every other control character is dropped.
        if (u == u'&' || u == u'<' || u == u'>' || u == u'"' || u < 0x20) {
            plain = false;
            break;
        }
    }
    if (plain) {
        out.append(text.toUtf8());
        return;
    }
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            if (!Unwritable(c.unicode()))
                escaped += c;
        }
    }
    out.append(escaped.toUtf8());
}

// One paragraph of a text cell: runs of spaces and tabs are written as the format keeps them,
// since a reader collapses plain white space.
void AppendParagraph(QByteArray& out, QStringView line) {
    out.append("<text:p>");
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == u'\t') {
            AppendEscaped(out, line.mid(start, i - start));
            out.append("<text:tab/>");
            start = ++i;
            continue;
        }
        if (c != u' ') {
            ++i;
            continue;
        }
        // Measures the run of spaces: "a   b" has a run of 3 starting at index 1.
        qsizetype run = 1;
        while (i + run < line.size() && line[i + run] == u' ')
            ++run;
        // One space between words is kept by any reader as it stands.
        if (run == 1 && i > 0 && i + 1 < line.size()) {
            ++i;
            continue;
        }
        // Leading, trailing or repeated spaces become one text:s element holding their count. So "
        // x" gives text:s with c="1" followed by x, and "a   b" gives a, then text:s with c="3",
        // then b.
        AppendEscaped(out, line.mid(start, i - start));
        out.append("<text:s text:c=\"");
        out.append(QByteArray::number(run));
        out.append("\"/>");
        i += run;
        start = i;
    }
    // Writes the rest of the line after the last tab or space run.
    AppendEscaped(out, line.mid(start));
    out.append("</text:p>");
}

// A text cell: each line of the text is a paragraph of its own.
void AppendTextCell(QByteArray& out, const QString& text, const char* style = nullptr) {
    out.append("<table:table-cell office:value-type=\"string\"");
    if (style) {
        out.append(" table:style-name=\"");
        out.append(style);
        out.append('"');
    }
    out.append('>');
    // CRLF and lone CR become LF first, so "a\r\nb" and "a\rb" both become two paragraphs. An
    // empty text gives one empty paragraph.
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(u'\r', u'\n');
    for (QStringView line : QStringView(normal).split(u'\n'))
        AppendParagraph(out, line);
    out.append("</table:table-cell>");
}

// The sheet's name, as spreadsheets accept one.
QString SheetName(const QString& title) {
    QString name;
    for (QChar c : title) {
        // Characters that a sheet name cannot hold, and control characters, become spaces.
        if (QStringLiteral("[]*?:/\\'").contains(c) || c.unicode() < 0x20)
            name += u' ';
        else
            name += c;
    }
    // Whitespace is collapsed, the name is cut to 31 characters, and it is trimmed again because
    // the cut can leave a trailing space. So "Diario: 2003/04" becomes "Diario 2003 04".
    name = name.simplified().left(31).trimmed();
    // A title with nothing left after cleaning gives "Hoja1".
    return name.isEmpty() ? QStringLiteral("Hoja1") : name;
}

class OdsWriter final : public TableWriter {
public:
    explicit OdsWriter(const QString& path) : m_zip(path), m_content(&m_zip) {}
    // Closes whatever is still open, as after a failed step. A zip that finish has closed is not
    // closed twice.
    ~OdsWriter() override {
        if (m_content.isOpen())
            m_content.close();
        if (m_zip.isOpen())
            m_zip.close();
    }

    bool begin(const Table& table) override {
        if (!m_zip.open(QuaZip::mdCreate))
            return fail();
        // The mimetype entry comes first and is stored as it is, so that the type can be read
        // at a fixed place of the file.
        {
            QuaZipFile mimetype(&m_zip);
            // No password and a zero CRC, with method 0 and level 0: the entry is stored
            // uncompressed.
            if (!mimetype.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("mimetype")),
                               nullptr, 0, 0, 0))
                return fail();
            mimetype.write(MimeType, qint64(sizeof MimeType - 1));
            mimetype.close();
            // The error is checked after close, when the entry has been finished in the zip.
            if (mimetype.getZipError() != 0)
                return fail();
        }
        // content.xml stays open until finish. It is deflated (method 8) at level 1, the quickest
        // zlib level.
        if (!m_content.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("content.xml")),
                            nullptr, 0, 8, 1))
            return fail();
        // Reserves 128 KiB, twice the size at which spill writes the buffer out.
        m_out.reserve(1 << 17);
        m_out.append(ContentStart);
        // For each count of decimals d from 0 to 6, writes a grouped number style Nd and a cell
        // style nd that uses it. number() then picks nd by the cell's decimals.
        for (int d = 0; d <= MaxDecimals; ++d) {
            m_out.append("<number:number-style style:name=\"N");
            m_out.append(QByteArray::number(d));
            m_out.append("\"><number:number number:decimal-places=\"");
            m_out.append(QByteArray::number(d));
            m_out.append("\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
                         "</number:number-style><style:style style:name=\"n");
            m_out.append(QByteArray::number(d));
            m_out.append("\" style:family=\"table-cell\" style:data-style-name=\"N");
            m_out.append(QByteArray::number(d));
            m_out.append("\"/>");
        }
        // Adds the day/month/year date style D with its cell style d, and the bold heading style
        // h. The body then opens with the sheet's name.
        m_out.append(
            "<number:date-style style:name=\"D\"><number:day number:style=\"long\"/>"
            "<number:text>/</number:text><number:month number:style=\"long\"/>"
            "<number:text>/</number:text><number:year number:style=\"long\"/></number:date-style>"
            "<style:style style:name=\"d\" style:family=\"table-cell\" "
            "style:data-style-name=\"D\"/>"
            "<style:style style:name=\"h\" style:family=\"table-cell\">"
            "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
            "</office:automatic-styles><office:body><office:spreadsheet><table:table "
            "table:name=\"");
        AppendEscaped(m_out, SheetName(table.title));
        m_out.append("\">");
        // Without headings, neither the column declaration nor a header row is written, and the
        // data rows come at once.
        if (!table.headings.isEmpty()) {
            m_out.append("<table:table-column table:number-columns-repeated=\"");
            // A single column element, repeated once per heading.
            m_out.append(QByteArray::number(table.headings.size()));
            m_out.append("\"/><table:table-header-rows><table:table-row>");
            for (const QString& heading : table.headings)
                AppendTextCell(m_out, heading, "h");
            m_out.append("</table:table-row></table:table-header-rows>");
        }
        return spill();
    }

    bool row(const Row& row) override {
        m_out.append("<table:table-row>");
        for (const Cell& cell : row) {
            switch (cell.kind) {
            case Cell::Kind::Empty:
                m_out.append("<table:table-cell/>");
                break;
            case Cell::Kind::Text:
                AppendTextCell(m_out, cell.text);
                break;
            case Cell::Kind::Number:
                number(cell);
                break;
            case Cell::Kind::Date:
                // A date that is not valid becomes an empty cell.
                if (!cell.date.isValid()) {
                    m_out.append("<table:table-cell/>");
                    break;
                }
                m_out.append("<table:table-cell office:value-type=\"date\" "
                             "table:style-name=\"d\" office:date-value=\"");
                // Stores the value in ISO form, as the format keeps dates, with the text the
                // program shows beside it.
                m_out.append(cell.date.toString(Qt::ISODate).toLatin1());
                m_out.append("\"><text:p>");
                m_out.append(m_date(cell.date).toUtf8());
                m_out.append("</text:p></table:table-cell>");
                break;
            }
        }
        m_out.append("</table:table-row>");
        return spill();
    }

    bool finish() override {
        m_out.append("</table:table></office:spreadsheet></office:body>"
                     "</office:document-content>\n");
        // Whatever is still gathered goes into content.xml before that entry is closed.
        if (!flush())
            return false;
        // content.xml is closed before the manifest entry is opened, since a QuaZip archive writes
        // one entry at a time.
        m_content.close();
        if (m_content.getZipError() != 0)
            return fail();
        QuaZipFile manifest(&m_zip);
        if (!manifest.open(QIODevice::WriteOnly,
                           QuaZipNewInfo(QStringLiteral("META-INF/manifest.xml")), nullptr, 0, 8,
                           6))
            return fail();
        manifest.write(Manifest, qint64(sizeof Manifest - 1));
        manifest.close();
        if (manifest.getZipError() != 0)
            return fail();
        // Closing the zip writes the archive's central directory; its error is checked last.
        m_zip.close();
        if (m_zip.getZipError() != 0)
            return fail();
        return true;
    }

private:
    void number(const Cell& cell) {
        // Decimals are clamped to 0 to 6, so the style digit appended below is always a single
        // character.
        const int d = std::clamp(cell.decimals, 0, MaxDecimals);
        // The value is rounded to the decimals shown, so the stored value matches the text of the
        // cell.
        const double value = regional::Round(cell.number, d);
        // NaN or an infinite value becomes an empty cell.
        if (!std::isfinite(value)) {
            m_out.append("<table:table-cell/>");
            return;
        }
        // The value as the format wants it: a point and no groups, whatever the locale.
        char digits[32];
        const auto written =
            std::to_chars(digits, digits + sizeof digits, value == 0 ? 0.0 : value);
        m_out.append("<table:table-cell office:value-type=\"float\" table:style-name=\"n");
        m_out.append(char('0' + d));
        m_out.append("\" office:value=\"");
        m_out.append(digits, written.ptr - digits);
        m_out.append("\"><text:p>");
        m_out.append(display(d)(value).toUtf8());
        m_out.append("</text:p></table:table-cell>");
    }

    // The figure as it is shown in the program, for readers that take a cell's text.
    const regional::NumberFormat& display(int decimals) {
        // One cached format per count of decimals, built on first use: 2 decimals give the pattern
        // "#,##0.00".
        auto& format = m_display[size_t(decimals)];
        if (!format) {
            QString pattern = QStringLiteral("#,##0");
            if (decimals > 0)
                pattern += u'.' + QString(decimals, u'0');
            format.emplace(pattern);
        }
        return *format;
    }

    // Writes only once 64 KiB are gathered; below that it returns true without writing anything.
    bool spill() { return m_out.size() < (1 << 16) || flush(); }

    bool flush() {
        // The buffer is emptied whether or not the write was whole, and a short write turns into
        // fail().
        const bool written = m_content.write(m_out) == m_out.size();
        m_out.clear();
        return written || fail();
    }

    bool fail() {
        // m_error takes the zip's current error code. fail always returns false, so callers can
        // return its result directly.
        m_error = QStringLiteral("error %1 del archivo comprimido").arg(m_zip.getZipError());
        return false;
    }

    QuaZip m_zip;
    QuaZipFile m_content;
    QByteArray m_out;
    regional::DateFormat m_date{u"dd/mm/yyyy"};
    std::array<std::optional<regional::NumberFormat>, MaxDecimals + 1> m_display;
};

} // namespace

std::unique_ptr<TableWriter> MakeOdsWriter(const QString& path) {
    return std::make_unique<OdsWriter>(path);
}

} // namespace hacendo::exporting
