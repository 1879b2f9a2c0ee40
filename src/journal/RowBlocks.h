#pragma once

#include "books/Entry.h"
#include "data/Money.h"
#include "data/Regional.h"

#include <QString>
#include <algorithm>
#include <array>
#include <vector>

namespace hacendo::journal {

// One entry written out in the columns of books::EntryColumn, as the entry grids show it.
using EntryCells = std::array<QString, books::EntryColumn::Count>;

// Writes out the entry: its amount in the working currency with `amount`, its date with `date`.
void WriteEntryCells(EntryCells& cells, const books::Entry& entry, const money::Currency& currency,
                     const regional::NumberFormat& amount, const regional::DateFormat& date);

// The rows of a long list of entries written out a block at a time as they are drawn or asked
// for, the blocks used last kept, so that drawing any page costs the same however long the list.
class RowBlocks final {
public:
    static constexpr int BlockRows = 64;
    static constexpr size_t KeptBlocks = 16;

    // The cells of row `row` (from 0) of a list of `count` rows. A block not kept is written
    // out by `fill(first, rows)`, given room for its rows from row `first`; when `fill` says
    // they could not be read, the rows show what it wrote (blank at most) and the block is
    // asked for again next time.
    template <class Fill> const EntryCells& row(int row, int count, Fill&& fill) const {
        const int index = row / BlockRows;
        const Block* block = kept(index);
        if (!block) {
            Block made;
            made.index = index;
            const int first = index * BlockRows;
            made.rows.resize(size_t(std::max(0, std::min(BlockRows, count - first))));
            block = fill(first, made.rows) ? &keep(std::move(made)) : &(m_unread = std::move(made));
        }
        const size_t i = size_t(row % BlockRows);
        return i < block->rows.size() ? block->rows[i] : blank();
    }
    void clear() { m_blocks.clear(); }

private:
    struct Block {
        int index = -1;
        quint64 used = 0;
        std::vector<EntryCells> rows;
    };
    const Block* kept(int index) const;
    const Block& keep(Block block) const;
    static const EntryCells& blank();

    mutable std::vector<Block> m_blocks;
    mutable Block m_unread; // the rows of the last block that could not be read
    mutable quint64 m_uses = 0;
};

} // namespace hacendo::journal
