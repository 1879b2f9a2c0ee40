/*
 * Reads the rows of an SQLite database file straight from its bytes, which it holds whole in
 * memory. The constructor checks the 100-byte file header and takes from it the page size, the
 * reserved tail and the text encoding. readTable walks a table's b-tree with a stack; for each
 * leaf cell, readPayload gathers the record across its overflow pages and decodeRecord turns its
 * serial types into values. claim marks a page on first use and the marks are never cleared, so no
 * page is read twice across all calls on one reader. schema is readTable on page 1.
 */
#include "data/SalvageReader.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace hacendo::data {

namespace {

// Page-type bytes of table b-tree pages; pages of any other type, index pages included, are
// stepped over.
constexpr uchar InteriorTablePage = 0x05;
constexpr uchar LeafTablePage = 0x0D;
// Page 1 starts with the file header, so its b-tree header lies 100 bytes in.
constexpr int FileHeaderSize = 100;

quint32 bigEndian16(const uchar* p) {
    return (quint32(p[0]) << 8) | p[1];
}

quint32 bigEndian32(const uchar* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

// A whole number of 1 to 8 bytes, most significant first, in two's complement.
qint64 bigEndianSigned(const uchar* p, int bytes) {
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    // Sign extension: for one byte 0xFF the sign bit is 0x80, and (0xFF ^ 0x80) - 0x80 wraps to
    // all ones, which is -1; 0x7F gives 0xFF - 0x80 = 127. Eight bytes need none.
    if (bytes < 8) {
        const quint64 sign = quint64(1) << (bytes * 8 - 1);
        v = (v ^ sign) - sign;
    }
    return qint64(v);
}

// The file format's variable-length number: how many bytes it took, 0 when it runs past end.
int readVarint(const uchar* p, const uchar* end, quint64& value) {
    value = 0;
    // Each of the first eight bytes adds its low seven bits and ends the number when its top bit
    // is clear; a ninth byte adds all eight bits. Bytes 0x81 0x00 give 128 in two bytes.
    for (int i = 0; i < 9; ++i) {
        if (end - p <= i)
            return 0;
        if (i == 8) {
            value = (value << 8) | p[i];
            return 9;
        }
        value = (value << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80))
            return i + 1;
    }
    return 0;
}

// How many body bytes a value of this serial type takes; -1 for the types no record uses.
qint64 serialLength(quint64 type) {
    // Types 1 to 6 are integers of 1, 2, 3, 4, 6 and 8 bytes, and 7 is an 8-byte real; 0, 8 and 9
    // have no body bytes; 10 and 11 are reserved.
    static constexpr int fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    if (type < 12)
        return fixed[type];
    // From 12 up, even types are blobs and odd ones texts of (type - 12) / 2 bytes: type 19 is a
    // 3-byte text.
    return qint64((type - 12) / 2);
}

} // namespace

SalvageReader::SalvageReader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_file = file.readAll();
    if (m_file.size() < FileHeaderSize ||
        !m_file.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return;
    const auto* header = reinterpret_cast<const uchar*>(m_file.constData());
    // The page size is stored at offset 16, where 1 stands for 65536.
    int size = int(bigEndian16(header + 16));
    if (size == 1)
        size = 65536;
    const int reserved = header[20];
    // The page size must be a power of two from 512 to 65536, and at least 480 bytes of each page
    // must be usable.
    if (size < 512 || size > 65536 || (size & (size - 1)) != 0 || size - reserved < 480)
        return;
    // The text encoding at offset 56: 0 is read as UTF-8, and anything above 3 leaves the file
    // unreadable.
    const quint32 encoding = bigEndian32(header + 56);
    if (encoding > 3)
        return;
    m_encoding = encoding == 0 ? 1 : int(encoding);
    m_pageSize = size;
    m_usable = size - reserved;
    // A page cut short at the end of a truncated file is left out whole.
    m_pageCount = m_file.size() / size;
    // The header's page count at offset 28 may exceed the pages present. Interior pointers up to
    // it are still accepted, and those past the file's end fail claim later.
    m_writtenPages = std::max<qint64>(m_pageCount, bigEndian32(header + 28));
    // Indexed by page number, which starts at 1, so entry 0 stays unused.
    m_used.assign(size_t(m_pageCount) + 1, 0);
}

