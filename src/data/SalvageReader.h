#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

namespace hacendo::data {

// One row of a file's schema table, as far as it could be read.
struct SchemaEntry {
    QString type; // "table", "index", "view" or "trigger"
    QString name;
    QString tableName;
    qint64 rootPage = 0;
    QString sql;
};

// Reads the rows of an SQLite database file straight from its pages, without the engine, so
// that a damaged file gives up every row that can still be read. A table's tree is walked from
// its root page; a page, cell or record that does not read as the file format says is stepped
// over together with whatever hangs under it. Nothing read from the file is trusted to stay in
// bounds, and no page is used twice, so a garbled file cannot make the walk loop or stray.
class SalvageReader final {
public:
    // Reads the whole file; a file that cannot be read is not readable().
    explicit SalvageReader(const QString& path);

    // False when the file's header cannot be read: then no page can be found.
    bool readable() const { return m_pageSize > 0; }
    int pageSize() const { return m_pageSize; }

    // The rows of the schema table that can be read, in their stored order.
    std::vector<SchemaEntry> schema();

    // Calls take(rowid, values) for every row of the table whose tree starts at rootPage that
    // can be read, in row-number order. A row's values are null, whole numbers, reals, texts
    // or byte arrays; a row written before columns were added has fewer values than the table
    // has columns.
    void readTable(qint64 rootPage,
                   const std::function<void(qint64 rowid, const QVariantList& values)>& take);

private:
    const uchar* page(qint64 number) const;
    bool claim(qint64 number);
    bool readPayload(const uchar* cell, const uchar* pageEnd, quint64 size, QByteArray& payload);
    bool decodeRecord(const QByteArray& payload, QVariantList& values) const;
    QString decodeText(const char* bytes, qsizetype length) const;

    QByteArray m_file;
    int m_pageSize = 0;
    int m_usable = 0;          // bytes of a page that hold data, without the reserved tail
    int m_encoding = 1;        // 1 UTF-8, 2 UTF-16 little-endian, 3 UTF-16 big-endian
    qint64 m_pageCount = 0;    // whole pages in the file
    qint64 m_writtenPages = 0; // pages the file had when it was written, as far as known
    std::vector<char> m_used;  // pages already read, by number
};

} // namespace hacendo::data
