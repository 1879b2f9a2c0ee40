#include "journal/JournalRows.h"

#include "books/Entry.h"
#include "data/Connection.h"
#include "data/Database.h"

#include <algorithm>
#include <sqlite3.h>

namespace hacendo::journal {

JournalRows::JournalRows(data::Database& db) : m_db(&db) {}

std::pair<qint64, qint64> JournalRows::fileVersion() const {
    // Rows written through this connection, and commits made through any other.
    data::Connection& connection = *m_db->connection();
    data::Statement version = connection.prepare(QStringLiteral("PRAGMA data_version"));
    const qint64 others = version.step() ? version.integer(0) : 0;
    return {sqlite3_total_changes64(connection.db()), others};
}

JournalRows::Change JournalRows::reload(const money::Currency& currency) {
    if (!m_db)
        return {1, m_numbers.count, 0};
    const bool sameCurrency = currency.WorkingCurrency == m_currency.WorkingCurrency &&
                              currency.EuroRate == m_currency.EuroRate;
    m_currency = currency;
    m_amount = regional::NumberFormat(money::AmountFormat(currency));
    const std::pair<qint64, qint64> version = fileVersion();
    if (version == m_readAt) {
        if (!sameCurrency)
            m_blocks.clear();
        return {1, 0, 0};
    }

    data::Connection& connection = *m_db->connection();
    auto single = [&](const char* sql) {
        data::Statement s = connection.prepare(QString::fromLatin1(sql));
        return s.step() ? s.integer(0) : 0;
    };
    Numbers fresh;
    fresh.count = int(single("SELECT COUNT(*) FROM apuntes"));
    if (fresh.count > 0) {
        // The lowest and highest numbers come off the key; when every number between them is
        // there, they are all that needs holding.
        const qint64 lowest = single("SELECT MIN(apunte) FROM apuntes");
        fresh.top = single("SELECT MAX(apunte) FROM apuntes");
        fresh.dense = fresh.top - lowest + 1 == fresh.count;
        if (!fresh.dense) {
            // The smallest index carries every number: read from it and put in order here,
            // they come far quicker than by walking the table itself in key order.
            fresh.list.reserve(size_t(fresh.count));
            data::Statement all = connection.prepare(QStringLiteral("SELECT apunte FROM apuntes"));
            while (all.step())
                fresh.list.push_back(all.integer(0));
            // Entries are mostly posted in date order, so the date index mostly gives them
            // in ascending number already.
            if (std::is_sorted(fresh.list.begin(), fresh.list.end()))
                std::reverse(fresh.list.begin(), fresh.list.end());
            else
                std::sort(fresh.list.begin(), fresh.list.end(), std::greater<>());
            fresh.count = int(fresh.list.size());
        }
    }
    const Change change = difference(m_numbers, fresh);
    m_numbers = std::move(fresh);
    m_blocks.clear();
    m_readAt = version;
    return change;
}

JournalRows::Change JournalRows::difference(const Numbers& before, const Numbers& after) {
    const int shorter = std::min(before.count, after.count);
    int same = 0, sameAtEnd = 0;
    if (before.dense && after.dense) {
        same = before.top == after.top ? shorter : 0;
        if (before.top - before.count == after.top - after.count)
            sameAtEnd = shorter - same;
    } else {
        while (same < shorter && before.at(same) == after.at(same))
            ++same;
        while (sameAtEnd < shorter - same &&
               before.at(before.count - 1 - sameAtEnd) == after.at(after.count - 1 - sameAtEnd))
            ++sameAtEnd;
    }
    return {1 + same, before.count - same - sameAtEnd, after.count - same - sameAtEnd};
}

void JournalRows::forget() {
    m_db = nullptr;
    m_numbers = {};
    m_blocks.clear();
}

int JournalRows::rowCount() const {
    return m_numbers.count;
}

qint64 JournalRows::numberAt(int row) const {
    if (row < 1 || row > m_numbers.count)
        return 0;
    return m_numbers.at(row - 1);
}

QString JournalRows::text(int row, int col) const {
    if (row < 1 || row > m_numbers.count || col < 0 || col >= int(Cells().size()))
        return {};
    const Block& b = block((row - 1) / BlockRows);
    const size_t i = size_t((row - 1) % BlockRows);
    return i < b.rows.size() ? b.rows[i][size_t(col)] : QString();
}

// A block of rows in one query over the key, written out once and kept while it is among
// the most recently used.
const JournalRows::Block& JournalRows::block(int index) const {
    ++m_uses;
    for (Block& b : m_blocks) {
        if (b.index == index) {
            b.used = m_uses;
            return b;
        }
    }
    Block* b = nullptr;
    if (m_blocks.size() < KeptBlocks) {
        b = &m_blocks.emplace_back();
    } else {
        b = &*std::min_element(m_blocks.begin(), m_blocks.end(),
                               [](const Block& x, const Block& y) { return x.used < y.used; });
    }
    b->index = index;
    b->used = m_uses;
    b->rows.clear();
    if (!m_db)
        return *b;
    const int first = index * BlockRows;
    const int last = std::min(first + BlockRows, m_numbers.count) - 1;
    b->rows.resize(size_t(last - first + 1));
    try {
        data::Recordset rows = m_db->OpenRecordset(
            QStringLiteral("SELECT * FROM apuntes WHERE apunte <= ? AND apunte >= ? "
                           "ORDER BY apunte DESC"),
            data::RecordsetType::Default, {m_numbers.at(first), m_numbers.at(last)});
        int i = first;
        for (; !rows.Eof() && i <= last; rows.MoveNext()) {
            const books::Entry entry = books::ReadEntry(rows);
            // Entries written since the numbers were read are left for the next reading.
            while (i <= last && m_numbers.at(i) > entry.number)
                ++i;
            if (i > last || m_numbers.at(i) != entry.number)
                continue;
            Cells& cells = b->rows[size_t(i - first)];
            cells[0] = QString::number(entry.number);
            cells[1] = m_date(entry.date);
            cells[2] = entry.conceptCode;
            cells[3] = entry.description;
            cells[4] = m_amount(entry.amount(m_currency));
            cells[5] = books::KindCode(entry.kind);
            ++i;
        }
    } catch (const std::exception&) {
        // Drawn from a paint: a file that cannot be read shows empty rows, and the block is
        // tried again next time.
        b->index = -1;
    }
    return *b;
}

} // namespace hacendo::journal
