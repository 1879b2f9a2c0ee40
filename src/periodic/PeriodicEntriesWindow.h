#pragma once

#include "widgets/ChildWindow.h"

class QComboBox;
class QGroupBox;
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

namespace hacendo::periodic {

// The periodic definitions of the open company with the schedule of each: a new definition
// writes its whole schedule at once; a definition is deleted with what remains of its
// schedule; one scheduled payment can be changed or deleted on its own.
class PeriodicEntriesWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit PeriodicEntriesWindow(widgets::Env& env);

    bool load() override;
    void activated() override;
    // A definition or a payment being typed or changed is not dropped by the close box
    // without asking.
    bool mayLeave() override;

    enum class State { Browsing, NewDefinition, DefinitionOpened, EntryOpened };
    State state() const { return m_state; }

protected:
    // Another file, or amounts in another currency: the lists are read again, as when the
    // user comes back to the window.
    void companyReopened() override { comeBack(); }
    void currencyChanged() override { comeBack(); }
    // Both lists are read again while browsing; a definition or payment being typed keeps
    // what was typed, and the window says that the lists changed behind it.
    void booksChanged(const books::BooksChange& change) override;

private:
    void say(const QString& text);
    bool conceptsExist();

    // What coming back to the window does: with no concept left the window closes, otherwise
    // it goes back to browsing with both lists read afresh.
    void comeBack();
    void restart();
    // Both lists, the schedule shown being the first definition's.
    void loadPeriodicGrids();
    void loadSchedule(qint64 code);
    void browse(bool reload);
    void showEntryFrame(bool shown);
    void showAmountHeadings();

    void definitionClicked();
    void addDefinition();
    void openDefinition();
    void saveDefinition();
    void deleteDefinition();
    void openEntry();
    void saveEntry();
    void deleteEntry();
    void cancelEntry();
    // The start date checked against the period when the period list is left.
    void periodLeft();
    QString startDateProblem() const;

    widgets::Grid* m_definitions;
    widgets::Grid* m_payments;
    QGroupBox* m_definitionBox;
    QWidget* m_definitionFields; // what the payment box covers when it is shown
    QLineEdit* m_code;
    QLineEdit* m_startDate;
    QLineEdit* m_paymentCount;
    widgets::ConceptCombo* m_concept;
    QLineEdit* m_description;
    QComboBox* m_period;
    QLabel* m_amountLabel;
    QLineEdit* m_amount;
    QRadioButton* m_income;
    QRadioButton* m_expense;
    QPushButton* m_saveDefinition;
    QPushButton* m_cancelDefinition;
    QPushButton* m_deleteDefinition;
    QGroupBox* m_paymentBox;
    QLineEdit* m_paymentCode;
    QLineEdit* m_paymentNumber;
    QLineEdit* m_paymentDate;
    widgets::ConceptCombo* m_paymentConcept;
    QLineEdit* m_paymentDescription;
    QLabel* m_paymentAmountLabel;
    QLineEdit* m_paymentAmount;
    QRadioButton* m_paymentExpense;
    QRadioButton* m_paymentIncome;
    QPushButton* m_savePayment;
    QPushButton* m_cancelPayment;
    QPushButton* m_deletePayment;
    QPushButton* m_add;
    QPushButton* m_exit;
    widgets::FieldChecks* m_checks;

    State m_state = State::Browsing;
    bool m_freshlyLoaded = false;
    int m_speaking = 0; // a message box of this window is up: coming back to it is no return
    widgets::ChangeNote* m_note = nullptr;
};

} // namespace hacendo::periodic
