#include "report/ReportWriter.h"

#include "data/Regional.h"
#include "report/Spool.h"

#include <QDir>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <charconv>

namespace hacendo::report {

ReportWriter::ReportWriter(Spool& spool, QObject* parent) : QObject(parent), m_spool(spool) {}

void ReportWriter::write(QStringView line) {
    m_spool.writeLine(line);
    // The buffer goes to the file once the running handler is done, so that the preview and
    // anyone else reading the file find the whole report.
    if (!m_flushPosted) {
        m_flushPosted = true;
        QTimer::singleShot(0, this, [this] {
            m_flushPosted = false;
            m_spool.flush();
        });
    }
}

// A position in centimetres as its spool line: twips, in single precision as the writer has
// always kept them.
const QString& ReportWriter::twips(float cm) {
    const float value = cm * 567.0f;
    const quint64 key =
        (quint64(std::bit_cast<quint32>(value)) << 16) | regional::Current().decimal.unicode();
    const auto found = m_twips.constFind(key);
    if (found != m_twips.cend())
        return *found;
    if (m_twips.size() > 4096)
        m_twips.clear();
    return *m_twips.insert(key, regional::GeneralNumber(value));
}

namespace {

// An integer as its spool line, written into `out` rather than into a string of its own.
QStringView integerText(int value, char16_t (&out)[12]) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const qsizetype n = end - digits;
    std::copy(static_cast<const char*>(digits), end, out);
    return QStringView(out, n);
}

} // namespace

void ReportWriter::writeText(QStringView command, float x, float y, const QString& text,
                             const QString& fontName, int fontSize, int bold) {
    write(u"#fontname");
    write(fontName);
    char16_t digits[12];
    write(u"#fontsize");
    write(integerText(fontSize, digits));
    write(u"#fontbold");
    write(integerText(bold, digits));
    write(u"#y");
    write(twips(y));
    write(u"#x");
    write(twips(x));
    write(command);
    write(text);
}

void ReportWriter::PrvReset() {
    if (m_followsCurrentFolder)
        m_spool.setFolder(QDir::currentPath());
    m_spool.reset();
    m_title.clear();
    Q_EMIT spoolReset();
}

void ReportWriter::PrvWriteLine(QStringView line) {
    write(line);
}

void ReportWriter::PrvTextLeft(float x, float y, const QString& text, const QString& fontName,
                               int fontSize, int bold) {
    writeText(u"#txt_l", x, y, text, fontName, fontSize, bold);
}

void ReportWriter::PrvTextRight(float x, float y, const QString& text, const QString& fontName,
                                int fontSize, int bold) {
    writeText(u"#txt_r", x, y, text, fontName, fontSize, bold);
}

void ReportWriter::PrvLine(float x1, float y1, float x2, float y2) {
    write(u"#fill");
    write(u"1");
    write(u"#color");
    write(u"0");
    write(u"#line");
    write(twips(x1));
    write(twips(y1));
    write(twips(x2));
    write(twips(y2));
    write(u"");
    write(u"B");
}

void ReportWriter::PrvStartPage(const QString& title, const QString& rightHeader) {
    if (m_title.isEmpty())
        m_title = title;
    write(u"#startpage");
    PrvLine(2, 0.9f, 18, 0.91f);
    PrvTextLeft(2, 0.55f, title, QStringLiteral("Arial"), 8, 0);
    PrvTextRight(18, 0.55f, rightHeader, QStringLiteral("Arial"), 8, 0);
}

void ReportWriter::PrvEndPage(const QString& leftFooter, const QString& rightFooter) {
    PrvLine(2, 26, 18, 26.01f);
    PrvTextLeft(2, 26.1f, leftFooter, QStringLiteral("Arial"), 8, 0);
    PrvTextRight(18, 26.1f, rightFooter, QStringLiteral("Arial"), 8, 0);
    write(u"#endpage");
    Q_EMIT pageEnded();
    PrvLoadPages();
}

void ReportWriter::PrvLoadPages() {
    // Reading the page list sends the buffer to the file first: a failed write shows here.
    const QList<int>& pages = m_spool.pageList();
    if (m_spool.failed()) {
        // Told once; the pages that follow are not written either.
        Q_EMIT writeFailed(m_spool.takeError());
        return;
    }
    Q_EMIT pagesListed(pages, m_spool.generation());
}

float PrvParseNumber(QStringView line) {
    QString text = line.toString();
    text.replace(u',', u'.');
    return float(regional::Val(text));
}

QString PageHeader(const QString& companyName, int page) {
    return companyName + QStringLiteral(" Página - ") + regional::Format(double(page), u"###");
}

QString FooterProgram() {
    return QStringLiteral("Hacendo " HACENDO_VERSION);
}

QString FooterDate(const QDate& day) {
    return QStringLiteral("Impreso el ") + regional::Format(day, u"dd/mm/yyyy");
}

} // namespace hacendo::report
