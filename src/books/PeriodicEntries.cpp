/*
 * Keeps periodic definitions in the table period and their pending payments in perapun, addressing
 * every field by its position. SaveDefinition checks a definition, builds its payment dates with
 * ScheduleDates and inserts the definition together with one perapun row per payment, all in one
 * transaction. A definition code is shared by both tables, so new codes and taken-code checks look
 * at both of them. The readers, DueEntries and AnyDue work on perapun alone. PostScheduledEntry
 * turns one pending payment into an entry through PostEntry and removes it from perapun, within a
 * single transaction and undo step.
 */
#include "books/PeriodicEntries.h"

#include "books/Entries.h"
#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "books/Undo.h"
#include "data/Connection.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "data/Regional.h"

#include <cmath>

namespace hacendo::books {

using data::EngineError;

namespace {

// Where each field sits in a row of period and of perapun.
namespace DefinitionField {
// These are positions, not names: describe keeps only the first Count columns of period, in file
// order, and refuses a table with fewer. The indexes must therefore follow the file's column
// order.
constexpr int Code = 0, Start = 1, Payments = 2, Concept = 3, Description = 4, Period = 5,
              Pesetas = 6, Kind = 7, Euros = 8, Count = 9;
}
namespace ScheduleField {
// Date through Euros are also the order of the six values scheduledValues returns, so field i sits
// at index i - Date in that list.
constexpr int Code = 0, Number = 1, Date = 2, Concept = 3, Description = 4, Pesetas = 5, Kind = 6,
              Euros = 7, Count = 8;
}

// One of the two tables as the file has it, its fields addressed by position.
struct Table {
    QString quotedName;
    QString place; // "de la tabla «perapun» del archivo «…»", for messages
    // Only the first Count columns of the file's table; any further columns appear in no statement
    // built here.
    std::vector<data::ColumnInfo> columns;

