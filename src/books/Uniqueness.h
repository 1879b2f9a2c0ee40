#pragma once

#include <QString>

namespace hacendo::data {
class Database;
}

// Whether a code the user typed is already taken. Codes compare as the tables' keys compare
// them: letter case aside, so "luz" and "LUZ" are one code; quotes and wildcard characters are
// plain characters of the code.
namespace hacendo::books {

// True when a concept other than the one now coded `ownCode` has the code (Conceptos.Codigo).
// A concept may keep its own code or change its letter case. Leave `ownCode` empty for a new
// concept.
bool ConceptCodeTaken(data::Database& companyDb, const QString& code,
                      const QString& ownCode = QString());

// True when a user other than the one now named `ownName` has the name (usuarios.usuario in
// the shared file). Leave `ownName` empty for a new user.
bool UserNameTaken(data::Database& sharedDb, const QString& name,
                   const QString& ownName = QString());

} // namespace hacendo::books
