/*
 * Drives real widgets for tests. WindowFixture adds a shown, active main window with an MDI area
 * and workspace to StateFixture's data folder. The free functions send keys and clicks through
 * QTest, and each one then calls settle() so the events it caused have run before the test checks
 * anything.
 */
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "report/ReportContext.h"
#include "widgets/BoundTable.h"
#include "widgets/Grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace hacendo::test {

WindowFixture::WindowFixture()
    : main(new QMainWindow), area(new QMdiArea),
      workspace(new widgets::Workspace(area)), env{state, messages, *workspace},
      m_previousDirectory(QDir::currentPath()) {
    // The base StateFixture has already made the folder. The report spool is written to the
    // current directory, so it lands here.
    QDir::setCurrent(folder.path());
    report::ReportContext::Give(env);
    main->setCentralWidget(area);
    main->resize(1280, 900);
    main->show();
    // Keyboard focus goes to widgets of the active window, and the focus tests depend on it.
    main->activateWindow();
    QApplication::setActiveWindow(main);
    settle();
}

WindowFixture::~WindowFixture() {
    // Settling after the delete runs the deletions it queued. The directory is restored before the
    // members go, so the temporary folder is no longer current when it is removed.
    delete main;
    settle();
    QDir::setCurrent(m_previousDirectory);
}

QString WindowFixture::makeTwoCompanies() {
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
    addEntry(QStringLiteral("apuntes"), 1, QDate(2004, 3, 1), QStringLiteral("LUZ"),
             QStringLiteral("Luz de marzo"), 1664, 10, QStringLiteral("G"));

    const QString otherFile = folder.file(data::CompanyFileName(3));
    EXPECT_TRUE(QFile::copy(folder.file(data::TemplateFile), otherFile));
    auto other = data::Database::OpenDatabase(otherFile);
    other->Execute(QStringLiteral("UPDATE CONFIG SET moneda = 'P', cambio = 200"));
    other->Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('AGUA', 'Agua')"));
    other->Execute(QStringLiteral("INSERT INTO apuntes VALUES (1, ?, 'AGUA', 'Agua de enero', "
                                  "4000, 20, 'G', '')"),
                   {QDate(2004, 1, 20)});
    return otherFile;
}

void settle() {
    // Handlers can post further events, and several passes let such chains run before the caller
    // checks.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void typeAtFocus(const QString& keys) {
    for (const QChar c : keys) {
        // The focus is read again for each key, so a Tab or Enter that moves it sends the keys
        // after it to the new widget.
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return;
        if (c == u'\t')
            QTest::keyClick(focused, Qt::Key_Tab);
        else if (c == u'\n')
            QTest::keyClick(focused, Qt::Key_Return);
        else
            QTest::keyClicks(focused, QString(c));
        settle();
    }
}

void focusOn(QWidget* widget) {
    widget->setFocus(Qt::TabFocusReason);
    settle();
}

void typeInto(QLineEdit* edit, const QString& text) {
    focusOn(edit);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
    settle();
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

void pressKey(QWidget* widget, int key) {
    QTest::keyClick(widget, Qt::Key(key));
    settle();
}

namespace {

QPoint rowCentre(widgets::Grid& grid, int row) {
    // Grid row 0 is the headings, so grid row r is model row r - 1. Scrolling first keeps the
    // row's rectangle inside the viewport, so the click lands on it.
    const QModelIndex index = grid.model().index(row - 1, 0);
    grid.scrollTo(index);
    return grid.visualRect(index).center();
}

} // namespace

void clickRow(widgets::Grid& grid, int row) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowCentre(grid, row));
    settle();
}

QString typeCell(widgets::BoundGrid& grid, int row, int col, const QString& text,
                 const QString& afterBackspace) {
    const QModelIndex index = grid.model()->index(row, col);
    grid.setCurrentIndex(index);
    grid.edit(index);
    settle();
    auto* editor = grid.findChild<QLineEdit*>(QStringLiteral("celda"));
    // Without an editor this returns a marker text, so the test's comparison with what it typed
    // fails.
    if (!editor)
        return QStringLiteral("<sin editor>");
    editor->selectAll();
    QTest::keyClicks(editor, text);
    if (!afterBackspace.isEmpty()) {
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, afterBackspace);
    }
    // The text is read before Enter, because Enter ends the edit.
    const QString typed = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    return typed;
}

void doubleClickRow(widgets::Grid& grid, int row) {
    const QPoint at = rowCentre(grid, row);
    // A single click comes before the double click, as the first press of a real double click
    // does.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    settle();
}

} // namespace hacendo::test
