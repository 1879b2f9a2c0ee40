/*
 * Runs a batch post of a thousand entries that is killed at random moments, then checks the work
 * file each kill left behind. The constructor builds a base file once, with entries 1 to 57 in the
 * journal and 58 to 120 in the history, and builds the batch. Before each trial freshCopy replaces
 * the work file with that base; postBatch is the work that gets killed; check reads the result.
 * check also sorts every sound outcome as none posted or all posted, and the test reports those
 * counts with the kill summary.
 */
#include "BooksFixture.h"
#include "IntegrityCheck.h"
#include "KillTrials.h"
#include "books/Entries.h"
#include "data/Database.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::books;
using hacendo::test::sampleEntry;

namespace {

constexpr int BatchSize = 1000;
// Entries up to this number go to the journal and the rest, up to HistoryHighest, to the history,
// so the highest number in use is in the history and the batch must be numbered from 121.
constexpr int JournalHighest = 57;
constexpr int HistoryHighest = 120;

// A batch post killed at random moments: afterwards the whole batch is in the journal or none
// of it is, under the numbers that follow both books, and the file is sound.
class PostingKillTest : public test::BooksFixture {
protected:
    PostingKillTest() {
        for (int n = 1; n <= HistoryHighest; ++n)
            put(n <= JournalHighest ? Book::Journal : Book::History, n, QDate(2004, 1, 1));
        // The company file is closed before it is copied as the base that every trial starts from.
        state.company->db().Close();
        m_base = folder.file(QStringLiteral("base_de_prueba.mdb"));
        m_work = folder.file(QStringLiteral("trabajo.mdb"));
        QFile::copy(state.company->path(), m_base);
        // The batch is built once and reused by every trial; each description starts with "Lote",
        // which check looks for.
        for (int i = 0; i < BatchSize; ++i)
            m_batch.append(sampleEntry(QStringLiteral("Lote %1").arg(i)));
    }

    void freshCopy() {
        // The journal file a killed post leaves next to the work file is removed with it, so it
        // cannot be applied to the fresh copy.
        QFile::remove(m_work + QStringLiteral("-journal"));
        QFile::remove(m_work);
        ASSERT_TRUE(QFile::copy(m_base, m_work));
    }

    void postBatch() const {
        // Opens its own connection on the work file rather than using the fixture's.
        auto db = data::Database::OpenDatabase(m_work);
        PostEntries(*db, m_batch);
    }

    void check(const test::KillOutcome& outcome) {
        const std::string trial = "trial " + std::to_string(outcome.trial) + ", kill after " +
                                  std::to_string(outcome.delay.count()) + " µs";
        // A trial that neither finished nor was killed means the post itself failed.
        ASSERT_TRUE(outcome.killed || outcome.finished) << trial << ": the work failed";
        ASSERT_EQ(test::IntegrityCheck(m_work), u"ok") << trial;

        auto db = data::Database::OpenDatabase(m_work);
        auto scalar = [&](const char* sql) {
            data::Recordset rs = db->OpenRecordset(QString::fromLatin1(sql));
            return rs.Fields(0).Integer();
        };
        // Rows beyond the 57 the journal started with are the ones the batch posted.
        const qint64 posted = scalar("SELECT COUNT(*) FROM apuntes") - JournalHighest;
        ASSERT_TRUE(posted == 0 || posted == BatchSize) << trial << ": " << posted << " posted";
        // A post that ran to its end must have left the whole batch.
        if (outcome.finished) {
            ASSERT_EQ(posted, BatchSize) << trial;
        }
        ++(posted == 0 ? m_none : m_all);
        // The history keeps its 63 entries (120 - 57) whatever the kill did.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM hisapun"), HistoryHighest - JournalHighest) << trial;
        // The join finds any number that is in both the journal and the history.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM apuntes AS a JOIN hisapun AS h ON h.apunte = "
                         "a.apunte"),
                  0)
            << trial << ": a number is in both books";
        if (posted == BatchSize) {
            // With the whole batch there, its numbers run from 121 to 1120 (120 + 1000), after the
            // highest number in either book.
            EXPECT_EQ(scalar("SELECT MIN(apunte) FROM apuntes WHERE nomconcep LIKE 'Lote*'"),
                      HistoryHighest + 1)
                << trial;
            EXPECT_EQ(scalar("SELECT MAX(apunte) FROM apuntes"), HistoryHighest + BatchSize)
                << trial;
        }
        // The next number follows the highest in use: 121 when nothing was posted, 1121 when the
        // whole batch was.
        EXPECT_EQ(NextEntryNumber(*db), HistoryHighest + posted + 1) << trial;
    }

    QString m_base;
    QString m_work;
    QList<Entry> m_batch;
    int m_none = 0;
    int m_all = 0;
};

TEST_F(PostingKillTest, ABatchIsThereWholeOrNotAtAll) {
    test::KillTrialsOptions options;
    // Two hundred trials; at least one must have been killed for the outcome counts to mean
    // anything.
    options.trials = 200;
    const test::KillSummary summary = test::RunKillTrials(
        options, [&](int) { freshCopy(); }, [&] { postBatch(); },
        [&](const test::KillOutcome& outcome) { check(outcome); });
    EXPECT_GT(summary.killed, 0);
    // The counts go into the test report as properties and are also printed to standard output.
    RecordProperty("killed", summary.killed);
    RecordProperty("batch_whole", m_all);
    RecordProperty("batch_absent", m_none);
    std::printf("%d kills within %lld µs: the batch was whole %d times, absent %d times\n",
                summary.killed, static_cast<long long>(summary.maxDelay.count()), m_all, m_none);
}

} // namespace
