/*
 * Tests how a data folder is prepared on first start, the field layout of the company, template
 * and shared files, the upgrade steps that add the users table and the path field, and how company
 * files are named. Most tests use test::TempFolder, whose folder already holds the data files that
 * the tests open and alter. The first FirstStart test starts instead from a folder that does not
 * exist, so PrepareDataFolder has to create every file. The upgrade tests check that a step adds
 * only what is missing and leaves existing tables and fields as they are.
 */
#include "TempFolder.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/Upgrades.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::data;

namespace {

// Field names in the order TableDefs reports them. The tests compare whole lists, so order counts.
QStringList fieldNames(Database& db, const QString& table) {
    QStringList names;
    for (const FieldDef& f : db.TableDefs(table).Fields())
        names.append(f.name);
    return names;
}

TEST(FirstStart, AnEmptyFolderGetsEveryFile) {
    QTemporaryDir dir;
    // A path inside the temporary directory that does not exist yet.
    const QString folder = dir.filePath(QStringLiteral("nueva"));
    const FolderCheck check = PrepareDataFolder(folder);
    ASSERT_TRUE(check.ready);
    EXPECT_TRUE(check.firstStart);
    // All four files must be created.
    for (const QString& f : {CompanyOneFile, SharedFile, TemplateFile, HelpFile})
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(f)).isFile()) << f.toStdString();

    auto company = Database::OpenDatabase(QDir(folder).filePath(CompanyOneFile));
    // The currency is read back from the newly created company file.
    const money::Currency c = LoadCurrency(*company);
    EXPECT_EQ(c.WorkingCurrency, u"E");
    EXPECT_EQ(c.EuroRate, 166.386);
    auto shared = Database::OpenDatabase(QDir(folder).filePath(SharedFile));
    // The shared file lists exactly one company, with code 1.
    Recordset companies = shared->OpenRecordset(QStringLiteral("EMPRESAS"), RecordsetType::Dynaset);
    EXPECT_EQ(companies.RecordCount(), 1);
    EXPECT_EQ(companies.Fields(0).Integer(), 1);

    QFile help(QDir(folder).filePath(HelpFile));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(help.readAll()).contains(u"Conceptos"));

    // A second call on the filled folder is ready and is no longer a first start.
    EXPECT_TRUE(PrepareDataFolder(folder).ready);
    EXPECT_FALSE(PrepareDataFolder(folder).firstStart);
}

TEST(FirstStart, AFolderWithSomeFilesMissingIsLeftAlone) {
    test::TempFolder folder;
    QFile::remove(folder.file(SharedFile));
    QFile::remove(folder.file(HelpFile));
    // The listing is taken first to show that PrepareDataFolder creates nothing when only some
    // files are missing.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files);
    const FolderCheck check = PrepareDataFolder(folder.path());
    EXPECT_FALSE(check.ready);
    // The message names each missing file and the folder, but not the company file that is
    // present.
    EXPECT_TRUE(check.message.contains(SharedFile));
    EXPECT_TRUE(check.message.contains(HelpFile));
    EXPECT_FALSE(check.message.contains(CompanyOneFile));
    EXPECT_TRUE(check.message.contains(folder.path()));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), before);
}

TEST(Schema, EveryTableKeepsItsFieldOrder) {
    test::TempFolder folder;
    auto company = Database::OpenDatabase(folder.file(CompanyOneFile));
    const std::pair<const char*, QStringList> tables[] = {
        {"CONFIG", {"moneda", "cambio"}},
        {"Conceptos", {"Codigo", "Descripcion"}},
        {"apuntes",
         {"apunte", "fecha", "concepto", "nomconcep", "importe", "euro", "deb_hab", "path"}},
        {"hisapun",
         {"apunte", "fecha", "concepto", "nomconcep", "importe", "euro", "deb_hab", "path"}},
        {"period",
         {"codigo", "Fecha_ini", "Pagos", "Concep", "Descri", "tipo", "cantidad", "ingas", "euro"}},
        {"perapun", {"codigo", "numero", "fecha", "Concep", "Descri", "cantidad", "ingas", "euro"}},
        {"Prevision", {"ano", "mes", "previsto", "previsto_euro"}},
    };
    for (const auto& [table, fields] : tables)
        EXPECT_EQ(fieldNames(*company, QString::fromLatin1(table)), fields) << table;
    // The company file has no tables beyond the seven listed.
    EXPECT_EQ(company->TableDefs().size(), std::size(tables));
    EXPECT_TRUE(company->TableDefs(QStringLiteral("apuntes"))
                    .Fields(QStringLiteral("path"))
                    .allowZeroLength);
    EXPECT_EQ(company->TableDefs(QStringLiteral("Conceptos")).Fields(QStringLiteral("Codigo")).size,
              5);

    // The template file has the same layout as the company file.
    auto base = Database::OpenDatabase(folder.file(TemplateFile));
    for (const auto& [table, fields] : tables)
        EXPECT_EQ(fieldNames(*base, QString::fromLatin1(table)), fields) << table;

    auto shared = Database::OpenDatabase(folder.file(SharedFile));
    EXPECT_EQ(fieldNames(*shared, QStringLiteral("EMPRESAS")), QStringList({"codigo", "nombre"}));
    // usuarios is expected only after CreateUsersTable has run.
    data::CreateUsersTable(*shared);
    EXPECT_EQ(fieldNames(*shared, QStringLiteral("usuarios")),
              QStringList({"usuario", "contraseña"}));
}

