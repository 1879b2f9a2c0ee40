/*
 * Checks how periodic entries behave against a test database. A start date, a period and a payment
 * count become either a dated schedule or a refusal. A definition and its schedule are saved,
 * changed and deleted together, and a due payment is posted into the journal. The fixture adds raw
 * SQL counts over the definition table period and the schedule table perapun. Its schedule()
 * helper inserts payments directly, so posting can be tested without a definition. Several tests
 * install SQLite triggers that abort one chosen insert or delete, to show that a failure part-way
 * leaves no partial rows and no open transaction.
 */
#include "books/PeriodicEntries.h"
#include "BooksFixture.h"
#include "PinnedSettings.h"
#include "books/Entries.h"
#include "data/Database.h"

#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::books;
using test::NameOfCase;

namespace {

// Takes day, month and year in the order the cases below write them and hands them to QDate, which
// wants the year first; d(30, 1, 2004) is 30 January 2004.
QDate d(int day, int month, int year) {
    return QDate(year, month, day);
}

// Both currencies carry the same factor and differ only in the symbol, which decides the side a
// typed amount belongs to: 10 typed in E gives 1664 P (1663.86 rounded), and 1000 typed in P gives
// 6.01 E.
const money::Currency Euros{QStringLiteral("E"), 166.386};
const money::Currency Pesetas{QStringLiteral("P"), 166.386};

// Builds an expense definition under the given code with a fixed concept and description; the
// amount defaults to 10 typed in E, which the tests below expect back as 1664 pesetas and 10
// euros.
PeriodicDefinition definition(qint64 code, const QDate& start, qint64 payments, Period period,
                              double typed = 10, const money::Currency& currency = Euros) {
    PeriodicDefinition def;
    def.code = code;
    def.start = start;
    def.payments = payments;
    def.conceptCode = QStringLiteral("ALQ");
    def.description = QStringLiteral("Alquiler del piso");
    def.period = PeriodText(period);
    def.setAmounts(RoundedAmounts(typed, currency));
    def.kind = EntryKind::Expense;
    return def;
}

class PeriodicEntries : public test::BooksFixture {
protected:
    // Runs a query and returns the first column of its first row as an integer; the two counters
    // below use it for COUNT(*) checks.
    qint64 scalar(const QString& sql, const QVariantList& params = {}) {
        return db().OpenRecordset(sql, data::RecordsetType::Default, params).Fields(0).Integer();
    }
    qint64 definitionsCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM period")); }
    qint64 scheduledCount(qint64 code) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM perapun WHERE codigo = ?"), {code});
    }
    // Payment numbers in the order ReadSchedule returns them, so a test can see gaps such as {1,
    // 3, 4}.
    QList<qint64> scheduledNumbers(qint64 code) {
        QList<qint64> out;
        for (const ScheduledEntry& e : ReadSchedule(db(), code))
            out.append(e.number);
        return out;
    }
    // A payment straight into the schedule, as an older program may have left it.
    void schedule(qint64 code, qint64 number, const QDate& date,
                  const QString& description = QStringLiteral("Pago"), double pesetas = 1664,
                  double euros = 10, const QString& kind = QStringLiteral("G")) {
        db().Execute(QStringLiteral("INSERT INTO perapun VALUES (?, ?, ?, 'LUZ', ?, ?, ?, ?)"),
                     {code, number, date, description, pesetas, kind, euros});
    }
};

// A schedule made from a start date, its period and its number of payments: the dates of its
// payments, or the refusal the user reads.
struct ScheduleCase {
    const char* name;
    Period period;
    QDate start;
    int payments;
    // Expected dates in order; an empty list means the schedule is refused.
    QList<QDate> dates;
    // Empty for an accepted schedule; otherwise the exact text expected both from StartDateProblem
    // and from the error SaveDefinition throws.
    const char* refusal = "";
};
// Lets gtest name a failing case by its name instead of printing the struct's bytes.
void PrintTo(const ScheduleCase& c, std::ostream* out) {
    *out << c.name;
}

