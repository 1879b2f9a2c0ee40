#include "data/Schema.h"

#include "data/Database.h"
#include "data/FileSync.h"
#include "data/Regional.h"

#include <QFile>
#include <algorithm>
#include <iterator>
#include <sqlite3.h>

namespace hacendo::data {

namespace {

struct FieldPlan {
    const char* name;
    int type;
    int size = 0;
    bool zeroLength = false;
};

struct IndexPlan {
    const char* name;
    QStringList fields;
};

// A company table: its fields in the order windows read them, its key and its other indexes.
struct TablePlan {
    const char* name;
    std::vector<FieldPlan> fields;
    QStringList primary;
    std::vector<IndexPlan> indexes;
    int upgradeAdds = -1; // the first field that the start-up upgrade adds to older files
};

// The journal and the history share their fields. Entry numbers are the key, so a whole
// table comes in ascending number; the date index serves ranges, years and months.
TablePlan entryTable(const char* name) {
    return {name,
            {{"apunte", dbLong},
             {"fecha", dbDate},
             {"concepto", dbText, 5},
             {"nomconcep", dbText, 30},
             {"importe", dbDouble},
             {"euro", dbDouble},
             {"deb_hab", dbText, 1},
             {"path", dbText, 0, true}},
            {QStringLiteral("apunte")},
            {{"fecha", {QStringLiteral("fecha")}},
             {"concepto", {QStringLiteral("concepto"), QStringLiteral("fecha")}}},
            7};
}

const std::vector<TablePlan>& companyTables() {
    static const std::vector<TablePlan> tables = {
        {"CONFIG", {{"moneda", dbText, 1}, {"cambio", dbDouble}}, {}, {}},
        {"Conceptos",
         {{"Codigo", dbText, 5}, {"Descripcion", dbText, 30}},
         {QStringLiteral("Codigo")},
         {}},
        entryTable("apuntes"),
        entryTable("hisapun"),
        {"period",
         {{"codigo", dbLong},
          {"Fecha_ini", dbDate},
          {"Pagos", dbLong},
          {"Concep", dbText, 5},
          {"Descri", dbText, 30},
          {"tipo", dbText, 15},
          {"cantidad", dbDouble},
          {"ingas", dbText, 1},
          {"euro", dbDouble}},
         {QStringLiteral("codigo")},
         {}},
        {"perapun",
         {{"codigo", dbLong},
          {"numero", dbLong},
          {"fecha", dbDate},
          {"Concep", dbText, 5},
          {"Descri", dbText, 30},
          {"cantidad", dbDouble},
          {"ingas", dbText, 1},
          {"euro", dbDouble}},
         {QStringLiteral("codigo"), QStringLiteral("numero")},
         {{"fecha", {QStringLiteral("fecha")}}}},
        {"Prevision",
         {{"ano", dbLong}, {"mes", dbLong}, {"previsto", dbDouble}, {"previsto_euro", dbDouble}},
         {QStringLiteral("ano"), QStringLiteral("mes")},
         {}},
    };
    return tables;
}

TableDef table(Database& db, const QString& name, const std::vector<FieldPlan>& fields,
               const QStringList& primary = {}) {
    TableDef def = db.CreateTableDef(name);
    for (const FieldPlan& wanted : fields) {
        FieldDef f = def.CreateField(QString::fromUtf8(wanted.name), wanted.type, wanted.size);
        f.allowZeroLength = wanted.zeroLength;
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

// The tables the program makes in a company file besides those every company has: the
// engine's field properties, in company 1 the handheld's entries brought over and the
// memory of those posted from them; the imported bank statements, their lines, the entries
// the lines became and the CSV layouts remembered per bank; the user's rules for the concepts
// of imported lines and the concept of each Norma 43 common concept; the folder of the
// automatic backups; the steps of undo and the bin of deleted entries.
const char* const OtherCompanyTables[] = {
    "MSysProperties",    "mobapun",          "mobapun_pasados",       "extractos",
    "extracto_lineas",   "extracto_apuntes", "extracto_formatos_csv", "reglas_conceptos",
    "conceptos_comunes", "CONFIG_COPIAS",    "deshacer_pasos",        "papelera"};
// The indexes the program makes on those tables, each with its table.
const char* const OtherCompanyIndexes[][2] = {{"extracto_apuntes_apunte", "extracto_apuntes"}};
const char* const SharedTables[] = {"EMPRESAS", "usuarios", "MSysProperties"};

// The books the quick search keeps an index of.
const char* const SearchedBooks[] = {"apuntes", "hisapun"};
// The inner tables FTS5 makes for an index, after its name.
const char* const SearchIndexInnerTables[] = {"_data", "_idx", "_content", "_config"};

std::vector<schema::SearchIndexObject> makeSearchIndexObjects() {
    std::vector<schema::SearchIndexObject> all;
    const QString changes = schema::SearchChangesTable();
    all.push_back({QStringLiteral("table"), changes, changes,
                   QStringLiteral("CREATE TABLE %1 (libro TEXT, fila INTEGER)").arg(changes)});
    for (const char* book : SearchedBooks) {
        const QString table = QString::fromUtf8(book);
        const QString index = schema::SearchIndexTable(table);
        // The descriptions go in folded by the program, so the tokenizer must not fold again.
        all.push_back({QStringLiteral("table"), index, index,
                       QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(texto, tokenize = "
                                      "'trigram case_sensitive 1', columnsize = 0)")
                           .arg(index)});
        for (const char* inner : SearchIndexInnerTables) {
            const QString name = index + QString::fromUtf8(inner);
            all.push_back({QStringLiteral("table"), name, name, QString()});
        }
    }
    for (const char* book : SearchedBooks) {
        const QString table = QString::fromUtf8(book);
        const QString note = QStringLiteral("INSERT INTO %1 (libro, fila) VALUES ").arg(changes);
        all.push_back({QStringLiteral("trigger"), QStringLiteral("busqueda_%1_alta").arg(table),
                       table,
                       QStringLiteral("CREATE TRIGGER busqueda_%1_alta AFTER INSERT ON %1 BEGIN "
                                      "%2('%1', NEW.rowid); END")
                           .arg(table, note)});
        // Only a new number or a new description changes what the search finds: a change of
        // currency rewrites every amount and notes nothing.
        all.push_back({QStringLiteral("trigger"), QStringLiteral("busqueda_%1_cambio").arg(table),
                       table,
                       QStringLiteral("CREATE TRIGGER busqueda_%1_cambio AFTER UPDATE ON %1 WHEN "
                                      "OLD.rowid IS NOT NEW.rowid OR OLD.nomconcep IS NOT "
                                      "NEW.nomconcep BEGIN %2('%1', OLD.rowid), ('%1', "
                                      "NEW.rowid); END")
                           .arg(table, note)});
        all.push_back({QStringLiteral("trigger"), QStringLiteral("busqueda_%1_baja").arg(table),
                       table,
                       QStringLiteral("CREATE TRIGGER busqueda_%1_baja AFTER DELETE ON %1 BEGIN "
                                      "%2('%1', OLD.rowid); END")
                           .arg(table, note)});
    }
    return all;
}

// The books whose rows are counted in the file.
const char* const CountedBooks[] = {"apuntes", "hisapun"};

std::vector<schema::BookCountObject> makeBookCountObjects() {
    std::vector<schema::BookCountObject> all;
    const QString counts = schema::BookCountTable();
    all.push_back(
        {QStringLiteral("table"), counts, counts,
         QStringLiteral("CREATE TABLE %1 (libro TEXT PRIMARY KEY, filas INTEGER NOT NULL)")
             .arg(counts)});
    for (const char* book : CountedBooks) {
        const QString table = QString::fromUtf8(book);
        all.push_back({QStringLiteral("trigger"), QStringLiteral("recuento_%1_alta").arg(table),
                       table,
                       QStringLiteral("CREATE TRIGGER recuento_%1_alta AFTER INSERT ON %1 BEGIN "
                                      "UPDATE %2 SET filas = filas + 1 WHERE libro = '%1'; END")
                           .arg(table, counts)});
        all.push_back({QStringLiteral("trigger"), QStringLiteral("recuento_%1_baja").arg(table),
                       table,
                       QStringLiteral("CREATE TRIGGER recuento_%1_baja AFTER DELETE ON %1 BEGIN "
                                      "UPDATE %2 SET filas = filas - 1 WHERE libro = '%1'; END")
                           .arg(table, counts)});
    }
    return all;
}

// Whether the object is one of the books' counts, made as the program makes it.
bool isBookCountObject(const QString& type, const QString& name, const QString& table,
                       const QString& sql) {
    for (const schema::BookCountObject& own : schema::BookCountObjects()) {
        if (own.type == type && own.name.compare(name, Qt::CaseInsensitive) == 0 &&
            own.table.compare(table, Qt::CaseInsensitive) == 0)
            return sql == own.sql;
    }
    return false;
}

// Whether the object is one of the quick search's, made as the program makes it: a trigger
// or an index of another program under the same name would run on the user's books.
bool isSearchIndexObject(const QString& type, const QString& name, const QString& table,
                         const QString& sql) {
    for (const schema::SearchIndexObject& own : schema::SearchIndexObjects()) {
        if (own.type != type || own.name.compare(name, Qt::CaseInsensitive) != 0 ||
            own.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // The inner tables are plain tables whose statement FTS5 writes.
        return own.sql.isEmpty() ? sql.startsWith(u"CREATE TABLE ") : sql == own.sql;
    }
    return false;
}

QString described(const QString& type, const QString& name) {
    if (type == u"table")
        return QStringLiteral("la tabla «%1»").arg(name);
    if (type == u"index")
        return QStringLiteral("el índice «%1»").arg(name);
    if (type == u"trigger")
        return QStringLiteral("el desencadenador «%1»").arg(name);
    if (type == u"view")
        return QStringLiteral("la vista «%1»").arg(name);
    return QStringLiteral("«%1» (%2)").arg(name, type);
}

bool sameName(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Whether the program makes that object in a file of that kind.
bool isOwn(const QString& type, const QString& name, const QString& table, const QString& sql,
           schema::SchemaOwner owner) {
    // SQLite's own tables, and the indexes it makes for keys and unique fields.
    if ((type == u"table" || type == u"index") && name.startsWith(u"sqlite_", Qt::CaseInsensitive))
        return true;
    switch (owner) {
    case schema::SchemaOwner::TablesOnly:
        return type == u"table" || type == u"index";
    case schema::SchemaOwner::Shared:
        return type == u"table" && std::any_of(std::begin(SharedTables), std::end(SharedTables),
                                               [&](const char* t) { return sameName(name, t); });
    case schema::SchemaOwner::Company:
        break;
    }
    if (isSearchIndexObject(type, name, table, sql) || isBookCountObject(type, name, table, sql))
        return true;
    if (type == u"table") {
        for (const TablePlan& plan : companyTables()) {
            if (sameName(name, plan.name))
                return true;
        }
        return std::any_of(std::begin(OtherCompanyTables), std::end(OtherCompanyTables),
                           [&](const char* t) { return sameName(name, t); });
    }
    if (type == u"index") {
        for (const auto& index : OtherCompanyIndexes) {
            if (sameName(name, index[0]) && sameName(table, index[1]))
                return true;
        }
        for (const TablePlan& plan : companyTables()) {
            for (const IndexPlan& index : plan.indexes) {
                // Index names belong to the whole file: the table's name goes first.
                const QString own =
                    QString::fromUtf8(plan.name) + u'_' + QString::fromUtf8(index.name);
                if (name.compare(own, Qt::CaseInsensitive) == 0 && sameName(table, plan.name))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

namespace schema {

bool IsAmountField(const QString& table, const QString& field) {
    static const char* const amounts[][2] = {
        {"apuntes", "importe"},        {"apuntes", "euro"},    {"hisapun", "importe"},
        {"hisapun", "euro"},           {"period", "cantidad"}, {"period", "euro"},
        {"perapun", "cantidad"},       {"perapun", "euro"},    {"Prevision", "previsto"},
        {"Prevision", "previsto_euro"}};
    return std::any_of(std::begin(amounts), std::end(amounts), [&](const auto& a) {
        return sameName(table, a[0]) && sameName(field, a[1]);
    });
}

const std::vector<SearchIndexObject>& SearchIndexObjects() {
    static const std::vector<SearchIndexObject> objects = makeSearchIndexObjects();
    return objects;
}

const std::vector<BookCountObject>& BookCountObjects() {
    static const std::vector<BookCountObject> objects = makeBookCountObjects();
    return objects;
}

QString BookCountTable() {
    return QLatin1String(BookCountPrefix) + QStringLiteral("libros");
}

QString SearchIndexTable(const QString& bookTable) {
    return QLatin1String(SearchIndexPrefix) + bookTable.toLower();
}

QString SearchChangesTable() {
    return QLatin1String(SearchIndexPrefix) + QStringLiteral("cambios");
}

bool IsSearchIndexTable(const QString& name) {
    return std::any_of(
        SearchIndexObjects().begin(), SearchIndexObjects().end(), [&](const SearchIndexObject& o) {
            return o.type == u"table" && o.name.compare(name, Qt::CaseInsensitive) == 0;
        });
}

QStringList ForeignObjects(sqlite3* db, SchemaOwner owner) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return {QStringLiteral("su lista de tablas, que no se puede leer")};
    }
    auto text = [&](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                 sqlite3_column_bytes(st, i));
    };
    QStringList foreign;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString type = text(0), name = text(1), table = text(2), sql = text(3);
        if (!isOwn(type, name, table, sql, owner))
            foreign.append(described(type, name));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        foreign.append(QStringLiteral("su lista de tablas, que no se puede leer"));
    return foreign;
}

QString ForeignObjectsProblem(const QStringList& objects) {
    return QStringLiteral("tiene lo que Hacendo no crea y no acepta en sus archivos: %1")
        .arg(objects.join(QStringLiteral(", ")));
}

void CreateCompanyTables(Database& db, const money::Currency& currency) {
    for (const TablePlan& plan : companyTables()) {
        TableDef def = table(db, QString::fromUtf8(plan.name), plan.fields, plan.primary);
        for (const IndexPlan& index : plan.indexes) {
            IndexDef extra = def.CreateIndex(QString::fromUtf8(index.name));
            extra.fields = index.fields;
            def.AppendIndex(extra);
        }
        db.AppendTableDef(def);
    }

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

const std::vector<TableLayout>& CompanyTables() {
    static const std::vector<TableLayout> layouts = [] {
        std::vector<TableLayout> all;
        for (const TablePlan& plan : companyTables()) {
            TableLayout layout{QString::fromUtf8(plan.name), {}, plan.upgradeAdds};
            for (const FieldPlan& f : plan.fields)
                layout.fields.append(QString::fromUtf8(f.name));
            all.push_back(std::move(layout));
        }
        return all;
    }();
    return layouts;
}

} // namespace schema

QString CompanyFileName(int code) {
    if (code == 1)
        return QStringLiteral("Dinerix.mdb");
    return QStringLiteral("emp") + regional::Format(code, u"####") + QStringLiteral(".mdb");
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
