/*
 * Serves the search grid's cells from the held entry numbers, asking the read function for entries
 * one block at a time through RowBlocks, which calls readBlock when a block is first wanted. After
 * forget, no reader remains, so blocks not yet read stay blank.
 */
#include "journal/FoundEntries.h"

#include <algorithm>
#include <exception>

namespace hacendo::journal {

FoundEntries::FoundEntries(std::vector<qint64> numbers, Read read, const money::Currency& currency)
    : m_numbers(std::move(numbers)), m_read(std::move(read)), m_currency(currency),
      m_amount(money::AmountFormat(currency)) {}

// Cells outside the rows or columns give an empty string; row 1 is index 0.
QString FoundEntries::text(int row, int col) const {
    if (row < 1 || row > rowCount() || col < 0 || col >= books::EntryColumn::Count)
        return {};
    const auto read = [this](int first, std::vector<EntryCells>& rows) {
        return readBlock(first, rows);
    };
    return m_blocks.row(row - 1, rowCount(), read)[size_t(col)];
}

void FoundEntries::forget() {
    m_read = nullptr;
    m_blocks.clear();
}

int FoundEntries::rowOf(qint64 number) const {
    const auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), number);
    // For numbers {3, 7, 9}, 7 gives row 2, and 8 gives 0 because the search stops at 9.
    return it != m_numbers.end() && *it == number ? int(it - m_numbers.begin()) + 1 : 0;
}

bool FoundEntries::readBlock(int first, std::vector<EntryCells>& rows) const {
    if (!m_read)
        return false;
    const auto from = m_numbers.begin() + first;
    const auto to = from + qsizetype(rows.size());
    std::vector<books::Entry> entries;
    try {
        entries = m_read(std::vector<qint64>(from, to));
    } catch (const std::exception&) {
        // Drawn from a paint: a book that cannot be read now shows blank rows, read again when
        // next asked for.
        return false;
    }
    for (const books::Entry& e : entries) {
        // Each returned entry is placed by searching the block's numbers, so entries the reader
        // leaves out stay blank.
        const auto it = std::lower_bound(from, to, e.number);
        if (it != to && *it == e.number)
            WriteEntryCells(rows[size_t(it - from)], e, m_currency, m_amount, m_date);
    }
    return true;
}

} // namespace hacendo::journal
