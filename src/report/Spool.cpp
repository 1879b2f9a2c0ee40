#include "report/Spool.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <string_view>

namespace hacendo::report {

namespace {

constexpr qsizetype FlushAt = 64 * 1024;
constexpr qint64 ReadChunk = 1024 * 1024;

// The characters 0x80..0x9F of the Windows Western code page; the rest is Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromCp1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = (b >= 0x80 && b < 0xA0) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

// A line without its end: the LF is already gone, a CR before it goes too, and a UTF-8 byte
// order mark at the very start of the file is no part of the first line.
QByteArrayView Trimmed(QByteArrayView line, qint64 offset) {
    if (line.endsWith('\r'))
        line.chop(1);
    if (offset == 0 && line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    return line;
}

// Calls take(line, offset) for every line of data that ends in LF; returns how many bytes
// those lines took, so that the rest is an unfinished line.
template <class Take> qsizetype ForEachLine(QByteArrayView data, qint64 base, Take take) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = data.indexOf('\n', start);
        if (lf < 0)
            return start;
        take(data.sliced(start, lf - start), base + start);
        start = lf + 1;
    }
}

QStringList DecodeLines(QByteArrayView data, qint64 base) {
    QStringList out;
    const qsizetype used = ForEachLine(data, base, [&](QByteArrayView line, qint64 offset) {
        out.append(DecodeSpoolLine(Trimmed(line, offset)));
    });
    if (used < data.size())
        out.append(DecodeSpoolLine(Trimmed(data.sliced(used), base + used)));
    return out;
}

} // namespace

QString DecodeSpoolLine(QByteArrayView bytes) {
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromCp1252(bytes);
}

int CommandValueCount(QByteArrayView line) {
    if (line.size() < 2 || line.front() != '#')
        return -1;
    const std::string_view word(line.data(), size_t(line.size()));
    switch (word.size()) {
    case 2:
        return word == "#x" || word == "#y" ? 1 : -1;
    case 4:
        return word == "#img" ? 5 : -1;
    case 5:
        return word == "#line" ? 6 : word == "#fill" ? 1 : -1;
    case 6:
        return word == "#txt_l" || word == "#txt_r" || word == "#txt_c" || word == "#color" ? 1
                                                                                            : -1;
    case 8:
        return word == "#endpage" ? 0 : -1;
    case 9:
        return word == "#fontname" || word == "#fontsize" || word == "#fontbold" ? 1 : -1;
    case 10:
        return word == "#startpage" ? 0 : -1;
    default:
        return -1;
    }
}

Spool::Spool(const QString& folder) : m_folder(QDir::cleanPath(QDir(folder).absolutePath())) {
    m_buffer.reserve(FlushAt + 4096);
}

Spool::~Spool() {
    flush();
}

void Spool::setFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (clean == m_folder)
        return;
    flush();
    m_out.close();
    m_folder = clean;
    m_known = false;
    m_failed = false;
}

QString Spool::filePath() const {
    return QDir(m_folder).filePath(SpoolFileName);
}

void Spool::forget() {
    m_indexed = 0;
    m_pendingValues = 0;
    m_tailPartial = false;
    m_pageList.clear();
    m_pageStarts.clear();
    ++m_generation;
}

void Spool::reset() {
    m_buffer.truncate(0);
    m_out.close();
    m_failed = false;
    m_error.clear();
    QDir dir(m_folder);
    const QStringList old =
        dir.entryList({SpoolFilePattern}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : old)
        dir.remove(name);
    QFile empty(filePath());
    if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = empty.errorString();
        m_failed = true;
    }
    forget();
    m_known = true;
}

