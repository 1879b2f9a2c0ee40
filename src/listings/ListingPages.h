#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace hacendo::report {
class ReportWriter;
}

namespace hacendo::listings {

// The pages of one entry listing, written as the entries come, in date order. Body lines are
// half a centimetre apart from 2,5 cm, below the column headings, down to 24 cm. A date's
// entries are held until the date ends, so that they go onto the page with their date total:
// a date that does not fit under what a page already holds starts the next page, and only a
// date longer than a whole page runs on over pages, its total after its last entry. The
// range's total closes the listing.
class ListingPages final {
public:
    // Shortens a description to what its column holds; the window measures with the printer's
    // fonts, which this plain code cannot.
    using FitDescription = std::function<QString(const QString& text, double widthCm)>;

    // `descriptionX` is where the description and the totals' labels are printed (cm).
    ListingPages(report::ReportWriter& writer, QString companyName, QString title,
                 float descriptionX, const money::Currency& currency, FitDescription fit = nullptr);

    void entry(const QDate& date, const QString& description, double amount, bool income);
    // The last date with its total, the range's total and the end of the last page; only
    // after at least one entry.
    void finish();

private:
    struct Line {
        QString description;
        double amount;
        bool income;
    };

    // The deepest body line of a page: 2,5 + 0,5 x 43 = 24 cm.
    static constexpr int LastLine = 43;

    float lineY() const { return 2.5f + 0.5f * float(m_n); }
    void startPage();
    void endPage();
    void nextPage();
    void writeDate();
    void writeTotal(const QString& label, double income, double expense);

    report::ReportWriter& m_writer;
    QString m_companyName;
    QString m_title;
    float m_descriptionX;
    money::Currency m_currency;
    FitDescription m_fit;
    int m_page = 0; // 0 until the first entry starts page 1
    int m_n = 0;    // the line on the page
    QDate m_date;
    std::vector<Line> m_day; // the entries of m_date not written yet
    double m_rangeIncome = 0;
    double m_rangeExpense = 0;
};

} // namespace hacendo::listings
