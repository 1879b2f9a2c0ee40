#pragma once

#include "books/Entry.h"

#include <QString>
#include <vector>

namespace hacendo::data {
class Database;
}

namespace hacendo::journal {

// The entries of the book whose description holds the piece of text anywhere, letter case
// ignored (accented letters too), in ascending entry number. Every character of the piece is
// looked for as it stands, wildcards and quotes included; the piece reaches the engine as a
// bound parameter. The caller trims it.
std::vector<books::Entry> SearchEntries(data::Database& companyDb, books::Book book,
                                        const QString& piece);

} // namespace hacendo::journal
