/*
 * Reads and replaces a user's stored password in the shared file's usuarios table, binding the
 * user name as a parameter in both statements.
 */
#include "data/Users.h"

#include "data/Database.h"

namespace hacendo::data {

std::optional<QString> StoredPassword(Database& shared, const QString& user) {
    Recordset found = shared.OpenRecordset(
        QStringLiteral("Select * from usuarios  where usuario= ?"), RecordsetType::Default, {user});
    // A recordset at both Eof and Bof has no rows, so no user has that name.
    if (found.Eof() && found.Bof())
        return std::nullopt;
    return found.Fields(1).Text(); // contraseña
}

void ReplaceStoredPassword(Database& shared, const QString& user, const QString& stored) {
    shared.Execute(QStringLiteral("UPDATE usuarios SET [contraseña] = ? WHERE [usuario] = ?"),
                   {stored, user});
}

} // namespace hacendo::data
