/*
 * Tests how BackupDatabases copies every .mdb file of a data folder into the dated folder that
 * BackupFolder names. The copies are taken while the files are open, in the middle of a
 * transaction, while another sqlite3 process rewrites them, and after a crash that left a journal
 * behind. Each test reads the CopyReport it gets back: the sources copied, the failures, noneFound
 * and count(). It then checks the copies with an integrity check and row counts. Other tests pin
 * down how folder names are built and the Spanish wording of copy failures and system errors.
 */
#include "IntegrityCheck.h"
#include "MaintenanceFixture.h"
#include "OrdinaryUser.h"
#include "PinnedSettings.h"
#include "TempFolder.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/SystemErrors.h"
#include "maintenance/Backup.h"
#include "maintenance/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::maintenance;

namespace {

// A chosen folder together with the backup and restore folders expected from it. The backup folder
// is what BackupFolder gives for 11 December 2026.
struct FolderCase {
    const char* name;
    const char* chosen;
    const char* backup; // on 11 December 2026
    const char* restore;
};

// Lets gtest print a case by its name field instead of its raw bytes.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

// Covers the root, a mounted volume and a path that already ends in a slash. In each case, joining
// the chosen folder and the dated name must leave one separator: "/" gives "/bak11122026/", not
// "//bak11122026/".
const FolderCase FolderCases[] = {
    {"VolumeRoot", "/", "/bak11122026/", "/"},
    {"MountedVolume", "/media/ana/USB", "/media/ana/USB/bak11122026/", "/media/ana/USB/"},
    {"FolderEndingInASeparator", "/home/ana/Copias/", "/home/ana/Copias/bak11122026/",
     "/home/ana/Copias/"},
};

class FolderRules : public ::testing::TestWithParam<FolderCase> {};

// Both results end in exactly one separator. RestoreFolder keeps the chosen folder itself and only
// adds the trailing slash where it is missing.
TEST_P(FolderRules, NoSeparatorIsEverDoubled) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(BackupFolder(QString::fromUtf8(c.chosen), QDate(2026, 12, 11)),
              QString::fromUtf8(c.backup));
    EXPECT_EQ(RestoreFolder(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.restore));
}

INSTANTIATE_TEST_SUITE_P(Backup, FolderRules, ::testing::ValuesIn(FolderCases), test::NameOfCase());

// Day and month are zero padded: 5 March 2004 gives bak05032004, not bak532004.
TEST(BackupFolder, DaysAndMonthsTakeTwoDigits) {
    EXPECT_EQ(BackupFolder(QStringLiteral("/copias"), QDate(2004, 3, 5)), u"/copias/bak05032004/");
}

class Backup : public test::StateFixture {
protected:
    // Adds emp2.mdb and emp3.mdb beside the files the state fixture opens. It fills emp2.mdb with
    // forty entries and puts one row in Conceptos of the open company, so the copies have known
    // counts to check.
    Backup() {
        test::MakeCompanyFile(folder, QStringLiteral("emp2.mdb"));
        test::MakeCompanyFile(folder, QStringLiteral("emp3.mdb"));
        test::AddEntries(folder.file(QStringLiteral("emp2.mdb")), 40);
        state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
    }
    // Every test backs up into the same folder, bak11122026 under the data folder, so a second
    // call within one test writes into the first copy's place.
    QString destination() const { return BackupFolder(folder.path(), QDate(2026, 12, 11)); }
};

