/*
 * Kills a schedule save, or a run of postings, at random moments many times over and checks what
 * is left on disk. Each trial copies a prepared base file to a work file and runs the work against
 * that copy. After the kill or the normal end, it checks the file's integrity and reopens it to
 * count rows. The fixture builds the base file for each test: journal entries 1 to 57, history
 * entries 58 to 120, and definition 1 with 12 monthly payments from 10 January 2003. m_all and
 * m_none tally trials that ended with some or all of the work done, or with none, for the printed
 * summary.
 */
#include "BooksFixture.h"
#include "IntegrityCheck.h"
#include "KillTrials.h"
#include "books/Entries.h"
#include "books/PeriodicEntries.h"
#include "data/Database.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::books;

namespace {

constexpr int Payments = 1000;
constexpr int Posts = 3;
constexpr int JournalHighest = 57;
constexpr int HistoryHighest = 120;
const money::Currency Euros{QStringLiteral("E"), 166.386};

// Saving a long schedule and posting due payments, each killed at random moments: afterwards
// a definition is there with its whole schedule or not at all, a payment is either still
// scheduled or posted once, and the file is sound.
class PeriodicKillTest : public test::BooksFixture {
protected:
    PeriodicKillTest() {
        for (int n = 1; n <= HistoryHighest; ++n)
            put(n <= JournalHighest ? Book::Journal : Book::History, n, QDate(2004, 1, 1));
        // Definition 1 stands before every trial, with payments due since long ago.
        SaveDefinition(db(), definition(1, QDate(2003, 1, 10), 12));
        // Closing first makes the base copy hold everything written above.
        state.company->db().Close();
        m_base = folder.file(QStringLiteral("base_de_prueba.mdb"));
        m_work = folder.file(QStringLiteral("trabajo.mdb"));
        QFile::copy(state.company->path(), m_base);
    }

    // Monthly definition of 450 typed in E with concept ALQ; the posting checks expect 450 euros
    // on each posted entry.
    static PeriodicDefinition definition(qint64 code, const QDate& start, int payments) {
        PeriodicDefinition def;
        def.code = code;
        def.start = start;
        def.payments = payments;
        def.conceptCode = QStringLiteral("ALQ");
        def.description = QStringLiteral("Alquiler");
        def.period = PeriodText(Period::Monthly);
        def.setAmounts(RoundedAmounts(450, Euros));
        return def;
    }

    // Removes the work file and any -journal file beside it before copying, so a journal left by a
    // killed trial is never paired with the fresh copy.
    void freshCopy() {
        QFile::remove(m_work + QStringLiteral("-journal"));
        QFile::remove(m_work);
        ASSERT_TRUE(QFile::copy(m_base, m_work));
    }

    std::unique_ptr<data::Database> openWork() { return data::Database::OpenDatabase(m_work); }

    static qint64 scalar(data::Database& db, const char* sql) {
        return db.OpenRecordset(QString::fromLatin1(sql)).Fields(0).Integer();
    }

    static std::string describe(const test::KillOutcome& outcome) {
        return "trial " + std::to_string(outcome.trial) + ", kill after " +
               std::to_string(outcome.delay.count()) + " µs";
    }

