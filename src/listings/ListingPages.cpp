#include "listings/ListingPages.h"

#include "data/Regional.h"
#include "report/ReportWriter.h"

#include <utility>

namespace hacendo::listings {

namespace {

const QString Arial = QStringLiteral("Arial");

} // namespace

ListingPages::ListingPages(report::ReportWriter& writer, QString companyName, QString title,
                           float descriptionX, const money::Currency& currency)
    : m_writer(writer), m_companyName(std::move(companyName)), m_title(std::move(title)),
      m_descriptionX(descriptionX), m_currency(currency) {}

void ListingPages::entry(const QDate& date, const QString& description, double amount,
                         bool income) {
    if (m_page == 0) {
        m_date = date;
        m_page = 1;
        startPage();
    } else if (date != m_date) {
        dateTotal();
        m_n += 2;
        m_date = date;
        m_income = m_expense = 0;
    }
    (income ? m_income : m_expense) += amount;
    const float y = lineY();
    m_writer.PrvTextLeft(2, y, regional::Format(date, u"dd-mm-yyyy"), Arial, 8, 0);
    m_writer.PrvTextLeft(m_descriptionX, y, description, Arial, 8, 0);
    m_writer.PrvTextRight(income ? 13 : 17, y, money::FormatAmount(amount, m_currency), Arial, 8,
                          0);
    if (++m_n > 41) {
        ++m_page;
        endPage();
        startPage();
    }
}

void ListingPages::finish() {
    dateTotal();
    ++m_n;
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
    m_writer.PrvEndPage(report::WebAddress, report::ContactEmail);
}

void ListingPages::dateTotal() {
    const QString rule(15, u'-');
    m_writer.PrvTextLeft(11, lineY(), rule, Arial, 12, -1);
    m_writer.PrvTextLeft(15, lineY(), rule, Arial, 12, -1);
    ++m_n;
    const float y = lineY();
    m_writer.PrvTextLeft(m_descriptionX, y,
                         QStringLiteral("Total fecha ") + regional::Format(m_date, u"dd-mm-yyyy"),
                         Arial, 12, -1);
    m_writer.PrvTextRight(13, y, money::FormatAmount(m_income, m_currency), Arial, 12, -1);
    m_writer.PrvTextRight(17, y, money::FormatAmount(m_expense, m_currency), Arial, 12, -1);
}

} // namespace hacendo::listings
