#pragma once

#include "books/Entry.h"
#include "widgets/ChildWindow.h"

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hacendo::widgets {
class ChangeNote;
class ConceptCombo;
class FieldChecks;
class Grid;
} // namespace hacendo::widgets

namespace hacendo::documents {
class PictureBox;
}

namespace hacendo::journal {

class JournalGridRows;

// The journal of the open company, newest entry first, where entries are added, changed
// and deleted, each with its document picture.
class EntryWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit EntryWindow(widgets::Env& env);

    bool load() override;
    void activated() override;
    // While an entry is being added or changed, asks whether to leave without saving it; a
    // yes drops the entry.
    bool mayLeave() override;

    // Lists the whole journal in the grid, the highest entry number at the top. Rows are read
    // as they come into view; a refill reads the entry numbers again and redraws the rows
    // that changed.
    void fillGrid();

    enum class Mode { Browsing, Adding, Modifying };
    Mode mode() const { return m_mode; }
    // The picture linked to the entry on the form; "" when none.
    const QString& documentPath() const { return m_documentPath; }

protected:
    void companyClosing() override;
    void companyReopened() override;
    void currencyChanged() override;
    // The journal is read again; an entry being typed or changed keeps what was typed.
    void booksChanged(const books::BooksChange& change) override;

private:
    bool conceptsExist();
    void setEditing(bool on);
    void browse();
    void add();
    void modify();
    void conceptChosen(const QString& code);
    void save();
    void remove();
    // Empties the fields and the picture, as after a deletion.
    void clearForm();
    void cancel();
    void openDocuments();
    void entryGone();
    // The working currency's heading and the concept list, read afresh.
    void refreshCurrency();

    widgets::Grid* m_entries;
    documents::PictureBox* m_picture;
    QPushButton* m_openPicture;
    QLineEdit* m_date;
    widgets::ConceptCombo* m_concept;
    QLineEdit* m_description;
    QLabel* m_amountLabel;
    QLineEdit* m_amount;
    QRadioButton* m_income;
    QRadioButton* m_expense;
    QPushButton* m_accept;
    QPushButton* m_cancel;
    QPushButton* m_delete;
    QPushButton* m_add;
    QPushButton* m_exit;
    widgets::FieldChecks* m_checks;
    widgets::ChangeNote* m_note;
    std::shared_ptr<JournalGridRows> m_journal; // the grid's rows

    Mode m_mode = Mode::Browsing;
    qint64 m_selected = 0; // the entry being changed
    // The entry the form shows, as the books held it when it was opened or saved; none when
    // the form is empty or holds text never saved.
    std::optional<books::Entry> m_shown;
    // The description holds the user's own text for this entry, not one left from before.
    bool m_descriptionTyped = false;
    bool m_freshlyFilled = false;
    QString m_closingFile;  // the company's file as it closed for a reopen
    QString m_documentPath; // the picture of the entry on the form, saved with it
};

} // namespace hacendo::journal