    // The position must be below the number of kept columns.
    QString field(int position) const { return data::QuoteName(columns[size_t(position)].name); }
    // Quoted names of every kept field in position order. readScheduled reads by position and the
    // inserts bind by position, so both rely on this order.
    QString allFields() const {
        QStringList names;
        for (int i = 0; i < int(columns.size()); ++i)
            names.append(field(i));
        return names.join(u", ");
    }
    // One '?' for each kept field, matching allFields in count and order.
    QString marks() const {
        return QStringList(int(columns.size()), QStringLiteral("?")).join(u", ");
    }
    // A value checked and converted for the field, as a record set does it.
    QVariant value(int position, const QVariant& v) const {
        // place names the table and file for the message when the value doesn't suit the field.
        return data::convertForField(columns[size_t(position)], v, place);
    }
};

// Throws ItemNotFound both when the table is missing and when it has fewer columns than
// fieldCount. Otherwise it keeps exactly the first fieldCount columns.
Table describe(data::Connection& c, const QString& name, int fieldCount) {
    const data::TableInfo* info = c.tableInfo(name);
    if (!info) {
        throw EngineError(EngineError::ItemNotFound,
                          QStringLiteral("No existe la tabla «%1» en el archivo «%2».")
                              .arg(name, data::FileOf(c.db())));
    }
    if (info->columns.size() < size_t(fieldCount)) {
        throw EngineError(
            EngineError::ItemNotFound,
            QStringLiteral("A la tabla «%1» le faltan campos de los apuntes periódicos.")
                .arg(info->name));
    }
    Table t;
    t.quotedName = data::QuoteName(info->name);
    t.place =
        QStringLiteral("de la tabla «%1» del archivo «%2»").arg(info->name, data::FileOf(c.db()));
    t.columns.assign(info->columns.begin(), info->columns.begin() + fieldCount);
    return t;
}

Table definitions(data::Connection& c) {
    return describe(c, QStringLiteral("period"), DefinitionField::Count);
}

Table schedules(data::Connection& c) {
    return describe(c, QStringLiteral("perapun"), ScheduleField::Count);
}

// Reads column i with the given field kind and converts it to the C++ type.
QString text(const data::Statement& st, int i) {
    return st.value(i, data::FieldKind::Text).toString();
}
double number(const data::Statement& st, int i) {
    return st.value(i, data::FieldKind::Double).toDouble();
}

// Expects a statement that selects every kept field of perapun in position order, as readSchedule
// builds it.
ScheduledEntry readScheduled(const data::Statement& st) {
    ScheduledEntry e;
    e.code = st.integer(ScheduleField::Code);
    e.number = st.integer(ScheduleField::Number);
    e.date = st.value(ScheduleField::Date, data::FieldKind::Date).toDate();
    e.conceptCode = text(st, ScheduleField::Concept);
    e.description = text(st, ScheduleField::Description);
    e.pesetas = number(st, ScheduleField::Pesetas);
    e.kind = KindOfCode(text(st, ScheduleField::Kind));
    e.euros = number(st, ScheduleField::Euros);
    return e;
}

// The scheduled payments a statement over perapun (every field, in order) selects.
QList<ScheduledEntry> readSchedule(data::Connection& c, const QString& where,
                                   const QVariantList& params) {
    // Describes perapun afresh on every call. `where` is appended verbatim after FROM, so it may
    // also carry an ORDER BY, and its ? marks take `params` in order.
    const Table t = schedules(c);
    data::Statement st =
        c.prepare(QStringLiteral("SELECT %1 FROM %2 %3").arg(t.allFields(), t.quotedName, where));
    st.bind(params);
    QList<ScheduledEntry> rows;
    while (st.step())
        rows.append(readScheduled(st));
    return rows;
}

// The values of a scheduled payment for the fields from the date on, checked for their fields.
QVariantList scheduledValues(const Table& t, const ScheduledEntry& e) {
    // Each value goes through the field's own check here, before any statement is run.
    return {t.value(ScheduleField::Date, e.date),
            t.value(ScheduleField::Concept, e.conceptCode),
            t.value(ScheduleField::Description, e.description),
            t.value(ScheduleField::Pesetas, e.pesetas),
            t.value(ScheduleField::Kind, KindCode(e.kind)),
            t.value(ScheduleField::Euros, e.euros)};
}

// Finds one payment by its definition code and payment number; the code is bound first, then the
// number.
QString whereOne(const Table& t) {
    return QStringLiteral("WHERE %1 = ? AND %2 = ?")
        .arg(t.field(ScheduleField::Code), t.field(ScheduleField::Number));
}

} // namespace

void PeriodicDefinition::setAmounts(const money::Amounts& amounts) {
    pesetas = amounts.pesetas;
    euros = amounts.euros;
}

// Only picks the stored amount: pesetas for pesetas, euros for any other currency. No conversion
// happens here.
double PeriodicDefinition::amount(const money::Currency& currency) const {
    return money::IsPesetas(currency) ? pesetas : euros;
}

void ScheduledEntry::setAmounts(const money::Amounts& amounts) {
    pesetas = amounts.pesetas;
    euros = amounts.euros;
}

double ScheduledEntry::amount(const money::Currency& currency) const {
    return money::IsPesetas(currency) ? pesetas : euros;
}

QString PaymentsRefusal() {
    return QStringLiteral("Introduzca numero de Gas/ing");
}

std::optional<int> PaymentsFromText(const QString& typed) {
    // A text that sorts before "1" was always refused: "", "0", "05", "-3", "0,5", " 7".
    if (typed < QLatin1String("1"))
        return std::nullopt;
    // The text is read as a regional number and must then be whole and within 1 to MaxPayments:
    // "12" gives 12, while a value with a fraction or above MaxPayments gives nothing.
    const auto count = regional::ToNumber(typed);
    if (!count || *count != std::floor(*count) || *count < 1 || *count > MaxPayments)
        return std::nullopt;
    return int(*count);
}

// An empty text means the start is usable. Yearly payments can't start on 29 February, and every
// period except yearly and weekly refuses a start on the 31st; weekly accepts any valid date.
QString StartDateProblem(const QDate& start, Period period) {
    if (!start.isValid())
        return QStringLiteral("La fecha de inicio no es válida.");
    if (period == Period::Yearly && start.month() == 2 && start.day() == 29)
        return QStringLiteral("No puede calcular anualidades sobre esta fecha");
    if (period != Period::Yearly && period != Period::Weekly && start.day() == 31)
        return QStringLiteral("No puede calcular mensualidades sobre esta fecha");
    return QString();
}

money::Amounts RoundedAmounts(double amount, const money::Currency& currency) {
    // The other amount is converted from the amount as typed; the typed one is kept as its
    // currency shows it.
    money::Amounts amounts = money::FromValue(amount, currency);
    // The typed currency keeps the typed value rounded to its shown decimals, while the other
    // amount stays as FromValue derived it from the unrounded value.
    if (money::IsPesetas(currency))
        amounts.pesetas = regional::Round(amount, 0);
    else
        amounts.euros = regional::Round(amount, 2);
    return amounts;
}

// Returns an empty list rather than a short one when the count is outside 1 to MaxPayments, the
// start is refused, or any later date is invalid or beyond LastScheduleDate. Callers treat empty
// as a refusal.
QList<QDate> ScheduleDates(const QDate& start, qint64 payments, Period period) {
    if (payments < 1 || payments > MaxPayments || !StartDateProblem(start, period).isEmpty())
        return {};
    QList<QDate> dates;
    dates.reserve(payments);
    QDate date = start;
    // The first payment falls on the start itself, so 3 payments give the start plus two computed
    // dates.
    dates.append(date);
    while (dates.size() < payments) {
        date = NextScheduleDate(date, start, period);
        if (!date.isValid() || date > LastScheduleDate)
            return {};
        dates.append(date);
    }
    return dates;
}

// Empty when the period text is unknown or ScheduleDates refuses. Otherwise there is one payment
// per date, numbered from 1, each with the definition's code, concept, description, kind and both
// amounts.
QList<ScheduledEntry> BuildSchedule(const PeriodicDefinition& definition) {
    const auto period = PeriodFromText(definition.period);
    if (!period)
        return {};
    QList<ScheduledEntry> schedule;
    const QList<QDate> dates = ScheduleDates(definition.start, definition.payments, *period);
    schedule.reserve(dates.size());
    for (qsizetype i = 0; i < dates.size(); ++i) {
        ScheduledEntry e;
        e.code = definition.code;
        e.number = i + 1;
        e.date = dates[i];
        e.conceptCode = definition.conceptCode;
        e.description = definition.description;
        e.pesetas = definition.pesetas;
        e.euros = definition.euros;
        e.kind = definition.kind;
        schedule.append(e);
    }
    return schedule;
}

// One past the highest code found in either table, so a code that remains only in perapun is not
// handed out again. With both tables empty, coalesce gives 0 and the result is 1.
qint64 NextDefinitionCode(data::Database& companyDb) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const Table defs = definitions(c);
    const Table sched = schedules(c);
    data::Statement st = c.prepare(
        QStringLiteral("SELECT max(coalesce((SELECT max(%1) FROM %2), 0), coalesce((SELECT "
                       "max(%3) FROM %4), 0)) + 1")
            .arg(defs.field(DefinitionField::Code), defs.quotedName,
                 sched.field(ScheduleField::Code), sched.quotedName));
    st.step();
    return st.integer(0);
}

