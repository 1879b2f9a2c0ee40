#include "data/Users.h"

#include "data/Database.h"

namespace hacendo::data {

std::optional<QString> StoredPassword(Database& shared, const QString& user) {
    Recordset found = shared.OpenRecordset(
        QStringLiteral("Select * from usuarios  where usuario= ?"), RecordsetType::Default, {user});
    if (found.Eof() && found.Bof())
        return std::nullopt;
    return found.Fields(1).Text(); // contraseña
}

} // namespace hacendo::data
