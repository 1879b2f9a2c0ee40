/*
 * Maps each Period to its stored text and its step in months through one table indexed by the
 * enum's value, and works out each payment date of a schedule from the previous one and the start
 * date.
 */
#include "books/ScheduleDates.h"

#include <array>

namespace hacendo::books {

namespace {

struct PeriodInfo {
    Period period;
    QStringView text;
    int months; // 0 for the weekly and yearly steps, which are not counted in months
};

// The rows must stay in the enum's declared order, because infoOf indexes this array by the enum's
// integer value; PeriodFromText needs an exact, case-sensitive match with one of these texts.
constexpr std::array<PeriodInfo, 7> Periods{{
    {Period::Weekly, u"Semanal", 0},
    {Period::Monthly, u"Mensual", 1},
    {Period::Bimonthly, u"Bimensual", 2},
    {Period::Quarterly, u"Trimestral", 3},
    {Period::FourMonthly, u"Cuatrimestral", 4},
    {Period::HalfYearly, u"Semestral", 6},
    {Period::Yearly, u"Anual", 0},
}};

const PeriodInfo& infoOf(Period period) {
    return Periods[static_cast<std::size_t>(period)];
}

} // namespace

QString PeriodText(Period period) {
    return infoOf(period).text.toString();
}

std::optional<Period> PeriodFromText(QStringView text) {
    for (const PeriodInfo& info : Periods) {
        if (info.text == text)
            return info.period;
    }
    return std::nullopt;
}

QDate NextScheduleDate(const QDate& previous, const QDate& start, Period period) {
    if (!previous.isValid())
        return {};
    switch (period) {
    case Period::Weekly:
        return previous.addDays(7);
    case Period::Yearly:
        return QDate(previous.year() + 1, previous.month(), previous.day());
    default:
        break;
    }
    int month = previous.month() + infoOf(period).months;
    int year = previous.year();
    if (month > 12) {
        month -= 12;
        ++year;
    }
    // The start day is taken again, not the previous one, so a shortened February does not pull
    // later payments back: a monthly start on 31/01 gives 28/02, then 31/03.
    const int day = (month == 2 && previous.day() > 28) ? 28 : start.day();
    return QDate(year, month, day);
}

} // namespace hacendo::books
