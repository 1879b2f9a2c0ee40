/*
 * Checks that importing a statement is all or nothing when the process is killed. The setup builds
 * a base company file with 40 hand-typed entries, a SUPER concept and the import tables, plus a
 * 1000-line statement with one choice per line. Each trial copies the base, runs ImportStatement
 * in a run that RunKillTrials may kill after a random delay, then checks the file's integrity and
 * counts. Either every line is posted with its statement rows and links, or none is. Both outcomes
 * must turn up at least once.
 */
#include "IntegrityCheck.h"
#include "KillTrials.h"
#include "TempFolder.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "import/StatementBooks.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::import;

namespace {

constexpr int Lines = 1000;
constexpr int Typed = 40; // entries typed by hand before the import

// An import of 1,000 statement lines killed at random moments: afterwards every line is
// posted and linked, or none is, and the file is sound.
class ImportKillTest : public ::testing::Test {
protected:
    ImportKillTest() {
        m_base = data.file(QStringLiteral("base_de_prueba.mdb"));
        m_work = data.file(QStringLiteral("trabajo.mdb"));
        QFile::copy(data.file(data::CompanyOneFile), m_base);
        auto db = data::Database::OpenDatabase(m_base);
        db->Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('SUPER', 'Compras')"));
        // Entries numbered 1 to 40, so the count of entries minus Typed is what the import posted.
        for (int n = 1; n <= Typed; ++n) {
            db->Execute(QStringLiteral("INSERT INTO apuntes VALUES (?, '2003-06-01', 'SUPER', "
                                       "'A mano', 100, 0.6, 'G', '')"),
                        {n});
        }
        // Tables already there from an earlier import, so that the kill lands on rows.
        CreateImportTables(*db);
        m_statement.file = QStringLiteral("grande.n43");
        Account account;
        account.id = QStringLiteral("2100-0418-0200051332");
        m_statement.accounts.append(account);
        // Every third line (i = 0, 3, 6, ...) is income; amounts 100 + i differ; dates cycle
        // through the first 365 days of 2004.
        for (int i = 0; i < Lines; ++i) {
            StatementLine line;
            line.operationDate = line.valueDate = QDate(2004, 1, 1).addDays(i % 365);
            line.cents = 100 + i;
            line.kind = i % 3 ? books::EntryKind::Expense : books::EntryKind::Income;
            line.description = QStringLiteral("MOVIMIENTO %1").arg(i);
            m_statement.lines.append(line);
            // Each line gets a choice with concept SUPER and its own text, which the final check
            // finds in the posted entries.
            m_choices.append({true, QStringLiteral("SUPER"), line.description, false});
        }
    }

    void freshCopy() {
        // The journal left by a killed run is removed too, so it cannot be applied to the new
        // copy.
        QFile::remove(m_work + QStringLiteral("-journal"));
        QFile::remove(m_work);
        ASSERT_TRUE(QFile::copy(m_base, m_work));
    }

    void import() const {
        auto db = data::Database::OpenDatabase(m_work);
        ImportStatement(*db, {QStringLiteral("E"), 166.386}, m_statement, m_choices);
    }

    qint64 scalar(data::Database& db, const char* sql) {
        data::Recordset rs = db.OpenRecordset(QString::fromLatin1(sql));
        return rs.Fields(0).Integer();
    }

    void check(const test::KillOutcome& outcome) {
        const std::string trial = "trial " + std::to_string(outcome.trial) + ", kill after " +
                                  std::to_string(outcome.delay.count()) + " µs";
        // A run neither killed nor finished means the import itself failed.
        ASSERT_TRUE(outcome.killed || outcome.finished) << trial << ": the work failed";
        ASSERT_EQ(test::IntegrityCheck(m_work), u"ok") << trial;
        auto db = data::Database::OpenDatabase(m_work);
        const qint64 posted = scalar(*db, "SELECT COUNT(*) FROM apuntes") - Typed;
        // Any count between 0 and 1000 would be a partial import.
        ASSERT_TRUE(posted == 0 || posted == Lines) << trial << ": " << posted << " posted";
        if (outcome.finished) {
            ASSERT_EQ(posted, Lines) << trial;
        }
        ++(posted == 0 ? m_none : m_all);
        EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM extracto_lineas"), posted) << trial;
        EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM extracto_apuntes"), posted) << trial;
        // A posted import adds exactly one statement row; an absent one adds none.
        EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM extractos"), posted ? 1 : 0) << trial;
        // Every link must join an entry whose text comes from the statement, not one of the typed
        // entries.
        EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM extracto_apuntes AS x JOIN apuntes AS a ON "
                              "a.apunte = x.apunte AND a.nomconcep LIKE 'MOVIMIENTO*'"),
                  posted)
            << trial << ": every link leads to its entry";
    }

    test::TemporaryFoldersInMemory memory;
    test::TempFolder data;
    QString m_base;
    QString m_work;
    Statement m_statement;
    QList<LineChoice> m_choices;
    int m_none = 0;
    int m_all = 0;
};

TEST_F(ImportKillTest, AnImportIsThereWholeOrNotAtAll) {
    test::KillTrialsOptions options;
    options.trials = 300;
    // Each of the 300 trials copies the base, imports and checks.
    const test::KillSummary summary = test::RunKillTrials(
        options, [&](int) { freshCopy(); }, [&] { import(); },
        [&](const test::KillOutcome& outcome) { check(outcome); });
    // At least one kill and both outcomes show that kills landed before and after the import was
    // made whole.
    EXPECT_GT(summary.killed, 0);
    EXPECT_GT(m_none, 0);
    EXPECT_GT(m_all, 0);
    std::printf("%d kills within %lld µs: the import was whole %d times, absent %d times\n",
                summary.killed, static_cast<long long>(summary.maxDelay.count()), m_all, m_none);
}

} // namespace