TEST_F(Backup, CopiesTheFiveFilesIntoTheDatedFolderWhileTheyAreOpen) {
    const CopyReport report = BackupDatabases(folder.path(), destination());
    // The comparisons below depend on order, and this is the order expected: capitals before lower
    // case, as in byte order.
    const QStringList five = {"Dinerix.mdb", "EMPRESAS.mdb", "base.mdb", "emp2.mdb", "emp3.mdb"};
    QStringList sources;
    for (const QString& name : five)
        sources.append(folder.file(name));
    EXPECT_EQ(report.copied, sources);
    EXPECT_TRUE(report.failures.isEmpty());
    EXPECT_FALSE(report.noneFound);
    // count() is five here, and the message names the destination with its trailing slash.
    EXPECT_EQ(CopiedText(report.count(), destination()),
              QStringLiteral("5 ficheros copiados a %1/bak11122026/").arg(folder.path()));

    const QDir copies(folder.file(QStringLiteral("bak11122026")));
    EXPECT_EQ(DatabaseFiles(copies.path()), five);
    for (const QString& name : five)
        EXPECT_EQ(test::IntegrityCheck(copies.filePath(name)), u"ok") << name.toStdString();
    EXPECT_EQ(
        test::RowCount(copies.filePath(QStringLiteral("emp2.mdb")), QStringLiteral("apuntes")), 40);
    EXPECT_EQ(
        test::RowCount(copies.filePath(QStringLiteral("Dinerix.mdb")), QStringLiteral("Conceptos")),
        1);
    // The open files go on working.
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('AGUA', 'Agua')"));
    state.SharedDb->Execute(QStringLiteral("UPDATE EMPRESAS SET nombre = 'Otra' WHERE codigo = 1"));
}

TEST_F(Backup, ACopyTakenMidWriteHoldsTheLastCommittedStateAndTheWriterCarriesOn) {
    data::Database& db = state.company->db();
    // An open transaction holds an uncommitted row while the copy runs; only the committed state
    // may reach the copy.
    db.BeginTrans();
    db.Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('AGUA', 'Agua')"));
    const CopyReport report = BackupDatabases(folder.path(), destination());
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join(u'\n').toStdString();
    // The commit comes after the copy, so the copy must hold one row of Conceptos while the
    // original holds two.
    db.CommitTrans();

    const QString copy = QDir(destination()).filePath(data::CompanyOneFile);
    EXPECT_EQ(test::IntegrityCheck(copy), u"ok");
    EXPECT_EQ(test::RowCount(copy, QStringLiteral("Conceptos")), 1);
    EXPECT_EQ(test::RowCount(state.company->path(), QStringLiteral("Conceptos")), 2);
}

// Another program rewrites every entry of a company, one commit at a time, while backups are
// taken: every copy is sound and holds one commit whole, all its entries with the same text.
TEST_F(Backup, CopiesTakenWhileAnotherProgramWritesHoldWholeCommits) {
    const QString file = folder.file(QStringLiteral("emp2.mdb"));
    // Forty thousand entries give each rewrite enough work that backups fall between commits.
    test::AddEntries(file, 40000);
    // Every entry starts with the same text, so any sound copy reads back exactly one distinct
    // nomconcep.
    QProcess::execute(QStringLiteral("sqlite3"),
                      {file, QStringLiteral("UPDATE apuntes SET nomconcep = 'Inicio'")});
    // .timeout makes the writer wait up to 20000 ms on a lock held by the backup instead of
    // failing, and synchronous OFF speeds up its commits.
    QByteArray script = ".timeout 20000\nPRAGMA synchronous = OFF;\n";
    // Forty commits each set every entry to a new text, so a copy that mixed two commits would
    // show two texts.
    for (int commit = 0; commit < 40; ++commit)
        script += "UPDATE apuntes SET nomconcep = 'Vuelta " + QByteArray::number(commit) + "';\n";
    QProcess writer;
    writer.start(QStringLiteral("sqlite3"), {file});
    ASSERT_TRUE(writer.waitForStarted()) << "the sqlite3 shell is one of the test tools";
    writer.write(script);
    writer.closeWriteChannel();
    int copies = 0;
    QSet<QByteArray> seen;
    // Keeps copying while the writer runs, and at least three times in all even if the writer
    // finishes first.
    while (writer.state() != QProcess::NotRunning || copies < 3) {
        const CopyReport report = BackupDatabases(folder.path(), destination());
        ASSERT_TRUE(report.failures.isEmpty()) << report.failures.join(u'\n').toStdString();
        const QString copy = QDir(destination()).filePath(QStringLiteral("emp2.mdb"));
        ASSERT_EQ(test::IntegrityCheck(copy), u"ok");
        QProcess reader;
        reader.start(QStringLiteral("sqlite3"),
                     {QStringLiteral("-readonly"), copy,
                      QStringLiteral("SELECT count(DISTINCT nomconcep) || ' ' || "
                                     "max(nomconcep) FROM apuntes")});
        ASSERT_TRUE(reader.waitForFinished());
        const QByteArray answer = reader.readAllStandardOutput().trimmed();
        // One distinct text means the copy holds one whole commit. The answer is the count, a
        // space and that text, such as "1 Vuelta 12".
        ASSERT_TRUE(answer.startsWith("1 ")) << answer.toStdString();
        // Different answers show that copies were taken at different moments of the writing.
        seen.insert(answer);
        ++copies;
        // A 5 ms wait lets the loop notice when the writer ends without stalling the copies.
        writer.waitForFinished(5);
    }
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    // Copies were taken at different moments of the writer's work.
    EXPECT_GT(seen.size(), 1);
}

