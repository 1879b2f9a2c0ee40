#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace hacendo::data {
class Database;
}

// The concepts entries are classified under (table Conceptos), as the entry windows read them.
namespace hacendo::books {

// A concept: its code and its description.
struct Concept {
    QString code;
    QString description;
};

// True when the company has at least one concept.
bool ConceptsExist(data::Database& companyDb);
// The concept with that code, codes compared as the table's key compares them (letter case
// aside); nothing when no concept has it.
std::optional<Concept> FindConcept(data::Database& companyDb, const QString& code);
// Every concept's code, in the table's order.
QStringList ConceptCodes(data::Database& companyDb);

} // namespace hacendo::books
