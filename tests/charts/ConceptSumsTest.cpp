/*
 * Checks SumByConcept, which gives each concept's income and expense in one table over a date
 * range, against a plain SUM statement per concept. It also checks that sums from two tables add
 * up with +=, and it tests ShareLabel and Percent. statementSum is the reference: it builds the
 * same filter by hand and sums either one concept or, with a null code, the whole table.
 */
#include "TempFolder.h"

#include "charts/ConceptSums.h"
#include "data/Database.h"
#include "data/Regional.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::charts;

namespace {

class ConceptSumsTest : public test::StateFixture {};

// The sum the statement of one concept and kind over a range gives, null read as 0.
double statementSum(data::Database& db, const QString& table, const QDate& from, const QDate& to,
                    const QString& kind, const money::Currency& c, const QString* code) {
    // The amount column is chosen by money::AmountField for the currency. The dates go into the
    // text as regional SQL dates between # marks. Only the code, which may hold a quote, is bound
    // as a parameter.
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
    // An empty result reads as 0 without touching the field.
    return rs.Eof() ? 0 : rs.Fields(0).Number();
}

TEST_F(ConceptSumsTest, OneGroupedQueryGivesWhatEachConceptsStatementGives) {
    // The fixed seed 11 makes the 1200 entries the same on every run.
    QRandomGenerator random(11);
    const QStringList kinds{"I", "G", "I", "G", "X"};
    const QStringList codes{"LUZ", "AGUA", "O'K", "luz", "Ñu"};
    // The 1200 inserts are made inside one transaction.
    state.company->db().BeginTrans();
    // Every third entry, where i % 3 is 0, goes to hisapun. Dates fall over 400 days from 1
    // January 2004, so some lie outside the range checked.
    for (int i = 1; i <= 1200; ++i) {
        const double euros = random.bounded(100000) / 100.0;
        addEntry(i % 3 ? "apuntes" : "hisapun", i, QDate(2004, 1, 1).addDays(random.bounded(400)),
                 codes[random.bounded(codes.size())], QStringLiteral("apunte"),
                 regional::Round(euros * 166.386, 0), euros, kinds[random.bounded(5)]);
    }
    state.company->db().CommitTrans();

    // The range starts on the leap day and ends before the year does, which cuts off entries at
    // both ends.
    const QDate from(2004, 2, 29), to(2004, 11, 30);
    for (const money::Currency& c :
         {money::Currency{"E", 166.386}, money::Currency{"P", 166.386}}) {
        for (const QString table : {"apuntes", "hisapun"}) {
            SCOPED_TRACE((c.WorkingCurrency + table).toStdString());
            const ConceptSums sums = SumByConcept(state.company->db(), table, from, to, c);
            EXPECT_NEAR(sums.total().income,
                        statementSum(state.company->db(), table, from, to, "I", c, nullptr), 1e-6);
            EXPECT_NEAR(sums.total().expense,
                        statementSum(state.company->db(), table, from, to, "G", c, nullptr), 1e-6);
            // "NADA" has no entries, so both the grouped sums and the statement must give 0 for
            // it.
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

// NOM 300 in apuntes and nom 100 in hisapun make 400 once merged, and lookups ignore letter case,
// so "Nom" finds it too.
TEST_F(ConceptSumsTest, TwoTablesAddUp) {
    addEntry("apuntes", 1, QDate(2004, 5, 1), "NOM", "Nomina", 0, 300, "I");
    addEntry("hisapun", 2, QDate(2004, 5, 2), "nom", "Nomina", 0, 100, "I");
    addEntry("hisapun", 3, QDate(2004, 5, 3), "LUZ", "Luz", 0, 40, "G");
    const money::Currency euros{"E", 166.386};
    ConceptSums sums =
        SumByConcept(state.company->db(), "apuntes", QDate(2004, 1, 1), QDate(2004, 12, 31), euros);
    sums +=
        SumByConcept(state.company->db(), "hisapun", QDate(2004, 1, 1), QDate(2004, 12, 31), euros);
    EXPECT_DOUBLE_EQ(sums.of("NOM").income, 400);
    EXPECT_DOUBLE_EQ(sums.of("Nom").income, 400);
    EXPECT_DOUBLE_EQ(sums.of("LUZ").expense, 40);
    EXPECT_DOUBLE_EQ(sums.total().income, 400);
    EXPECT_DOUBLE_EQ(sums.total().expense, 40);
}

struct LabelCase {
    const char* name;
    double percent;
    const char* label;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class ShareLabelCase : public ::testing::TestWithParam<LabelCase> {};

// 0.125 and 0.375 are exact in binary, so their halves show the rounding rule: 0,12 and 0,38.
// Decimals use a comma, and trailing zeros are dropped, as in "75" and "-12,5".
TEST_P(ShareLabelCase, RoundsToTwoDecimalsHalvesToEven) {
    EXPECT_EQ(ShareLabel(GetParam().percent), QString::fromUtf8(GetParam().label));
}

INSTANTIATE_TEST_SUITE_P(Labels, ShareLabelCase,
                         ::testing::Values(LabelCase{"Whole", 75, "75"}, LabelCase{"Zero", 0, "0"},
                                           LabelCase{"Third", 100.0 / 3, "33,33"},
                                           LabelCase{"TwoThirds", 200.0 / 3, "66,67"},
                                           LabelCase{"HalfDown", 0.125, "0,12"},
                                           LabelCase{"HalfUp", 0.375, "0,38"},
                                           LabelCase{"Hundred", 100, "100"},
                                           LabelCase{"Negative", -12.5, "-12,5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Percent, OfNothingIsNothing) {
    // 300 of 400 is 75 percent.
    EXPECT_DOUBLE_EQ(Percent(300, 400), 75);
    // A zero whole gives 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(Percent(5, 0), 0);
}

} // namespace
