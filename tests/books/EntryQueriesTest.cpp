/*
 * Checks that the grouped sums of entries, by month or by concept code, equal what single SUM
 * statements on the same table give for each month, kind and code. Random entries fill both tables
 * for this. It also checks that FiguresOf rounds the monthly sums to their shown form before
 * totalling them. The helpers classicSum and statementSum build those single statements, bind any
 * concept code as a parameter, and read an empty result as 0. Seeded random generators insert the
 * same rows on every run, so a failure repeats.
 */
#include "TempFolder.h"

#include "books/EntryQueries.h"
#include "books/MonthFigures.h"
#include "data/Database.h"
#include "data/Regional.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::books;

namespace {

// Both currencies use the rate 166.386 and differ only in their letter; AmountField takes the
// currency and picks from it which amount column is summed.
money::Currency Euros() {
    return {QStringLiteral("E"), 166.386};
}
money::Currency Pesetas() {
    return {QStringLiteral("P"), 166.386};
}

class EntryQueriesTest : public test::StateFixture {};

// The sum the classic statement of one month and kind gives, null read as 0.
double classicSum(data::Database& db, const QString& table, int year, int month,
                  const QString& kind, const money::Currency& c, const QString* code) {
    // Year, month and kind are formatted into the text. The concept code goes in as a bound
    // parameter, since a code may hold a quote, as O'K does.
    QString sql =
        QStringLiteral("SELECT SUM([%1]) FROM %2 WHERE YEAR([fecha])=%3 AND MONTH([fecha]) = "
                       "%4  AND [deb_hab] = '%5' ")
            .arg(money::AmountField(c), table)
            .arg(year)
            .arg(month)
            .arg(kind);
    QVariantList params;
    if (code) {
        sql += QStringLiteral("AND  [concepto] = ?");
        params.append(*code);
    }
    data::Recordset rs = db.OpenRecordset(sql, data::RecordsetType::Default, params);
    // The single SUM row is read only when there is one.
    return rs.Eof() ? 0 : rs.Fields(0).Number();
}

TEST_F(EntryQueriesTest, OneGroupedQueryGivesTheFiguresOfTheMonthByMonthStatements) {
    // Entries around the year's edges, of other kinds and of other concepts, in both tables.
    QRandomGenerator random(7);
    // X counts as neither income nor expense, so a sum that ignored the kind would differ.
    const QStringList kinds{"I", "G", "I", "G", "X"};
    // O'K checks that a quote inside a code works in both the grouped and the single statements.
    const QStringList codes{"LUZ", "AGUA", "O'K"};
    // The 1500 inserts go in one transaction, committed before any query runs.
    state.company->db().BeginTrans();
    for (int i = 1; i <= 1500; ++i) {
        // Days 0 to 379 after 25 December 2003 reach 7 January 2005, so both edges of 2004 are
        // crossed.
        const QDate date = QDate(2003, 12, 25).addDays(random.bounded(380));
        // Euros have two decimals, from 0.00 to 999.99; the pesetas column holds the same amount
        // times 166.386, rounded to whole units.
        const double euros = random.bounded(100000) / 100.0;
        // Every third number goes to hisapun and the rest to apuntes.
        addEntry(i % 3 ? "apuntes" : "hisapun", i, date, codes[random.bounded(3)],
                 QStringLiteral("apunte"), regional::Round(euros * 166.386, 0), euros,
                 kinds[random.bounded(5)]);
    }
    state.company->db().CommitTrans();

    const QString luz = QStringLiteral("LUZ"), quote = QStringLiteral("O'K");
    for (const money::Currency& c : {Euros(), Pesetas()}) {
        for (const Book book : {Book::Journal, Book::History}) {
            // A null code means the sum over all concepts; LUZ and O'K each select one code.
            for (const QString* code : {static_cast<const QString*>(nullptr), &luz, &quote}) {
                const MonthSums sums = code ? SumByMonth(state.company->db(), book, 2004, c, *code)
                                            : SumByMonth(state.company->db(), book, 2004, c);
                for (int m = 1; m <= 12; ++m) {
                    SCOPED_TRACE(QStringLiteral("%1 %2 %3 month %4")
                                     .arg(c.WorkingCurrency, TableName(book), code ? *code : "-")
                                     .arg(m)
                                     .toStdString());
                    // Month m of the statement is slot m-1 of the sums arrays.
                    EXPECT_DOUBLE_EQ(
                        sums.income[m - 1],
                        classicSum(state.company->db(), TableName(book), 2004, m, "I", c, code));
                    EXPECT_DOUBLE_EQ(
                        sums.expense[m - 1],
                        classicSum(state.company->db(), TableName(book), 2004, m, "G", c, code));
                }
            }
        }
    }
}

// Entries one day before and one day after 2004 must not leak into any month of 2004.
TEST_F(EntryQueriesTest, AYearWithoutEntriesSumsToZero) {
    addEntry("apuntes", 1, QDate(2003, 12, 31), "LUZ", "luz", 100, 0.6, "I");
    addEntry("apuntes", 2, QDate(2005, 1, 1), "LUZ", "luz", 100, 0.6, "G");
    const MonthSums sums = SumByMonth(state.company->db(), Book::Journal, 2004, Euros());
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(sums.income[m], 0);
        EXPECT_EQ(sums.expense[m], 0);
    }
}

