/*
 * Checks that a fresh company file, changed by a few SQL statements, is judged as each Layout
 * expects by CheckCompanyFile. Every layout case runs its statements on a new file in a temporary
 * folder. The check's problems list must then be empty, or hold exactly one message containing the
 * expected phrase, and cannotSave must stay empty. Further tests go through OpenCompanyFile: an
 * older journal without path gains the field, while a missing table or a trigger makes it throw an
 * EngineError naming the file and what is wrong. A file refused for its trigger is left exactly as
 * it was.
 */
#include "TempFolder.h"

#include "data/CompanyFile.h"
#include "data/DataFolder.h"
#include "data/Database.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::data;

namespace {

// A change to a fresh company file, and what the check must make of it.
struct Layout {
    // Case name, printed by PrintTo and used by the instantiation to name each test, so it must
    // hold only letters, digits and underscores.
    const char* name;
    // SQL run in order on the fresh file before the check; an empty list checks the file as
    // created.
    QStringList statements;
    // How the file is checked: the same missing hisapun.path is accepted with Template but
    // reported with Open, as two of the cases below show.
    CompanyFileUse use;
    const char* problem; // nullptr: the file is usable
};

// gtest calls this to print a Layout in failure output, so a failing case shows its name instead
// of its raw bytes.
void PrintTo(const Layout& c, std::ostream* out) {
    *out << c.name;
}

// The journal rebuilt with the same fields in another order.
const QStringList reorderedJournal = {
    QStringLiteral("CREATE TABLE nuevo (fecha DATE, apunte INTEGER PRIMARY KEY, concepto "
                   "VARCHAR(5), nomconcep VARCHAR(30), importe DOUBLE, euro DOUBLE, deb_hab "
                   "VARCHAR(1), path VARCHAR(255))"),
    QStringLiteral("DROP TABLE apuntes"),
    QStringLiteral("ALTER TABLE nuevo RENAME TO apuntes"),
};

// Passing cases show what the check tolerates: a field added at the end, field names in other
// letter case, and the handheld tables mobapun and mobapun_pasados (the latter with untyped
// columns). Failing cases show what it reports: journal fields in another order, a missing field
// when opened, and any trigger, view, table or index it does not know.
const Layout layouts[] = {
    {"AsWritten", {}, CompanyFileUse::Open, nullptr},
    {"FieldsInAnotherOrder", reorderedJournal, CompanyFileUse::Open, "otro orden"},
    {"AFieldAddedAtTheEnd",
     {QStringLiteral("ALTER TABLE Conceptos ADD COLUMN notas VARCHAR(20)")},
     CompanyFileUse::Open,
     nullptr},
    {"WithTheHandheldTable",
     {QStringLiteral("CREATE TABLE mobapun (apunte INTEGER, fecha DATE)")},
     CompanyFileUse::Open,
     nullptr},
    {"TemplateWithoutTheDocumentField",
     {QStringLiteral("ALTER TABLE hisapun DROP COLUMN path")},
     CompanyFileUse::Template,
     nullptr},
    {"OpenedWithoutTheDocumentField",
     {QStringLiteral("ALTER TABLE hisapun DROP COLUMN path")},
     CompanyFileUse::Open,
     "«path»"},
    {"FieldNamesInOtherLetters",
     {QStringLiteral("ALTER TABLE CONFIG RENAME COLUMN moneda TO MONEDA")},
     CompanyFileUse::Open,
     nullptr},
    {"ATriggerThatEmptiesTheHistory",
     {QStringLiteral("CREATE TRIGGER borra_historia AFTER INSERT ON apuntes BEGIN DELETE FROM "
                     "hisapun; UPDATE CONFIG SET cambio = 1; END")},
     CompanyFileUse::Open,
     "el desencadenador «borra_historia»"},
    {"AViewInTheTemplate",
     {QStringLiteral("CREATE VIEW resumen AS SELECT * FROM apuntes")},
     CompanyFileUse::Template,
     "la vista «resumen»"},
    {"ATableOfAnotherProgram",
     {QStringLiteral("CREATE TABLE notas (texto TEXT)")},
     CompanyFileUse::Open,
     "la tabla «notas»"},
    {"AnIndexOfAnotherProgram",
     {QStringLiteral("CREATE INDEX por_texto ON apuntes (nomconcep)")},
     CompanyFileUse::Open,
     "el índice «por_texto»"},
    {"TheHandheldMemory",
     {QStringLiteral("CREATE TABLE mobapun_pasados (apunte, fecha, concepto, descripcion, "
                     "importe, tipo, diario)")},
     CompanyFileUse::Open,
     nullptr},
};

class CompanyFileLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(CompanyFileLayouts, AreCheckedFieldByField) {
    test::TempFolder folder;
    auto db = Database::OpenDatabase(folder.file(CompanyOneFile));
    // Statements run on the same connection the check then reads, so the check sees the changed
    // schema.
    for (const QString& statement : GetParam().statements)
        db->Execute(statement);
    const CompanyFileCheck check = CheckCompanyFile(*db, GetParam().use);
    if (!GetParam().problem) {
        EXPECT_TRUE(check.usable()) << check.problems.join(u'\n').toStdString();
    } else {
        // ASSERT stops here, so problems[0] is never read from an empty list; a size of exactly 1
        // also proves nothing else was reported alongside the expected problem.
        ASSERT_EQ(check.problems.size(), 1) << check.problems.join(u'\n').toStdString();
        EXPECT_TRUE(check.problems[0].contains(QString::fromUtf8(GetParam().problem)))
            << check.problems[0].toStdString();
    }
    // cannotSave must be empty in every case, including the cases that report a problem.
    EXPECT_TRUE(check.cannotSave.isEmpty()) << check.cannotSave.toStdString();
}

// Names each instance by Layout::name, e.g.
// CompanyFile/CompanyFileLayouts.AreCheckedFieldByField/AsWritten.
INSTANTIATE_TEST_SUITE_P(CompanyFile, CompanyFileLayouts, ::testing::ValuesIn(layouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompanyFile, AnOlderLayoutIsBroughtUpToDateWhenOpened) {
    test::TempFolder folder;
    const QString path = folder.file(CompanyOneFile);
    // The connection returned here is a temporary that is gone after this statement, before
    // OpenCompanyFile opens the same file.
    Database::OpenDatabase(path)->Execute(QStringLiteral("ALTER TABLE apuntes DROP COLUMN path"));
    // Seeded with non-empty text, so an empty value afterwards proves OpenCompanyFile wrote to it.
    QString cannotSave = QStringLiteral("sin mirar");
    auto db = OpenCompanyFile(path, &cannotSave);
    EXPECT_TRUE(cannotSave.isEmpty());
    // Fields throws EngineError for an unknown field, so no throw means path is back in apuntes.
    EXPECT_NO_THROW(db->TableDefs(QStringLiteral("apuntes")).Fields(QStringLiteral("path")));
}

TEST(CompanyFile, AFileThatCannotBeUsedIsNamedWithWhatItLacks) {
    test::TempFolder folder;
    const QString path = folder.file(CompanyOneFile);
    // Dropping period makes the file unusable; the error must name both the path and «period».
    Database::OpenDatabase(path)->Execute(QStringLiteral("DROP TABLE period"));
    try {
        OpenCompanyFile(path, nullptr);
        FAIL() << "opened";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(u"«period»")) << e.text().toStdString();
    }
}

TEST(CompanyFile, AFileWithATriggerIsRefusedBeforeAnythingInItRunsOrChanges) {
    test::TempFolder folder;
    const QString path = folder.file(CompanyOneFile);
    {
        // Both changes would show if opening ran anything: path would be added back to apuntes,
        // and an update of CONFIG would fire the trigger and empty hisapun.
        auto db = Database::OpenDatabase(path);
        db->Execute(QStringLiteral("ALTER TABLE apuntes DROP COLUMN path"));
        db->Execute(QStringLiteral("INSERT INTO hisapun VALUES (1, '2004-01-01', 'LUZ', 'Luz', "
                                   "100, 0.6, 'G', '')"));
        db->Execute(QStringLiteral("CREATE TRIGGER borra_historia AFTER UPDATE ON CONFIG BEGIN "
                                   "DELETE FROM hisapun; END"));
    }
    try {
        OpenCompanyFile(path, nullptr);
        FAIL() << "opened";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(u"«borra_historia»")) << e.text().toStdString();
    }
    // A plain connection sees path still missing and the single history row still present, so the
    // refusal came before any layout update or trigger.
    auto db = Database::OpenDatabase(path);
    EXPECT_THROW(db->TableDefs(QStringLiteral("apuntes")).Fields(QStringLiteral("path")),
                 EngineError);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM hisapun")).Fields(0).Integer(),
              1);
}

// SQLite reports 0 for trusted_schema when functions with side effects may not run from schema
// objects such as triggers and views; every fresh connection must have it off.
TEST(CompanyFile, EveryConnectionDistrustsWhatAFileCarriesInItsSchema) {
    test::TempFolder folder;
    auto db = Database::OpenDatabase(folder.file(CompanyOneFile));
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("PRAGMA trusted_schema")).Fields(0).Integer(), 0);
}

} // namespace