// A company file left by a crash in the middle of a commit, with its journal beside it: the
// copy is the last committed state, as the next opening of the file would find it.
TEST_F(Backup, AFileLeftWithAnUnfinishedChangeIsCopiedAsItWasLastCommitted) {
    const QString crashed = folder.file(QStringLiteral("emp3.mdb"));
    {
        auto writer = data::Database::OpenDatabase(folder.file(QStringLiteral("emp2.mdb")));
        // A cache of four pages forces the large insert to spill uncommitted pages into the file
        // before any commit.
        writer->Execute(QStringLiteral("PRAGMA cache_size = 4"));
        writer->BeginTrans();
        // Three thousand wide rows are far more than four pages can hold, so both the file and its
        // journal change.
        writer->Execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO apuntes SELECT 1000 + i, '2004-01-01', 'LUZ', printf('%.30c', 'x'), "
            "i, i, 'G', printf('%.200c', 'y') FROM n"));
        // The pages already written into the file, and the journal that undoes them, as a power
        // cut would leave them.
        QFile::remove(crashed);
        // emp3.mdb is replaced by the half-written file, and the journal is placed beside it under
        // the name SQLite looks for, as a crash would leave them.
        ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("emp2.mdb")), crashed));
        ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("emp2.mdb-journal")),
                                crashed + QStringLiteral("-journal")));
        // The rollback restores emp2.mdb, while emp3.mdb keeps the half-written state.
        writer->Rollback();
    }
    const CopyReport report = BackupDatabases(folder.path(), destination());
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join(u'\n').toStdString();
    const QString copy = QDir(destination()).filePath(QStringLiteral("emp3.mdb"));
    EXPECT_EQ(test::IntegrityCheck(copy), u"ok");
    // Forty rows are the committed state copied from emp2.mdb, so none of the 3000 uncommitted
    // rows may reach the copy.
    EXPECT_EQ(test::RowCount(copy, QStringLiteral("apuntes")), 40);
}

TEST_F(Backup, ASecondBackupOnTheSameDayReplacesTheCopies) {
    BackupDatabases(folder.path(), destination());
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('AGUA', 'Agua')"));
    // The second backup writes over the first and counts five files again.
    const CopyReport again = BackupDatabases(folder.path(), destination());
    EXPECT_EQ(again.count(), 5);
    const QDir copies(destination());
    EXPECT_EQ(test::RowCount(copies.filePath(data::CompanyOneFile), QStringLiteral("Conceptos")),
              2);
    // No temporary name is left beside the copies.
    EXPECT_EQ(copies.entryList(QDir::Files).size(), 5);
}

TEST_F(Backup, AFileThatCannotBeCopiedIsNamedAndNotCounted) {
    // A folder where the copy of emp2.mdb should go makes that one copy fail.
    ASSERT_TRUE(QDir().mkpath(QDir(destination()).filePath(QStringLiteral("emp2.mdb/dentro"))));
    const CopyReport report = BackupDatabases(folder.path(), destination());
    EXPECT_EQ(report.count(), 4);
    EXPECT_FALSE(report.copied.contains(folder.file(QStringLiteral("emp2.mdb"))));
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_TRUE(report.failures.first().contains(u"emp2.mdb"));
    EXPECT_TRUE(FailuresText(report).startsWith(u"No se ha podido copiar este archivo:"));
}

