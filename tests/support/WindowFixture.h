#pragma once

#include "ScriptedMessages.h"
#include "TempFolder.h"

#include "widgets/Env.h"
#include "widgets/Workspace.h"

#include <QMainWindow>
#include <QMdiArea>
#include <memory>

class QAbstractButton;
class QLineEdit;

namespace hacendo::widgets {
class BoundGrid;
class Grid;
} // namespace hacendo::widgets

namespace hacendo::test {

// A main window with its work area on a fresh data folder, for tests that drive one window
// without the whole program. The data folder is the current directory while the test runs,
// as the program's start makes it: the report spool lives there.
class WindowFixture : public StateFixture {
protected:
    WindowFixture();
    ~WindowFixture() override;

    template <class W> W* child(const QString& name) const { return main->findChild<W*>(name); }

    // Two companies to switch between: company 1 in euros, with the concept LUZ and one entry
    // of March 2004; and the file of company 3, returned, in pesetas at 200, with the concept
    // AGUA and one entry of January 2004.
    QString makeTwoCompanies();

    QMainWindow* main;
    QMdiArea* area;
    widgets::Workspace* workspace;
    ScriptedMessages messages;
    widgets::Env env;

private:
    QString m_previousDirectory;
};

// Typing, focus and clicks as a user makes them, with the events they cause processed.
void typeInto(QLineEdit* edit, const QString& text); // replaces the text, key by key
void focusOn(QWidget* widget);
void click(QAbstractButton* button);
void pressKey(QWidget* widget, int key);
void settle(); // lets queued events run
// Keys as a user types them, each to whatever holds the focus when it is pressed: "\t" is Tab,
// "\n" is Enter, any other character is typed (ASCII only).
void typeAtFocus(const QString& keys);
// A click or a double click on a grid row (1 is the first row under the headings).
void clickRow(widgets::Grid& grid, int row);
void doubleClickRow(widgets::Grid& grid, int row);
// Types into a cell of a bound grid through its editor and finishes it with Enter; with
// `afterBackspace`, then rubs one character out and types that. Returns what the editor held
// before Enter.
QString typeCell(widgets::BoundGrid& grid, int row, int col, const QString& text,
                 const QString& afterBackspace = QString());

} // namespace hacendo::test