// A shared file as an older version left it: companies only.
class Upgrades : public ::testing::Test {
protected:
    test::TempFolder folder;
};

// The test runs CreateUsersTable on the file in TempFolder and then checks the key, field sizes,
// password mask, emptiness and uniqueness of the new table.
TEST_F(Upgrades, TheSharedFileGainsTheUsersTableWithItsKeyAndMask) {
    auto shared = Database::OpenDatabase(folder.file(SharedFile));
    data::CreateUsersTable(*shared);
    const TableDef users = shared->TableDefs(QStringLiteral("usuarios"));
    ASSERT_EQ(users.Indexes().size(), 1u);
    EXPECT_EQ(users.Indexes()[0].name, u"i_usuario");
    EXPECT_TRUE(users.Indexes()[0].primary);
    EXPECT_TRUE(users.Indexes()[0].unique);
    EXPECT_EQ(users.Indexes()[0].fields, QStringList{"usuario"});
    EXPECT_EQ(users.Fields(QStringLiteral("contraseña")).Property(QStringLiteral("InputMask")),
              u"Password");
    EXPECT_EQ(users.Fields(QStringLiteral("usuario")).size, 10);
    EXPECT_GE(users.Fields(QStringLiteral("contraseña")).size, 128);
    // The new table starts empty.
    EXPECT_EQ(shared->OpenRecordset(QStringLiteral("Select * from usuarios")).RecordCount(), 0);

    Recordset rs = shared->OpenRecordset(QStringLiteral("usuarios"), RecordsetType::Dynaset);
    rs.AddNew();
    rs.Fields(0).SetValue(QStringLiteral("ana"));
    rs.Update();
    rs.AddNew();
    rs.Fields(0).SetValue(QStringLiteral("ana"));
    // A second "ana" breaks the unique key, so Update throws EngineError.
    EXPECT_THROW(rs.Update(), EngineError);
}

TEST_F(Upgrades, AnExistingUsersTableIsNotTouched) {
    auto shared = Database::OpenDatabase(folder.file(SharedFile));
    // Creates a users table by hand, with no index and a 10-character password field, so the test
    // can check that CreateUsersTable leaves an existing one as it finds it.
    TableDef users = shared->CreateTableDef(QStringLiteral("usuarios"));
    users.AppendField(users.CreateField(QStringLiteral("usuario"), dbText, 10));
    users.AppendField(users.CreateField(QStringLiteral("contraseña"), dbText, 10));
    shared->AppendTableDef(users);
    shared->Execute(QStringLiteral("INSERT INTO usuarios VALUES ('ana', '')"));
    data::CreateUsersTable(*shared);
    const TableDef after = shared->TableDefs(QStringLiteral("usuarios"));
    EXPECT_TRUE(after.Indexes().empty());
    EXPECT_EQ(after.Fields(QStringLiteral("contraseña")).size, 10);
    EXPECT_EQ(shared->OpenRecordset(QStringLiteral("usuarios")).RecordCount(), 1);
}

TEST_F(Upgrades, APathFieldIsAddedOnlyWhereItIsMissing) {
    // hisapun as the previous layout had it: fields 0 to 6.
    {
        auto company = Database::OpenDatabase(folder.file(CompanyOneFile));
        company->Execute(QStringLiteral(
            "INSERT INTO hisapun VALUES (1, '2003-01-01', 'X', 'viejo', 1, 1, 'I', NULL)"));
        company->Execute(QStringLiteral("ALTER TABLE hisapun DROP COLUMN path"));
    }
    auto company = Database::OpenDatabase(folder.file(CompanyOneFile));
    // Seven fields after the drop, with path gone.
    EXPECT_EQ(fieldNames(*company, QStringLiteral("hisapun")).size(), 7);
    const QString apuntesBefore = fieldNames(*company, QStringLiteral("apuntes")).join(u',');

    data::AddPathFieldApuntes(*company);
    data::AddPathFieldHisapun(*company);

    // apuntes already had path, so its fields stay as they were.
    EXPECT_EQ(fieldNames(*company, QStringLiteral("apuntes")).join(u','), apuntesBefore);
    EXPECT_EQ(fieldNames(*company, QStringLiteral("hisapun")).last(), u"path");
    EXPECT_TRUE(company->TableDefs(QStringLiteral("hisapun"))
                    .Fields(QStringLiteral("path"))
                    .allowZeroLength);
    Recordset old = company->OpenRecordset(QStringLiteral("hisapun"), RecordsetType::Dynaset);
    // The old row reads NULL in the new field. Storing an empty string must succeed because the
    // field allows zero length.
    EXPECT_TRUE(old.Fields(7).IsNull());
    old.Edit();
    old.Fields(7).SetValue(QString());
    old.Update();

    data::AddPathFieldHisapun(*company); // a second run changes nothing
    EXPECT_EQ(fieldNames(*company, QStringLiteral("hisapun")).size(), 8);
}

TEST(CompanyFiles, AreNamedByCode) {
    // Company 1 has its own file name, and the others follow emp<code>.mdb.
    EXPECT_EQ(CompanyFileName(1), u"Dinerix.mdb");
    EXPECT_EQ(CompanyFileName(2), u"emp2.mdb");
    EXPECT_EQ(CompanyFileName(15), u"emp15.mdb");
}

} // namespace