const uchar* SalvageReader::page(qint64 number) const {
    if (number < 1 || number > m_pageCount)
        return nullptr;
    // Page 3 of a file with 4096-byte pages starts at byte 8192.
    return reinterpret_cast<const uchar*>(m_file.constData()) + (number - 1) * m_pageSize;
}

bool SalvageReader::claim(qint64 number) {
    // Refusing a page seen before keeps a cycle of pointers, or two trees sharing a page, from
    // being read twice or forever.
    if (!page(number) || m_used[size_t(number)])
        return false;
    m_used[size_t(number)] = 1;
    return true;
}

std::vector<SchemaEntry> SalvageReader::schema() {
    std::vector<SchemaEntry> entries;
    if (!readable())
        return entries;
    readTable(1, [&](qint64, const QVariantList& values) {
        // A schema row has five columns: type, name, table name, root page and SQL. A row whose
        // first two are not texts is dropped, and a root page that is not an integer becomes 0.
        if (values.size() != 5 || values[0].typeId() != QMetaType::QString ||
            values[1].typeId() != QMetaType::QString)
            return;
        SchemaEntry e;
        e.type = values[0].toString();
        e.name = values[1].toString();
        e.tableName = values[2].toString();
        e.rootPage = values[3].typeId() == QMetaType::LongLong ? values[3].toLongLong() : 0;
        e.sql = values[4].toString();
        entries.push_back(std::move(e));
    });
    return entries;
}

void SalvageReader::readTable(qint64 rootPage,
                              const std::function<void(qint64, const QVariantList&)>& take) {
    if (!readable())
        return;
    // Pages still to read, the next one last: walking a tree in order with a stack.
    std::vector<qint64> pending{rootPage};
    std::vector<qint64> children;
    QByteArray payload;
    QVariantList values;
    while (!pending.empty()) {
        const qint64 number = pending.back();
        pending.pop_back();
        if (!claim(number))
            continue;
        const uchar* p = page(number);
        const uchar* end = p + m_usable;
        const int header = number == 1 ? FileHeaderSize : 0;
        const uchar kind = p[header];
        if (kind != InteriorTablePage && kind != LeafTablePage)
            continue;
        // The cell count sits 3 bytes into the page header and the content start 5 bytes in. The
        // cell pointer array follows the 8-byte leaf header, or the 12-byte interior header whose
        // extra 4 bytes hold the right-most child.
        const int cells = int(bigEndian16(p + header + 3));
        const int pointers = header + (kind == LeafTablePage ? 8 : 12);
        const int contentFrom = pointers + 2 * cells;
        int contentStart = int(bigEndian16(p + header + 5));
        // A stored 0 means 65536, the largest page size.
        if (contentStart == 0)
            contentStart = 65536;
        // A pointer array that runs past the usable bytes or into the content area marks the
        // header as garbage.
        if (contentFrom > m_usable || (cells > 0 && contentStart < contentFrom))
            continue;

        if (kind == InteriorTablePage) {
            // A real interior page points only at pages of the file as it was written; one
            // that points anywhere else is garbage, and none of its pointers is followed.
            children.clear();
            bool sound = true;
            for (int i = 0; i < cells && sound; ++i) {
                const int at = int(bigEndian16(p + pointers + 2 * i));
                // Each interior cell must leave room for its 4-byte child page number.
                if (at < contentStart || at + 4 > m_usable) {
                    sound = false;
                    break;
                }
                children.push_back(bigEndian32(p + at));
            }
            children.push_back(bigEndian32(p + header + 8));
            for (qint64 child : children)
                sound = sound && child >= 2 && child <= m_writtenPages && child != number;
            if (sound)
                pending.insert(pending.end(), children.rbegin(), children.rend());
            continue;
        }

        for (int i = 0; i < cells; ++i) {
            const int at = int(bigEndian16(p + pointers + 2 * i));
            // A pointer outside the content area skips only that cell; the page's other cells are
            // still read.
            if (at < contentStart || at >= m_usable)
                continue;
            const uchar* cell = p + at;
            quint64 size = 0;
            quint64 rowid = 0;
            // A leaf cell holds the payload size, then the rowid, then the payload.
            int n = readVarint(cell, end, size);
            if (n == 0)
                continue;
            cell += n;
            n = readVarint(cell, end, rowid);
            if (n == 0)
                continue;
            cell += n;
            if (!readPayload(cell, end, size, payload) || !decodeRecord(payload, values))
                continue;
            take(qint64(rowid), values);
        }
    }
}