bool Spool::openForAppend() {
    if (m_out.isOpen())
        return true;
    m_out.setFileName(filePath());
    if (m_out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return true;
    m_error = m_out.errorString();
    return false;
}

void Spool::writeLine(QStringView line) {
    if (m_failed)
        return;
    if (!m_known)
        refresh();
    const qsizetype start = m_buffer.size();
    const char16_t* text = line.utf16();
    const qsizetype n = line.size();
    // Most lines are plain ASCII: copied as they are, with their end, in one pass; a text
    // cannot hold a line break, so CR and LF inside it become blanks.
    m_buffer.resize(start + n + 2);
    char* p = m_buffer.data() + start;
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i];
        if (c >= 0x80)
            break;
        p[i] = (c == u'\r' || c == u'\n') ? ' ' : char(c);
    }
    if (i < n) {
        m_buffer.truncate(start);
        m_buffer += line.toUtf8();
        m_buffer.append("\r\n", 2);
        p = m_buffer.data() + start;
        for (char* q = p; q != m_buffer.data() + m_buffer.size() - 2; ++q) {
            if (*q == '\r' || *q == '\n')
                *q = ' ';
        }
    } else {
        p[n] = '\r';
        p[n + 1] = '\n';
    }
    char* const begin = p;
    const qsizetype length = m_buffer.size() - start - 2;
    if (m_tailPartial) {
        // The file ends in an unfinished line that this one completes: read it all again
        // next time rather than guess.
        flush();
        m_known = false;
        return;
    }
    index(QByteArrayView(begin, length), m_indexed);
    m_indexed += length + 2;
    if (m_buffer.size() >= FlushAt)
        flush();
}

void Spool::flush() {
    if (m_buffer.isEmpty())
        return;
    if (!openForAppend() || m_out.write(m_buffer) != m_buffer.size()) {
        if (m_out.isOpen())
            m_error = m_out.errorString();
        m_out.close();
        // Nothing more is written until the spool starts over; the index is read again from
        // what the disk really holds.
        m_failed = true;
        m_known = false;
    }
    m_buffer.truncate(0); // keeps its room for the next lines
}

QString Spool::takeError() {
    flush();
    return std::exchange(m_error, QString());
}

void Spool::refresh() {
    flush();
    const qint64 size = QFileInfo(filePath()).size();
    if (!m_known || m_tailPartial || size < m_indexed) {
        forget();
        scanFrom(0);
        m_known = true;
    } else if (size > m_indexed) {
        scanFrom(m_indexed);
    }
}

void Spool::scanFrom(qint64 offset) {
    QFile in(filePath());
    if (!in.open(QIODevice::ReadOnly) || !in.seek(offset))
        return;
    QByteArray carry;
    qint64 carryAt = offset;
    for (;;) {
        const QByteArray chunk = in.read(ReadChunk);
        if (chunk.isEmpty())
            break;
        carry += chunk;
        const qsizetype used = ForEachLine(carry, carryAt, [this](QByteArrayView line, qint64 at) {
            index(Trimmed(line, at), at);
        });
        carry.remove(0, used);
        carryAt += used;
    }
    m_tailPartial = !carry.isEmpty();
    if (m_tailPartial)
        index(Trimmed(carry, carryAt), carryAt);
    m_indexed = carryAt + carry.size();
}

void Spool::index(QByteArrayView line, qint64 offset) {
    // A value line is a value whatever it holds: a text "#endpage" ends no page.
    if (m_pendingValues > 0) {
        --m_pendingValues;
        return;
    }
    const int values = CommandValueCount(line);
    if (values < 0)
        return;
    m_pendingValues = values;
    const std::string_view word(line.data(), size_t(line.size()));
    if (word == "#startpage")
        m_pageStarts.append(offset);
    else if (word == "#endpage")
        m_pageList.append(int(m_pageStarts.size()));
}

const QList<int>& Spool::pageList() {
    refresh();
    return m_pageList;
}

int Spool::pageCount() {
    refresh();
    return int(m_pageStarts.size());
}

QByteArray Spool::readRange(qint64 from, qint64 to) {
    QFile in(filePath());
    if (to <= from || !in.open(QIODevice::ReadOnly) || !in.seek(from))
        return {};
    return in.read(to - from);
}

QStringList Spool::pageLines(int n) {
    refresh();
    if (n < 1 || n > m_pageStarts.size())
        return {};
    const qint64 from = m_pageStarts[n - 1];
    const qint64 to = n < m_pageStarts.size() ? m_pageStarts[n] : m_indexed;
    return DecodeLines(readRange(from, to), from);
}

QStringList Spool::lines() {
    refresh();
    return DecodeLines(readRange(0, m_indexed), 0);
}

} // namespace hacendo::report