// FiguresOf rounds each book's month to the currency's shown decimals before adding the books. It
// builds the total in slot 12 from those rounded months.
TEST(MonthFiguresTest, FiguresAreComputedFromTheValuesAsShown) {
    MonthSums journal, history;
    journal.income[0] = 0.005; // shows 0,01
    journal.income[1] = 0.005; // shows 0,01: the total shows 0,02, not 0,01
    journal.expense[0] = 0.004;
    history.expense[0] = 0.004; // added to the shown 0,00: still 0,00
    journal.income[2] = 0.1;
    journal.income[3] = 0.2;   // 0,10 + 0,20 total exactly 0,30
    journal.expense[4] = 10.5; // pesetas: 11 shown

    // Euros round to two places: each 0.005 becomes 0.01, and the year's income is 0.01 + 0.01 +
    // 0.10 + 0.20 = 0.32. The two 0.004 expenses round to 0 separately, rather than giving 0.008
    // and then 0.01.
    const MonthFigures euros = FiguresOf({journal, history}, Euros());
    EXPECT_EQ(euros.income[0], 0.01);
    EXPECT_EQ(euros.income[1], 0.01);
    EXPECT_EQ(euros.expense[0], 0);
    EXPECT_EQ(euros.income[12], 0.32);
    EXPECT_EQ(euros.expense[12], 10.5);
    EXPECT_EQ(euros.profit[0], 0.01);
    EXPECT_EQ(euros.profit[4], -10.5);
    // Profit is shown income minus shown expense, rounded again to two places: 0.32 - 10.5.
    EXPECT_EQ(euros.profit[12], regional::Round(0.32 - 10.5, 2));

    // Pesetas round to whole units: every income below 0.5 shows 0, and 10.5 rounds up to 11,
    // giving a year profit of -11.
    const MonthFigures pesetas = FiguresOf({journal}, Pesetas());
    EXPECT_EQ(pesetas.income[0], 0);
    EXPECT_EQ(pesetas.income[12], 0);
    EXPECT_EQ(pesetas.expense[4], 11);
    EXPECT_EQ(pesetas.profit[12], -11);
}

// The sum the statement of one concept and kind over a range gives, null read as 0.
double statementSum(data::Database& db, const QString& table, const QDate& from, const QDate& to,
                    const QString& kind, const money::Currency& c, const QString* code) {
    // The same statement shape over a closed date range. The dates are formatted by
    // regional::SqlDate between # signs, and the code is again a parameter.
    QString sql = QStringLiteral("SELECT SUM([%1]) FROM %2 WHERE [fecha] >=#%3# AND  "
                                 "[fecha]<=#%4#  AND [deb_hab] = '%5' ")
                      .arg(money::AmountField(c), table, regional::SqlDate(from),
                           regional::SqlDate(to), kind);
    QVariantList params;
    if (code) {
        sql += QStringLiteral(" AND  [concepto] = ?");
        params.append(*code);
    }
    data::Recordset rs = db.OpenRecordset(sql, data::RecordsetType::Default, params);
    return rs.Eof() ? 0 : rs.Fields(0).Number();
}

