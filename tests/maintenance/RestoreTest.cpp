#include "IntegrityCheck.h"
#include "MaintenanceFixture.h"
#include "PinnedSettings.h"
#include "TempFolder.h"

#include "books/Company.h"
#include "books/EntryQueries.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "maintenance/FileCopy.h"
#include "maintenance/Restore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::maintenance;

namespace {

const QDate Today(2026, 12, 11);

// A data folder with its own files (the old state) and a backup folder beside it made from
// another data folder with more entries (the new state). Nothing is open.
class Restore : public ::testing::Test {
protected:
    Restore() {
        test::AddEntries(data.file(data::CompanyOneFile), 5, QStringLiteral("Viejo"));
        test::AddEntries(backup.file(data::CompanyOneFile), 9, QStringLiteral("Nuevo"));
        test::MakeCompanyFile(backup, QStringLiteral("emp2.mdb"));
        QFile::remove(backup.file(data::HelpFile));
        source = backup.path() + u'/';
        for (const QString& name : QDir(data.path()).entryList(QDir::Files))
            before[name] = test::Bytes(data.file(name));
    }

    // True when every file of the data folder is as it was.
    void expectUnchanged() {
        QStringList names = QDir(data.path()).entryList(QDir::Files);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, QStringList(before.keys()));
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(test::Bytes(data.file(it.key())), it.value()) << it.key().toStdString();
        EXPECT_FALSE(QFileInfo::exists(StagingFolder(data.path())));
    }
    QString refusal() {
        try {
            PrepareRestore(source, data.path(), Today);
        } catch (const data::EngineError& e) {
            return e.text();
        }
        return {};
    }

    test::TempFolder data;
    test::TempFolder backup;
    QString source;
    QMap<QString, QByteArray> before;
};

TEST_F(Restore, PutsEveryFileInPlaceAndKeepsTheReplacedOnesInADatedFolder) {
    const RestorePlan plan = PrepareRestore(source, data.path(), Today);
    EXPECT_EQ(plan.files, (QStringList{"Dinerix.mdb", "EMPRESAS.mdb", "base.mdb", "emp2.mdb"}));
    EXPECT_EQ(plan.keepFolder, u"antes_de_restaurar_11122026");
    // Deciding changes nothing yet.
    EXPECT_EQ(test::Bytes(data.file(data::CompanyOneFile)), before[data::CompanyOneFile]);

    ApplyRestore(data.path());
    EXPECT_EQ(test::RowCount(data.file(data::CompanyOneFile), QStringLiteral("apuntes")), 9);
    EXPECT_EQ(test::IntegrityCheck(data.file(QStringLiteral("emp2.mdb"))), u"ok");
    const QDir kept(data.file(plan.keepFolder));
    EXPECT_EQ(DatabaseFiles(kept.path()), (QStringList{"Dinerix.mdb", "EMPRESAS.mdb", "base.mdb"}));
    EXPECT_EQ(test::Bytes(kept.filePath(data::CompanyOneFile)), before[data::CompanyOneFile]);
    EXPECT_FALSE(QFileInfo::exists(StagingFolder(data.path())));
    EXPECT_EQ(FinishInterruptedRestore(data.path()), InterruptedRestore::None);

    // A second restore on the same day keeps its files apart from the first's.
    EXPECT_EQ(PrepareRestore(source, data.path(), Today).keepFolder,
              u"antes_de_restaurar_11122026_2");
}

// A company file carries its search index through a backup and a restore: the restored
// file opens, and its index finds its own entries, not those of the file it replaced.
TEST_F(Restore, TheSearchIndexComesBackWithItsFile) {
    auto searched = [](const QString& file, const QString& piece) {
        auto company = books::Company::Open(file, 1, QStringLiteral("Casa"));
        return books::SearchEntries(company->db(), books::Book::Journal, piece).size();
    };
    ASSERT_EQ(searched(backup.file(data::CompanyOneFile), QStringLiteral("nuevo")), 9u);
    ASSERT_EQ(searched(data.file(data::CompanyOneFile), QStringLiteral("viejo")), 5u);
    test::AddEntries(data.file(data::CompanyOneFile), 3, QStringLiteral("Viejo"));

    PrepareRestore(source, data.path(), Today);
    ApplyRestore(data.path());
    EXPECT_EQ(searched(data.file(data::CompanyOneFile), QStringLiteral("nuevo")), 9u);
    EXPECT_EQ(searched(data.file(data::CompanyOneFile), QStringLiteral("viejo")), 0u);
}

