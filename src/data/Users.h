#pragma once

#include <QString>
#include <optional>

namespace hacendo::data {

class Database;

// The password stored for that user name in the shared file's usuarios table ("" when the
// user has none); nothing when no user has that name. Names compare as the table's key
// compares them.
std::optional<QString> StoredPassword(Database& shared, const QString& user);

// Stores a new value (a password hash) as that user's password.
void ReplaceStoredPassword(Database& shared, const QString& user, const QString& stored);

} // namespace hacendo::data
