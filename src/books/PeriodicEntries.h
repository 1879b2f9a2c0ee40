#pragma once

#include "books/Entry.h"
#include "books/ScheduleDates.h"
#include "data/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace hacendo::data {
class Database;
}

// Periodic entries: definitions (table period), the schedule of payments each one generates
// at once (table perapun), and the posting of a payment into the journal once it falls due.
namespace hacendo::books {

// The most payments one definition may schedule: a hundred years of monthly payments.
inline constexpr int MaxPayments = 1200;

// One periodic definition, a row of period. A definition is never changed once saved: it is
// deleted and saved anew.
struct PeriodicDefinition {
    qint64 code = 0; // the definition's number
    QDate start;     // the date of the first payment
    qint64 payments = 1;
    QString conceptCode;
    QString description;
    QString period;     // as stored: "Semanal", "Mensual", ... (see PeriodText)
    double pesetas = 0; // whole pesetas
    double euros = 0;   // euros with cents
    EntryKind kind = EntryKind::Expense;

    void setAmounts(const money::Amounts& amounts);
    double amount(const money::Currency& currency) const;
};

// One scheduled payment of a definition, a row of perapun, identified by the definition's
// code and its own number. Numbers are given once, when the schedule is made: a payment that
// is deleted or posted leaves its gap.
struct ScheduledEntry {
    qint64 code = 0;
    qint64 number = 0;
    QDate date;
    QString conceptCode;
    QString description;
    double pesetas = 0;
    double euros = 0;
    EntryKind kind = EntryKind::Expense;

    void setAmounts(const money::Amounts& amounts);
    double amount(const money::Currency& currency) const;
    bool operator==(const ScheduledEntry&) const = default;
};

// What the user is told when the number of payments cannot make a schedule.
QString PaymentsRefusal(); // "Introduzca numero de Gas/ing"

// The number of payments typed, or nothing when it cannot make a schedule: an empty text or
// one that sorts before "1" ("0", "05", "-3", "0,5"), and anything that is not a whole number
// from 1 to MaxPayments.
std::optional<int> PaymentsFromText(const QString& typed);

// Why a schedule of that period cannot start on that date, or "" when it can: yearly payments
// never start on 29 February, month-based ones never on a 31st. Weekly ones start any day.
QString StartDateProblem(const QDate& start, Period period);

// The two amounts of an amount typed or shown in the working currency, that amount itself
// rounded as its currency shows it (whole pesetas, or cents) and the other converted.
money::Amounts RoundedAmounts(double amount, const money::Currency& currency);

// The last day a payment may fall on: dates are kept with four-digit years.
inline const QDate LastScheduleDate{9999, 12, 31};

// The dates of a schedule's payments, the start date first. Empty when the start date is
// refused (StartDateProblem), the count is not from 1 to MaxPayments, or the last payment
// falls after LastScheduleDate.
QList<QDate> ScheduleDates(const QDate& start, qint64 payments, Period period);

// Every payment of a definition, numbered from 1, each with the definition's concept,
// description, amounts and kind. Empty when its period names none, or as ScheduleDates.
QList<ScheduledEntry> BuildSchedule(const PeriodicDefinition& definition);

// The number for a new definition: one more than the highest in use, so the number of the
// last definition deleted is given again; 1 when there is none. Payments left without their
// definition count too, so a new definition never takes them over.
qint64 NextDefinitionCode(data::Database& companyDb);

// Every definition, by number.
QList<PeriodicDefinition> ReadDefinitions(data::Database& companyDb);
// The payments still scheduled for a definition, by number.
QList<ScheduledEntry> ReadSchedule(data::Database& companyDb, qint64 code);
// The payment with that definition code and number; nothing when it is not scheduled.
std::optional<ScheduledEntry> FindScheduledEntry(data::Database& companyDb, qint64 code,
                                                 qint64 number);
// The payments due on `today` or before, oldest first (those of one day by definition code
// and number).
QList<ScheduledEntry> DueEntries(data::Database& companyDb, const QDate& today);
// Whether any payment is due on `today` or before.
bool AnyDue(data::Database& companyDb, const QDate& today);

// Saves a new definition and its whole schedule in one transaction: afterwards both are there
// or neither is. Throws data::EngineError with a Spanish text, writing nothing, when the
// definition cannot make a schedule (the texts of PaymentsRefusal and StartDateProblem), its
// number is taken, or a value does not fit its field.
void SaveDefinition(data::Database& companyDb, const PeriodicDefinition& definition);
// Deletes a definition with the payments still scheduled for it, in one transaction; entries
// already posted stay in the journal. False when there was neither.
bool DeleteDefinition(data::Database& companyDb, qint64 code);

// Rewrites one scheduled payment (date, concept, description, amounts and kind); its
// definition and the other payments keep their values. False when it is no longer scheduled.
bool ChangeScheduledEntry(data::Database& companyDb, const ScheduledEntry& entry);
// Deletes one scheduled payment; false when it is no longer scheduled.
bool DeleteScheduledEntry(data::Database& companyDb, qint64 code, qint64 number);

// Posts a scheduled payment into the journal under the next entry number, with its date,
// concept, description and kind, and the amounts made afresh from the amount it shows in the
// working currency at today's rate; the payment leaves the schedule. Both in one transaction,
// so the payment is never posted twice nor lost. Returns the entry's number, or nothing (and
// nothing changes) when the payment is no longer scheduled.
std::optional<qint64> PostScheduledEntry(data::Database& companyDb, qint64 code, qint64 number,
                                         const money::Currency& currency);

} // namespace hacendo::books