QList<PeriodicDefinition> ReadDefinitions(data::Database& companyDb) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const Table t = definitions(c);
    data::Statement st =
        c.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                      .arg(t.allFields(), t.quotedName, t.field(DefinitionField::Code)));
    QList<PeriodicDefinition> rows;
    while (st.step()) {
        PeriodicDefinition d;
        d.code = st.integer(DefinitionField::Code);
        d.start = st.value(DefinitionField::Start, data::FieldKind::Date).toDate();
        d.payments = st.integer(DefinitionField::Payments);
        d.conceptCode = text(st, DefinitionField::Concept);
        d.description = text(st, DefinitionField::Description);
        d.period = text(st, DefinitionField::Period);
        d.pesetas = number(st, DefinitionField::Pesetas);
        d.kind = KindOfCode(text(st, DefinitionField::Kind));
        d.euros = number(st, DefinitionField::Euros);
        rows.append(d);
    }
    return rows;
}

QList<ScheduledEntry> ReadSchedule(data::Database& companyDb, qint64 code) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const Table t = schedules(c);
    return readSchedule(c,
                        QStringLiteral("WHERE %1 = ? ORDER BY %2")
                            .arg(t.field(ScheduleField::Code), t.field(ScheduleField::Number)),
                        {qlonglong(code)});
}