class Schedules : public PeriodicEntries, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(Schedules, SavingWritesAllOrNothing) {
    const ScheduleCase& c = GetParam();
    // StartDateProblem looks only at the date, so for the two cases refused for their count it
    // must report no problem, even though their refusal text is set.
    const bool countFits = c.payments >= 1 && c.payments <= MaxPayments;
    EXPECT_EQ(StartDateProblem(c.start, c.period),
              countFits ? QString::fromUtf8(c.refusal) : QString());
    // ScheduleDates gives an empty list for every refused case, whether the date or the count is
    // at fault.
    EXPECT_EQ(ScheduleDates(c.start, c.payments, c.period), c.dates);

    const PeriodicDefinition def = definition(4, c.start, c.payments, c.period);
    // An accepted case must save one payment per date, numbered from 1, and one definition whose
    // period text reads back as written; a refused case falls through to the throwing path.
    if (!c.dates.isEmpty()) {
        SaveDefinition(db(), def);
        const QList<ScheduledEntry> saved = ReadSchedule(db(), 4);
        ASSERT_EQ(saved.size(), c.dates.size());
        for (qsizetype i = 0; i < saved.size(); ++i) {
            EXPECT_EQ(saved[i].number, i + 1);
            EXPECT_EQ(saved[i].date, c.dates[i]) << "payment " << i + 1;
        }
        ASSERT_EQ(ReadDefinitions(db()).size(), 1);
        EXPECT_EQ(ReadDefinitions(db()).front().period, PeriodText(c.period));
        return;
    }
    try {
        SaveDefinition(db(), def);
        // Reached only if SaveDefinition did not throw for a case with no dates.
        ADD_FAILURE() << "saved";
    } catch (const data::EngineError& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8(c.refusal));
    }
    // Nothing from the refused save may remain in either table.
    EXPECT_EQ(definitionsCount(), 0);
    EXPECT_EQ(scheduledCount(4), 0);
}

// In these cases a month lacking the start day falls back to the 28th, even February 2004: 30
// January gives 28 February, while 30 March keeps the 30th. Monthly and quarterly starts on a
// 31st, and yearly starts on 29 February, are refused. Weekly steps add seven days and cross month
// ends, year ends and the leap day freely.
INSTANTIATE_TEST_SUITE_P(
    PeriodicEntries, Schedules,
    ::testing::Values(
        ScheduleCase{"MonthlyFrom30January2004",
                     Period::Monthly,
                     d(30, 1, 2004),
                     4,
                     {d(30, 1, 2004), d(28, 2, 2004), d(30, 3, 2004), d(30, 4, 2004)}},
        ScheduleCase{"BimonthlyFrom29DecemberCarriesTheYear",
                     Period::Bimonthly,
                     d(29, 12, 2003),
                     2,
                     {d(29, 12, 2003), d(28, 2, 2004)}},
        ScheduleCase{"HalfYearlyFrom15September",
                     Period::HalfYearly,
                     d(15, 9, 2003),
                     3,
                     {d(15, 9, 2003), d(15, 3, 2004), d(15, 9, 2004)}},
        ScheduleCase{"WeeklyFrom28DecemberCrossesTheYearEnd",
                     Period::Weekly,
                     d(28, 12, 2003),
                     2,
                     {d(28, 12, 2003), d(4, 1, 2004)}},
        ScheduleCase{"YearlyFrom31May",
                     Period::Yearly,
                     d(31, 5, 2003),
                     3,
                     {d(31, 5, 2003), d(31, 5, 2004), d(31, 5, 2005)}},
        ScheduleCase{"YearlyFrom29FebruaryIsRefused",
                     Period::Yearly,
                     d(29, 2, 2004),
                     3,
                     {},
                     "No puede calcular anualidades sobre esta fecha"},
        ScheduleCase{"MonthlyFromThe31stIsRefused",
                     Period::Monthly,
                     d(31, 1, 2004),
                     3,
                     {},
                     "No puede calcular mensualidades sobre esta fecha"},
        ScheduleCase{"QuarterlyFromThe31stIsRefused",
                     Period::Quarterly,
                     d(31, 3, 2004),
                     2,
                     {},
                     "No puede calcular mensualidades sobre esta fecha"},
        ScheduleCase{"WeeklyFromThe31stIsAccepted",
                     Period::Weekly,
                     d(31, 1, 2004),
                     3,
                     {d(31, 1, 2004), d(7, 2, 2004), d(14, 2, 2004)}},
        ScheduleCase{"WeeklyThroughALeapDay",
                     Period::Weekly,
                     d(22, 2, 2004),
                     3,
                     {d(22, 2, 2004), d(29, 2, 2004), d(7, 3, 2004)}},
        ScheduleCase{"MonthlyFrom29JanuaryOfALeapYearTakesThe28th",
                     Period::Monthly,
                     d(29, 1, 2004),
                     3,
                     {d(29, 1, 2004), d(28, 2, 2004), d(29, 3, 2004)}},
        ScheduleCase{"YearlyFrom28FebruaryOverALeapYear",
                     Period::Yearly,
                     d(28, 2, 2003),
                     3,
                     {d(28, 2, 2003), d(28, 2, 2004), d(28, 2, 2005)}},
        ScheduleCase{"MonthlyOverTheYearEnd",
                     Period::Monthly,
                     d(15, 11, 2004),
                     4,
                     {d(15, 11, 2004), d(15, 12, 2004), d(15, 1, 2005), d(15, 2, 2005)}},
        ScheduleCase{"FourMonthlyFrom30October",
                     Period::FourMonthly,
                     d(30, 10, 2003),
                     3,
                     {d(30, 10, 2003), d(28, 2, 2004), d(30, 6, 2004)}},
        ScheduleCase{"QuarterlyFrom30November",
                     Period::Quarterly,
                     d(30, 11, 2003),
                     3,
                     {d(30, 11, 2003), d(28, 2, 2004), d(30, 5, 2004)}},
        ScheduleCase{
            "OnePaymentFallsOnTheStart", Period::Monthly, d(5, 3, 2004), 1, {d(5, 3, 2004)}},
        ScheduleCase{"NoPaymentsIsRefused",
                     Period::Monthly,
                     d(5, 3, 2004),
                     0,
                     {},
                     "Introduzca numero de Gas/ing"},
        ScheduleCase{"MoreThanTheLimitIsRefused",
                     Period::Weekly,
                     d(5, 3, 2004),
                     MaxPayments + 1,
                     {},
                     "Introduzca numero de Gas/ing"}),
    NameOfCase());

