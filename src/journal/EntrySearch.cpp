#include "journal/EntrySearch.h"

#include "data/Database.h"

namespace hacendo::journal {

std::vector<books::Entry> SearchEntries(data::Database& companyDb, books::Book book,
                                        const QString& piece) {
    // contains_text() answers as the engine's LIKE would for the piece with its wildcards
    // bracketed, reading the stored bytes directly (data/TextSearch.h).
    data::Recordset rows = companyDb.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE contains_text([nomconcep], ?) ORDER BY apunte")
            .arg(books::TableName(book)),
        data::RecordsetType::Default, {piece});
    std::vector<books::Entry> found;
    found.reserve(size_t(rows.RecordCount()));
    for (; !rows.Eof(); rows.MoveNext())
        found.push_back(books::ReadEntry(rows));
    rows.Close();
    return found;
}

} // namespace hacendo::journal