    QString m_base;
    QString m_work;
    int m_none = 0;
    int m_all = 0;
};

TEST_F(PeriodicKillTest, ASavedScheduleIsThereWholeOrNotAtAll) {
    const PeriodicDefinition saved = definition(2, QDate(2004, 1, 30), Payments);
    // Date the 1000th payment must carry whenever definition 2 is found after a trial.
    const QDate lastDate = ScheduleDates(saved.start, Payments, Period::Monthly).back();
    test::KillTrialsOptions options;
    options.trials = 200;
    const test::KillSummary summary = test::RunKillTrials(
        options, [&](int) { freshCopy(); },
        [&] {
            auto db = openWork();
            SaveDefinition(*db, saved);
        },
        [&](const test::KillOutcome& outcome) {
            const std::string trial = describe(outcome);
            ASSERT_TRUE(outcome.killed || outcome.finished) << trial << ": the work failed";
            ASSERT_EQ(test::IntegrityCheck(m_work), u"ok") << trial;
            auto db = openWork();
            const qint64 definitions = scalar(*db, "SELECT COUNT(*) FROM period WHERE codigo = 2");
            const qint64 payments = scalar(*db, "SELECT COUNT(*) FROM perapun WHERE codigo = 2");
            // Any kill must leave either no trace of definition 2 or the definition with all 1000
            // payments, and a run that finished must have it.
            ASSERT_TRUE((definitions == 0 && payments == 0) ||
                        (definitions == 1 && payments == Payments))
                << trial << ": " << definitions << " definitions, " << payments << " payments";
            if (outcome.finished) {
                ASSERT_EQ(definitions, 1) << trial;
            }
            if (definitions == 1) {
                const QList<ScheduledEntry> schedule = ReadSchedule(*db, 2);
                EXPECT_EQ(schedule.back().number, Payments) << trial;
                EXPECT_EQ(schedule.back().date, lastDate) << trial;
            }
            ++(definitions == 0 ? m_none : m_all);
            // Definition 1 and its 12 payments from the base file must come through every trial
            // untouched.
            EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM period"), definitions + 1) << trial;
            EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM perapun WHERE codigo = 1"), 12) << trial;
        });
    EXPECT_GT(summary.killed, 0);
    std::printf("%d kills within %lld µs: the schedule was whole %d times, absent %d times\n",
                summary.killed, static_cast<long long>(summary.maxDelay.count()), m_all, m_none);
}

TEST_F(PeriodicKillTest, APostedPaymentIsInTheJournalOnceOrStillScheduled) {
    test::KillTrialsOptions options;
    options.trials = 200;
    const test::KillSummary summary = test::RunKillTrials(
        options, [&](int) { freshCopy(); },
        [&] {
            auto db = openWork();
            for (int number = 1; number <= Posts; ++number)
                PostScheduledEntry(*db, 1, number, Euros);
        },
        [&](const test::KillOutcome& outcome) {
            const std::string trial = describe(outcome);
            ASSERT_TRUE(outcome.killed || outcome.finished) << trial << ": the work failed";
            ASSERT_EQ(test::IntegrityCheck(m_work), u"ok") << trial;
            auto db = openWork();
            // The base journal holds entries 1 to 57, so each further row is a posted payment.
            const qint64 posted = scalar(*db, "SELECT COUNT(*) FROM apuntes") - JournalHighest;
            ASSERT_GE(posted, 0) << trial;
            ASSERT_LE(posted, Posts) << trial;
            if (outcome.finished) {
                ASSERT_EQ(posted, Posts) << trial;
            }
            // Payments are posted in order: the first `posted` left the schedule, under the
            // numbers that follow both books, and every other one is still there.
            QList<qint64> scheduled;
            for (const ScheduledEntry& e : ReadSchedule(*db, 1))
                scheduled.append(e.number);
            QList<qint64> expected;
            for (int n = int(posted) + 1; n <= 12; ++n)
                expected.append(n);
            EXPECT_EQ(scheduled, expected) << trial;
            for (int i = 1; i <= posted; ++i) {
                // Posted payment i must be journal entry 120 + i, dated the 10th of month i of
                // 2003 like payment i of the monthly schedule.
                const auto entry = FindEntry(*db, Book::Journal, HistoryHighest + i);
                ASSERT_TRUE(entry.has_value()) << trial << ": entry " << HistoryHighest + i;
                EXPECT_EQ(entry->date, QDate(2003, i, 10)) << trial;
                EXPECT_EQ(entry->euros, 450) << trial;
            }
            // The next free number follows the postings: 121 when none happened, 124 after all
            // three.
            EXPECT_EQ(NextEntryNumber(*db), HistoryHighest + posted + 1) << trial;
            ++(posted == 0 ? m_none : m_all);
        });
    EXPECT_GT(summary.killed, 0);
    std::printf("%d kills within %lld µs: some posted %d times, none %d times\n", summary.killed,
                static_cast<long long>(summary.maxDelay.count()), m_all, m_none);
}

} // namespace
