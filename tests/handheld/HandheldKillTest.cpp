/*
 * Runs the handheld insert in trials that kill it at random moments. The fixture fills the desktop
 * journal with 50 rows and the handheld with 400 entries, brings the entries over once and keeps
 * copies of both files. Each trial restores those copies, runs the insert, and then checks that
 * both files pass the integrity check and that the journal and the handheld each hold all the
 * entries or none. It also checks that a following exchange leaves exactly one posting of each
 * entry.
 */
#include "HandheldFixture.h"
#include "IntegrityCheck.h"
#include "KillTrials.h"
#include "TempFolder.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "handheld/DeviceLink.h"
#include "handheld/HandheldEntries.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::handheld;

namespace {

// Entries put on the handheld, numbered 1 to Recorded with amount i and the distinct description
// "PDA i".
constexpr int Recorded = 400;
// Rows already in the journal, so whatever a trial posts is the row count above this number.
constexpr int Journal = 50;

qint64 scalar(const QString& file, const QString& sql) {
    auto db = data::Database::OpenDatabase(file);
    return db->OpenRecordset(sql).Fields(0).Integer();
}

// The insert killed at random moments, from posting to emptying the handheld: the journal
// holds all the handheld's entries or none, the handheld all of them or none, no entry is lost
// (an empty handheld means they are in the journal), and the next exchange posts whatever is
// missing without posting anything twice, nor taking a new entry that looks like an old one
// for it.
class HandheldKillTest : public ::testing::Test {
protected:
    HandheldKillTest() {
        {
            auto db = data::Database::OpenDatabase(data.file(data::CompanyOneFile));
            // The recursive CTE inserts Journal rows in one statement, with Journal bound as ?1.
            db->connection()->exec(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < ?1) INSERT INTO apuntes SELECT i, '2004-01-01', 'LUZ', "
                               "'Antes', 100, 0.6, 'G', '' FROM n"),
                {Journal});
        }
        for (int i = 1; i <= Recorded; ++i)
            handheld.record(i, QStringLiteral("2004-03-05"), QStringLiteral("LUZ"),
                            QStringLiteral("PDA %1").arg(i), i, QStringLiteral("G"));
        EXPECT_EQ(
            DEVICETODESKTOP(desktop(), QStringLiteral("mobapun.."), 0, -1, test::HandheldPath),
            DeviceOk);
        // The copies are taken after the download, so every restored trial starts with the entries
        // brought to the desktop but not yet posted.
        keep(desktop());
        keep(handheld.file());
    }
    QString desktop() const { return data.file(data::CompanyOneFile); }
    void keep(const QString& file) {
        QFile::remove(file + QStringLiteral(".inicial"));
        ASSERT_TRUE(QFile::copy(file, file + QStringLiteral(".inicial")));
    }
    void putBack(const QString& file) {
        // A rollback journal left by a killed run is removed first, otherwise opening the restored
        // copy would roll that journal back into it.
        QFile::remove(file + QStringLiteral("-journal"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(file + QStringLiteral(".inicial"), file));
    }

    // Opens its own connection to the desktop file and uses a default Currency. Any send result
    // other than DeviceOk becomes an EngineError, so a send failure reaches the caller as a throw.
    void insert() const {
        auto db = data::Database::OpenDatabase(desktop());
        const InsertOutcome outcome =
            InsertHandheldEntries(*db, desktop(), money::Currency{}, test::HandheldPath);
        if (outcome.sendResult != DeviceOk)
            throw data::EngineError(outcome.sendResult, QStringLiteral("envío"));
    }

    void check(const test::KillOutcome& outcome) {
        const std::string trial = "trial " + std::to_string(outcome.trial) + ", kill after " +
                                  std::to_string(outcome.delay.count()) + " µs";
        ASSERT_TRUE(outcome.killed || outcome.finished) << trial << ": the insert failed";
        ASSERT_EQ(test::IntegrityCheck(desktop()), u"ok") << trial;
        ASSERT_EQ(test::IntegrityCheck(handheld.file()), u"ok") << trial;

        // Counts only the rows added past the seeded journal: for example, 450 rows mean all 400
        // entries were posted.
        const qint64 posted =
            scalar(desktop(), QStringLiteral("SELECT COUNT(*) FROM apuntes")) - Journal;
        const qint64 onHandheld = handheld.count(QStringLiteral("mobapun"));
        ASSERT_TRUE(posted == 0 || posted == Recorded) << trial << ": " << posted << " posted";
        ASSERT_TRUE(onHandheld == 0 || onHandheld == Recorded) << trial << ": " << onHandheld;
        // Both empty would mean the handheld was emptied while its entries never reached the
        // journal.
        ASSERT_FALSE(onHandheld == 0 && posted == 0) << trial << ": the entries were lost";
        if (outcome.finished) {
            EXPECT_EQ(posted, Recorded) << trial;
            EXPECT_EQ(onHandheld, 0) << trial;
        }
        // Tallies where the kill landed: nothing posted, or posted and emptied, or posted with the
        // handheld still full.
        ++(posted == 0 ? m_before : onHandheld == 0 ? m_after : m_between);

        // An emptied handheld numbers from 1 again: the next entry recorded there may look
        // exactly like one posted before, and it is a new entry all the same.
        const int lookAlike = onHandheld == 0 ? 1 : 0;
        if (lookAlike)
            handheld.record(1, QStringLiteral("2004-03-05"), QStringLiteral("LUZ"),
                            QStringLiteral("PDA 1"), 1, QStringLiteral("G"));

        // The next exchange, as the user makes it: bring the entries over, then insert.
        ASSERT_EQ(
            DEVICETODESKTOP(desktop(), QStringLiteral("mobapun.."), 0, -1, test::HandheldPath),
            DeviceOk)
            << trial;
        insert();
        // After a kill that came once the handheld was emptied, the count is 50 + 400 + 1 = 451;
        // otherwise it is 450. Either way, nothing posted before the kill is posted a second time.
        EXPECT_EQ(scalar(desktop(), QStringLiteral("SELECT COUNT(*) FROM apuntes")),
                  Journal + Recorded + lookAlike)
            << trial;
        // The look-alike shares the description "PDA 1" with entry 1, so two rows carry it when it
        // was recorded.
        EXPECT_EQ(scalar(desktop(),
                         QStringLiteral("SELECT COUNT(*) FROM apuntes WHERE nomconcep = 'PDA 1'")),
                  1 + lookAlike)
            << trial;
        EXPECT_EQ(scalar(desktop(), QStringLiteral("SELECT COUNT(DISTINCT nomconcep) FROM "
                                                   "apuntes WHERE nomconcep LIKE 'PDA*'")),
                  Recorded)
            << trial;
        EXPECT_EQ(handheld.count(QStringLiteral("mobapun")), 0) << trial;
        // mobapun_pasados holds what was posted while the handheld still kept it, and it must be
        // empty once an exchange completes.
        EXPECT_EQ(scalar(desktop(), QStringLiteral("SELECT COUNT(*) FROM mobapun_pasados")), 0)
            << trial;
    }

    test::TemporaryFoldersInMemory memory;
    test::TempFolder data;
    test::Handheld handheld;
    int m_before = 0;
    int m_between = 0;
    int m_after = 0;
};

TEST_F(HandheldKillTest, NoEntryIsLostOrPostedTwice) {
    test::KillTrialsOptions options;
    options.trials = 250;
    // The lambdas restore both files, run the insert, and check each outcome.
    const test::KillSummary summary = test::RunKillTrials(
        options,
        [&](int) {
            putBack(desktop());
            putBack(handheld.file());
        },
        [&] { insert(); }, [&](const test::KillOutcome& outcome) { check(outcome); });
    // At least one kill must land before posting and at least one trial must run to the end;
    // m_between is only reported.
    EXPECT_GT(summary.killed, 0);
    EXPECT_GT(m_before, 0);
    EXPECT_GT(m_after, 0);
    std::printf("%d kills within %lld µs: stopped before posting %d times, posted but not yet "
                "emptied %d times, done %d times\n",
                summary.killed, static_cast<long long>(summary.maxDelay.count()), m_before,
                m_between, m_after);
}

} // namespace
