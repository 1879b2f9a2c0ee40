/*
 * Tests the "Apuntes" menu's undo and redo entries, their shortcuts, an undo that is refused when
 * the entry's number has been reused, and the bin window that puts deleted entries back. The
 * fixture opens the main window and adds one concept and two journal entries, numbered 1233 and
 * 1234. Each test deletes entries through the books functions directly and then reads the menu
 * again after test::settle, so every check sees the menu as it stands after that step. Messages
 * the program shows are gathered by the fixture in `messages`.
 */
#include "ShellFixture.h"
#include "WindowFixture.h"

#include "books/Bin.h"
#include "books/Entries.h"
#include "books/Undo.h"
#include "journal/BinWindow.h"
#include "shell/MainWindow.h"
#include "widgets/Grid.h"

#include <QDate>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

class UndoMenuTest : public test::ShellFixture {
protected:
    // The first value of each row is its number, so the two rows are entries 1233 and 1234, dated
    // 1 March 2004 under concept LUZ. `main` stays null if the start fails, and every test asserts
    // on it first.
    UndoMenuTest() {
        main = startToMainWindow();
        db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
        for (qint64 n : {1233, 1234})
            db().Execute(QStringLiteral("INSERT INTO apuntes VALUES (?, ?, 'LUZ', ?, 1664, 10, "
                                        "'G', '')"),
                         {n, QDate(2004, 3, 1), QStringLiteral("Apunte %1").arg(n)});
    }
    data::Database& db() { return state.company->db(); }

    // The entry of the "Apuntes" menu that starts with that word, as the menu shows it now.
    QAction* entry(const QString& word) {
        for (QAction* menu : main->menuBar()->actions()) {
            if (menu->text() != u"&Apuntes")
                continue;
            // The menu is asked to refresh as if it were being opened, so the text and the enabled
            // state read below are the current ones.
            Q_EMIT menu->menu()->aboutToShow();
            for (QAction* a : menu->menu()->actions()) {
                if (a->text().startsWith(word))
                    return a;
            }
        }
        // Callers dereference the result without a check.
        return nullptr;
    }
    bool inJournal(qint64 number) {
        return books::FindEntry(db(), books::Book::Journal, number).has_value();
    }
    void keys(QKeyCombination key) {
        // The main window is activated so the shortcut reaches it, and settle lets the queued work
        // finish before the test asserts.
        main->activateWindow();
        QTest::keyClick(main, key.key(), key.keyboardModifiers());
        test::settle();
    }

    shell::MainWindow* main = nullptr;
};

TEST_F(UndoMenuTest, TheApuntesMenuNamesTheStepAndTheKeysTakeItBackAndPlayItAgain) {
    ASSERT_NE(main, nullptr);
    // With no step taken yet, the entry has no suffix and both entries are disabled.
    EXPECT_EQ(entry("Deshacer")->text(), u"Deshacer");
    EXPECT_FALSE(entry("Deshacer")->isEnabled());
    EXPECT_FALSE(entry("Rehacer")->isEnabled());
    EXPECT_EQ(entry("Deshacer")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Redo answers to two shortcuts, in this order.
    EXPECT_EQ(entry("Rehacer")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                   QKeySequence(Qt::CTRL | Qt::Key_Y)}));

    books::DeleteEntry(db(), books::Book::Journal, 1234);
    test::settle();
    // The step is named with the number written with a thousands dot, 1234 as "1.234".
    EXPECT_EQ(entry("Deshacer")->text(), u"Deshacer: borrar el apunte 1.234");
    EXPECT_TRUE(entry("Deshacer")->isEnabled());

    keys(Qt::CTRL | Qt::Key_Z);
    EXPECT_TRUE(inJournal(1234));
    // The status bar message ends with a full stop; the menu text has none.
    EXPECT_EQ(main->statusBar()->currentMessage(), u"Deshecho: borrar el apunte 1.234.");
    EXPECT_EQ(entry("Deshacer")->text(), u"Deshacer");
    EXPECT_EQ(entry("Rehacer")->text(), u"Rehacer: borrar el apunte 1.234");

    keys(Qt::CTRL | Qt::Key_Y);
    EXPECT_FALSE(inJournal(1234));
    EXPECT_EQ(main->statusBar()->currentMessage(), u"Rehecho: borrar el apunte 1.234.");
    // A second round checks that Ctrl+Shift+Z redoes as well as Ctrl+Y.
    keys(Qt::CTRL | Qt::Key_Z);
    EXPECT_TRUE(inJournal(1234));
    keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_FALSE(inJournal(1234));
    // The whole round shows no message box.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(UndoMenuTest, AStepThatCannotBeTakenBackSaysWhyAndStaysOffered) {
    ASSERT_NE(main, nullptr);
    books::DeleteEntry(db(), books::Book::Journal, 1234);
    // Another program writes an entry under the freed number.
    db().Execute(QStringLiteral("INSERT INTO apuntes VALUES (1234, ?, 'LUZ', 'Otro', 1, 1, 'G', "
                                "'')"),
                 {QDate(2004, 3, 2)});
    test::settle();
    // The entry is triggered directly rather than by its shortcut.
    entry("Deshacer")->trigger();
    test::settle();
    ASSERT_EQ(messages.texts(),
              QStringList{QStringLiteral("No se puede deshacer «borrar el apunte 1.234»: el "
                                         "número 1.234 lo tiene ahora otro apunte. No se ha "
                                         "cambiado nada.")});
    EXPECT_EQ(messages.shown.last().icon, widgets::Icon::Warning);
    // The refused step is still the one offered, so it can be tried again.
    EXPECT_EQ(entry("Deshacer")->text(), u"Deshacer: borrar el apunte 1.234");
}

