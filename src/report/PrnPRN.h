#pragma once

#include "widgets/ChildWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace hacendo::report {

// "Print": chooses a range of the spool's pages and a printer, and prints the range with a
// progress bar that a click on "Cancelar" stops at the next page.
class PrnPRN final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit PrnPRN(widgets::Env& env);

    // Takes the preview's page list; without a preview that lists pages it does not open.
    bool load() override;

    // Prints pages first..last of the spool on the program's printer.
    void PrvPrintPages(int first, int last);
    // The bar grows by one part of the range at the start of every printed page.
    void PrvShowProgress(int first, int last, int page);
    bool printing() const { return m_printing; }

Q_SIGNALS:
    // A page is about to be printed; the bar already shows it.
    void pageStarting(int page);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask();
    void selectActivePage();
    void cancel();
    void setCancelBold(bool bold);

    QLineEdit* m_tPag;
    QComboBox* m_sPag;
    QComboBox* m_ePag;
    QPushButton* m_print;
    QPushButton* m_cancel;
    QPushButton* m_printer;
    QPushButton* m_activePage;
    QWidget* m_tBar;
    QWidget* m_pBar;
    bool m_printing = false;
};

} // namespace hacendo::report
