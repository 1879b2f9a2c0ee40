#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

namespace hacendo::report {
class ReportWriter;
}

namespace hacendo::listings {

// The pages of one entry listing, written as the entries come, in date order, with a total
// per date. A page holds 42 entry lines and breaks only after an entry, so a date's total
// always follows its last entry, at the foot of the page or at the top of the next.
class ListingPages final {
public:
    // `descriptionX` is where the description and the date total are printed (cm).
    ListingPages(report::ReportWriter& writer, QString companyName, QString title,
                 float descriptionX, const money::Currency& currency);

    void entry(const QDate& date, const QString& description, double amount, bool income);
    // The last date's total and the end of the last page; only after at least one entry.
    void finish();

private:
    float lineY() const { return 2.0f + 0.5f * float(m_n); }
    void startPage();
    void endPage();
    void dateTotal();

    report::ReportWriter& m_writer;
    QString m_companyName;
    QString m_title;
    float m_descriptionX;
    money::Currency m_currency;
    int m_page = 0; // 0 until the first entry starts page 1
    int m_n = 0;    // the line on the page
    QDate m_date;
    double m_income = 0;
    double m_expense = 0;
};

} // namespace hacendo::listings