// Monthly from 30 January 2004, payment 1200 lies 1199 months on, that is 99 years and 11 months,
// so on 30 December 2103; saving writes all 1200 rows.
TEST_F(PeriodicEntries, AThousandTwoHundredPaymentsAreTheMost) {
    const QList<QDate> dates = ScheduleDates(d(30, 1, 2004), MaxPayments, Period::Monthly);
    ASSERT_EQ(dates.size(), MaxPayments);
    EXPECT_EQ(dates.back(), d(30, 12, 2103));
    SaveDefinition(db(), definition(1, d(30, 1, 2004), MaxPayments, Period::Monthly));
    EXPECT_EQ(scheduledCount(1), MaxPayments);
}

// Dates keep four-digit years: a schedule may end on 31/12/9999 and never after it.
TEST_F(PeriodicEntries, AScheduleEndingAfterTheYear9999IsRefusedAndWritesNothing) {
    // 1200 monthly payments from January 9990 would run to about 10089, so no dates come back and
    // the save throws with a message naming 31/12/9999.
    EXPECT_TRUE(ScheduleDates(d(5, 1, 9990), MaxPayments, Period::Monthly).isEmpty());
    try {
        SaveDefinition(db(), definition(1, d(5, 1, 9990), MaxPayments, Period::Monthly));
        ADD_FAILURE() << "saved";
    } catch (const data::EngineError& e) {
        EXPECT_TRUE(e.text().contains(u"31/12/9999")) << e.text().toStdString();
    }
    EXPECT_EQ(definitionsCount(), 0);
    EXPECT_EQ(scheduledCount(1), 0);

    // The edge itself is allowed: a second yearly payment from 31/12/9998 lands exactly on
    // 31/12/9999.
    SaveDefinition(db(), definition(1, d(31, 12, 9998), 2, Period::Yearly));
    EXPECT_EQ(ReadSchedule(db(), 1).back().date, d(31, 12, 9999));
}

// The number of payments as typed.
struct PaymentsCase {
    const char* name;
    const char* typed;
    // The count the text must parse to, or nullopt when the text must be refused.
    std::optional<int> count;
};
void PrintTo(const PaymentsCase& c, std::ostream* out) {
    *out << c.name;
}

class PaymentTexts : public ::testing::TestWithParam<PaymentsCase> {};

TEST_P(PaymentTexts, AreAWholeNumberFromOneToTheLimit) {
    EXPECT_EQ(PaymentsFromText(QString::fromUtf8(GetParam().typed)), GetParam().count);
}

