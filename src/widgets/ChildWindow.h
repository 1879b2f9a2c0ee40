#pragma once

#include "widgets/Env.h"

#include <QWidget>
#include <memory>

namespace hacendo::data {
class Database;
}
namespace hacendo::books {
class BooksChange;
}
namespace hacendo::money {
struct Currency;
}

namespace hacendo::widgets {

// A child window of the main window. It opens once (a second command brings it forward), at
// the top of the work area, centred horizontally, with a fixed border; it is deleted when it
// closes. It follows the open company: when the company's file is closed and opened again
// (another company, compaction, repair) or its currency changes, its hooks run.
class ChildWindow : public QWidget {
    Q_OBJECT
public:
    // `name` is the window's own name (its objectName); `caption` its title.
    ChildWindow(Env& env, const QString& name, const QString& caption);
    ~ChildWindow() override;

    // Runs once before the window is first shown; false keeps it from opening (the window
    // has told the user why).
    virtual bool load() { return true; }
    // Runs every time the window becomes the active child window, the first time included.
    virtual void activated() {}

    // Hides and unloads the window, as its "Salir" button does.
    void unload();

    // Asked before the window closes, whichever way (its close box, the end of the program):
    // a window holding work that would be lost asks the user and returns false to stay open.
    // A window that lets go of its work returns true again when asked a second time.
    virtual bool mayLeave() { return true; }

    Env& env() const { return m_env; }

protected:
    // The window is closing, whichever way.
    virtual void unloading() {}

    // The company's file is about to close: drop every record set and model kept on it.
    virtual void companyClosing() {}
    // The company's file is open again, perhaps another company's: read it afresh and refill
    // what the window shows.
    virtual void companyReopened() {}
    // The working currency or the rate changed: refresh headings and amounts.
    virtual void currencyChanged() {}
    // Changes were committed to the company's books, by this window or any other, a job, an
    // import or the handheld. It comes only while the window is shown: changes made while it
    // is hidden or minimized come together when it is shown again. A window that shows
    // figures reads again what the change touched; one holding typed, unsaved values keeps
    // them and says that the figures behind them changed.
    virtual void booksChanged(const books::BooksChange& change);
    void closeEvent(QCloseEvent* event) override;
    // Enter on a button that has the focus presses it, as the space bar does. Esc cancels the
    // work being typed where the window has a "Cancelar" button to press, and otherwise
    // closes the window as its "Salir" does (asking first where typed work would be lost),
    // unless "Salir" is disabled just now.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // The open company's books and working currency, as they are at the moment of asking.
    data::Database& companyDb() const;
    const money::Currency& currency() const;

    Env& m_env;

private:
    void deliverBooksChange();

    bool m_closed = false;
    std::unique_ptr<books::BooksChange> m_unseen; // changes made while the window was hidden
};

} // namespace hacendo::widgets