// For each book and currency, SumByConcept's total and each listed code's income and expense must
// equal the single statements to within 1e-6.
TEST_F(EntryQueriesTest, OneStreamedQueryGivesWhatEachConceptsStatementGives) {
    QRandomGenerator random(11);
    const QStringList kinds{"I", "G", "I", "G", "X"};
    // The codes include lowercase luz beside LUZ and the non-ASCII Ñu.
    const QStringList codes{"LUZ", "AGUA", "O'K", "luz", "Ñu"};
    state.company->db().BeginTrans();
    for (int i = 1; i <= 1200; ++i) {
        const double euros = random.bounded(100000) / 100.0;
        addEntry(i % 3 ? "apuntes" : "hisapun", i, QDate(2004, 1, 1).addDays(random.bounded(400)),
                 codes[random.bounded(codes.size())], QStringLiteral("apunte"),
                 regional::Round(euros * 166.386, 0), euros, kinds[random.bounded(5)]);
    }
    state.company->db().CommitTrans();

    // The range runs from 29 February to 30 November, and the statements include both limits.
    const QDate from(2004, 2, 29), to(2004, 11, 30);
    for (const money::Currency& c :
         {money::Currency{"E", 166.386}, money::Currency{"P", 166.386}}) {
        for (const Book book : {Book::Journal, Book::History}) {
            const QString table = TableName(book);
            SCOPED_TRACE((c.WorkingCurrency + table).toStdString());
            const ConceptSums sums = SumByConcept(state.company->db(), book, from, to, c);
            // A tolerance rather than exact equality, since the two sides may add the same amounts
            // in a different order.
            EXPECT_NEAR(sums.total().income,
                        statementSum(state.company->db(), table, from, to, "I", c, nullptr), 1e-6);
            EXPECT_NEAR(sums.total().expense,
                        statementSum(state.company->db(), table, from, to, "G", c, nullptr), 1e-6);
            // NADA matches no entry, so both sides must give 0.
            for (const QString code : {"LUZ", "AGUA", "O'K", "Ñu", "NADA"}) {
                SCOPED_TRACE(code.toStdString());
                EXPECT_NEAR(sums.of(code).income,
                            statementSum(state.company->db(), table, from, to, "I", c, &code),
                            1e-6);
                EXPECT_NEAR(sums.of(code).expense,
                            statementSum(state.company->db(), table, from, to, "G", c, &code),
                            1e-6);
            }
        }
    }
}

// Codes match regardless of case: NOM in the Journal and nom in the History join into one income
// of 400, found as NOM or Nom. The += adds the two books' sums code by code.
TEST_F(EntryQueriesTest, ConceptSumsOfTwoBooksAddUp) {
    addEntry("apuntes", 1, QDate(2004, 5, 1), "NOM", "Nomina", 0, 300, "I");
    addEntry("hisapun", 2, QDate(2004, 5, 2), "nom", "Nomina", 0, 100, "I");
    addEntry("hisapun", 3, QDate(2004, 5, 3), "LUZ", "Luz", 0, 40, "G");
    const money::Currency euros{"E", 166.386};
    ConceptSums sums = SumByConcept(state.company->db(), Book::Journal, QDate(2004, 1, 1),
                                    QDate(2004, 12, 31), euros);
    sums += SumByConcept(state.company->db(), Book::History, QDate(2004, 1, 1), QDate(2004, 12, 31),
                         euros);
    EXPECT_DOUBLE_EQ(sums.of("NOM").income, 400);
    EXPECT_DOUBLE_EQ(sums.of("Nom").income, 400);
    EXPECT_DOUBLE_EQ(sums.of("LUZ").expense, 40);
    // The totals count each entry once: 300 + 100 income and 40 expense.
    EXPECT_DOUBLE_EQ(sums.total().income, 400);
    EXPECT_DOUBLE_EQ(sums.total().expense, 40);
}

} // namespace
