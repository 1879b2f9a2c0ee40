/*
 * Kills a whole-journal transfer to the history at random moments and checks the database file
 * after each kill. The fixture seeds the journal and an older history once, then saves the file as
 * a base. Each trial copies that base afresh, runs books::MoveEntries on the copy, then reopens it
 * to check its integrity and where every entry ended up. test::RunKillTrials receives the
 * preparation, the work and the check as three callbacks. The counts of untouched and wholly moved
 * journals are kept across trials, and both must be non-zero at the end.
 */
#include "IntegrityCheck.h"
#include "KillTrials.h"
#include "PinnedSettings.h"
#include "TempFolder.h"

#include "books/AppState.h"
#include "books/History.h"
#include "data/BookCounts.h"
#include "data/Database.h"

#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using namespace hacendo;

namespace {

// History rows are numbered journal+1 to journal+500, after every journal number, so the union and
// maximum checks can count both books together.
constexpr int HistoryEntries = 500;
// The range covers every journal date: offsets run from 0 to 29999 days after 2000-01-01, which
// stays well before the end of 2099.
const QDate First(2000, 1, 1);
const QDate Last(2099, 12, 31);

// One parameter set: a printable name, how many journal rows to seed, and how many kill trials to
// run.
struct KillCase {
    const char* name;
    int journalEntries;
    int trials;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

// A transfer of the whole journal to the history, as the transfer window runs it (in steps,
// with its progress told), killed at random moments: afterwards every entry is in exactly one
// book, the journal is moved whole or not at all, and the file is sound.
class TransferKillTest : public test::StateFixture, public ::testing::WithParamInterface<KillCase> {
protected:
    TransferKillTest() {
        // Seeding happens once per test, in the constructor, and uses the fixture's company
        // database. Every trial then starts from the file saved below.
        const int journal = GetParam().journalEntries;
        data::Database& db = state.company->db();
        // The journal's entries fall in the range; the history's are older and stay put.
        db.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                  "n WHERE i < ?) INSERT INTO apuntes SELECT i, date('2000-01-01', "
                                  "'+' || (i % 30000) || ' days'), 'LUZ', 'Recibo ' || i, 1664, "
                                  "10, 'G', '' FROM n"),
                   {journal});
        // The history rows are dated from 1990-01-02 on, 500 days at most, so all of them fall
        // before First and MoveEntries never touches them.
        db.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                  "n WHERE i < ?) INSERT INTO hisapun SELECT ? + i, "
                                  "date('1990-01-01', '+' || i || ' days'), 'LUZ', 'Viejo', 1664, "
                                  "10, 'G', '' FROM n"),
                   {HistoryEntries, journal});
        // The connection is closed before the company file is copied, so the base holds every
        // seeded row.
        db.Close();
        // m_base is the pristine file and is never opened again. m_work is overwritten for each
        // trial.
        m_base = folder.file(QStringLiteral("base_de_prueba.mdb"));
        m_work = folder.file(QStringLiteral("trabajo.mdb"));
        QFile::copy(state.company->path(), m_base);
    }

    // QFile::copy refuses to overwrite an existing file, so the old copy is removed first.
    void freshCopy() {
        // A rollback journal left by a killed trial would otherwise sit beside the next copy under
        // the name the database looks for.
        QFile::remove(m_work + QStringLiteral("-journal"));
        QFile::remove(m_work);
        ASSERT_TRUE(QFile::copy(m_base, m_work));
    }

    // Opens its own connection to the working copy. The progress callback is ignored, because only
    // the kill timing matters.
    void transfer() const {
        auto db = data::Database::OpenDatabase(m_work);
        books::MoveEntries(*db, books::Book::Journal, First, Last, [](qint64, qint64) {});
    }

    // A trial counts only if the work was killed or finished; anything else means the transfer
    // itself failed.
    void check(const test::KillOutcome& outcome) {
        const std::string trial = "trial " + std::to_string(outcome.trial) + ", kill after " +
                                  std::to_string(outcome.delay.count()) + " µs";
        ASSERT_TRUE(outcome.killed || outcome.finished) << trial << ": the work failed";
        ASSERT_EQ(test::IntegrityCheck(m_work), u"ok") << trial;

        // For example, with 5000 journal entries the history ends with 500 or 5500 rows; any count
        // in between is a partial move.
        const int journal = GetParam().journalEntries;
        auto db = data::Database::OpenDatabase(m_work);
        auto scalar = [&](const char* sql) {
            data::Recordset rs = db->OpenRecordset(QString::fromLatin1(sql));
            return rs.Fields(0).Integer();
        };
        // The history started with exactly HistoryEntries rows, so the excess is the number of
        // entries moved.
        const qint64 moved = scalar("SELECT COUNT(*) FROM hisapun") - HistoryEntries;
        // All-or-nothing: a kill must leave either no entry moved or all of them.
        ASSERT_TRUE(moved == 0 || moved == journal) << trial << ": " << moved << " moved";
        // A run that finished must have moved everything. Only a killed run may leave the journal
        // in place.
        if (outcome.finished) {
            ASSERT_EQ(moved, journal) << trial;
        }
        // Tallies which side this trial landed on, for the test's final check that both were seen.
        ++(moved == 0 ? m_none : m_all);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM apuntes"), journal - moved) << trial;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM apuntes AS a JOIN hisapun AS h ON h.apunte = "
                         "a.apunte"),
                  0)
            << trial << ": an entry is in both books";
        // UNION removes duplicates, so a count below journal + HistoryEntries means some number
        // vanished from both books.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT apunte FROM apuntes UNION SELECT apunte "
                         "FROM hisapun)"),
                  journal + HistoryEntries)
            << trial << ": an entry is in neither book";
        // The highest number must be unchanged, which rules out an entry being renumbered on the
        // way over.
        EXPECT_EQ(scalar("SELECT MAX(apunte) FROM (SELECT apunte FROM apuntes UNION ALL SELECT "
                         "apunte FROM hisapun)"),
                  journal + HistoryEntries)
            << trial;
        // The books' counts and their triggers come through whole, as before or as moved.
        EXPECT_EQ(data::StoredRowCount(*db->connection(), QStringLiteral("apuntes")),
                  std::optional<qint64>(journal - moved))
            << trial;
        // The stored counts must agree with the real row counts on both sides, moved or not.
        EXPECT_EQ(data::StoredRowCount(*db->connection(), QStringLiteral("hisapun")),
                  std::optional<qint64>(HistoryEntries + moved))
            << trial;
    }

    // Path of the base copy, written once in the constructor.
    QString m_base;
    QString m_work;
    // Cross-trial tallies of untouched and wholly moved journals; they are only ever incremented
    // in check.
    int m_none = 0;
    int m_all = 0;
};