// A destination the user may not write into is told in Spanish, naming the file and what to
// do, never in the system's or the engine's English.
TEST_F(Backup, ACopyIntoAReadOnlyFolderSaysWhyInSpanish) {
    // Folder permissions do not stop a privileged user, so the test only runs as an ordinary one.
    if (!test::RunsAsOrdinaryUser())
        return;
    ASSERT_TRUE(QDir().mkpath(destination()));
    // The owner may read and enter but not write, so every one of the five copies must fail.
    ASSERT_TRUE(QFile::setPermissions(destination(), QFile::ReadOwner | QFile::ExeOwner));
    const CopyReport report = BackupDatabases(folder.path(), destination());
    // Write permission is given back before the checks, so the temporary folder can still be
    // removed if an assertion fails.
    QFile::setPermissions(destination(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(report.count(), 0);
    ASSERT_EQ(report.failures.size(), 5);
    for (const QString& line : report.failures) {
        EXPECT_TRUE(line.contains(u".mdb")) << line.toStdString();
        EXPECT_TRUE(line.contains(u"permiso")) << line.toStdString();
        // None of these English words from system or engine messages may appear in any line.
        for (const char* english : {"denied", "readonly", "unable", "database", "error"})
            EXPECT_FALSE(line.contains(QLatin1String(english), Qt::CaseInsensitive))
                << line.toStdString();
    }
}

TEST(SystemErrorWords, TheFailuresSeenOnFullAndReadOnlyDisksAreSaidInSpanish) {
    EXPECT_TRUE(data::SystemErrorText(ENOSPC).startsWith(u"el disco está lleno"));
    EXPECT_TRUE(data::SystemErrorText(EROFS).startsWith(u"el disco es de solo lectura"));
    EXPECT_TRUE(data::SystemErrorText(EACCES).startsWith(u"no tiene permiso"));
    EXPECT_TRUE(data::SystemErrorText(EFBIG).contains(u"tamaño máximo"));
    EXPECT_TRUE(data::SqliteErrorText(13 /* SQLITE_FULL */).startsWith(u"el disco está lleno"));
    EXPECT_TRUE(data::SqliteErrorText(8 /* SQLITE_READONLY */).contains(u"permiso de escritura"));
    EXPECT_TRUE(data::SqliteErrorText(14 /* SQLITE_CANTOPEN */).startsWith(u"no se puede abrir"));
    // An error number with no text of its own is reported by its number.
    EXPECT_EQ(data::SystemErrorText(99999), u"el sistema ha dado el error número 99999");
}

TEST_F(Backup, AnMdbFileThatIsNoDatabaseIsCopiedAsItIs) {
    test::WriteBytes(folder.file(QStringLiteral("notas.mdb")), "no es una base de datos");
    const CopyReport report = BackupDatabases(folder.path(), destination());
    // Any file ending in .mdb is copied whether or not it is a database, so six files are counted
    // and the bytes arrive unchanged.
    EXPECT_EQ(report.count(), 6);
    EXPECT_EQ(test::Bytes(QDir(destination()).filePath(QStringLiteral("notas.mdb"))),
              "no es una base de datos");
}

TEST(BackupOfAnEmptyFolder, FindsNothingAndCountsNothing) {
    QTemporaryDir empty;
    const QString destination = BackupFolder(empty.path(), QDate(2026, 12, 11));
    const CopyReport report = BackupDatabases(empty.path(), destination);
    // With no .mdb file found, noneFound is set and nothing is counted; NoneFoundText gives the
    // message for that case.
    EXPECT_TRUE(report.noneFound);
    EXPECT_EQ(report.count(), 0);
    EXPECT_EQ(NoneFoundText(), u"No *.mdb ficheros encontrados.");
}

} // namespace
