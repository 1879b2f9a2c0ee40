/*
 * Kills an undo at random moments and checks the work file after each trial. The constructor puts
 * 1,000 journal entries dated 2004 and one dated 2010, takes a snapshot of the books, moves the
 * thousand to the history as one step, and takes a second snapshot. It then closes the file and
 * copies it as the base. Each trial replaces the work file with the base, opens it and undoes that
 * move. check accepts the books only as before the step, with the move to redo, or as after it,
 * with the move still to undo, and counts each.
 */
#include "BooksFixture.h"
#include "BooksSnapshot.h"
#include "IntegrityCheck.h"
#include "KillTrials.h"
#include "books/History.h"
#include "books/Undo.h"
#include "data/Database.h"

#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::books;

namespace {

constexpr int StepSize = 1000;
// The name the undo list gives the move of StepSize entries, compared by check.
const QString Step = QStringLiteral("pasar 1.000 apuntes al Histórico");

// The undo of a step of a thousand entries killed at random moments: afterwards the books are
// exactly as the step left them, with the step still to undo, or exactly as before it, with
// the step to redo; never half of it, and the file is sound.
class UndoKillTest : public test::BooksFixture {
protected:
    UndoKillTest() {
        putRange(Book::Journal, 1, StepSize, QDate(2004, 1, 1));
        // Dated 2010, past the moved range, this entry stays in the journal, so the move takes
        // exactly the thousand.
        put(Book::Journal, StepSize + 1, QDate(2010, 1, 1));
        m_beforeStep = test::BooksSnapshot(db());
        MoveEntries(db(), Book::Journal, QDate(2004, 1, 1), QDate(2009, 12, 31));
        m_afterStep = test::BooksSnapshot(db());
        db().Close();
        m_base = folder.file(QStringLiteral("base_de_prueba.mdb"));
        m_work = folder.file(QStringLiteral("trabajo.mdb"));
        QFile::copy(state.company->path(), m_base);
    }

    void freshCopy() {
        // The journal file a killed undo leaves behind is removed with the work file.
        QFile::remove(m_work + QStringLiteral("-journal"));
        QFile::remove(m_work);
        ASSERT_TRUE(QFile::copy(m_base, m_work));
    }

    void check(const test::KillOutcome& outcome) {
        const std::string trial = "trial " + std::to_string(outcome.trial) + ", kill after " +
                                  std::to_string(outcome.delay.count()) + " µs";
        ASSERT_TRUE(outcome.killed || outcome.finished) << trial << ": the work failed";
        ASSERT_EQ(test::IntegrityCheck(m_work), u"ok") << trial;
        auto db = data::Database::OpenDatabase(m_work);
        const QStringList books = test::BooksSnapshot(*db);
        // Books as before the step mean the undo took effect, so the move is now the step to redo.
        if (books == m_beforeStep) {
            EXPECT_EQ(StepToRedo(*db), Step) << trial;
            EXPECT_NE(StepToUndo(*db), Step) << trial;
            ++m_undone;
        } else {
            // Otherwise the books must match the after-step snapshot exactly; any mix of the two
            // fails here.
            ASSERT_EQ(books, m_afterStep) << trial << ": the books are neither before nor after";
            // An undo that ran to its end cannot leave the step in place.
            ASSERT_FALSE(outcome.finished) << trial;
            EXPECT_EQ(StepToUndo(*db), Step) << trial;
            // The move was the last step recorded, so while it is not undone there is nothing to
            // redo.
            EXPECT_EQ(StepToRedo(*db), QString()) << trial;
            ++m_kept;
        }
    }

    QStringList m_beforeStep;
    QStringList m_afterStep;
    QString m_base;
    QString m_work;
    int m_undone = 0;
    int m_kept = 0;
};

TEST_F(UndoKillTest, AnUndoIsDoneWholeOrNotAtAll) {
    test::KillTrialsOptions options;
    options.trials = 250;
    const test::KillSummary summary = test::RunKillTrials(
        options, [&](int) { freshCopy(); },
        [&] {
            auto db = data::Database::OpenDatabase(m_work);
            Undo(*db);
        },
        [&](const test::KillOutcome& outcome) { check(outcome); });
    EXPECT_GT(summary.killed, 0);
    // Both outcomes must have turned up at least once across the 250 trials.
    EXPECT_GT(m_undone, 0);
    EXPECT_GT(m_kept, 0);
    std::printf("%d kills within %lld µs: the step was undone %d times, still there %d times\n",
                summary.killed, static_cast<long long>(summary.maxDelay.count()), m_undone, m_kept);
}

} // namespace
