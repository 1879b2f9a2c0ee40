/*
 * Lays out the pages of the entry listing for the report writer. entry collects the lines of one
 * date, and when the date changes, writeDate prints them followed by a rule and that date's total.
 * Page breaks come from comparing the line counter m_n with LastLine. finish prints the last date
 * and the range total, then closes the last page. The first entry is what starts page 1, so finish
 * must follow at least one entry.
 */
#include "listings/ListingPages.h"

#include "data/Regional.h"
#include "report/ReportWriter.h"

#include <utility>

namespace hacendo::listings {

namespace {

const QString Arial = QStringLiteral("Arial");

// Descriptions end before the income column's heading.
constexpr double DescriptionEnd = 10.8;

} // namespace

ListingPages::ListingPages(report::ReportWriter& writer, QString companyName, QString title,
                           float descriptionX, const money::Currency& currency, FitDescription fit)
    : m_writer(writer), m_companyName(std::move(companyName)), m_title(std::move(title)),
      m_descriptionX(descriptionX), m_currency(currency), m_fit(std::move(fit)) {}

void ListingPages::entry(const QDate& date, const QString& description, double amount,
                         bool income) {
    // m_page 0 means nothing has been written yet. Later entries flush the lines collected for the
    // previous date when the date changes.
    if (m_page == 0) {
        m_page = 1;
        startPage();
    } else if (date != m_date) {
        writeDate();
    }
    m_date = date;
    m_day.push_back({description, amount, income});
}

void ListingPages::finish() {
    writeDate();
    // The range total takes two lines, the rule and the figures, so the page breaks when the
    // second line would fall past LastLine.
    if (m_n + 1 > LastLine)
        nextPage();
    writeTotal(QStringLiteral("Total del periodo"), m_rangeIncome, m_rangeExpense);
    endPage();
}

void ListingPages::startPage() {
    m_writer.PrvStartPage(m_title, report::PageHeader(m_companyName, m_page));
    m_writer.PrvTextLeft(2, 1.5f, QStringLiteral("Fecha"), Arial, 14, -1);
    m_writer.PrvTextLeft(5, 1.5f, QStringLiteral("Concepto"), Arial, 14, -1);
    m_writer.PrvTextLeft(11, 1.5f, QStringLiteral("Ingreso"), Arial, 14, -1);
    m_writer.PrvTextLeft(15, 1.5f, QStringLiteral("Gasto"), Arial, 14, -1);
    m_n = 0;
}

void ListingPages::endPage() {
    m_writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
}

void ListingPages::nextPage() {
    ++m_page;
    endPage();
    startPage();
}

void ListingPages::writeDate() {
    // The entries, the rule and the total; a date that fits on a page never starts low on one.
    const int needed = int(m_day.size()) + 2;
    if (m_n > 0 && m_n + needed - 1 > LastLine && needed <= LastLine + 1)
        nextPage();
    const QString day = regional::Format(m_date, u"dd-mm-yyyy");
    double income = 0, expense = 0;
    for (const Line& line : m_day) {
        // Within a long group, each line is checked before it is written.
        if (m_n > LastLine)
            nextPage();
        (line.income ? income : expense) += line.amount;
        const float y = lineY();
        m_writer.PrvTextLeft(2, y, day, Arial, 8, 0);
        m_writer.PrvTextLeft(m_descriptionX, y,
                             m_fit ? m_fit(line.description, DescriptionEnd - m_descriptionX)
                                   : line.description,
                             Arial, 8, 0);
        // Amounts are right-aligned at 13 cm for income and at 17 cm for expenses, under the
        // headings that start at 11 and 15.
        m_writer.PrvTextRight(line.income ? 13 : 17, y,
                              money::FormatAmount(line.amount, m_currency), Arial, 8, 0);
        ++m_n;
    }
    m_day.clear();
    if (m_n + 1 > LastLine)
        nextPage();
    writeTotal(QStringLiteral("Total fecha ") + day, income, expense);
    m_rangeIncome += income;
    m_rangeExpense += expense;
    ++m_n; // a blank line before the next date
}

void ListingPages::writeTotal(const QString& label, double income, double expense) {
    // Fifteen dashes go under each amount column on the current line. m_n then moves on to the
    // line that holds the figures.
    const QString rule(15, u'-');
    m_writer.PrvTextLeft(11, lineY(), rule, Arial, 12, -1);
    m_writer.PrvTextLeft(15, lineY(), rule, Arial, 12, -1);
    ++m_n;
    const float y = lineY();
    m_writer.PrvTextLeft(m_descriptionX, y, label, Arial, 12, -1);
    m_writer.PrvTextRight(13, y, money::FormatAmount(income, m_currency), Arial, 12, -1);
    m_writer.PrvTextRight(17, y, money::FormatAmount(expense, m_currency), Arial, 12, -1);
    ++m_n;
}

} // namespace hacendo::listings