// Expects at most one matching row; if several match, the first one read is returned.
std::optional<ScheduledEntry> FindScheduledEntry(data::Database& companyDb, qint64 code,
                                                 qint64 number) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const QList<ScheduledEntry> found =
        readSchedule(c, whereOne(schedules(c)), {qlonglong(code), qlonglong(number)});
    if (found.isEmpty())
        return std::nullopt;
    return found.front();
}

// Every payment dated today or earlier, oldest first, then by code and payment number.
QList<ScheduledEntry> DueEntries(data::Database& companyDb, const QDate& today) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const Table t = schedules(c);
    return readSchedule(c,
                        QStringLiteral("WHERE %1 <= ? ORDER BY %1, %2, %3")
                            .arg(t.field(ScheduleField::Date), t.field(ScheduleField::Code),
                                 t.field(ScheduleField::Number)),
                        {today});
}

// Stops at the first matching row instead of counting them all.
bool AnyDue(data::Database& companyDb, const QDate& today) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const Table t = schedules(c);
    data::Statement st = c.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 <= ? LIMIT 1")
                                       .arg(t.quotedName, t.field(ScheduleField::Date)));
    st.bind({today});
    return st.step();
}

// Checks the period text, the payment count, the start and whether the last payment date fits, in
// that order. Any refusal throws before the file is touched.
void SaveDefinition(data::Database& companyDb, const PeriodicDefinition& definition) {
    const auto period = PeriodFromText(definition.period);
    if (!period) {
        throw EngineError(EngineError::DataTypeMismatch,
                          QStringLiteral("«%1» no es un tipo de apunte periódico. No se ha "
                                         "guardado nada.")
                              .arg(definition.period));
    }
    if (definition.payments < 1 || definition.payments > MaxPayments)
        throw EngineError(EngineError::Other, PaymentsRefusal());
    if (const QString problem = StartDateProblem(definition.start, *period); !problem.isEmpty())
        throw EngineError(EngineError::Other, problem);
    const QList<ScheduledEntry> schedule = BuildSchedule(definition);
    if (schedule.isEmpty()) {
        // The start and the count are sound: the payments run past the last date a date holds.
        throw EngineError(EngineError::Other,
                          QStringLiteral("El último de los %1 pagos caería después del "
                                         "31/12/9999. Reduzca el número de pagos o adelante la "
                                         "fecha de inicio. No se ha guardado nada.")
                              .arg(definition.payments));
    }

    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const Table defs = definitions(c);
    const Table sched = schedules(c);
    // Every value is checked before anything is written.
    const QVariantList definitionValues{
        defs.value(DefinitionField::Code, qlonglong(definition.code)),
        defs.value(DefinitionField::Start, definition.start),
        defs.value(DefinitionField::Payments, qlonglong(definition.payments)),
        defs.value(DefinitionField::Concept, definition.conceptCode),
        defs.value(DefinitionField::Description, definition.description),
        defs.value(DefinitionField::Period, PeriodText(*period)),
        defs.value(DefinitionField::Pesetas, definition.pesetas),
        defs.value(DefinitionField::Kind, KindCode(definition.kind)),
        defs.value(DefinitionField::Euros, definition.euros)};
    // Concept through euros are the same on every payment, so they are converted once from the
    // first payment; only the date is converted for each row.
    const QVariantList sameOnEvery = scheduledValues(sched, schedule.front());

    // The code must be free in both tables. This check runs inside the transaction, before either
    // insert.
    Transaction transaction(companyDb);
    // ?1 is used in both halves, so the one bound code checks period and perapun alike.
    data::Statement taken = c.prepare(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 UNION ALL SELECT 1 FROM %3 WHERE %4 = ?1")
            .arg(defs.quotedName, defs.field(DefinitionField::Code), sched.quotedName,
                 sched.field(ScheduleField::Code)));
    taken.bind({qlonglong(definition.code)});
    if (taken.step()) {
        throw EngineError(EngineError::DuplicateKey,
                          QStringLiteral("El número %1 ya es de otro apunte periódico. No se ha "
                                         "guardado nada.")
                              .arg(definition.code));
    }
    c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(defs.quotedName, defs.allFields(), defs.marks()),
           definitionValues);
    data::Statement insert =
        c.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(sched.quotedName, sched.allFields(), sched.marks()));
    for (const ScheduledEntry& e : schedule) {
        insert.reset();
        // Statement positions start at 1, which is why each field index has 1 added.
        insert.bind(ScheduleField::Code + 1, qlonglong(e.code));
        insert.bind(ScheduleField::Number + 1, qlonglong(e.number));
        insert.bind(ScheduleField::Date + 1, sched.value(ScheduleField::Date, e.date));
        // sameOnEvery[0] is the date, so Concept takes index 1, and so on through Euros at index
        // 5.
        for (int i = ScheduleField::Concept; i < ScheduleField::Count; ++i)
            insert.bind(i + 1, sameOnEvery[i - ScheduleField::Date]);
        insert.step();
    }
    transaction.commit();
}