TEST_F(Restore, AFolderWithoutDatabasesGivesNothingToRestore) {
    QTemporaryDir empty;
    const RestorePlan plan = PrepareRestore(empty.path() + u'/', data.path(), Today);
    EXPECT_TRUE(plan.files.isEmpty());
    expectUnchanged();
}

TEST_F(Restore, FilesOfTheOlderLayoutAndTheVersionOneFileAreRestored) {
    {
        auto db = data::Database::OpenDatabase(backup.file(data::CompanyOneFile));
        db->connection()->exec(QStringLiteral("ALTER TABLE apuntes DROP COLUMN path"));
    }
    {
        auto old = data::Database::CreateDatabase(backup.file(QStringLiteral("hac2.mdb")));
        old->connection()->exec(
            QStringLiteral("CREATE TABLE Conceptos (Codigo TEXT, Descripcion TEXT)"));
    }
    EXPECT_EQ(refusal(), u"");
    ApplyRestore(data.path());
    EXPECT_EQ(test::IntegrityCheck(data.file(QStringLiteral("hac2.mdb"))), u"ok");
}

// A backup folder spoiled in one of its files.
struct Spoiled {
    const char* name;
    const char* file;
    std::function<void(const QString& path)> spoil;
    const char* mentions = nullptr; // what the refusal must name besides the file
};

void PrintTo(const Spoiled& c, std::ostream* os) {
    *os << c.name;
}

void run(const QString& path, const char* sql) {
    auto db = data::Database::OpenDatabase(path);
    db->connection()->exec(QString::fromUtf8(sql));
}

const Spoiled SpoiledFiles[] = {
    {"TextFile", "notas.mdb",
     [](const QString& p) { test::WriteBytes(p, "Lista de la compra: pan, leche"); }},
    {"EmptyFile", "emp2.mdb", [](const QString& p) { test::WriteBytes(p, ""); }},
    {"TruncatedCompany", "Dinerix.mdb",
     [](const QString& p) { test::WriteBytes(p, test::Bytes(p).left(6000)); }},
    {"CompanyWithoutJournal", "emp2.mdb",
     [](const QString& p) {
         auto db = data::Database::OpenDatabase(p);
         db->connection()->exec(QStringLiteral("DROP TABLE apuntes"));
     }},
    {"SharedFileWithoutCompanies", "EMPRESAS.mdb",
     [](const QString& p) {
         auto db = data::Database::OpenDatabase(p);
         db->connection()->exec(QStringLiteral("DROP TABLE EMPRESAS"));
     }},
    {"DamagedVersionOneFile", "hac2.mdb",
     [](const QString& p) { test::WriteBytes(p, QByteArray("SQLite format 3") + '\0' + "roto"); }},
    {"CompanyWithATriggerOnItsJournal", "Dinerix.mdb",
     [](const QString& p) {
         run(p, "CREATE TRIGGER borra_historia AFTER INSERT ON apuntes BEGIN DELETE FROM hisapun; "
                "UPDATE CONFIG SET cambio = 1; END");
     },
     "el desencadenador «borra_historia»"},
    {"TemplateWithAView", "base.mdb",
     [](const QString& p) { run(p, "CREATE VIEW todo AS SELECT * FROM apuntes"); },
     "la vista «todo»"},
    {"SharedFileWithATrigger", "EMPRESAS.mdb",
     [](const QString& p) {
         run(p, "CREATE TRIGGER sin_usuarios AFTER UPDATE ON EMPRESAS BEGIN DELETE FROM "
                "EMPRESAS; END");
     },
     "el desencadenador «sin_usuarios»"},
    {"CompanyColumnWithAnUnknownCollation", "emp2.mdb",
     [](const QString& p) {
         // Through the sqlite3 program: the program's own connection never rewrites a schema.
         QProcess shell;
         shell.start(QStringLiteral("sqlite3"),
                     {p, QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET "
                                        "sql = replace(sql, '\"nomconcep\" TEXT(30) COLLATE "
                                        "NOCASE', '\"nomconcep\" TEXT(30) COLLATE NOXASE') "
                                        "WHERE name = 'hisapun'")});
         ASSERT_TRUE(shell.waitForFinished(30000));
         ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
     },
     "NOXASE"},
    {"SharedFileWithoutAnyCompany", "EMPRESAS.mdb",
     [](const QString& p) { run(p, "DELETE FROM EMPRESAS"); }, "ninguna empresa"},
    {"UsersTableWithoutItsFields", "EMPRESAS.mdb",
     [](const QString& p) { run(p, "CREATE TABLE usuarios (nombre TEXT, clave TEXT)"); },
     "«usuarios»"},
    {"FileFarLargerThanAnyOfTheProgram", "emp9.mdb",
     [](const QString& p) {
         QFile::copy(QFileInfo(p).dir().filePath(QStringLiteral("emp2.mdb")), p);
         QFile sparse(p);
         ASSERT_TRUE(sparse.resize(qint64(2) << 30));
     },
     "2048 MB"},
    {"VersionOneFileWithATrigger", "hac2.mdb",
     [](const QString& p) {
         auto db = data::Database::CreateDatabase(p);
         db->connection()->exec(QStringLiteral("CREATE TABLE Conceptos (Codigo TEXT, Descripcion "
                                               "TEXT)"));
         db->connection()->exec(QStringLiteral("CREATE TRIGGER otro AFTER INSERT ON Conceptos "
                                               "BEGIN DELETE FROM Conceptos; END"));
     },
     "el desencadenador «otro»"},
};

