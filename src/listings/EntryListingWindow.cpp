#include "listings/EntryListingWindow.h"

#include "books/AppState.h"
#include "books/EntryQueries.h"
#include "data/Regional.h"
#include "export/EntryTable.h"
#include "export/ExportCommand.h"
#include "report/PageRenderer.h"
#include "report/ReportContext.h"
#include "widgets/FieldChecks.h"
#include "widgets/Guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace hacendo::listings {

const ListingKind JournalListing{QStringLiteral("Lis_apun"),
                                 QStringLiteral("Seleccion Fechas Apuntes"), books::Book::Journal,
                                 QStringLiteral("Listado de Apuntes del "), 5.0f};
const ListingKind HistoryListing{
    QStringLiteral("Lis_apunh"), QStringLiteral("Seleccion Fechas Apuntes Historico"),
    books::Book::History, QStringLiteral("Listado de Histórico del "), 4.0f};

namespace {

const QString Arial = QStringLiteral("Arial");

// The pages of one listing, written as the entries come, in date order. Body lines are half
// a centimetre apart from 2,5 cm, below the column headings, down to 24 cm. A date's entries
// are held until the date ends, so that they go onto the page with their date total: a date
// that does not fit under what a page already holds starts the next page, and only a date
// longer than a whole page runs on over pages, its total after its last entry. The range's
// total closes the listing.
class ListingPages final {
public:
    ListingPages(report::ReportWriter& writer, QString companyName, const ListingKind& kind,
                 QString title, const money::Currency& currency)
        : m_writer(writer), m_companyName(std::move(companyName)), m_kind(kind),
          m_title(std::move(title)), m_currency(currency) {}

    void entry(const QDate& date, const QString& description, double amount, bool income) {
        if (m_page == 0) {
            m_page = 1;
            startPage();
        } else if (date != m_date) {
            writeDate();
        }
        m_date = date;
        m_day.push_back({description, amount, income});
    }

    void finish() {
        writeDate();
        if (m_n + 1 > LastLine)
            nextPage();
        writeTotal(QStringLiteral("Total del periodo"), m_rangeIncome, m_rangeExpense);
        endPage();
    }

private:
    struct Line {
        QString description;
        double amount;
        bool income;
    };

    // The deepest body line of a page: 2 + 0,5 x 43 = 24 cm.
    static constexpr int LastLine = 43;

    float lineY() const { return 2.5f + 0.5f * float(m_n); }

    void startPage() {
        m_writer.PrvStartPage(m_title, report::PageHeader(m_companyName, m_page));
        m_writer.PrvTextLeft(2, 1.5f, QStringLiteral("Fecha"), Arial, 14, -1);
        m_writer.PrvTextLeft(5, 1.5f, QStringLiteral("Concepto"), Arial, 14, -1);
        m_writer.PrvTextLeft(11, 1.5f, QStringLiteral("Ingreso"), Arial, 14, -1);
        m_writer.PrvTextLeft(15, 1.5f, QStringLiteral("Gasto"), Arial, 14, -1);
        m_n = 0;
    }

    void endPage() { m_writer.PrvEndPage(report::FooterProgram(), report::FooterDate()); }

    void nextPage() {
        ++m_page;
        endPage();
        startPage();
    }

