#include "data/Upgrades.h"

#include "data/Database.h"

namespace hacendo::data {

namespace {

void addPathField(Database& db, const QString& table) {
    data::TableDef def;
    try {
        def = db.TableDefs(table);
    } catch (const EngineError&) {
        return;
    }
    try {
        def.Fields(QStringLiteral("path"));
    } catch (const EngineError&) {
        try {
            data::FieldDef path = def.CreateField(QStringLiteral("path"), data::dbText);
            path.allowZeroLength = true;
            def.AppendField(path);
        } catch (const EngineError&) {
            // A file that cannot be altered stays as it is.
        }
    }
}

} // namespace

void CreateUsersTable(Database& sharedDb) {
    try {
        for (const data::TableDef& def : sharedDb.TableDefs()) {
            if (def.Name() == QLatin1String("usuarios"))
                return;
        }
    } catch (const EngineError&) {
        return;
    }
    try {
        data::TableDef users = sharedDb.CreateTableDef(QStringLiteral("usuarios"));
        users.AppendField(users.CreateField(QStringLiteral("usuario"), data::dbText, 10));
        // Large enough for a salted password hash; names and typed passwords stay at 10.
        users.AppendField(users.CreateField(QStringLiteral("contraseña"), data::dbText, 128));
        data::IndexDef key = users.CreateIndex(QStringLiteral("i_usuario"));
        key.primary = key.unique = true;
        key.fields = {QStringLiteral("usuario")};
        users.AppendIndex(key);
        users.AppendProperty(QStringLiteral("contraseña"), QStringLiteral("InputMask"),
                             QStringLiteral("Password"));
        sharedDb.AppendTableDef(users);
    } catch (const EngineError&) {
        // A file that cannot be altered stays as it is.
    }
}

void AddPathFieldApuntes(Database& companyDb) {
    addPathField(companyDb, QStringLiteral("Apuntes"));
}

void AddPathFieldHisapun(Database& companyDb) {
    addPathField(companyDb, QStringLiteral("hisapun"));
}

} // namespace hacendo::data
