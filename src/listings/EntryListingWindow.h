#pragma once

#include "books/Entry.h"
#include "export/Table.h"
#include "widgets/ChildWindow.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace hacendo::widgets {
class FieldChecks;
}

namespace hacendo::listings {

// What tells the entry listings apart: their name and caption, the book they list, the
// title of their pages and where the description and the date total are printed (cm).
struct ListingKind {
    QString name;
    QString caption;
    books::Book book;
    QString titlePrefix;
    float descriptionX;
};

// The listing of the journal ("Lis_apun") and the listing of the history ("Lis_apunh").
extern const ListingKind JournalListing;
extern const ListingKind HistoryListing;

// The listing of the entries of a date range, grouped by date with a total per date,
// written into the report spool for the preview. Closing the window clears the spool.
class EntryListingWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    EntryListingWindow(widgets::Env& env, const ListingKind& kind);

protected:
    void unloading() override;

private:
    void list();
    // The entries of the range typed, for "Exportar..."; none while a date is not valid.
    std::optional<exporting::Table> rangeTable();

    const ListingKind& m_kind;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QPushButton* m_list;
    QPushButton* m_exit;
    widgets::FieldChecks* m_checks;
};

} // namespace hacendo::listings
