#pragma once

#include "books/Bin.h"
#include "widgets/ChildWindow.h"

#include <QList>

class QPushButton;

namespace hacendo::widgets {
class Grid;
}

namespace hacendo::journal {

// The bin ("Papelera"): the entries deleted in the last days, the last deleted first, with
// the book they were in and when they went; the chosen ones are put back.
class BinWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit BinWindow(widgets::Env& env);

    bool load() override;
    // Puts the chosen entries back and says where each went.
    void putBack();

protected:
    void companyReopened() override { fill(); }
    void currencyChanged() override { fill(); }
    void booksChanged(const books::BooksChange& change) override;

private:
    void fill();

    widgets::Grid* m_grid1;
    QPushButton* m_putBack;
    QPushButton* m_exit;
    QList<books::BinEntry> m_entries; // as the grid lists them
};

} // namespace hacendo::journal
