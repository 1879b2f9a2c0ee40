/*
 * Tests the handheld link. DeviceFilePath places a handheld path inside a device folder and
 * refuses paths that lead out of it. TableList reads a list of table names, each ended by "..".
 * DEVICETODESKTOP and DESKTOPTODEVICE copy the listed tables between company 1 of a temporary data
 * folder and the handheld's file, each returning a result code. Transfer cases start with two
 * mobapun records on the handheld, then check row counts on both sides, the code for each way of
 * failing, and that a handheld table definition or trigger does not carry over to the desktop.
 */
#include "HandheldFixture.h"
#include "PinnedSettings.h"
#include "TempFolder.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "handheld/DeviceLink.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::handheld;

namespace {

struct PathCase {
    const char* name;
    const char* handheld;
    const char* under; // the file under the device folder; null: refused
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// Backslashes and forward slashes both separate folders and "." parts are dropped. A ".." that
// climbs above the device folder is refused even after going down first, as in \Datos\..\..; an
// empty path or one of separators only names no file.
const PathCase PathCases[] = {
    {"HandheldPath", "\\Archivos de Programa\\Hacendo Mobile\\Dinerix.cdb",
     "Archivos de Programa/Hacendo Mobile/Dinerix.cdb"},
    {"ForwardSlashes", "/Mis Documentos/datos.cdb", "Mis Documentos/datos.cdb"},
    {"CurrentFolderParts", "\\.\\Datos\\.\\a.cdb", "Datos/a.cdb"},
    {"ClimbingOut", "\\..\\..\\etc\\passwd", nullptr},
    {"ClimbingOutHalfway", "\\Datos\\..\\..\\fuera.cdb", nullptr},
    {"Empty", "", nullptr},
    {"OnlySeparators", "\\\\", nullptr},
};

class DevicePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(DevicePath, StaysInsideTheDeviceFolder) {
    QTemporaryDir device;
    const PathCase& c = GetParam();
    const std::optional<QString> path =
        DeviceFilePath(device.path(), QString::fromUtf8(c.handheld));
    // A refused path must give no value, and a failure prints the path that was let through.
    if (!c.under) {
        EXPECT_FALSE(path.has_value()) << path.value_or(QString()).toStdString();
        return;
    }
    ASSERT_TRUE(path.has_value());
    // Accepted paths must equal QDir::filePath on the device folder, which joins with forward
    // slashes.
    EXPECT_EQ(*path, QDir(device.path()).filePath(QString::fromUtf8(c.under)));
}

INSTANTIATE_TEST_SUITE_P(DeviceLink, DevicePath, ::testing::ValuesIn(PathCases),
                         test::NameOfCase());

TEST(DevicePathLink, ALinkLeadingOutOfTheDeviceIsRefused) {
    QTemporaryDir device, outside;
    // fuera is a symbolic link to a folder outside, so a path that stays inside by its text leads
    // out on disk, and it is refused.
    ASSERT_TRUE(QFile::link(outside.path(), QDir(device.path()).filePath(QStringLiteral("fuera"))));
    EXPECT_FALSE(DeviceFilePath(device.path(), QStringLiteral("\\fuera\\datos.cdb")).has_value());
}

TEST(TableLists, NameTablesWithEmptyFieldLists) {
    EXPECT_EQ(TableList(QStringLiteral("mobapun..")), QStringList{"mobapun"});
    EXPECT_EQ(TableList(QStringLiteral("mobapun..conceptos..")),
              (QStringList{"mobapun", "conceptos"}));
    // Each name must end in "..", so a missing ending, a single dot, a field list, dots alone and
    // a trailing unended name are all refused.
    for (const char* bad : {"", "mobapun", "mobapun.", "mobapun.apunte,fecha.", "....", "a..b"})
        EXPECT_FALSE(TableList(QString::fromLatin1(bad)).has_value()) << bad;
}

// The two routines between a data folder's company 1 and a handheld.
class Transfer : public ::testing::Test {
protected:
    Transfer() {
        handheld.record(7, QStringLiteral("2004-03-05"), QStringLiteral("LUZ"),
                        QStringLiteral("Luz"), 45.5, QStringLiteral("G"));
        handheld.record(3, QStringLiteral("2004-03-01"), QStringLiteral("NOM"),
                        QStringLiteral("Nómina"), 1234.5, QStringLiteral("I"));
    }
    QString desktop() const { return data.file(data::CompanyOneFile); }
    // The third argument is always 0 here, and the default overwrite of -1 replaces a table
    // already on the desktop.
    int down(const QString& tables = QStringLiteral("mobapun.."), int overwrite = -1,
             const QString& path = test::HandheldPath) {
        return DEVICETODESKTOP(desktop(), tables, 0, overwrite, path);
    }
    // The desktop file is opened anew for each count, so the count reads what the transfer wrote
    // to disk.
    qint64 desktopCount(const QString& table) {
        auto db = data::Database::OpenDatabase(desktop());
        return db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))
            .Fields(0)
            .Integer();
    }

    test::TempFolder data;
    test::Handheld handheld;
};

TEST_F(Transfer, BringsTheHandheldTableOverAndReplacesItNextTime) {
    ASSERT_EQ(down(), DeviceOk);
    EXPECT_EQ(desktopCount(QStringLiteral("mobapun")), 2);
    handheld.record(9, QStringLiteral("2004-03-09"), QStringLiteral("LUZ"), QStringLiteral("Luz"),
                    1, QStringLiteral("G"));
    ASSERT_EQ(down(), DeviceOk);
    // Three rows, not five, so the second transfer replaced the desktop table rather than adding
    // to it.
    EXPECT_EQ(desktopCount(QStringLiteral("mobapun")), 3);
    // Without overwriting, a table that is there already is left alone.
    EXPECT_EQ(down(QStringLiteral("mobapun.."), 0), TableExists);
    EXPECT_EQ(desktopCount(QStringLiteral("mobapun")), 3);
}

