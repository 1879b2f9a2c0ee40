#include "TempFolder.h"

#include "books/Entries.h"
#include "data/Database.h"
#include "journal/JournalRows.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::journal;

namespace hacendo::journal {
void PrintTo(const JournalRows::Change& c, std::ostream* out) {
    *out << "{row " << c.row << ", removed " << c.removed << ", inserted " << c.inserted << "}";
}
} // namespace hacendo::journal

namespace {

// A journal of a few hundred entries whose numbers have gaps, read a few numbers at a time,
// so that its rows are known from the top, from the bottom, or all.
class JournalRowsTest : public test::StateFixture {
protected:
    data::Database& db() { return state.company->db(); }

    // Entries numbered from `first` to `last` by `step`, dated in number order.
    void putNumbers(qint64 first, qint64 last, qint64 step) {
        db().Execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + ? FROM n "
                           "WHERE i + ? <= ?) INSERT INTO apuntes SELECT i, date('2000-01-01', "
                           "'+' || i || ' days'), 'LUZ', 'Apunte ' || i, 1664, 10, 'G', '' FROM n"),
            {first, step, step, last});
    }
    // The journal's numbers, newest first, as the file has them.
    QList<qint64> fileNumbers() {
        data::Recordset rs =
            db().OpenRecordset(QStringLiteral("SELECT apunte FROM apuntes ORDER BY apunte DESC"));
        QList<qint64> out;
        for (; !rs.Eof(); rs.MoveNext())
            out.append(rs.Fields(0).Integer());
        return out;
    }
    // Every row's number, asked for in the given order of rows, put back in row order.
    static QList<qint64> numbersAskedFor(const JournalRows& rows, const QList<int>& order) {
        QList<qint64> out(rows.rowCount());
        for (int r : order)
            out[r - 1] = rows.numberAt(r);
        return out;
    }
};

struct ReadingOrder {
    const char* name;
    std::function<QList<int>(int rows)> order;
};
void PrintTo(const ReadingOrder& c, std::ostream* out) {
    *out << c.name;
}

QList<int> Downwards(int rows) {
    QList<int> out;
    for (int r = 1; r <= rows; ++r)
        out.append(r);
    return out;
}

class ReadingOrderTest : public JournalRowsTest,
                         public ::testing::WithParamInterface<ReadingOrder> {};

// Whichever way the rows are asked for (paging down, paging up from the end, a jump into the
// middle), each row holds the number of its place and its own cells.
TEST_P(ReadingOrderTest, EveryRowHoldsTheNumberOfItsPlace) {
    putNumbers(1, 900, 3); // 300 entries
    putNumbers(1000, 1040, 1);
    db().Execute(QStringLiteral("DELETE FROM apuntes WHERE apunte IN (1010, 1, 898)"));
    const QList<qint64> expected = fileNumbers();

    JournalRows rows(db(), 8);
    EXPECT_EQ(rows.reload(state.company->currency()),
              (JournalRows::Change{1, 0, int(expected.size())}));
    ASSERT_EQ(rows.rowCount(), expected.size());
    EXPECT_EQ(numbersAskedFor(rows, GetParam().order(rows.rowCount())), expected);
    for (int r = 1; r <= rows.rowCount(); ++r) {
        ASSERT_EQ(rows.text(r, 0), QString::number(expected[r - 1])) << "row " << r;
        ASSERT_EQ(rows.text(r, 3), QStringLiteral("Apunte %1").arg(expected[r - 1]));
    }
    EXPECT_EQ(rows.numberAt(0), 0);
    EXPECT_EQ(rows.numberAt(rows.rowCount() + 1), 0);
}