// Removes the definition and all its pending payments in one transaction. Returns true when either
// delete removed a row, so a code left only in perapun still counts as deleted.
bool DeleteDefinition(data::Database& companyDb, qint64 code) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const Table defs = definitions(c);
    const Table sched = schedules(c);
    Transaction transaction(companyDb);
    c.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
               .arg(defs.quotedName, defs.field(DefinitionField::Code)),
           {qlonglong(code)});
    // Read straight after each delete, because the next statement replaces the count of changed
    // rows.
    int gone = c.changes();
    c.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
               .arg(sched.quotedName, sched.field(ScheduleField::Code)),
           {qlonglong(code)});
    gone += c.changes();
    transaction.commit();
    return gone > 0;
}

// Rewrites the date through euros of one payment, found by its code and number; the code and
// number themselves never change. The values are the six fields followed by code and number,
// matching the order of SET and then WHERE. Returns false when no row matched.
bool ChangeScheduledEntry(data::Database& companyDb, const ScheduledEntry& entry) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const Table t = schedules(c);
    QStringList assignments;
    for (int i = ScheduleField::Date; i < ScheduleField::Count; ++i)
        assignments.append(t.field(i) + QStringLiteral(" = ?"));
    QVariantList values = scheduledValues(t, entry);
    values << qlonglong(entry.code) << qlonglong(entry.number);
    c.exec(QStringLiteral("UPDATE %1 SET %2 %3")
               .arg(t.quotedName, assignments.join(u", "), whereOne(t)),
           values);
    return c.changes() > 0;
}

// Returns false when no payment had that code and number.
bool DeleteScheduledEntry(data::Database& companyDb, qint64 code, qint64 number) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const Table t = schedules(c);
    c.exec(QStringLiteral("DELETE FROM %1 %2").arg(t.quotedName, whereOne(t)),
           {qlonglong(code), qlonglong(number)});
    return c.changes() > 0;
}

// Reads the pending payment, posts it as an entry and then removes it from perapun, all within one
// transaction and one undo step. Returns nullopt when the payment no longer exists. When the
// removal fails, it throws after PostEntry has run, so the commit is never reached.
std::optional<qint64> PostScheduledEntry(data::Database& companyDb, qint64 code, qint64 number,
                                         const money::Currency& currency) {
    Transaction transaction(companyDb);
    UndoStep step(companyDb);
    const std::optional<ScheduledEntry> due = FindScheduledEntry(companyDb, code, number);
    if (!due)
        return std::nullopt;
    Entry entry;
    entry.date = due->date;
    entry.conceptCode = due->conceptCode;
    entry.description = due->description;
    entry.kind = due->kind;
    // The amount as the pending list shows it, converted at today's rate.
    const double shown = regional::Round(due->amount(currency), money::IsPesetas(currency) ? 0 : 2);
    entry.setAmounts(RoundedAmounts(shown, currency));
    // PostEntry's result is the posted entry's number; it is used both in the undo label and as
    // the return value.
    const qint64 posted = PostEntry(companyDb, entry);
    if (!DeleteScheduledEntry(companyDb, code, number))
        throw EngineError(EngineError::RecordDeleted,
                          QStringLiteral("No se ha podido quitar el apunte pendiente."));
    step.keep(QStringLiteral("insertar el apunte periódico %1").arg(NumberText(posted)));
    transaction.commit();
    return posted;
}

} // namespace hacendo::books