TEST_P(TransferKillTest, EveryEntryIsInExactlyOneBook) {
    // Each case sets its own number of trials, e.g. 200 for the 5000-entry journal and 10 for the
    // 100000-entry one.
    test::KillTrialsOptions options;
    options.trials = GetParam().trials;
    const test::KillSummary summary = test::RunKillTrials(
        options, [&](int) { freshCopy(); }, [&] { transfer(); },
        [&](const test::KillOutcome& outcome) { check(outcome); });
    // Without at least one kill, and at least one of each outcome, the trials would not have
    // tested the all-or-nothing rule.
    EXPECT_GT(summary.killed, 0);
    EXPECT_GT(m_none, 0);
    EXPECT_GT(m_all, 0);
    // Stored as test properties so the figures appear in gtest's report output.
    RecordProperty("killed", summary.killed);
    RecordProperty("moved_whole", m_all);
    RecordProperty("not_moved", m_none);
    std::printf("%d entries, %d kills within %lld µs: moved whole %d times, not at all %d times\n",
                GetParam().journalEntries, summary.killed,
                static_cast<long long>(summary.maxDelay.count()), m_all, m_none);
}

// Most trials on a journal of 5,000 entries keep the test quick; some move the full 100,000.
INSTANTIATE_TEST_SUITE_P(Journals, TransferKillTest,
                         ::testing::Values(KillCase{"FiveThousand", 5000, 200},
                                           KillCase{"HundredThousand", 100000, 10}),
                         test::NameOfCase());

} // namespace
