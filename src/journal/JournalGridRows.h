#pragma once

#include "journal/JournalRows.h"
#include "widgets/Grid.h"

namespace hacendo::journal {

// The journal's rows as the entry window's grid reads them.
class JournalGridRows final : public JournalRows, public widgets::GridSource {
public:
    using JournalRows::JournalRows;
    int rowCount() const override { return JournalRows::rowCount(); }
    QString text(int row, int col) const override { return JournalRows::text(row, col); }
};

} // namespace hacendo::journal