class RestoreRefusal : public Restore, public ::testing::WithParamInterface<Spoiled> {};

TEST_P(RestoreRefusal, NamesTheFileAndChangesNothing) {
    const Spoiled& s = GetParam();
    s.spoil(backup.file(QString::fromUtf8(s.file)));
    const QString text = refusal();
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("No se puede restaurar la copia de «%1»").arg(source)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("«%1»").arg(QString::fromUtf8(s.file))))
        << text.toStdString();
    if (s.mentions) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(s.mentions))) << text.toStdString();
    }
    EXPECT_TRUE(text.endsWith(u"No se ha restaurado nada: sus datos siguen como estaban."));
    expectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Restore, RestoreRefusal, ::testing::ValuesIn(SpoiledFiles),
                         test::NameOfCase());

TEST_F(Restore, ARestoreStoppedBeforeItWasDecidedIsForgotten) {
    ASSERT_TRUE(QDir().mkpath(StagingFolder(data.path())));
    test::WriteBytes(QDir(StagingFolder(data.path())).filePath(data::CompanyOneFile), "a medias");
    EXPECT_EQ(FinishInterruptedRestore(data.path()), InterruptedRestore::Forgotten);
    expectUnchanged();
}

TEST_F(Restore, ADecidedRestoreIsFinishedByTheNextStart) {
    PrepareRestore(source, data.path(), Today);
    EXPECT_EQ(FinishInterruptedRestore(data.path()), InterruptedRestore::Finished);
    EXPECT_EQ(test::RowCount(data.file(data::CompanyOneFile), QStringLiteral("apuntes")), 9);
    EXPECT_FALSE(QFileInfo::exists(StagingFolder(data.path())));
}

// Any file name the backup folder holds comes back as it was written, line breaks included.
TEST_F(Restore, ANameWithLineBreaksIsRestoredUnderItsOwnName) {
    const QString odd = QStringLiteral("zz\n.\nq.mdb");
    ASSERT_TRUE(QFile::copy(backup.file(QStringLiteral("emp2.mdb")), backup.file(odd)));
    const RestorePlan plan = PrepareRestore(source, data.path(), Today);
    EXPECT_TRUE(plan.files.contains(odd));
    ApplyRestore(data.path());
    EXPECT_EQ(test::IntegrityCheck(data.file(odd)), u"ok");
    EXPECT_EQ(test::RowCount(data.file(data::CompanyOneFile), QStringLiteral("apuntes")), 9);
    EXPECT_EQ(FinishInterruptedRestore(data.path()), InterruptedRestore::None);
}

// A decided restore that cannot be finished (a folder stands where a file goes) can be undone:
// the data folder is as it was before the restore.
TEST_F(Restore, ARestoreThatCannotBeFinishedCanBeUndone) {
    PrepareRestore(source, data.path(), Today);
    ASSERT_TRUE(QDir().mkpath(data.file(QStringLiteral("emp2.mdb/dentro"))));
    EXPECT_THROW(FinishInterruptedRestore(data.path()), data::EngineError);
    EXPECT_EQ(test::RowCount(data.file(data::CompanyOneFile), QStringLiteral("apuntes")), 9);
    UndoInterruptedRestore(data.path());
    expectUnchanged();
    EXPECT_EQ(FinishInterruptedRestore(data.path()), InterruptedRestore::None);
}

} // namespace