    // The held entries of the date and the date's total.
    void writeDate() {
        const int needed = int(m_day.size()) + 2;
        if (m_n > 0 && m_n + needed - 1 > LastLine && needed <= LastLine + 1)
            nextPage();
        const QString day = regional::Format(m_date, u"dd-mm-yyyy");
        double income = 0, expense = 0;
        for (const Line& line : m_day) {
            if (m_n > LastLine)
                nextPage();
            (line.income ? income : expense) += line.amount;
            const float y = lineY();
            m_writer.PrvTextLeft(2, y, day, Arial, 8, 0);
            // Up to the income column's heading.
            m_writer.PrvTextLeft(
                m_kind.descriptionX, y,
                report::FitToWidth(line.description, Arial, 8, false, 10.8 - m_kind.descriptionX),
                Arial, 8, 0);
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

    // The rules over the sums, and the sums under them with their label.
    void writeTotal(const QString& label, double income, double expense) {
        const QString rule(15, u'-');
        m_writer.PrvTextLeft(11, lineY(), rule, Arial, 12, -1);
        m_writer.PrvTextLeft(15, lineY(), rule, Arial, 12, -1);
        ++m_n;
        const float y = lineY();
        m_writer.PrvTextLeft(m_kind.descriptionX, y, label, Arial, 12, -1);
        m_writer.PrvTextRight(13, y, money::FormatAmount(income, m_currency), Arial, 12, -1);
        m_writer.PrvTextRight(17, y, money::FormatAmount(expense, m_currency), Arial, 12, -1);
        ++m_n;
    }

    report::ReportWriter& m_writer;
    QString m_companyName;
    const ListingKind& m_kind;
    QString m_title;
    money::Currency m_currency;
    int m_page = 0; // 0 until the first entry starts page 1
    int m_n = 0;
    QDate m_date;
    std::vector<Line> m_day; // the entries of m_date not written yet
    double m_rangeIncome = 0;
    double m_rangeExpense = 0;
};

} // namespace

EntryListingWindow::EntryListingWindow(widgets::Env& env, const ListingKind& kind)
    : ChildWindow(env, kind.name, kind.caption), m_kind(kind), m_from(new QLineEdit(this)),
      m_to(new QLineEdit(this)), m_list(new QPushButton(QStringLiteral("&Listar"), this)),
      m_exit(new QPushButton(QStringLiteral("&Salir"), this)),
      m_checks(new widgets::FieldChecks(this)) {
    m_from->setObjectName(QStringLiteral("fechaini"));
    m_to->setObjectName(QStringLiteral("fechafin"));
    m_list->setObjectName(QStringLiteral("SSCommand1"));
    m_exit->setObjectName(QStringLiteral("SSCommand2"));
    for (QLineEdit* box : {m_from, m_to}) {
        box->setMaxLength(10);
        box->setText(widgets::TodayText());
        m_checks->onLeave(box, [box] { return widgets::IsFullDate(box->text()); });
    }
    m_checks->enterMovesOn({m_from, m_to});
    m_checks->selectAllOnEntry({m_from, m_to});

    auto* fromLabel = new QLabel(QStringLiteral("Fecha Inicial"), this);
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel(QStringLiteral("Fecha Final"), this);
    toLabel->setBuddy(m_to);
    auto* dates = new QGridLayout;
    dates->addWidget(fromLabel, 0, 0);
    dates->addWidget(m_from, 0, 1);
    dates->addWidget(toLabel, 1, 0);
    dates->addWidget(m_to, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_list);
    buttons->addStretch();
    buttons->addWidget(exporting::OfferExport(*this, [this] { return rangeTable(); }));
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFocusProxy(m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_list);
    setTabOrder(m_list, m_exit);

    connect(m_list, &QPushButton::clicked, this, [this] { list(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { unload(); });
}

void EntryListingWindow::unloading() {
    report::WriterFor(*this).PrvReset();
}

std::optional<exporting::Table> EntryListingWindow::rangeTable() {
    const std::optional<widgets::DateRange> range = widgets::TypedRange(m_from, m_to);
    if (!range)
        return std::nullopt;
    return exporting::EntriesTable(companyDb(), m_kind.book, range->first, range->last, currency(),
                                   m_kind.titlePrefix + m_from->text() + QStringLiteral(" al ") +
                                       m_to->text());
}

void EntryListingWindow::list() {
    const std::optional<widgets::DateRange> range = widgets::TypedRange(m_from, m_to);
    if (!range)
        return;
    const QDate from = range->first;
    const QDate to = range->last;

    widgets::Env& env = m_env;
    report::ReportWriter& writer = report::WriterFor(*this);
    writer.PrvReset();
    widgets::Guarded(env.messages, this, [&] {
        const money::Currency currency = env.state.company->currency();
        ListingPages pages(
            writer, env.state.company->name(), m_kind,
            m_kind.titlePrefix + m_from->text() + QStringLiteral(" al ") + m_to->text(), currency);
        const qint64 listed = books::ForEachEntryDated(
            env.state.company->db(), m_kind.book, from, to, [&](const books::Entry& entry) {
                pages.entry(entry.date, entry.description, entry.amount(currency),
                            entry.kind == books::EntryKind::Income);
            });
        if (listed == 0) {
            env.messages.message(this, QStringLiteral("No hay apuntes en las fechas indicadas"));
            return;
        }
        pages.finish();
    });
}

} // namespace hacendo::listings