// Only plain digits without a leading zero, from 1 up to 1200, are taken, and '.' is accepted as a
// thousands separator, so 1.000 is 1000. Refused are 0,5, 2,5, -3, a leading blank, 05, 1201,
// exponents, overlong digit runs and words.
INSTANTIATE_TEST_SUITE_P(
    PeriodicEntries, PaymentTexts,
    ::testing::Values(PaymentsCase{"One", "1", 1}, PaymentsCase{"Twelve", "12", 12},
                      PaymentsCase{"TheLimit", "1200", 1200},
                      PaymentsCase{"AThousandWithItsGroupSeparator", "1.000", 1000},
                      PaymentsCase{"Empty", "", std::nullopt},
                      PaymentsCase{"Zero", "0", std::nullopt},
                      PaymentsCase{"LeadingZero", "05", std::nullopt},
                      PaymentsCase{"Negative", "-3", std::nullopt},
                      PaymentsCase{"AHalf", "0,5", std::nullopt},
                      PaymentsCase{"LeadingBlank", " 7", std::nullopt},
                      PaymentsCase{"Fraction", "2,5", std::nullopt},
                      PaymentsCase{"PastTheLimit", "1201", std::nullopt},
                      PaymentsCase{"Huge", "99999999999", std::nullopt},
                      PaymentsCase{"HugeWithAnExponent", "9E99", std::nullopt},
                      PaymentsCase{"NotANumber", "doce", std::nullopt}),
    NameOfCase());

TEST_F(PeriodicEntries, TheTypedAmountIsRoundedAsItsCurrencyShowsIt) {
    const struct {
        double typed;
        money::Currency currency;
        double pesetas, euros;
    } cases[] = {
        {10, Euros, 1664, 10},
        {10.005, Euros, 1665, 10.01}, // pesetas from the amount typed,
                                      // not from 10,01
        {1000, Pesetas, 1000, 6.01},
        {1000.4, Pesetas, 1000, 6.01},
        {0, Euros, 0, 0},
    };
    for (const auto& c : cases) {
        const money::Amounts a = RoundedAmounts(c.typed, c.currency);
        EXPECT_EQ(a.pesetas, c.pesetas) << c.typed;
        EXPECT_EQ(a.euros, c.euros) << c.typed;
    }
}

// Saving an income definition stores period as the text Mensual and copies concept, description,
// both amounts and the kind onto each of its payments.
TEST_F(PeriodicEntries, EveryPaymentCarriesTheDefinitionsValues) {
    PeriodicDefinition def = definition(2, d(5, 3, 2004), 3, Period::Monthly, 10);
    def.kind = EntryKind::Income;
    SaveDefinition(db(), def);

    const QList<PeriodicDefinition> saved = ReadDefinitions(db());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].code, 2);
    EXPECT_EQ(saved[0].start, d(5, 3, 2004));
    EXPECT_EQ(saved[0].payments, 3);
    EXPECT_EQ(saved[0].period, u"Mensual");
    EXPECT_EQ(saved[0].pesetas, 1664);
    EXPECT_EQ(saved[0].euros, 10);
    EXPECT_EQ(saved[0].kind, EntryKind::Income);
    for (const ScheduledEntry& e : ReadSchedule(db(), 2)) {
        EXPECT_EQ(e.conceptCode, u"ALQ");
        EXPECT_EQ(e.description, u"Alquiler del piso");
        EXPECT_EQ(e.pesetas, 1664);
        EXPECT_EQ(e.euros, 10);
        EXPECT_EQ(e.kind, EntryKind::Income);
    }
}

// An empty concept and a zero amount are not refusals; the second payment shows both reach the
// saved rows and not only the first.
TEST_F(PeriodicEntries, NoConceptAndNoAmountAreAccepted) {
    PeriodicDefinition def = definition(1, d(5, 3, 2004), 2, Period::Weekly, 0);
    def.conceptCode.clear();
    SaveDefinition(db(), def);
    const QList<ScheduledEntry> saved = ReadSchedule(db(), 1);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[1].conceptCode, u"");
    EXPECT_EQ(saved[1].pesetas, 0);
    EXPECT_EQ(saved[1].euros, 0);
}

