#pragma once

#include "widgets/ChildWindow.h"

class QLineEdit;
class QPushButton;

namespace hacendo::widgets {
class FieldChecks;
}

namespace hacendo::listings {

// What tells the entry listings apart: their name and caption, the table they list, the
// title of their pages and where the description and the date total are printed (cm).
struct ListingKind {
    QString name;
    QString caption;
    QString table;
    QString titlePrefix;
    float descriptionX;
};

// The listing of the entries of a date range, grouped by date with a total per date,
// written into the report spool for the preview. Closing the window clears the spool.
class EntryListingWindow : public widgets::ChildWindow {
    Q_OBJECT
public:
    EntryListingWindow(widgets::Env& env, const ListingKind& kind);

protected:
    void unloading() override;

private:
    void list();

    const ListingKind& m_kind;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QPushButton* m_list;
    QPushButton* m_exit;
    widgets::FieldChecks* m_checks;
};

// The listing of the journal.
class Lis_apun final : public EntryListingWindow {
public:
    explicit Lis_apun(widgets::Env& env);
};

// The listing of the history.
class Lis_apunh final : public EntryListingWindow {
public:
    explicit Lis_apunh(widgets::Env& env);
};

} // namespace hacendo::listings
