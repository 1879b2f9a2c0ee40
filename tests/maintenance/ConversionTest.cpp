/*
 * Checks the conversion of a version 1.5 company file into the open company, run either from the
 * form_conver window's button or called directly. makeVersionOneFile writes such a file with rows
 * in every table. The fixture reads each table back as text rows, field by field, so a snapshot of
 * the whole company can be compared before and after. The tests cover the euro amounts added to
 * each row, a second run, a missing or differently cased file, and an empty history. They also
 * cover failures halfway and a zero rate that must change nothing, refused triggers and views, and
 * amounts kept as text under each system language.
 */
#include "MaintenanceFixture.h"
#include "SystemLocale.h"
#include "WindowFixture.h"

#include "data/Database.h"
#include "data/EngineError.h"
#include "maintenance/Conversion.h"
#include "shell/WindowRegistry.h"

#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::maintenance;

namespace {

// A version 1.5 file: the tables of today without euro amounts and without the document field.
void makeVersionOneFile(const QString& path, bool withHistory = true) {
    // Writes the six tables in their old layout, with two concepts, two journal entries, one
    // periodic record, one periodic entry and one forecast.
    auto db = data::Database::CreateDatabase(path);
    data::Connection& c = *db->connection();
    for (const char* sql : {
             "CREATE TABLE Conceptos (Codigo TEXT(5), Descripcion TEXT(30))",
             "CREATE TABLE apuntes (apunte INTEGER, fecha DATE, concepto TEXT(5), nomconcep "
             "TEXT(30), importe DOUBLE, deb_hab TEXT(1))",
             "CREATE TABLE hisapun (apunte INTEGER, fecha DATE, concepto TEXT(5), nomconcep "
             "TEXT(30), importe DOUBLE, deb_hab TEXT(1))",
             "CREATE TABLE period (codigo INTEGER, Fecha_ini DATE, Pagos INTEGER, Concep TEXT(5), "
             "Descri TEXT(30), tipo TEXT(15), cantidad DOUBLE, ingas TEXT(1))",
             "CREATE TABLE perapun (codigo INTEGER, numero INTEGER, fecha DATE, Concep TEXT(5), "
             "Descri TEXT(30), cantidad DOUBLE, ingas TEXT(1))",
             "CREATE TABLE Prevision (ano INTEGER, mes INTEGER, previsto DOUBLE)",
             "INSERT INTO Conceptos VALUES ('LUZ', 'Luz'), ('NOM', 'Nómina')",
             "INSERT INTO apuntes VALUES (4, '2001-03-05', 'LUZ', 'Recibo luz', 1000, 'G'), "
             "(5, '2001-03-31', 'NOM', 'Nómina marzo', 250000, 'I')",
             "INSERT INTO period VALUES (1, '2001-01-10', 12, 'LUZ', 'Luz', 'Mensual', 1000, 'G')",
             "INSERT INTO perapun VALUES (1, 7, '2001-07-10', 'LUZ', 'Luz', 1000, 'G')",
             "INSERT INTO Prevision VALUES (2001, 1, 166386)",
         })
        c.exec(QString::fromUtf8(sql));
    // Without withHistory, the hisapun table exists but stays empty.
    if (withHistory)
        c.exec(QStringLiteral("INSERT INTO hisapun VALUES (2, '2000-12-01', 'LUZ', 'Luz "
                              "diciembre', 500, 'G')"));
}

class Conversion : public test::WindowFixture {
protected:
    data::Database& db() { return state.company->db(); }
    QString source() const { return folder.file(VersionOneFile); }
    // Returns one string per row, with fields as Text() writes them, joined by |; dates come out
    // as day/month/year and decimals with a comma.
    QStringList rows(const QString& sql) {
        QStringList out;
        for (data::Recordset rs = db().OpenRecordset(sql); !rs.Eof(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.FieldCount(); ++i)
                fields.append(rs.Fields(i).Text());
            out.append(fields.join(u'|'));
        }
        return out;
    }
    // Joins the rows of all six tables into a snapshot that must be the same before and after a
    // failed conversion.
    QStringList everything() {
        QStringList all;
        for (const char* table :
             {"Conceptos", "apuntes", "hisapun", "period", "perapun", "Prevision"})
            all += rows(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        return all;
    }
    // Runs the window's "Convertir" and returns what it said.
    QStringList convertInWindow() {
        // Earlier messages are cleared so only this run's are returned; an empty list means the
        // conversion said nothing.
        messages.clear();
        EXPECT_TRUE(shell::RunCommand(u"form_conver", env));
        QWidget* window = workspace->find(u"form_conver");
        EXPECT_NE(window, nullptr);
        if (window) {
            // Clicking SSCommand1 runs the conversion, and the window must close afterwards in
            // every test, whether the conversion succeeded or failed.
            test::click(window->findChild<QPushButton*>(QStringLiteral("SSCommand1")));
            EXPECT_EQ(workspace->find(u"form_conver"), nullptr) << "the window closes";
        }
        return messages.texts();
    }
};

TEST_F(Conversion, EveryRowArrivesWithItsEuroAmount) {
    makeVersionOneFile(source());
    EXPECT_EQ(convertInWindow(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Conceptos")),
              (QStringList{"LUZ|Luz", "NOM|Nómina"}));
    // Each converted row gains its euro amount as a new field: 1000 becomes 6,01 and 250000
    // becomes 1502,53; journal and history rows also end in an empty field.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM apuntes")),
              (QStringList{"4|05/03/2001|LUZ|Recibo luz|1000|6,01|G|",
                           "5|31/03/2001|NOM|Nómina marzo|250000|1502,53|I|"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM hisapun")),
              QStringList{"2|01/12/2000|LUZ|Luz diciembre|500|3,01|G|"});
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM period")),
              QStringList{"1|10/01/2001|12|LUZ|Luz|Mensual|1000|G|6,01"});
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM perapun")),
              QStringList{"1|7|10/07/2001|LUZ|Luz|1000|G|6,01"});
    // The forecast's 166386 arrives with 1000 beside it.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Prevision")), QStringList{"2001|1|166386|1000"});
}

// Converting again into the company already converted must fail with one message and leave every
// table as the first run made it.
TEST_F(Conversion, ASecondRunFailsAndLeavesTheFirstIntact) {
    makeVersionOneFile(source());
    convertInWindow();
    const QStringList first = everything();
    const QStringList said = convertInWindow();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(u"No se puede concluir la conversión\n\n"))
        << said[0].toStdString();
    EXPECT_EQ(everything(), first);
}

// With no source file, the window names the file it looked for and no table changes.
TEST_F(Conversion, WithoutTheFileNothingChanges) {
    const QStringList before = everything();
    EXPECT_EQ(convertInWindow(), QStringList{"No se encuentra la Base de Datos Hac2.mdb"});
    EXPECT_EQ(everything(), before);
}

TEST_F(Conversion, AnEmptyHistoryLetsTheOtherTablesThrough) {
    makeVersionOneFile(source(), false);
    EXPECT_EQ(convertInWindow(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT apunte FROM apuntes")), (QStringList{"4", "5"}));
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM hisapun")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Prevision")), QStringList{"1"});
}

