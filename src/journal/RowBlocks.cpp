/*
 * Writes one entry into grid cells and runs the small least-recently-used cache behind
 * RowBlocks::row. kept finds a block by index and marks it as just used. keep stores a new block,
 * replacing the one used longest ago once KeptBlocks blocks are held.
 */
#include "journal/RowBlocks.h"

#include <algorithm>

namespace hacendo::journal {

void WriteEntryCells(EntryCells& cells, const books::Entry& entry, const money::Currency& currency,
                     const regional::NumberFormat& amount, const regional::DateFormat& date) {
    using books::EntryColumn;
    cells[EntryColumn::Number] = QString::number(entry.number);
    cells[EntryColumn::Date] = date(entry.date);
    cells[EntryColumn::Concept] = entry.conceptCode;
    cells[EntryColumn::Description] = entry.description;
    cells[EntryColumn::Amount] = amount(entry.amount(currency));
    cells[EntryColumn::Kind] = books::KindCode(entry.kind);
}

const RowBlocks::Block* RowBlocks::kept(int index) const {
    for (Block& b : m_blocks) {
        if (b.index == index) {
            // Each hit takes a fresh value from the shared counter, so the block seen last always
            // holds the highest stamp.
            b.used = ++m_uses;
            return &b;
        }
    }
    return nullptr;
}

const RowBlocks::Block& RowBlocks::keep(Block block) const {
    block.used = ++m_uses;
    if (m_blocks.size() < KeptBlocks)
        return m_blocks.emplace_back(std::move(block));
    // With the cache full, the block with the smallest stamp is overwritten in place.
    Block& oldest =
        *std::min_element(m_blocks.begin(), m_blocks.end(),
                          [](const Block& x, const Block& y) { return x.used < y.used; });
    oldest = std::move(block);
    return oldest;
}

const EntryCells& RowBlocks::blank() {
    static const EntryCells none;
    return none;
}

} // namespace hacendo::journal
