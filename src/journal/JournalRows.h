#pragma once

#include "books/Entry.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "journal/RowBlocks.h"

#include <QString>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace hacendo::data {
class Database;
}

namespace hacendo::journal {

// The journal's rows for the entry window's grid, newest first, in the columns of
// books::EntryColumn, read when they are drawn or asked for: only the entry numbers are held,
// and a few blocks of rows already written out.
class JournalRows {
public:
    // `readAhead` is how many entry numbers are read at a time from either end of a journal
    // whose numbers have gaps; a journal up to four times that size is read whole at once.
    explicit JournalRows(data::Database& db, int readAhead = 4096);
    virtual ~JournalRows() = default;

    // Where the rows changed since the last reading: from `row` on, `removed` rows gave way
    // to `inserted` ones.
    struct Change {
        int row = 1;
        int removed = 0;
        int inserted = 0;
        bool operator==(const Change&) const = default;
    };
    // Reads the entry numbers afresh. Rows already written out are kept when nothing was
    // written to the file since. Throws data::EngineError.
    Change reload(const money::Currency& currency);
    // The file is closing: nothing more is read from it.
    void forget();

    // Rows count from 1, as the grid's rows under its headings do.
    int rowCount() const;
    QString text(int row, int col) const;
    qint64 numberAt(int row) const;

private:
    // The numbers, newest first. A run without gaps is held as its ends only; otherwise the
    // numbers are read by key from the top and from the bottom as far as rows were asked for,
    // and all of them once a row far from both ends is.
    struct Numbers {
        int count = 0;
        bool dense = true;
        qint64 top = 0;                 // without gaps: the highest number
        std::vector<qint64> fromTop;    // with gaps: the first rows' numbers, in row order
        std::vector<qint64> fromBottom; // with gaps: the last rows' numbers, the last first
        bool whole = false;             // with gaps: nothing more is left to read

        int knownFromTop() const { return dense ? count : std::min(int(fromTop.size()), count); }
        int knownFromBottom() const {
            return dense ? count : std::min(int(fromBottom.size()), count);
        }
        qint64 topAt(int i) const { return dense ? top - i : fromTop[size_t(i)]; }
        qint64 bottomAt(int k) const {
            return dense ? top - (count - 1 - k) : fromBottom[size_t(k)];
        }
    };
    static Change difference(const Numbers& before, const Numbers& after);
    // The number of row `i` (0 the newest), read from the file when not known yet; 0 when the
    // file no longer has it.
    qint64 number(int i) const;
    // Reads on by `rows` numbers from the top or from the bottom.
    void readMore(bool fromTheTop, int rows) const;
    void readWhole() const;
    bool readBlock(int first, std::vector<EntryCells>& rows) const;
    std::pair<qint64, qint64> fileVersion() const;

    data::Database* m_db;
    int m_readAhead;
    mutable Numbers m_numbers;
    money::Currency m_currency;
    regional::NumberFormat m_amount{u"0"};
    regional::DateFormat m_date{u"dd/mm/yyyy"};
    std::pair<qint64, qint64> m_readAt{-1, -1}; // the file's version when last read
    RowBlocks m_blocks;
};

} // namespace hacendo::journal