INSTANTIATE_TEST_SUITE_P(JournalRows, ReadingOrderTest,
                         ::testing::Values(ReadingOrder{"Downwards", Downwards},
                                           ReadingOrder{"UpwardsFromTheEnd",
                                                        [](int rows) {
                                                            QList<int> out = Downwards(rows);
                                                            std::reverse(out.begin(), out.end());
                                                            return out;
                                                        }},
                                           ReadingOrder{"MiddleFirst",
                                                        [](int rows) {
                                                            QList<int> out{rows / 2};
                                                            out.append(Downwards(rows));
                                                            return out;
                                                        }},
                                           ReadingOrder{"BothEndsThenInwards",
                                                        [](int rows) {
                                                            QList<int> out;
                                                            for (int a = 1, b = rows; a <= b;
                                                                 ++a, --b)
                                                                out << a << b;
                                                            return out;
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the rows were, what was written to the file, and the change the reading tells; an
// empty `told` only asks that the change be right.
struct WriteCase {
    const char* name;
    int rowsSeen; // rows asked for before the write, from the top
    std::function<void(data::Database&)> write;
    std::optional<JournalRows::Change> told;
};
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteTest : public JournalRowsTest, public ::testing::WithParamInterface<WriteCase> {};

void Execute(data::Database& db, const char* sql) {
    db.Execute(QString::fromLatin1(sql));
}

// Copies of the entries `where` picks, numbered `by` higher: entries coming back from the
// history, or posted elsewhere.
void CopyShifted(data::Database& db, int by, const char* where) {
    db.Execute(QStringLiteral("INSERT INTO apuntes SELECT apunte + ?, fecha, concepto, nomconcep, "
                              "importe, euro, deb_hab, path FROM apuntes WHERE %1")
                   .arg(QLatin1String(where)),
               {by});
}

// The rows before the change and the rows after it are the same numbers in the same order,
// and the count is the file's.
void ExpectOtherRowsInPlace(const QList<qint64>& before, const QList<qint64>& after,
                            const JournalRows::Change& change) {
    const int first = change.row - 1;
    ASSERT_GE(first, 0);
    ASSERT_EQ(before.size() - change.removed + change.inserted, after.size());
    EXPECT_EQ(before.mid(0, first), after.mid(0, first));
    EXPECT_EQ(before.mid(first + change.removed), after.mid(first + change.inserted));
}

// After a write, the change told keeps every row outside it where it was.
TEST_P(WriteTest, TheChangeToldLeavesEveryOtherRowInPlace) {
    const WriteCase& c = GetParam();
    for (const int readAhead : {8, 4096}) {
        SCOPED_TRACE(readAhead);
        db().Execute(QStringLiteral("DELETE FROM apuntes"));
        putNumbers(1, 600, 2); // 300 entries, the odd numbers
        JournalRows rows(db(), readAhead);
        rows.reload(state.company->currency());
        const QList<qint64> before = fileNumbers();
        for (int r = 1; r <= c.rowsSeen; ++r)
            ASSERT_EQ(rows.numberAt(r), before[r - 1]);

        c.write(db());
        const QList<qint64> after = fileNumbers();
        const JournalRows::Change change = rows.reload(state.company->currency());
        ASSERT_EQ(rows.rowCount(), after.size());
        if (c.told && c.told->removed + c.told->inserted == 0) {
            EXPECT_EQ(change.removed + change.inserted, 0); // wherever it says it is
        } else if (c.told) {
            EXPECT_EQ(change, *c.told);
        }
        ExpectOtherRowsInPlace(before, after, change);
        EXPECT_EQ(numbersAskedFor(rows, Downwards(rows.rowCount())), after);
    }
}

INSTANTIATE_TEST_SUITE_P(
    JournalRows, WriteTest,
    ::testing::Values(
        WriteCase{"NothingWritten", 20, [](data::Database&) {}, JournalRows::Change{}},
        WriteCase{"OtherTableWritten", 20,
                  [](data::Database& db) {
                      Execute(db, "INSERT OR REPLACE INTO Conceptos VALUES ('AGUA', 'Agua')");
                  },
                  JournalRows::Change{}},
        WriteCase{"PostedAtTheTop", 20,
                  [](data::Database& db) {
                      books::Entry e;
                      e.date = QDate(2004, 1, 1);
                      e.conceptCode = QStringLiteral("LUZ");
                      e.description = QStringLiteral("Nuevo");
                      books::PostEntry(db, e);
                  },
                  JournalRows::Change{1, 0, 1}},
        WriteCase{"ThreePostedAtTheTop", 0,
                  [](data::Database& db) { CopyShifted(db, 1000, "apunte > 594"); },
                  JournalRows::Change{1, 0, 3}},
        WriteCase{"RowSeenDeleted", 20,
                  [](data::Database& db) { Execute(db, "DELETE FROM apuntes WHERE apunte = 589"); },
                  JournalRows::Change{6, 1, 0}},
        WriteCase{"RowUnseenDeleted", 20,
                  [](data::Database& db) { Execute(db, "DELETE FROM apuntes WHERE apunte = 301"); },
                  std::nullopt},
        WriteCase{"OldestDeleted", 0,
                  [](data::Database& db) { Execute(db, "DELETE FROM apuntes WHERE apunte = 1"); },
                  JournalRows::Change{300, 1, 0}},
        WriteCase{"BackFromTheHistoryIntoTheMiddle", 0,
                  [](data::Database& db) { CopyShifted(db, 1, "apunte BETWEEN 201 AND 221"); },
                  std::nullopt},
        WriteCase{"MiddleMovedAway", 0,
                  [](data::Database& db) {
                      Execute(db, "DELETE FROM apuntes WHERE apunte BETWEEN 101 AND 499");
                  },
                  std::nullopt},
        WriteCase{"GapsFilled", 0, [](data::Database& db) { CopyShifted(db, 1, "apunte < 599"); },
                  std::nullopt},
        WriteCase{"AllDeleted", 10, [](data::Database& db) { Execute(db, "DELETE FROM apuntes"); },
                  JournalRows::Change{1, 300, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal numbered without gaps gets one in its middle, and loses it again.
TEST_F(JournalRowsTest, AGapOpensAndClosesInAJournalWithoutGaps) {
    putNumbers(1, 300, 1);
    JournalRows rows(db(), 8);
    rows.reload(state.company->currency());
    QList<qint64> before = fileNumbers();
    for (const char* sql : {"DELETE FROM apuntes WHERE apunte = 150",
                            "INSERT INTO apuntes SELECT 150, fecha, concepto, nomconcep, importe, "
                            "euro, deb_hab, path FROM apuntes WHERE apunte = 149"}) {
        SCOPED_TRACE(sql);
        Execute(db(), sql);
        const QList<qint64> after = fileNumbers();
        const JournalRows::Change change = rows.reload(state.company->currency());
        ExpectOtherRowsInPlace(before, after, change);
        EXPECT_EQ(numbersAskedFor(rows, Downwards(rows.rowCount())), after);
        before = after;
    }
}

} // namespace