TEST_F(Transfer, SendsTablesToTheHandheldAllOrNothing) {
    {
        auto db = data::Database::OpenDatabase(desktop());
        db->Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
    }
    // mobapun is brought over and then emptied on the desktop, so a send that succeeds clears the
    // handheld's copy.
    ASSERT_EQ(down(), DeviceOk);
    {
        auto db = data::Database::OpenDatabase(desktop());
        db->Execute(QStringLiteral("DELETE FROM mobapun"));
    }
    // A table the desktop lacks stops the whole send: the handheld keeps its entries.
    EXPECT_EQ(
        DESKTOPTODEVICE(desktop(), QStringLiteral("mobapun..nada.."), 0, -1, test::HandheldPath),
        TableNotFound);
    // mobapun came before nada in the list, yet the handheld still has its two rows.
    EXPECT_EQ(handheld.count(QStringLiteral("mobapun")), 2);

    EXPECT_EQ(DESKTOPTODEVICE(desktop(), QStringLiteral("mobapun..conceptos.."), 0, -1,
                              test::HandheldPath),
              DeviceOk);
    EXPECT_EQ(handheld.count(QStringLiteral("mobapun")), 0);
    // Each concept reads as code and text joined by "|"; the list said conceptos and the desktop
    // table was created as Conceptos.
    EXPECT_EQ(handheld.concepts(), QStringList{"LUZ|Luz"});
}

TEST_F(Transfer, EachWayOfFailingHasItsResult) {
    // In order: a name without "..", an unknown table, a handheld path with no file, a path
    // climbing out, and a file that is not a database.
    EXPECT_EQ(down(QStringLiteral("mobapun")), BadTableList);
    EXPECT_EQ(down(QStringLiteral("nada..")), TableNotFound);
    EXPECT_EQ(down(QStringLiteral("mobapun.."), -1, QStringLiteral("\\No\\Existe.cdb")),
              DeviceFileNotFound);
    EXPECT_EQ(down(QStringLiteral("mobapun.."), -1, QStringLiteral("\\..\\Dinerix.mdb")),
              DevicePathRefused);
    QFile::remove(handheld.file());
    QFile notADatabase(handheld.file());
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write("no es una base de datos, es una lista de la compra muy larga........");
    notADatabase.close();
    EXPECT_EQ(down(), ReadFailed);
}

TEST(TransferWithoutHandheld, SaysNoHandheldIsConnected) {
    test::TempFolder data;
    // The variable is saved and put back so later tests see it unchanged; here it names a folder
    // that is never created.
    const QByteArray previous = qgetenv("HACENDO_DEVICE");
    qputenv("HACENDO_DEVICE", QFile::encodeName(data.file(QStringLiteral("no-montado"))));
    EXPECT_EQ(DEVICETODESKTOP(data.file(data::CompanyOneFile), QStringLiteral("mobapun.."), 0, -1,
                              test::HandheldPath),
              DeviceNotConnected);
    qputenv("HACENDO_DEVICE", previous);
}

// A handheld file written by someone else cannot make the desktop run its statements: the
// table is made from its field names alone.
TEST_F(Transfer, AForgedTableDefinitionIsNeverRun) {
    {
        auto db = data::Database::OpenDatabase(handheld.file());
        db->connection()->exec(QStringLiteral("DROP TABLE mobapun"));
        // Each column name is a quoted identifier that holds a quote and SQL text; the desktop
        // still gets the one row, and its apuntes and Conceptos tables remain to be counted.
        db->connection()->exec(QStringLiteral(
            "CREATE TABLE mobapun (\"apunte\"\"); DROP TABLE apuntes; --\" INTEGER, fecha "
            "\"DATE); DROP TABLE Conceptos; --\")"));
        db->connection()->exec(QStringLiteral("INSERT INTO mobapun VALUES (1, '2004-01-01')"));
    }
    ASSERT_EQ(down(), DeviceOk);
    EXPECT_EQ(desktopCount(QStringLiteral("mobapun")), 1);
    EXPECT_EQ(desktopCount(QStringLiteral("apuntes")), 0);
    EXPECT_EQ(desktopCount(QStringLiteral("Conceptos")), 0);
}

// A handheld file carrying a trigger or a view is neither read nor written, and the reason names
// them.
TEST_F(Transfer, AHandheldFileWithATriggerIsLeftUntouched) {
    {
        auto db = data::Database::OpenDatabase(handheld.file());
        db->connection()->exec(QStringLiteral(
            "CREATE TRIGGER vacia AFTER INSERT ON mobapun BEGIN DELETE FROM mobapun; END"));
    }
    // The file's bytes are read before both transfers so that the end of the case can show neither
    // direction changed them.
    const QByteArray before = [&] {
        QFile f(handheld.file());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_EQ(down(), ForeignSchema);
    EXPECT_EQ(DESKTOPTODEVICE(desktop(), QStringLiteral("conceptos.."), 0, -1, test::HandheldPath),
              ForeignSchema);
    // DeviceFileProblem gives the reason: it names the trigger and gives the file's path with
    // native separators.
    const QString why = DeviceFileProblem(test::HandheldPath);
    EXPECT_TRUE(why.contains(u"el desencadenador «vacia»")) << why.toStdString();
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(handheld.file()))) << why.toStdString();
    QFile f(handheld.file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    auto db = data::Database::OpenDatabase(desktop());
    // TableDefs throws for mobapun, so the desktop received no copy of the table.
    EXPECT_THROW(db->TableDefs(QStringLiteral("mobapun")), data::EngineError);
}

} // namespace
