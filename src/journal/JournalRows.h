#pragma once

#include "data/Money.h"
#include "data/Regional.h"
#include "widgets/Grid.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

namespace hacendo::data {
class Database;
}

namespace hacendo::journal {

// The journal's rows for the entry window's grid, newest first, read when they are drawn or
// asked for: only the entry numbers are held, and a few blocks of rows already written out.
class JournalRows final : public widgets::GridSource {
public:
    explicit JournalRows(data::Database& db);

    // Where the rows changed since the last reading: from `row` on, `removed` rows gave way
    // to `inserted` ones.
    struct Change {
        int row = 1;
        int removed = 0;
        int inserted = 0;
    };
    // Reads the entry numbers afresh. Rows already written out are kept when nothing was
    // written to the file since. Throws data::EngineError.
    Change reload(const money::Currency& currency);
    // The file is closing: nothing more is read from it.
    void forget();

    int rowCount() const override;
    QString text(int row, int col) const override;
    qint64 numberAt(int row) const;

private:
    static constexpr int BlockRows = 64;
    static constexpr size_t KeptBlocks = 16;
    using Cells = std::array<QString, 6>;
    struct Block {
        int index = -1;
        quint64 used = 0;
        std::vector<Cells> rows;
    };
    // The numbers, newest first: a run without gaps is held as its ends only.
    struct Numbers {
        bool dense = true;
        qint64 top = 0;
        int count = 0;
        std::vector<qint64> list;
        qint64 at(int i) const { return dense ? top - i : list[size_t(i)]; }
    };
    static Change difference(const Numbers& before, const Numbers& after);
    const Block& block(int index) const;
    std::pair<qint64, qint64> fileVersion() const;

    data::Database* m_db;
    Numbers m_numbers;
    money::Currency m_currency;
    regional::NumberFormat m_amount{u"0"};
    regional::DateFormat m_date{u"dd/mm/yyyy"};
    std::pair<qint64, qint64> m_readAt{-1, -1}; // the file's version when last read
    mutable std::vector<Block> m_blocks;
    mutable quint64 m_uses = 0;
};

} // namespace hacendo::journal