TEST_F(PeriodicEntries, ARefusedDefinitionWritesNothing) {
    SaveDefinition(db(), definition(1, d(5, 3, 2004), 2, Period::Monthly));
    const QStringList before{QString::number(definitionsCount()),
                             QString::number(scheduledCount(1))};

    // Its number is taken.
    EXPECT_THROW(SaveDefinition(db(), definition(1, d(1, 6, 2004), 5, Period::Weekly)),
                 data::EngineError);
    // A description longer than its field.
    PeriodicDefinition longText = definition(2, d(1, 6, 2004), 5, Period::Weekly);
    longText.description = QString(31, u'x');
    EXPECT_THROW(SaveDefinition(db(), longText), data::EngineError);
    // A type that is none of the periods.
    PeriodicDefinition noPeriod = definition(2, d(1, 6, 2004), 5, Period::Weekly);
    noPeriod.period = QStringLiteral("Quincenal");
    EXPECT_THROW(SaveDefinition(db(), noPeriod), data::EngineError);

    // Counts still match the first save alone: one definition with its two payments, and nothing
    // under code 2.
    EXPECT_EQ(definitionsCount(), 1);
    EXPECT_EQ(scheduledCount(1), 2);
    EXPECT_EQ(scheduledCount(2), 0);
}

TEST_F(PeriodicEntries, AnEngineErrorHalfWayThroughTheScheduleLeavesNoDefinition) {
    // The trigger aborts the insert of payment 500, so a 1000-payment save fails half-way. The
    // definition row and the 499 payments already inserted must be rolled back together, and no
    // transaction may stay open for the next caller.
    db().Execute(QStringLiteral("CREATE TRIGGER lleno BEFORE INSERT ON perapun WHEN NEW.numero = "
                                "500 BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    EXPECT_THROW(SaveDefinition(db(), definition(1, d(5, 3, 2004), 1000, Period::Weekly)),
                 data::EngineError);
    EXPECT_EQ(definitionsCount(), 0);
    EXPECT_EQ(scheduledCount(1), 0);
    EXPECT_FALSE(db().InTransaction());
}

TEST_F(PeriodicEntries, DeletingADefinitionTakesItsRemainingScheduleOnly) {
    SaveDefinition(db(), definition(2, d(5, 3, 2004), 4, Period::Monthly));
    SaveDefinition(db(), definition(3, d(5, 3, 2004), 6, Period::Monthly));
    // Definition 3's first payment is in the journal and then leaves its schedule, so deleting the
    // definition must take its five remaining payments but not that journal entry, and definition
    // 2 keeps all four.
    put(Book::Journal, 1, d(5, 3, 2004)); // posted from definition 3 earlier
    ASSERT_TRUE(DeleteScheduledEntry(db(), 3, 1));

    EXPECT_TRUE(DeleteDefinition(db(), 3));
    EXPECT_EQ(scheduledCount(3), 0);
    ASSERT_EQ(ReadDefinitions(db()).size(), 1);
    EXPECT_EQ(ReadDefinitions(db()).front().code, 2);
    EXPECT_EQ(scheduledCount(2), 4);
    EXPECT_EQ(count(Book::Journal), 1);
    // A second delete finds nothing and reports false rather than throwing.
    EXPECT_FALSE(DeleteDefinition(db(), 3));
}

TEST_F(PeriodicEntries, AnEngineErrorWhileDeletingKeepsTheDefinitionWhole) {
    SaveDefinition(db(), definition(3, d(5, 3, 2004), 6, Period::Monthly));
    // The trigger refuses to delete payment 4, so the whole delete, definition row included, must
    // be undone and all six payments stay.
    db().Execute(QStringLiteral("CREATE TRIGGER bloqueo BEFORE DELETE ON perapun WHEN OLD.numero "
                                "= 4 BEGIN SELECT RAISE(ABORT, 'bloqueado'); END"));
    EXPECT_THROW(DeleteDefinition(db(), 3), data::EngineError);
    EXPECT_EQ(definitionsCount(), 1);
    EXPECT_EQ(scheduledCount(3), 6);
}

// The next code is one past the highest code among definitions and scheduled payments: 1 on an
// empty database, 4 after codes 1 to 3, and 3 again once 3 is gone. It stays 3 after 1 is deleted,
// since lower gaps are not reused, and becomes 8 once a payment under code 7 exists with no
// definition.
TEST_F(PeriodicEntries, TheHighestNumberFreedIsGivenAgain) {
    EXPECT_EQ(NextDefinitionCode(db()), 1);
    for (int code = 1; code <= 3; ++code)
        SaveDefinition(db(), definition(code, d(5, 3, 2004), 2, Period::Monthly));
    EXPECT_EQ(NextDefinitionCode(db()), 4);
    DeleteDefinition(db(), 3);
    EXPECT_EQ(NextDefinitionCode(db()), 3);
    DeleteDefinition(db(), 1);
    EXPECT_EQ(NextDefinitionCode(db()), 3);
    // Payments left behind without their definition keep their number taken.
    schedule(7, 1, d(5, 3, 2004));
    EXPECT_EQ(NextDefinitionCode(db()), 8);
}

TEST_F(PeriodicEntries, ChangingOnePaymentLeavesTheOthersAndTheDefinition) {
    SaveDefinition(db(), definition(1, d(5, 3, 2004), 3, Period::Monthly));
    const QList<ScheduledEntry> before = ReadSchedule(db(), 1);

    // Only the payment with this code and number is rewritten; its date, concept, description,
    // amounts and kind all change, while its neighbours and the definition's own amount stay.
    ScheduledEntry changed = before[1];
    changed.date = d(9, 4, 2004);
    changed.conceptCode = QStringLiteral("LUZ");
    changed.description = QStringLiteral("Con la subida");
    changed.setAmounts(RoundedAmounts(12.5, Euros));
    changed.kind = EntryKind::Income;
    ASSERT_TRUE(ChangeScheduledEntry(db(), changed));

    const QList<ScheduledEntry> after = ReadSchedule(db(), 1);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], changed);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(ReadDefinitions(db()).front().euros, 10);

    // A number with no payment under the code changes nothing and returns false.
    changed.number = 9;
    EXPECT_FALSE(ChangeScheduledEntry(db(), changed));
}

