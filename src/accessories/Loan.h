#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// The arithmetic of a fixed-rate loan repaid in equal monthly instalments at the end of each
// month, as the loan calculator shows it.
namespace hacendo::accessories {

// The loan as typed: amount, yearly rate in percent, years, months (the number of
// instalments) and start date, read with the regional settings.
struct LoanTerms {
    QString amount;
    QString rate;
    QString years;
    QString months;
    QString start;
};

// One month of the amortisation table. Capital and interest are shown without sign.
struct Instalment {
    QDate date;
    double capital = 0;
    double interest = 0;
    double pending = 0; // the capital still owed once this instalment is paid
};

struct AmortisationTable {
    double instalment = 0; // the monthly instalment, without sign
    std::vector<Instalment> rows;
};

// The instalment and the table of the loan; nothing when a term does not convert, the years
// lie outside 0 to 255, the months are 0 or beyond a 16-bit count, or an instalment date
// cannot be formed. In pesetas the instalment, the capital and the interest of every month
// are whole pesetas (halves to the even neighbour) and the pending capital falls by the
// rounded capital, so the last pending figure carries the sum of the rounding differences.
std::optional<AmortisationTable> CalculateLoan(const LoanTerms& terms, bool pesetas);

// Years and months kept in step: the months that a years text stands for (its leading
// number times 12), and the whole years of a months text (its leading number divided by 12,
// the fraction cut off). Leading numbers are read with '.' as the decimal point, whatever
// the regional settings; the results are plain numbers.
QString MonthsForYears(QStringView years);
QString YearsForMonths(QStringView months);

// The checks made when a field is left: a number is there (amount, rate, months), and the
// years are a number whose whole value is above 0.
bool IsLoanFigure(QStringView text);
bool IsLoanYears(QStringView text);

} // namespace hacendo::accessories
