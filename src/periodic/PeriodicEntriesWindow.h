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

    widgets::Grid* m_grid1;
    widgets::Grid* m_grid2;
    QGroupBox* m_bt1;
    QWidget* m_definitionFields; // what bt2 covers when it is shown
    QLineEdit* m_codigo;
    QLineEdit* m_fecha;
    QLineEdit* m_pagos;
    widgets::ConceptCombo* m_dbcombo1;
    QLineEdit* m_descri;
    QComboBox* m_tipo;
    QLabel* m_cantidadLabel;
    QLineEdit* m_cantidad;
    QRadioButton* m_option1; // Ingreso
    QRadioButton* m_option2; // Gasto
    QPushButton* m_sscommand2;
    QPushButton* m_sscommand5;
    QPushButton* m_borrar;
    QGroupBox* m_bt2;
    QLineEdit* m_cedi2;
    QLineEdit* m_numero2;
    QLineEdit* m_fecha2;
    widgets::ConceptCombo* m_dbcombo2;
    QLineEdit* m_descri2;
    QLabel* m_impor2Label;
    QLineEdit* m_impor2;
    QRadioButton* m_option3; // Gasto
    QRadioButton* m_option4; // Ingreso
    QPushButton* m_sscommand1;
    QPushButton* m_sscommand3;
    QPushButton* m_borrar2;
    QPushButton* m_anadir;
    QPushButton* m_salir;
    widgets::FieldChecks* m_checks;

    State m_state = State::Browsing;
    bool m_freshlyLoaded = false;
    int m_speaking = 0; // a message box of this window is up: coming back to it is no return
    widgets::ChangeNote* m_note = nullptr;
};

} // namespace hacendo::periodic
