#pragma once

#include <QString>

// The start-up routines that need no window: the schema upgrades that bring older files to
// the current layout.
namespace hacendo::data {

class Database;

// Adds the users table to the shared file when it has none: user name and password hash,
// the unique key i_usuario on the name, the password field masked. Never fails.
void CreateUsersTable(data::Database& sharedDb);
// Adds the document field "path" to the journal or the history when it lacks it. Never fails.
void AddPathFieldApuntes(data::Database& companyDb);
void AddPathFieldHisapun(data::Database& companyDb);

} // namespace hacendo::data
