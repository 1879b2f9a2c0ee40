#pragma once

#include "widgets/ChildWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace hacendo::report {

// "Print": chooses a range of the spool's pages and a printer, and prints the range with a
// progress bar that a click on "Cancelar" stops at the next page.
class PrintDialog final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit PrintDialog(widgets::Env& env);

    // Takes the preview's page list; without a preview that lists pages it does not open.
    bool load() override;

    // Asks whether to print the chosen range, and prints it on a yes.
    void print();
    // Prints pages first..last of the spool on the main window's printer.
    void printPages(int first, int last);
    // The bar grows by one part of the range at the start of every printed page.
    void showProgress(int first, int last, int page);
    // The range becomes the page on show in the preview.
    void selectActivePage();
    // Stops the print run at the next page and closes the dialog.
    void cancel();
    void choosePrinter();
    bool printing() const { return m_printing; }

Q_SIGNALS:
    // A page is about to be printed; the bar already shows it.
    void pageStarting(int page);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void unloading() override;

private:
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
