#pragma once

#include "books/Entry.h"

#include "widgets/ChildWindow.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace hacendo::widgets {
class FieldChecks;
}

namespace hacendo::journal {

// What a transfer tells the user once it is done: how many entries went to which book.
QString TransferResult(qint64 moved, books::Book to, const QDate& first, const QDate& last);

// Moves every entry dated in a range, both dates included, from the journal to the history
// or back, keeping its number, amounts and document. The move is one transaction: it happens
// whole or not at all.
class TransferWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit TransferWindow(widgets::Env& env);

private:
    void transfer();

    QLineEdit* m_from;
    QLineEdit* m_to;
    QRadioButton* m_toHistory;
    QRadioButton* m_toJournal;
    QPushButton* m_transfer;
    QPushButton* m_exit;
    QProgressBar* m_progress;
    widgets::FieldChecks* m_checks;
};

} // namespace hacendo::journal
