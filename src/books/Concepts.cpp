/*
 * Reads the Conceptos table through the company's Database. It can probe with LIMIT 1 for whether
 * any concept exists, look up one concept by code with a bound parameter, and scan the table
 * forward once to collect every code.
 */
#include "books/Concepts.h"

#include "data/Database.h"

namespace hacendo::books {

namespace {

// Where the code and the description sit in a row of Conceptos.
constexpr int CodeField = 0;
constexpr int DescriptionField = 1;

} // namespace

bool ConceptsExist(data::Database& companyDb) {
    data::Recordset any =
        companyDb.OpenRecordset(QStringLiteral("SELECT 1 FROM Conceptos LIMIT 1"));
    return !any.Eof();
}

// The fields are read by position, in the order of the SELECT: code, then description.
std::optional<Concept> FindConcept(data::Database& companyDb, const QString& code) {
    data::Recordset found =
        companyDb.OpenRecordset(QStringLiteral("SELECT Codigo, Descripcion FROM Conceptos WHERE "
                                               "Codigo = ?"),
                                data::RecordsetType::Default, {code});
    if (found.Eof())
        return std::nullopt;
    return Concept{found.Fields(CodeField).Text(), found.Fields(DescriptionField).Text()};
}

QStringList ConceptCodes(data::Database& companyDb) {
    QStringList codes;
    // Opened forward-only because the rows are read once, in order. Field 0 of the table's own
    // column order is taken as the code.
    data::Recordset concepts =
        companyDb.OpenRecordset(QStringLiteral("Conceptos"), data::RecordsetType::ForwardOnly);
    for (; !concepts.Eof(); concepts.MoveNext())
        codes.append(concepts.Fields(CodeField).Text());
    return codes;
}

} // namespace hacendo::books
