#include "data/Schema.h"

#include "data/Database.h"
#include "data/FileSync.h"
#include "data/Regional.h"

#include <QFile>

namespace hacendo::data {

namespace {

struct FieldSpec {
    const char* name;
    int type;
    int size = 0;
};

TableDef table(Database& db, const QString& name, std::initializer_list<FieldSpec> fields,
               QStringList primary = {}) {
    TableDef def = db.CreateTableDef(name);
    for (const FieldSpec& wanted : fields) {
        FieldDef f = def.CreateField(QString::fromUtf8(wanted.name), wanted.type, wanted.size);
        def.AppendField(f);
    }
    if (!primary.isEmpty()) {
        IndexDef key = def.CreateIndex(QStringLiteral("PrimaryKey"));
        key.primary = key.unique = true;
        key.fields = primary;
        def.AppendIndex(key);
    }
    return def;
}

void addIndex(TableDef& def, const QString& name, QStringList fields) {
    IndexDef index = def.CreateIndex(name);
    index.fields = std::move(fields);
    def.AppendIndex(index);
}

// The journal and the history share their fields. Entry numbers are the key, so a whole
// table comes in ascending number; the date index serves ranges, years and months.
TableDef entryTable(Database& db, const QString& name) {
    TableDef def = table(db, name,
                         {{"apunte", dbLong},
                          {"fecha", dbDate},
                          {"concepto", dbText, 5},
                          {"nomconcep", dbText, 30},
                          {"importe", dbDouble},
                          {"euro", dbDouble},
                          {"deb_hab", dbText, 1}},
                         {QStringLiteral("apunte")});
    FieldDef path = def.CreateField(QStringLiteral("path"), dbText);
    path.allowZeroLength = true;
    def.AppendField(path);
    addIndex(def, QStringLiteral("fecha"), {QStringLiteral("fecha")});
    addIndex(def, QStringLiteral("concepto"),
             {QStringLiteral("concepto"), QStringLiteral("fecha")});
    return def;
}

template <typename Fill> void createFile(const QString& path, Fill fill) {
    try {
        auto db = Database::CreateDatabase(path);
        db->BeginTrans();
        fill(*db);
        db->CommitTrans();
        db->Close();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    SyncFile(path);
}

} // namespace

namespace schema {

void CreateCompanyTables(Database& db, const money::Currency& currency) {
    db.AppendTableDef(
        table(db, QStringLiteral("CONFIG"), {{"moneda", dbText, 1}, {"cambio", dbDouble}}));
    db.AppendTableDef(table(db, QStringLiteral("Conceptos"),
                            {{"Codigo", dbText, 5}, {"Descripcion", dbText, 30}},
                            {QStringLiteral("Codigo")}));
    db.AppendTableDef(entryTable(db, QStringLiteral("apuntes")));
    db.AppendTableDef(entryTable(db, QStringLiteral("hisapun")));
    db.AppendTableDef(table(db, QStringLiteral("period"),
                            {{"codigo", dbLong},
                             {"Fecha_ini", dbDate},
                             {"Pagos", dbLong},
                             {"Concep", dbText, 5},
                             {"Descri", dbText, 30},
                             {"tipo", dbText, 15},
                             {"cantidad", dbDouble},
                             {"ingas", dbText, 1},
                             {"euro", dbDouble}},
                            {QStringLiteral("codigo")}));
    TableDef perapun = table(db, QStringLiteral("perapun"),
                             {{"codigo", dbLong},
                              {"numero", dbLong},
                              {"fecha", dbDate},
                              {"Concep", dbText, 5},
                              {"Descri", dbText, 30},
                              {"cantidad", dbDouble},
                              {"ingas", dbText, 1},
                              {"euro", dbDouble}},
                             {QStringLiteral("codigo"), QStringLiteral("numero")});
    addIndex(perapun, QStringLiteral("fecha"), {QStringLiteral("fecha")});
    db.AppendTableDef(perapun);
    db.AppendTableDef(table(
        db, QStringLiteral("Prevision"),
        {{"ano", dbLong}, {"mes", dbLong}, {"previsto", dbDouble}, {"previsto_euro", dbDouble}},
        {QStringLiteral("ano"), QStringLiteral("mes")}));

    Recordset config = db.OpenRecordset(QStringLiteral("CONFIG"), RecordsetType::Dynaset);
    config.AddNew();
    config.Fields(0).SetValue(currency.WorkingCurrency);
    config.Fields(1).SetValue(currency.EuroRate);
    config.Update();
}

void CreateSharedTables(Database& db, const QString& firstCompanyName) {
    db.AppendTableDef(table(db, QStringLiteral("EMPRESAS"),
                            {{"codigo", dbLong}, {"nombre", dbText, 25}},
                            {QStringLiteral("codigo")}));
    Recordset companies = db.OpenRecordset(QStringLiteral("EMPRESAS"), RecordsetType::Dynaset);
    companies.AddNew();
    companies.Fields(0).SetValue(1);
    companies.Fields(1).SetValue(firstCompanyName);
    companies.Update();
}

void CreateCompanyDatabase(const QString& path, const money::Currency& currency) {
    createFile(path, [&](Database& db) { CreateCompanyTables(db, currency); });
}

void CreateSharedDatabase(const QString& path, const QString& firstCompanyName) {
    createFile(path, [&](Database& db) { CreateSharedTables(db, firstCompanyName); });
}

} // namespace schema

QString CompanyFileName(int code) {
    if (code == 1)
        return QStringLiteral("Dinerix.mdb");
    return QStringLiteral("emp") + regional::Format(code, u"####") + QStringLiteral(".mdb");
}

qint64 NextEntryNumber(Database& companyDb) {
    // Both tables are keyed by entry number, so the highest number is read off the key.
    auto next = [&](const char* table) -> qint64 {
        Recordset rs = companyDb.OpenRecordset(
            QStringLiteral("SELECT MAX(apunte) FROM %1").arg(QLatin1String(table)));
        const QVariant highest = rs.Fields(0).Value();
        return highest.isNull() ? 1 : highest.toLongLong() + 1;
    };
    return std::max(next("hisapun"), next("apuntes"));
}

money::Currency LoadCurrency(Database& companyDb) {
    Recordset config = companyDb.OpenRecordset(QStringLiteral("CONFIG"), RecordsetType::Dynaset);
    config.MoveFirst();
    money::Currency c;
    c.WorkingCurrency = config.Fields(0).Text();
    c.EuroRate = config.Fields(1).Number();
    return c;
}

} // namespace hacendo::data
