#pragma once

#include "widgets/ChildWindow.h"

class QPushButton;

namespace hacendo::widgets {
class Grid;
}

namespace hacendo::periodic {

// The scheduled payments that have fallen due (dated today or earlier), oldest first, posted
// into the journal one at a time. The window closes by itself when none is left.
class PendingEntriesWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit PendingEntriesWindow(widgets::Env& env);

    // False, silently, when nothing is due.
    bool load() override;
    void activated() override;

    // Posts the payment on the grid's current row into the journal.
    void post();

protected:
    // Another file, or amounts in another currency: the payments due are listed again.
    void companyReopened() override { refresh(); }
    void currencyChanged() override { refresh(); }
    void booksChanged(const books::BooksChange& change) override;

private:
    // Lists the payments due again, keeping the one chosen; closes when none is left.
    void refresh();
    // Lists the payments due, the current row on the payment with that definition code and
    // number, or on the last row when that payment is not listed. False when none is due.
    bool loadPendingEntries(qint64 code = 0, qint64 number = 0);
    void selectRow(int row);

    widgets::Grid* m_grid2;
    QPushButton* m_insert;
    QPushButton* m_exit;
    bool m_freshlyLoaded = false;
};

} // namespace hacendo::periodic