// A source that fails halfway, and a rate that cannot convert, change nothing at all.
TEST_F(Conversion, AFailureHalfwayChangesNothing) {
    makeVersionOneFile(source());
    {
        // Dropping perapun makes the source fail partway; the message must name that table, and no
        // table may change.
        auto old = data::Database::OpenDatabase(source());
        old->connection()->exec(QStringLiteral("DROP TABLE perapun"));
    }
    const QStringList before = everything();
    const QStringList said = convertInWindow();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(u"perapun")) << said[0].toStdString();
    EXPECT_EQ(everything(), before);

    makeVersionOneFile(folder.file(QStringLiteral("otro.mdb")));
    try {
        // Called directly with a rate of 0, the conversion must throw and leave every table as it
        // was.
        ConvertVersionOneData(db(), folder.file(QStringLiteral("otro.mdb")), 0);
        ADD_FAILURE() << "a rate of 0 converted";
    } catch (const data::EngineError& e) {
        EXPECT_TRUE(e.text().contains(u"mayor que 0")) << e.text().toStdString();
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(Conversion, TheFileIsFoundWhateverTheLetterCaseOfItsName) {
    makeVersionOneFile(folder.file(QStringLiteral("HAC2.MDB")));
    // FindVersionOneFile returns the name as it is on disk, here in upper case.
    EXPECT_EQ(FindVersionOneFile(folder.path()), folder.file(QStringLiteral("HAC2.MDB")));
    EXPECT_EQ(convertInWindow(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM apuntes")), QStringList{"2"});
}

// The version 1.5 file comes from outside: one carrying a trigger or a view is refused, naming
// them, before a row of it is read.
TEST_F(Conversion, AFileWithATriggerOrAViewIsRefusedNamingThem) {
    makeVersionOneFile(source());
    {
        auto old = data::Database::OpenDatabase(source());
        // The trigger would empty apuntes on each insert into Conceptos; the error must name both
        // the trigger and the view.
        old->connection()->exec(QStringLiteral(
            "CREATE TRIGGER vacia AFTER INSERT ON Conceptos BEGIN DELETE FROM apuntes; END"));
        old->connection()->exec(QStringLiteral("CREATE VIEW resumen AS SELECT * FROM apuntes"));
    }
    const QStringList before = everything();
    const QStringList said = convertInWindow();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(u"el desencadenador «vacia»")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(u"la vista «resumen»")) << said[0].toStdString();
    EXPECT_EQ(everything(), before);
}

} // namespace

namespace {

class ConversionOnSystem : public Conversion,
                           public ::testing::WithParamInterface<test::SystemLanguage> {
protected:
    // Reads the first field of the first row as a number.
    double number(const QString& sql) { return db().OpenRecordset(sql).Fields(0).Number(); }
};

// Amounts an old file keeps as text, written the system's way, arrive whole with their euros,
// whatever the C library's locale.
TEST_P(ConversionOnSystem, AmountsKeptAsTextArriveWhole) {
    const test::SystemLanguage& system = GetParam();
    // The system language is set for as long as under lives.
    test::UnderSystemLanguage under(system);
    makeVersionOneFile(source());
    {
        auto old = data::Database::OpenDatabase(source());
        // The amounts are kept as text written the system's way; they must arrive as 1500.5 with
        // 9.02 euros and as 2000.25 with 12.02 euros.
        old->connection()->exec(QStringLiteral("UPDATE apuntes SET importe = ? WHERE apunte = 5"),
                                {test::AsWrittenOn(system, QStringLiteral("1.500,50"))});
        old->connection()->exec(QStringLiteral("UPDATE perapun SET cantidad = ?"),
                                {test::AsWrittenOn(system, QStringLiteral("2.000,25"))});
    }
    EXPECT_EQ(convertInWindow(), QStringList());
    EXPECT_EQ(number(QStringLiteral("SELECT importe FROM apuntes WHERE apunte = 5")), 1500.5);
    EXPECT_EQ(number(QStringLiteral("SELECT euro FROM apuntes WHERE apunte = 5")), 9.02);
    EXPECT_EQ(number(QStringLiteral("SELECT cantidad FROM perapun")), 2000.25);
    EXPECT_EQ(number(QStringLiteral("SELECT euro FROM perapun")), 12.02);
}

// Text that is no amount stops the conversion, naming it, and changes nothing.
TEST_F(Conversion, AnAmountThatIsNoNumberStopsTheConversion) {
    makeVersionOneFile(source());
    {
        auto old = data::Database::OpenDatabase(source());
        // mil is text that is no number; the message must quote it and name apunte 4.
        old->connection()->exec(
            QStringLiteral("UPDATE apuntes SET importe = 'mil' WHERE apunte = 4"));
    }
    const QStringList before = everything();
    const QStringList said = convertInWindow();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(u"«mil»")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(u"apunte 4")) << said[0].toStdString();
    EXPECT_EQ(everything(), before);
}

// Runs the text-amount test once for each system language, naming each run with NameOfSystem.
INSTANTIATE_TEST_SUITE_P(Systems, ConversionOnSystem, ::testing::ValuesIn(test::SystemLanguages),
                         test::NameOfSystem());

} // namespace
