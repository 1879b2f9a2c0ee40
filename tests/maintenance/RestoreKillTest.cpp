#include "IntegrityCheck.h"
#include "KillTrials.h"
#include "MaintenanceFixture.h"
#include "TempFolder.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "maintenance/Restore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::maintenance;

namespace {

constexpr int Bulk = 2000;

void setCompanyName(const QString& shared, const QString& name) {
    auto db = data::Database::OpenDatabase(shared);
    db->Execute(QStringLiteral("UPDATE EMPRESAS SET nombre = ? WHERE codigo = 1"), {name});
}

QString companyName(const QString& shared) {
    auto db = data::Database::OpenDatabase(shared);
    data::Recordset rs = db->OpenRecordset(QStringLiteral("SELECT nombre FROM EMPRESAS"));
    return rs.Fields(0).Text();
}

// A restore killed at random moments, from copying the backup to putting the last file in
// place: every file is whole at every moment, and once the next start has run the data folder
// holds the old files or the restored ones, never some of each.
class RestoreKillTest : public ::testing::Test {
protected:
    RestoreKillTest() {
        test::AddEntries(old.file(data::CompanyOneFile), Bulk, QStringLiteral("Viejo"));
        setCompanyName(old.file(data::SharedFile), QStringLiteral("Casa Vieja"));
        test::AddEntries(backup.file(data::CompanyOneFile), Bulk + 9, QStringLiteral("Nuevo"));
        setCompanyName(backup.file(data::SharedFile), QStringLiteral("Casa Nueva"));
        test::MakeCompanyFile(backup, QStringLiteral("emp2.mdb"));
        test::AddEntries(backup.file(QStringLiteral("emp2.mdb")), Bulk, QStringLiteral("Dos"));
        QFile::remove(backup.file(data::HelpFile));
    }

    void freshDataFolder() {
        QDir(work.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work.path()));
        for (const QString& name : QDir(old.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(old.file(name), QDir(work.path()).filePath(name)));
    }

    void restore() const {
        PrepareRestore(backup.path() + u'/', work.path(), QDate(2026, 12, 11));
        ApplyRestore(work.path());
    }

    void check(const test::KillOutcome& outcome) {
        const std::string trial = "trial " + std::to_string(outcome.trial) + ", kill after " +
                                  std::to_string(outcome.delay.count()) + " µs";
        ASSERT_TRUE(outcome.killed || outcome.finished) << trial << ": the restore failed";
        const QDir folder(work.path());
        // Whole files at every moment, before the next start has looked at anything.
        for (const QString& name : folder.entryList({QStringLiteral("*.mdb")}, QDir::Files))
            ASSERT_EQ(test::IntegrityCheck(folder.filePath(name)), u"ok")
                << trial << " " << name.toStdString();

        const InterruptedRestore next = FinishInterruptedRestore(work.path());
        EXPECT_FALSE(QFileInfo::exists(StagingFolder(work.path()))) << trial;
        const qint64 entries =
            test::RowCount(folder.filePath(data::CompanyOneFile), QStringLiteral("apuntes"));
        const QString name = companyName(folder.filePath(data::SharedFile));
        const bool second = QFileInfo::exists(folder.filePath(QStringLiteral("emp2.mdb")));
        const bool restored = entries == Bulk + 9;
        if (restored) {
            EXPECT_EQ(name, u"Casa Nueva") << trial;
            EXPECT_TRUE(second) << trial;
            ASSERT_EQ(test::IntegrityCheck(folder.filePath(QStringLiteral("emp2.mdb"))), u"ok")
                << trial;
            ++m_new;
        } else {
            EXPECT_EQ(entries, Bulk) << trial;
            EXPECT_EQ(name, u"Casa Vieja") << trial;
            EXPECT_FALSE(second) << trial;
            ++m_old;
        }
        if (outcome.finished) {
            EXPECT_TRUE(restored) << trial;
            EXPECT_EQ(next, InterruptedRestore::None) << trial;
        }
        if (next == InterruptedRestore::Finished)
            ++m_finishedAtStart;
    }

    test::TemporaryFoldersInMemory memory;
    test::TempFolder old;
    test::TempFolder backup;
    QTemporaryDir work;
    int m_old = 0;
    int m_new = 0;
    int m_finishedAtStart = 0;
};

TEST_F(RestoreKillTest, TheDataFolderHoldsTheOldFilesOrTheRestoredOnes) {
    test::KillTrialsOptions options;
    options.trials = 250;
    const test::KillSummary summary = test::RunKillTrials(
        options, [&](int) { freshDataFolder(); }, [&] { restore(); },
        [&](const test::KillOutcome& outcome) { check(outcome); });
    EXPECT_GT(summary.killed, 0);
    EXPECT_GT(m_old, 0);
    EXPECT_GT(m_new, 0);
    std::printf("%d kills within %lld µs: old files %d times, restored %d times (finished by "
                "the next start %d times)\n",
                summary.killed, static_cast<long long>(summary.maxDelay.count()), m_old, m_new,
                m_finishedAtStart);
}

// Kills that fall while a decided restore is put in place: the next start always finishes it.
TEST_F(RestoreKillTest, ADecidedRestoreIsAlwaysFinished) {
    test::KillTrialsOptions options;
    options.trials = 200;
    const test::KillSummary summary = test::RunKillTrials(
        options,
        [&](int) {
            freshDataFolder();
            PrepareRestore(backup.path() + u'/', work.path(), QDate(2026, 12, 11));
        },
        [&] { ApplyRestore(work.path()); },
        [&](const test::KillOutcome& outcome) { check(outcome); });
    EXPECT_GT(summary.killed, 0);
    EXPECT_EQ(m_old, 0);
    EXPECT_GT(m_finishedAtStart, 0);
    std::printf("%d kills within %lld µs: restored %d times (finished by the next start %d "
                "times)\n",
                summary.killed, static_cast<long long>(summary.maxDelay.count()), m_new,
                m_finishedAtStart);
}

} // namespace
