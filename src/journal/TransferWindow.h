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

    QLineEdit* m_fechaini;
    QLineEdit* m_fechafin;
    QRadioButton* m_option1;
    QRadioButton* m_option2;
    QPushButton* m_descargar;
    QPushButton* m_salir;
    QProgressBar* m_indica;
    widgets::FieldChecks* m_checks;
};

} // namespace hacendo::journal
