#pragma once

#include "books/Entry.h"
#include "widgets/ChildWindow.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hacendo::widgets {
class Grid;
}
namespace hacendo::documents {
class PictureBox;
}

namespace hacendo::journal {

class FoundRows;

// Finds entries of the journal or the history by a piece of their description, lists them,
// and shows a chosen one with its document picture, which can be enlarged or printed. It
// only reads.
class EntrySearchWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit EntrySearchWindow(widgets::Env& env);

    void activated() override;

    // The book of the last search, the one a click on the grid reads.
    books::Book searchedBook() const { return m_book; }
    // The document of the entry on show; "" when it has none.
    const QString& documentPath() const { return m_documentPath; }
    // How long the search index is made or brought up to date before the status line says
    // how far it has gone, in ms.
    static constexpr int ProgressDelay = 150;
    void setProgressDelay(int ms) { m_progressDelay = ms; }

protected:
    void companyClosing() override;
    void companyReopened() override;
    void currencyChanged() override;
    // The entries found are looked for again; the entry on show stays unless it changed.
    void booksChanged(const books::BooksChange& change) override;

private:
    void search();
    // Lists what the last search finds, read afresh; false when nothing was found or the
    // engine failed (then the user has been told and the grid is empty).
    bool showFound(bool quiet = false);
    void choose();
    void zoom();
    void print();
    void clearEntry();
    void setPictureButtons(bool enabled);

    QLineEdit* m_searchText;
    QPushButton* m_search;
    QRadioButton* m_inJournal;
    QRadioButton* m_inHistory;
    widgets::Grid* m_found;
    QLineEdit* m_date;
    QLineEdit* m_concept;
    QLineEdit* m_description;
    QLabel* m_amountHeading;
    QLineEdit* m_amount;
    QLineEdit* m_kind;
    documents::PictureBox* m_picture;
    QPushButton* m_zoom;
    QPushButton* m_print;
    QPushButton* m_exit;

    books::Book m_book = books::Book::Journal;
    QString m_piece; // the text of the last search that found something; "" when none
    // The search window keeps the picture of the entry it shows to itself: the entry window
    // stores the program-wide document path with the entry it is changing, which must never
    // take the picture of an entry looked at here.
    QString m_documentPath;
    // The rows of the entries found, read as the grid draws them.
    std::shared_ptr<FoundRows> m_rows;
    int m_progressDelay = ProgressDelay;
};

} // namespace hacendo::journal