// The remaining payments keep their numbers rather than being renumbered, deleting the same number
// again returns false, and the definition row stays.
TEST_F(PeriodicEntries, DeletingOnePaymentLeavesItsGap) {
    SaveDefinition(db(), definition(1, d(5, 3, 2004), 4, Period::Monthly));
    EXPECT_TRUE(DeleteScheduledEntry(db(), 1, 2));
    EXPECT_EQ(scheduledNumbers(1), (QList<qint64>{1, 3, 4}));
    EXPECT_FALSE(DeleteScheduledEntry(db(), 1, 2));
    EXPECT_EQ(definitionsCount(), 1);
}

// Due means dated on or before the given day, returned oldest first across definitions, so code
// 2's payment comes before code 1's. Tomorrow's payment is left out, and two days back nothing is
// due.
TEST_F(PeriodicEntries, PaymentsAreDueUpToTodayOldestFirst) {
    const QDate today = QDate::currentDate();
    schedule(1, 1, today.addDays(1), QStringLiteral("Mañana"));
    schedule(1, 2, today, QStringLiteral("Hoy"));
    schedule(2, 1, today.addDays(-1), QStringLiteral("Ayer"));
    QStringList due;
    for (const ScheduledEntry& e : DueEntries(db(), today))
        due.append(e.description);
    EXPECT_EQ(due, (QStringList{QStringLiteral("Ayer"), QStringLiteral("Hoy")}));
    EXPECT_TRUE(AnyDue(db(), today));
    EXPECT_FALSE(AnyDue(db(), today.addDays(-2)));
}

// Where the journal and the history end, and the number a posted payment takes.
struct NumberCase {
    const char* name;
    int journalHighest, historyHighest;
    qint64 posted;
};
void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << c.name;
}

class PostedNumbers : public PeriodicEntries, public ::testing::WithParamInterface<NumberCase> {};

// The posted payment takes one past the higher of the two books' last numbers: journal 57 and
// history 120 give 121, journal 130 and history 120 give 131, and two empty books give 1.
TEST_P(PostedNumbers, FollowBothBooks) {
    const NumberCase& c = GetParam();
    if (c.journalHighest > 0)
        put(Book::Journal, c.journalHighest, d(1, 1, 2003));
    if (c.historyHighest > 0)
        put(Book::History, c.historyHighest, d(1, 1, 2002));
    schedule(1, 1, d(5, 3, 2004));
    EXPECT_EQ(PostScheduledEntry(db(), 1, 1, Euros), c.posted);
}

