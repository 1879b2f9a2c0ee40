#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// The calendar of periodic payments: how far apart two payments of a schedule fall.
namespace hacendo::books {

// The period types of a periodic definition, in the order the period list shows them.
enum class Period { Weekly, Monthly, Bimonthly, Quarterly, FourMonthly, HalfYearly, Yearly };

// "Semanal", "Mensual", "Bimensual", "Trimestral", "Cuatrimestral", "Semestral", "Anual": the
// text shown in the list and stored with a definition.
QString PeriodText(Period period);
// The period of a stored text; nothing for a text that names none.
std::optional<Period> PeriodFromText(QStringView text);

// The date of the payment after the one on `previous`, in a schedule that started on `start`.
// Weekly payments are seven days apart; yearly ones fall on the same day and month of the
// following year. Month-based payments fall k months later on the start day, except in
// February, which takes the 28th (in leap years too) when the previous day is past the 28th:
// a schedule started on 30/01/2004 pays on 30/01, 28/02, 30/03, 30/04...
// The result is an invalid date when that day does not exist in its month (a start on the
// 31st stepped into a 30-day month, a yearly step from 29 February); the windows refuse such
// start dates before they get here.
QDate NextScheduleDate(const QDate& previous, const QDate& start, Period period);

} // namespace hacendo::books
