#pragma once

#include "books/Entry.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "journal/RowBlocks.h"

#include <QString>
#include <functional>
#include <vector>

namespace hacendo::journal {

// The entries a search found, for the search window's grid in the columns of
// books::EntryColumn: only their numbers are held, ascending, and the rows are read a block at
// a time as they are drawn or asked for (an export reads them all). `read` gives the entries of
// the numbers it is given that the book still holds with the piece in their description; a row
// it leaves out shows blank.
class FoundEntries {
public:
    using Read = std::function<std::vector<books::Entry>(const std::vector<qint64>&)>;
    FoundEntries(std::vector<qint64> numbers, Read read, const money::Currency& currency);
    virtual ~FoundEntries() = default;

    // Rows count from 1, as the grid's rows under its headings do.
    int rowCount() const { return int(m_numbers.size()); }
    QString text(int row, int col) const;
    // The file is closing: nothing more is read from it, the rows not read show blank.
    void forget();
    // The row of the entry, or 0 when it was not found.
    int rowOf(qint64 number) const;

private:
    bool readBlock(int first, std::vector<EntryCells>& rows) const;

    std::vector<qint64> m_numbers; // ascending
    Read m_read;
    money::Currency m_currency;
    regional::NumberFormat m_amount;
    regional::DateFormat m_date{u"dd/mm/yyyy"};
    RowBlocks m_blocks;
};

} // namespace hacendo::journal