INSTANTIATE_TEST_SUITE_P(PeriodicEntries, PostedNumbers,
                         ::testing::Values(NumberCase{"HistoryAhead", 57, 120, 121},
                                           NumberCase{"JournalAhead", 130, 120, 131},
                                           NumberCase{"BothEmpty", 0, 0, 1}),
                         NameOfCase());

// Posting copies date, concept, description and kind into journal entry 1 with no document path
// and takes the payment out of the schedule, while payment 2 stays.
TEST_F(PeriodicEntries, PostingMovesThePaymentIntoTheJournal) {
    schedule(1, 1, d(5, 3, 2004), QStringLiteral("Recibo de marzo"), 1664, 10, QStringLiteral("I"));
    schedule(1, 2, d(5, 4, 2004), QStringLiteral("Recibo de abril"));
    const auto number = PostScheduledEntry(db(), 1, 1, Euros);
    ASSERT_EQ(number, 1);

    const auto posted = FindEntry(db(), Book::Journal, 1);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->date, d(5, 3, 2004));
    EXPECT_EQ(posted->conceptCode, u"LUZ");
    EXPECT_EQ(posted->description, u"Recibo de marzo");
    EXPECT_EQ(posted->kind, EntryKind::Income);
    EXPECT_EQ(posted->documentPath, u"");
    EXPECT_EQ(scheduledNumbers(1), QList<qint64>{2});
    // Gone from the schedule, it cannot be posted a second time.
    EXPECT_EQ(PostScheduledEntry(db(), 1, 1, Euros), std::nullopt);
    EXPECT_EQ(count(Book::Journal), 1);
}

// The amount on the currency's own side is kept as shown, rounded, and the other side is
// recomputed with the factor given at posting time. With factor 200, 10 E gives 2000 P and 1000 P
// gives 5 E; a stored 10.004 E posts as 10 E and 1664 P.
TEST_F(PeriodicEntries, PostedAmountsFollowTheShownAmountAtTodaysRate) {
    const struct {
        const char* name;
        money::Currency currency;
        double storedPesetas, storedEuros;
        double pesetas, euros;
    } cases[] = {
        {"EurosAtTheSameRate", Euros, 1664, 10, 1664, 10},
        {"EurosAtANewRate", {QStringLiteral("E"), 200}, 1664, 10, 2000, 10},
        {"EurosShownRounded", Euros, 1664, 10.004, 1664, 10},
        {"PesetasAtANewRate", {QStringLiteral("P"), 200}, 1000, 6.01, 1000, 5},
    };
    for (const auto& c : cases) {
        // An empty journal lets each case post as entry 1; the previous case's posting already
        // took payment 1 out of the schedule, so it can be inserted again.
        db().Execute(QStringLiteral("DELETE FROM apuntes"));
        schedule(1, 1, d(5, 3, 2004), QStringLiteral("Pago"), c.storedPesetas, c.storedEuros);
        ASSERT_EQ(PostScheduledEntry(db(), 1, 1, c.currency), 1) << c.name;
        const auto posted = FindEntry(db(), Book::Journal, 1);
        ASSERT_TRUE(posted.has_value()) << c.name;
        EXPECT_EQ(posted->pesetas, c.pesetas) << c.name;
        EXPECT_EQ(posted->euros, c.euros) << c.name;
    }
}

// A trigger refuses every delete from the schedule, so posting cannot take the payment out. The
// journal must end with the same five rows, the payment must still be scheduled, and no
// transaction may stay open.
TEST_F(PeriodicEntries, APostingCutShortLeavesThePaymentScheduledAndTheJournalAsItWas) {
    putRange(Book::Journal, 1, 5, d(1, 1, 2004));
    const QStringList journal = rows(Book::Journal);
    schedule(1, 1, d(5, 3, 2004));
    db().Execute(QStringLiteral("CREATE TRIGGER bloqueo BEFORE DELETE ON perapun BEGIN SELECT "
                                "RAISE(ABORT, 'bloqueado'); END"));
    EXPECT_THROW(PostScheduledEntry(db(), 1, 1, Euros), data::EngineError);
    EXPECT_EQ(rows(Book::Journal), journal);
    EXPECT_EQ(scheduledCount(1), 1);
    EXPECT_FALSE(db().InTransaction());
}

} // namespace