// The bin lists what was deleted with its day, and puts the chosen entries back, telling when
// one comes back under another number.
TEST_F(UndoMenuTest, TheBinPutsChosenEntriesBackAndSaysWhenANumberWasTaken) {
    ASSERT_NE(main, nullptr);
    // Passing the day records it in the bin, where column 7 shows it.
    books::DeleteEntry(db(), books::Book::Journal, 1234, state.Today());
    // The highest number is free again: a new entry takes it.
    books::Entry e;
    e.date = QDate(2004, 4, 1);
    e.conceptCode = QStringLiteral("LUZ");
    e.description = QStringLiteral("Nuevo");
    // PostEntry returns the number it gave, 1234, because the deletion left that number as the
    // highest free one.
    ASSERT_EQ(books::PostEntry(db(), e), 1234);
    // 1233 is deleted last, so the bin lists it first.
    books::DeleteEntry(db(), books::Book::Journal, 1233, state.Today());
    ASSERT_TRUE(main->runMenuEntry(u"Papelera"));
    test::settle();
    // The bin may open as a top-level window or inside the main window, so both places are
    // searched.
    auto* bin = test::topLevel<QWidget>(QStringLiteral("papelera"));
    if (!bin)
        bin = childWindow(QStringLiteral("papelera"));
    ASSERT_NE(bin, nullptr);
    auto* grid = bin->findChild<widgets::Grid*>(QStringLiteral("Grid1"));
    ASSERT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->textAt(1, 0), u"1233") << "the last deleted first";
    EXPECT_EQ(grid->textAt(1, 6), u"Diario");
    EXPECT_EQ(grid->textAt(1, 7).left(10), state.Today().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(grid->textAt(2, 0), u"1234");

    // Model rows 0 and 1 are the two entries the grid shows at its rows 1 and 2, so both deleted
    // entries are chosen.
    grid->selectionModel()->select(grid->model().index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model().index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    test::click(bin->findChild<QPushButton*>(QStringLiteral("Recuperar")));
    // 1233 comes back under its own number. 1234 now belongs to "Nuevo", so that entry comes back
    // as 1235, and only that case produces a message.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("El apunte 1.234 ha vuelto al Diario con el número "
                                         "1.235, porque el 1.234 ya lo tiene otro apunte.")});
    EXPECT_EQ(main->statusBar()->currentMessage(),
              u"2 apuntes recuperados. Ctrl+Z los devuelve a la papelera.");
    EXPECT_EQ(books::FindEntry(db(), books::Book::Journal, 1233)->description, u"Apunte 1233");
    EXPECT_EQ(books::FindEntry(db(), books::Book::Journal, 1234)->description, u"Nuevo");
    EXPECT_EQ(books::FindEntry(db(), books::Book::Journal, 1235)->description, u"Apunte 1234");
    EXPECT_EQ(grid->Rows(), 2) << "an empty bin shows one empty row";
    EXPECT_TRUE(grid->textAt(1, 0).isEmpty());
    // Both restored entries are undone as a single step.
    EXPECT_EQ(entry("Deshacer")->text(), u"Deshacer: recuperar 2 apuntes de la papelera");
}

} // namespace
