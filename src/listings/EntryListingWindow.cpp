/*
 * One window serves both the journal and the history listings. It lists the entries of a typed
 * date range into the report spool through ListingPages, and offers the same range as an
 * exportable table. list resets the writer, walks the dated entries of the kind's book, feeds each
 * one to the pages, and finishes them only when at least one entry was listed. Closing the window
 * resets the writer again.
 */
#include "listings/EntryListingWindow.h"

#include "books/AppState.h"
#include "books/EntryQueries.h"
#include "export/EntryTable.h"
#include "export/ExportCommand.h"
#include "listings/ListingPages.h"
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

namespace hacendo::listings {

// The two kinds differ in name, caption, book and title prefix, and in where the description
// column starts: at 5 cm for the journal and at 4 cm for the history.
const ListingKind JournalListing{QStringLiteral("Lis_apun"),
                                 QStringLiteral("Seleccion Fechas Apuntes"), books::Book::Journal,
                                 QStringLiteral("Listado de Apuntes del "), 5.0f};
const ListingKind HistoryListing{
    QStringLiteral("Lis_apunh"), QStringLiteral("Seleccion Fechas Apuntes Historico"),
    books::Book::History, QStringLiteral("Listado de Histórico del "), 4.0f};

// m_kind is held by reference, so the kind passed in must outlive the window, as the two globals
// above do.
EntryListingWindow::EntryListingWindow(widgets::Env& env, const ListingKind& kind)
    : ChildWindow(env, kind.name, kind.caption), m_kind(kind), m_from(new QLineEdit(this)),
      m_to(new QLineEdit(this)), m_list(new QPushButton(QStringLiteral("&Listar"), this)),
      m_exit(new QPushButton(QStringLiteral("&Salir"), this)),
      m_checks(new widgets::FieldChecks(this)) {
    m_from->setObjectName(QStringLiteral("fechaini"));
    m_to->setObjectName(QStringLiteral("fechafin"));
    m_list->setObjectName(QStringLiteral("SSCommand1"));
    m_exit->setObjectName(QStringLiteral("SSCommand2"));
    // Both dates default to today, so a first listing covers a single day.
    for (QLineEdit* box : {m_from, m_to}) {
        box->setMaxLength(10);
        box->setText(widgets::TodayText());
    }
    m_checks->dateBoxes(m_env.messages, {m_from, m_to});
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
    // The title is built from the boxes' text as typed, the same way list builds it.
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
    // The spool is reset before the query, so neither an empty range nor an error leaves the
    // previous listing in place.
    writer.PrvReset();
    widgets::Guarded(env.messages, this, [&] {
        const money::Currency currency = env.state.company->currency();
        // The fitter is built for Arial at size 8, the font and size ListingPages uses for entry
        // lines.
        report::TextFitter fitter(QStringLiteral("Arial"), 8, false);
        ListingPages pages(
            writer, env.state.company->name(),
            m_kind.titlePrefix + m_from->text() + QStringLiteral(" al ") + m_to->text(),
            m_kind.descriptionX, currency,
            [&fitter](const QString& text, double widthCm) { return fitter.fit(text, widthCm); });
        // ListingPages starts a new date group each time the date changes between consecutive
        // entries. The grouping therefore follows the order in which this query yields the
        // entries.
        const qint64 listed = books::ForEachEntryDated(
            env.state.company->db(), m_kind.book, from, to, [&](const books::Entry& entry) {
                pages.entry(entry.date, entry.description, entry.amount(currency),
                            entry.kind == books::EntryKind::Income);
            });
        // finish is skipped when nothing was listed, since no page was ever started; the user gets
        // a message instead.
        if (listed == 0) {
            env.messages.message(this, QStringLiteral("No hay apuntes en las fechas indicadas"));
            return;
        }
        pages.finish();
    });
}

} // namespace hacendo::listings