bool SalvageReader::readPayload(const uchar* cell, const uchar* pageEnd, quint64 size,
                                QByteArray& payload) {
    const quint64 usable = quint64(m_usable);
    // No row is longer than the file that holds it.
    if (size > quint64(m_file.size()))
        return false;
    // The part of a payload kept on the leaf page is all of it up to usable - 35 bytes, and past
    // that the format's rule. With 4096 usable bytes, least is 130688 / 255 - 23 = 489. A
    // 5000-byte payload then gives most = 489 + 4511 % 4092 = 908, so 908 bytes stay on the page
    // and 4092 fill one overflow page.
    const quint64 inPage = usable - 35;
    quint64 local = size;
    if (size > inPage) {
        const quint64 least = (usable - 12) * 32 / 255 - 23;
        const quint64 most = least + (size - least) % (usable - 4);
        local = most <= inPage ? most : least;
    }
    const bool overflows = local < size;
    // The local part must fit before the page's end together with the 4-byte number of the first
    // overflow page.
    if (quint64(pageEnd - cell) < local + (overflows ? 4 : 0))
        return false;
    payload.resize(qsizetype(size));
    std::memcpy(payload.data(), cell, size_t(local));
    quint64 done = local;
    qint64 next = overflows ? qint64(bigEndian32(cell + local)) : 0;
    // Every overflow page starts with the number of the next one and holds up to usable - 4 bytes.
    // A chain that ends (page 0), leaves the file or reaches a used page before the payload is
    // whole fails.
    while (done < size) {
        if (!claim(next))
            return false;
        const uchar* overflow = page(next);
        const quint64 chunk = std::min(size - done, usable - 4);
        std::memcpy(payload.data() + done, overflow + 4, size_t(chunk));
        done += chunk;
        next = bigEndian32(overflow);
    }
    return true;
}

bool SalvageReader::decodeRecord(const QByteArray& payload, QVariantList& values) const {
    values.clear();
    const auto* begin = reinterpret_cast<const uchar*>(payload.constData());
    const uchar* end = begin + payload.size();
    quint64 headerSize = 0;
    // The header size counts its own varint; the serial types run from there to the header's end,
    // where the body begins.
    const int n = readVarint(begin, end, headerSize);
    if (n == 0 || headerSize < quint64(n) || headerSize > quint64(payload.size()))
        return false;
    const uchar* type = begin + n;
    const uchar* types = begin + headerSize;
    const uchar* body = types;
    while (type < types) {
        quint64 serial = 0;
        const int k = readVarint(type, types, serial);
        if (k == 0)
            return false;
        type += k;
        const qint64 length = serialLength(serial);
        if (length < 0 || end - body < length)
            return false;
        switch (serial) {
        case 0:
            values.append(QVariant());
            break;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            // Integers are big-endian two's complement, as wide as the serial type says.
            values.append(qlonglong(bigEndianSigned(body, int(length))));
            break;
        case 7: {
            // The real's eight bytes are big-endian IEEE bits, put together as an integer first so
            // the host's byte order does not matter.
            const quint64 bits = quint64(bigEndianSigned(body, 8));
            double real;
            std::memcpy(&real, &bits, sizeof real);
            values.append(real);
            break;
        }
        case 8:
        case 9:
            // Types 8 and 9 are the constants 0 and 1.
            values.append(qlonglong(serial - 8));
            break;
        default:
            if (serial % 2 == 0)
                values.append(QByteArray(reinterpret_cast<const char*>(body), length));
            else
                values.append(decodeText(reinterpret_cast<const char*>(body), length));
        }
        body += length;
    }
    // A record fills its payload exactly; one that does not is taken for garbage.
    return body == end;
}

QString SalvageReader::decodeText(const char* bytes, qsizetype length) const {
    if (m_encoding == 1)
        return QString::fromUtf8(bytes, length);
    // UTF-16 is read two bytes per unit, low byte first for encoding 2 and high byte first for 3;
    // an odd last byte is dropped. Bytes 0x41 0x00 in encoding 2 give 'A'.
    QString text(length / 2, Qt::Uninitialized);
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar first = b[2 * i];
        const uchar second = b[2 * i + 1];
        text[i] = m_encoding == 2 ? QChar(char16_t(first | (second << 8)))
                                  : QChar(char16_t((first << 8) | second));
    }
    return text;
}

} // namespace hacendo::data
