/*
 * Checks the main window that the fixture's constructor starts. It covers the menu bar's layout
 * and shortcuts; that every menu entry and vertical-menu button opens its registered window or
 * runs its step; the guards against changing company or restoring while a window is open; help;
 * the ways out; access keys; the about window; tiling; and the status line during a long listing.
 * MenuWindows and VerticalWindows map each command to a registered name, and isStep() marks the
 * names that open no window. trigger(), clickItem(), openWindows() and helpWindows() are shared by
 * all tests, including the parameterised ways-out and about-key suites.
 */
#include "ShellFixture.h"
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "journal/EntryWindow.h"
#include "report/ReportContext.h"
#include "shell/MainWindow.h"
#include "shell/VerticalMenu.h"
#include "shell/WindowRegistry.h"
#include "widgets/Workspace.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;

namespace {

// These guard texts are compared character for character with the messages shown.
const QString CompanyGuard = QStringLiteral("No puede cambiar de empresa, Cierre Ventanas Activas");
const QString RestoreMenuGuard = QStringLiteral("No puede Retaurar , Cierre Ventanas Activas");
const QString RestoreButtonGuard = QStringLiteral("No puede restaurar, Cierre Ventanas Activas");

class MainWindow : public test::ShellFixture {
public: // the guard cases below drive it through lambdas
    // main can be null if start-up fails, so every test asserts it first.
    MainWindow() { main = startToMainWindow(); }

    // Lists the object names of the sub-windows' widgets, in the area's own order.
    QStringList openWindows() const {
        QStringList names;
        for (QMdiSubWindow* sub : main->area()->subWindowList())
            names.append(sub->widget()->objectName());
        return names;
    }
    void trigger(const QString& caption) {
        QAction* action = menuAction(caption);
        ASSERT_NE(action, nullptr) << caption.toStdString();
        action->trigger();
        test::settle();
    }
    void clickItem(int group, int item) {
        // The item's group is made current before its button is clicked.
        main->verticalMenu()->setCurrentGroup(group);
        test::settle();
        test::click(main->verticalMenu()->itemButton(group, item));
    }
    // Help windows are top-level widgets, not sub-windows of the area; only visible ones count, so
    // a closed help window is not reported.
    QList<QWidget*> helpWindows() const {
        QList<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"VentanaAyuda" && w->isVisible())
                found.append(w);
        }
        return found;
    }

    shell::MainWindow* main = nullptr;
};

TEST_F(MainWindow, TheMenuBarHoldsEveryCommand) {
    ASSERT_NE(main, nullptr);
    // "-" is a separator.
    const QStringList expected = {
        "&Fichero|Mantenimiento Empresas|Mantenimiento Usuarios|Configuración|Sincronizar "
        "Mobile|Salir",
        "&Apuntes|Deshacer|Rehacer|-|Conceptos Contables|Apuntes Contables|Busqueda de "
        "Apuntes|Importar extracto "
        "bancario...|Reglas de conceptos...|-|Apuntes por "
        "Conceptos|Resumen por Conceptos|Gráfico Resumen Conceptos|-|Descarga Apuntes a "
        "Historico|-|Eliminación apuntes histórico",
        "&Listados|Listado Apuntes|Ingresos y Gastos|-|Ingresos y Gastos por Conceptos|-|Listado "
        "Apuntes Historico|Ingresos y Gastos Historico",
        "&Balances|Ingresos y Gastos Totales|Gráfico Ingresos y Gastos|Evolución de Beneficios",
        "&Previsiones|Entrada/Consulta Previsiones|Grafico Comparativo Prev/Real",
        "Pe&riodicos|Apuntes Periodicos",
        "A&ccesorios|Calculadora Prestamos|Calculadora",
        "&Utilidades|&Convertir Datos Hacendo V1.5|Com&pactar Base de Datos|&Reparar Base de "
        "Datos|-|Crear Copia &Seguridad|Restaurar Copia Seguridad|-|Papelera",
        "&Ventana|Mosaico Vertical|Mosaico Horizontal",
        "&Ayuda|Temas de Ayuda|Acerca de ...",
    };
    QStringList menus;
    // Each menu becomes "title|entry|entry…", with "-" for separators, so the order of entries is
    // checked as well as their text.
    for (QAction* menu : main->menuBar()->actions()) {
        QStringList entries{menu->text()};
        for (QAction* entry : menu->menu()->actions())
            entries.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
        menus.append(entries.join(u'|'));
    }
    EXPECT_EQ(menus, expected);

    // "Configuración" is on Ctrl+C and "Salir" on Ctrl+S.
    EXPECT_EQ(menuAction(QStringLiteral("Configuración"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(menuAction(QStringLiteral("Salir"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

// Every entry that opens a window or runs a step, with the registered name it answers with.
const std::pair<const char*, const char*> MenuWindows[] = {
    {"Mantenimiento Empresas", "frmcarga"},
    {"Mantenimiento Usuarios", "usu"},
    {"Configuración", "config"},
    {"Sincronizar Mobile", "sincron"},
    {"Conceptos Contables", "concep"},
    {"Apuntes Contables", "Form_apun"},
    {"Busqueda de Apuntes", "Form_consu"},
    {"Importar extracto bancario...", "importext"},
    {"Reglas de conceptos...", "reglas"},
    {"Apuntes por Conceptos", "apunconcep"},
    {"Resumen por Conceptos", "estaconcep"},
    {"Gráfico Resumen Conceptos", "grapconcep"},
    {"Descarga Apuntes a Historico", "form_descar"},
    {"Eliminación apuntes histórico", "fbor_his"},
    {"Listado Apuntes", "Lis_apun"},
    {"Ingresos y Gastos", "Ingas"},
    {"Ingresos y Gastos por Conceptos", "ingasconcep"},
    {"Listado Apuntes Historico", "Lis_apunh"},
    {"Ingresos y Gastos Historico", "Ingashis"},
    {"Ingresos y Gastos Totales", "Ingastot"},
    {"Gráfico Ingresos y Gastos", "form_graf"},
    {"Evolución de Beneficios", "formgraf2"},
    {"Entrada/Consulta Previsiones", "Form_prev"},
    {"Grafico Comparativo Prev/Real", "fgraf_prev"},
    {"Apuntes Periodicos", "Form_perio"},
    {"Calculadora Prestamos", "prestam"},
    {"Calculadora", "Calc"},
    {"&Convertir Datos Hacendo V1.5", "form_conver"},
    {"Com&pactar Base de Datos", "compactar"},
    {"&Reparar Base de Datos", "reparar"},
    {"Crear Copia &Seguridad", "creocop1"},
    {"Restaurar Copia Seguridad", "rescop1"},
    {"Papelera", "papelera"},
    {"Acerca de ...", "form_acerca"},
};

// Registered names that run a step of the main window and open no window.
bool isStep(const char* name) {
    // Compaction and repair run in place, so their check expects no window at all.
    return qstrcmp(name, "compactar") == 0 || qstrcmp(name, "reparar") == 0;
}

// The window each vertical item opens, by group and item; the other items run a step.
const std::pair<std::pair<int, int>, const char*> VerticalWindows[] = {
    {{1, 1}, "frmcarga"},   {{1, 2}, "config"},      {{1, 4}, "usu"},        {{2, 1}, "compactar"},
    {{2, 2}, "Form_consu"}, {{2, 3}, "form_conver"}, {{2, 4}, "reparar"},    {{2, 5}, "creocop1"},
    {{2, 6}, "rescop1"},    {{3, 1}, "Form_apun"},   {{3, 2}, "concep"},     {{3, 3}, "Form_prev"},
    {{3, 4}, "Form_perio"}, {{3, 5}, "sincron"},     {{3, 6}, "importext"},  {{4, 1}, "prestam"},
    {{4, 2}, "Calc"},       {{5, 1}, "apunconcep"},  {{5, 2}, "estaconcep"}, {{5, 3}, "grapconcep"},
    {{5, 4}, "reglas"},
};

// Every menu entry and every button of the vertical menu answers: each opens the window of its
// name with its registered caption, and only that one, or runs its step; the entries of the
// window menu and the help, and "Salir", have tests of their own.
TEST_F(MainWindow, EveryMenuEntryAndButtonOpensItsWindowOrRunsItsStep) {
    ASSERT_NE(main, nullptr);
    // The entry window opens only on a company with concepts; one entry spares its notice of
    // an empty journal.
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('VAR', 'Varios')"));
    // The date is bound to the placeholder, keeping its format to the database layer.
    state.company->db().Execute(
        QStringLiteral("INSERT INTO apuntes VALUES (1, ?, 'VAR', 'Varios', 100, 0.6, 'G', '')"),
        {QDate(2004, 3, 1)});
    // For a step, expects no window. Otherwise expects exactly the named window, active and titled
    // with its registered caption. It then closes everything, because the company and restore
    // commands refuse while any window is open.
    const auto opened = [&](const char* window, const std::string& where) {
        test::settle();
        const shell::RegisteredWindow* registered = shell::FindWindow(QString::fromLatin1(window));
        ASSERT_NE(registered, nullptr) << where;
        if (isStep(window)) {
            EXPECT_TRUE(openWindows().isEmpty()) << where;
            return;
        }
        EXPECT_EQ(openWindows().join(u',').toStdString(), window) << where;
        QMdiSubWindow* active = main->area()->activeSubWindow();
        ASSERT_NE(active, nullptr) << where;
        EXPECT_EQ(active->widget()->objectName().toStdString(), window) << where;
        EXPECT_EQ(active->windowTitle(), registered->caption.toString()) << where;
        main->area()->closeAllSubWindows();
        test::settle();
        EXPECT_TRUE(openWindows().isEmpty()) << where;
    };
    // Looks up an entry by its caption; an entry missing from MenuWindows returns null and fails
    // the ASSERT below.
    const auto windowOf = [](const QString& caption) -> const char* {
        for (const auto& [entry, window] : MenuWindows) {
            if (QString::fromUtf8(entry) == caption)
                return window;
        }
        return nullptr;
    };

    // These entries have tests of their own and are skipped here.
    const QStringList ownTests{"Salir",          "Mosaico Vertical", "Mosaico Horizontal",
                               "Temas de Ayuda", "Deshacer",         "Rehacer"};
    int entries = 0;
    for (QAction* menu : main->menuBar()->actions()) {
        for (QAction* entry : menu->menu()->actions()) {
            if (entry->isSeparator() || ownTests.contains(entry->text()))
                continue;
            SCOPED_TRACE(entry->text().toStdString());
            EXPECT_TRUE(entry->isEnabled());
            const char* window = windowOf(entry->text());
            ASSERT_NE(window, nullptr) << "a menu entry without a window or step";
            trigger(entry->text());
            opened(window, entry->text().toStdString());
            ++entries;
        }
    }
    // Every counted entry was found in MenuWindows, so equal counts mean no row of the table lacks
    // a menu entry.
    EXPECT_EQ(entries, int(std::size(MenuWindows)));
    shell::VerticalMenu* menu = main->verticalMenu();
    // Items missing from VerticalWindows, such as help (1,3) and "Salir" (1,5), are covered by
    // other tests.
    for (const auto& [where, window] : VerticalWindows) {
        const auto [group, item] = where;
        EXPECT_TRUE(menu->itemButton(group, item)->isEnabled()) << window;
        clickItem(group, item);
        opened(window, std::to_string(group) + "," + std::to_string(item));
    }
    // Only the compaction and the repair speak: each says what it did.
    for (const auto& shown : messages.shown) {
        EXPECT_EQ(shown.icon, widgets::Icon::Information) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(u"ya estaba compactado") ||
                    shown.text.startsWith(u"Compactado: ") ||
                    shown.text.contains(u"está en buen estado"))
            << shown.text.toStdString();
    }
    // No command in the loop may end the program.
    EXPECT_EQ(ends, 0);
}

TEST_F(MainWindow, TheVerticalMenuHasFiveGroupsAndDispatchesByGroupAndItem) {
    ASSERT_NE(main, nullptr);
    shell::VerticalMenu* menu = main->verticalMenu();
    ASSERT_EQ(menu->objectName(), u"VerticalMenu2");
    const QStringList groups = {
        "Configurar|Empresas|Moneda|Ayuda|Usuarios|Salir",
        "Utilidades|Compactar|Busqueda|Impor V. 1.5|Reparar|Copia Segur|Restaurar",
        "Apuntes|Apuntes|Conceptos|Previsiones|Periodicos|Sincronizar|Extracto",
        "Accesorios|Prestamos|Calculadora",
        "Conceptos|Apuntes|Estadística|Gráfico|Reglas",
    };
    ASSERT_EQ(menu->groupCount(), 5);
    // Groups and items are numbered from 1; each line is the group caption followed by its items.
    for (int g = 1; g <= 5; ++g) {
        QStringList captions{menu->groupButton(g)->text()};
        for (int i = 1; i <= menu->itemCount(g); ++i)
            captions.append(menu->itemButton(g, i)->text());
        EXPECT_EQ(captions.join(u'|'), groups[g - 1]);
    }

    // Items are clicked out of order, so the window that opens depends on group and item, not on
    // click order.
    const std::pair<std::pair<int, int>, const char*> dispatch[] = {
        {{1, 2}, "config"}, {{1, 4}, "usu"}, {{1, 1}, "frmcarga"}};
    for (const auto& [where, window] : dispatch) {
        clickItem(where.first, where.second);
        EXPECT_EQ(openWindows(), QStringList{QString::fromLatin1(window)});
        main->area()->closeAllSubWindows();
        test::settle();
    }
    // Pairs outside the menu (group 0, a sixth item in group 1, group 6, a third item in group 4)
    // must do nothing: no window, message or end.
    for (const auto& [group, item] : {std::pair{0, 1}, {1, 6}, {6, 1}, {4, 3}})
        main->runVerticalItem(group, item);
    test::settle();
    EXPECT_TRUE(openWindows().isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(ends, 0);
}

TEST_F(MainWindow, AWindowOpensOnceAtTheTopCentre) {
    ASSERT_NE(main, nullptr);
    trigger(QStringLiteral("Configuración"));
    QWidget* first = main->workspace().area()->activeSubWindow();
    clickItem(1, 2);
    // Asking again, by button and then by menu, only brings forward the window already open.
    trigger(QStringLiteral("Configuración"));
    EXPECT_EQ(openWindows(), QStringList{QStringLiteral("config")});
    EXPECT_EQ(main->workspace().area()->activeSubWindow(), first);
    EXPECT_EQ(first->y(), 0);
    // Centred within one pixel, to allow for integer division of the free width.
    EXPECT_NEAR(first->x(), (main->area()->viewport()->width() - first->width()) / 2, 1);
}

TEST_F(MainWindow, TheGuardsRefuseWhileAWindowIsOpen) {
    ASSERT_NE(main, nullptr);
    const struct {
        std::function<void(MainWindow&)> command;
        QString guard;
        const char* opens; // with no window open, once the window is built
    } guards[] = {
        {[](MainWindow& t) { t.trigger(QStringLiteral("Mantenimiento Empresas")); }, CompanyGuard,
         "frmcarga"},
        {[](MainWindow& t) { t.clickItem(1, 1); }, CompanyGuard, "frmcarga"},
        {[](MainWindow& t) { t.main->runMenuEntry(u"Restaurar Copia Seguridad"); },
         RestoreMenuGuard, "rescop1"},
        {[](MainWindow& t) { t.main->runVerticalItem(2, 6); }, RestoreButtonGuard, "rescop1"},
    };
    for (const auto& g : guards) {
        messages.clear();
        // "usu" is a window that the guards do not refuse, so the area is not empty.
        trigger(QStringLiteral("Mantenimiento Usuarios")); // a real window is open
        g.command(*this);
        test::settle();
        EXPECT_EQ(messages.texts(), QStringList{g.guard});
        EXPECT_EQ(messages.shown.last().title, u"Hacendo");
        EXPECT_EQ(messages.shown.last().icon, widgets::Icon::None);
        // The refusal leaves the open window as it was.
        EXPECT_EQ(openWindows(), QStringList{QStringLiteral("usu")});

        main->area()->closeAllSubWindows();
        test::settle();
        messages.clear();
        g.command(*this);
        test::settle();
        EXPECT_TRUE(messages.shown.isEmpty()) << g.guard.toStdString();
        const QString opens = QString::fromLatin1(g.opens);
        // With the area empty, the same command shows no message and opens its window if that name
        // is registered.
        EXPECT_EQ(openWindows(), shell::FindWindow(opens) ? QStringList{opens} : QStringList{});
        main->area()->closeAllSubWindows();
        test::settle();
    }
}

TEST_F(MainWindow, HelpOpensOneHelpWindowOnTheHelpFile) {
    ASSERT_NE(main, nullptr);
    trigger(QStringLiteral("Temas de Ayuda"));
    ASSERT_EQ(helpWindows().size(), 1);
    auto* browser = helpWindows().first()->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains(u"Primeros pasos"));
    // Item (1,3) is also help, yet no second help window appears.
    clickItem(1, 3);
    EXPECT_EQ(helpWindows().size(), 1);
    EXPECT_TRUE(messages.shown.isEmpty());

    // Closing the main window closes the help and ends the program.
    main->close();
    test::settle();
    EXPECT_TRUE(helpWindows().isEmpty());
    EXPECT_EQ(ends, 1);
}

TEST_F(MainWindow, HelpWithoutTheHelpFileShowsNothing) {
    ASSERT_NE(main, nullptr);
    // The ASSERT makes sure the help file existed before it is removed.
    ASSERT_TRUE(QFile::remove(folder.file(data::HelpFile)));
    trigger(QStringLiteral("Temas de Ayuda"));
    clickItem(1, 3);
    EXPECT_TRUE(helpWindows().isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(MainWindow, TheTwoWaysOut) {
    ASSERT_NE(main, nullptr);
    trigger(QStringLiteral("Temas de Ayuda"));
    // The menu's "Salir" ends at once and leaves the rest to the end of the program.
    trigger(QStringLiteral("Salir"));
    // The program ends once, but the help window is left open.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(helpWindows().size(), 1);
    // The vertical menu's closes the help first.
    clickItem(1, 5);
    // The counter reaches 2 because the menu's "Salir" was already counted.
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(helpWindows().isEmpty());
}

// The ways out of the program, each as the user takes it.
struct WayOut {
    const char* name;
    // Takes the whole fixture so that a way out can use trigger(), clickItem() or main.
    std::function<void(MainWindow&)> take;
};
void PrintTo(const WayOut& w, std::ostream* out) {
    *out << w.name;
}

class MainWindowWaysOut : public MainWindow, public ::testing::WithParamInterface<WayOut> {
protected:
    journal::EntryWindow* openEntries() {
        trigger(QStringLiteral("Apuntes Contables"));
        // Returns null unless the window found is really an EntryWindow.
        return dynamic_cast<journal::EntryWindow*>(childWindow(QStringLiteral("Form_apun")));
    }
    // After a way out that closed the main window, it is shown again for the next step.
    void showMainAgain() {
        main->show();
        main->activateWindow();
        // The main window is made active again so that keys and clicks reach it for the next way
        // out.
        QApplication::setActiveWindow(main);
        test::settle();
    }
};

// With an entry being added, every way out asks before it is lost: "No" stays with the entry
// as typed, "Sí" ends the program. With nothing pending the program ends at once.
TEST_P(MainWindowWaysOut, AskBeforeAPendingEntryIsLost) {
    ASSERT_NE(main, nullptr);
    // The main window is kept when it closes, to be shown again for the next step.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    // The entry window opens only on a company with concepts.
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
    const QString question = QStringLiteral("¿Desea salir sin guardar el apunte?");

    ASSERT_NE(openEntries(), nullptr);
    messages.clear();
    // With nothing pending, the way out ends the program without asking and closes every window.
    GetParam().take(*this);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(openWindows().isEmpty());
    showMainAgain();

    journal::EntryWindow* entries = openEntries();
    ASSERT_NE(entries, nullptr);
    test::click(entries->findChild<QPushButton*>(QStringLiteral("Añadir")));
    auto* amount = entries->findChild<QLineEdit*>(QStringLiteral("Text4"));
    test::typeInto(amount, QStringLiteral("77"));
    messages.clear();
    // The answer is queued before the way out is taken, for the question it raises.
    messages.answers.enqueue(widgets::Answer::No);
    GetParam().take(*this);
    EXPECT_EQ(messages.texts(), QStringList{question});
    // The count stays at 1: "No" leaves the entry in Adding mode with its typed amount, and the
    // main window visible.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(openWindows(), QStringList{QStringLiteral("Form_apun")});
    EXPECT_EQ(entries->mode(), journal::EntryWindow::Mode::Adding);
    EXPECT_EQ(amount->text(), u"77");
    EXPECT_TRUE(main->isVisible());

    messages.clear();
    messages.answers.enqueue(widgets::Answer::Yes);
    GetParam().take(*this);
    EXPECT_EQ(messages.texts(), QStringList{question});
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(openWindows().isEmpty());
    // "Sí" ends the program without saving the entry, so the journal stays empty.
    EXPECT_EQ(state.company->db().OpenRecordset(QStringLiteral("apuntes")).RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, MainWindowWaysOut,
    ::testing::Values(WayOut{"CtrlS",
                             [](MainWindow& t) {
                                 // The key goes to the focused widget if there is one, otherwise
                                 // to the main window itself.
                                 QWidget* focus = QApplication::focusWidget();
                                 QTest::keyClick(focus ? focus : t.main, Qt::Key_S,
                                                 Qt::ControlModifier);
                                 test::settle();
                             }},
                      WayOut{"MenuSalir",
                             [](MainWindow& t) { t.trigger(QStringLiteral("Salir")); }},
                      WayOut{"ButtonSalir", [](MainWindow& t) { t.clickItem(1, 5); }},
                      WayOut{"CloseBox",
                             [](MainWindow& t) {
                                 t.main->close();
                                 test::settle();
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// Alt and a letter presses the active window's button with that access key, although the menu
// bar has a menu with the same letter ("&Añadir" and "&Apuntes"); a letter no button of the
// window claims still opens its menu.
TEST_F(MainWindow, TheActiveWindowsAccessKeysWinOverTheMenuBar) {
    ASSERT_NE(main, nullptr);
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
    trigger(QStringLiteral("Apuntes Contables"));
    auto* entries = dynamic_cast<journal::EntryWindow*>(childWindow(QStringLiteral("Form_apun")));
    ASSERT_NE(entries, nullptr);
    QWidget* grid = entries->findChild<QWidget*>(QStringLiteral("Grid1"));
    test::focusOn(grid);
    // Alt+A with focus on the grid presses "&Añadir" instead of opening the "&Apuntes" menu.
    QTest::keyClick(grid, Qt::Key_A, Qt::AltModifier);
    test::settle();
    EXPECT_EQ(entries->mode(), journal::EntryWindow::Mode::Adding);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Adding fills the date field with 10 characters, such as 05/03/2004.
    EXPECT_EQ(entries->findChild<QLineEdit*>(QStringLiteral("Fecha"))->text().size(), 10);

    // After a save the fields are disabled: the keys still reach the window.
    entries->findChild<QComboBox*>(QStringLiteral("DBCombo1"))
        ->setCurrentText(QStringLiteral("LUZ"));
    entries->findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(QStringLiteral("10"));
    entries->findChild<QPushButton*>(QStringLiteral("Acept"))->click();
    test::settle();
    ASSERT_EQ(entries->mode(), journal::EntryWindow::Mode::Browsing);
    QWidget* afterSave = QApplication::focusWidget();
    ASSERT_NE(afterSave, nullptr);
    // After the save, focus is still somewhere inside the entry window.
    EXPECT_TRUE(entries->isAncestorOf(afterSave));
    QTest::keyClick(afterSave, Qt::Key_A, Qt::AltModifier);
    test::settle();
    EXPECT_EQ(entries->mode(), journal::EntryWindow::Mode::Adding);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // No button of the window claims L, so Alt+L opens the "&Listados" menu.
    QTest::keyClick(focus, Qt::Key_L, Qt::AltModifier);
    test::settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), u"&Listados");
    // Closed so that no popup is left open when the test ends.
    menu->close();
    test::settle();
}

// "&Apuntes" and "&Ayuda" share their access key: Alt+A opens the first of them every time,
// rather than each in turn.
TEST_F(MainWindow, ALetterTwoMenusShareOpensTheFirstEveryTime) {
    ASSERT_NE(main, nullptr);
    // Three presses in a row must each open "&Apuntes", never moving on to "&Ayuda".
    for (int press = 1; press <= 3; ++press) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : main, Qt::Key_A, Qt::AltModifier);
        test::settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "press " << press;
        EXPECT_EQ(menu->title(), u"&Apuntes") << "press " << press;
        // Its first command is highlighted, as the menu bar does when it opens a menu by key.
        ASSERT_NE(menu->activeAction(), nullptr) << "press " << press;
        EXPECT_EQ(menu->activeAction()->text(), u"Conceptos Contables") << "press " << press;
        // Each press starts with the menu closed.
        menu->close();
        test::settle();
    }
}

// The about window closes with Esc and with Enter, as with its button.
class AboutWindowKeys : public MainWindow, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(AboutWindowKeys, CloseIt) {
    ASSERT_NE(main, nullptr);
    trigger(QStringLiteral("Acerca de ..."));
    QWidget* about = childWindow(QStringLiteral("form_acerca"));
    ASSERT_NE(about, nullptr);
    QWidget* focus = QApplication::focusWidget();
    // The about window, or a widget inside it, holds focus, so the key goes to it.
    ASSERT_TRUE(focus && (focus == about || about->isAncestorOf(focus)));
    QTest::keyClick(focus, GetParam());
    test::settle();
    EXPECT_TRUE(openWindows().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, AboutWindowKeys,
                         ::testing::Values(Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter),
                         [](const auto& info) {
                             switch (info.param) {
                             case Qt::Key_Escape:
                                 return std::string("Escape");
                             case Qt::Key_Return:
                                 return std::string("Return");
                             default:
                                 // Qt::Key_Enter is the keypad's Enter key, and the only case that
                                 // reaches default.
                                 return std::string("Enter");
                             }
                         });

TEST_F(MainWindow, TheAboutWindow) {
    ASSERT_NE(main, nullptr);
    trigger(QStringLiteral("Acerca de ..."));
    auto* about = childWindow(QStringLiteral("form_acerca"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), u"Acerca de");
    QStringList texts;
    for (QLabel* label : about->findChildren<QLabel*>())
        texts.append(label->text());
    for (const char* text :
         {"HACENDO ", "V. 4.0", "Gestion Contable Doméstica", "www.hacendo.example"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    // SSCommand1 is the about window's button, and it closes the window.
    test::click(about->findChild<QPushButton*>(QStringLiteral("SSCommand1")));
    EXPECT_TRUE(openWindows().isEmpty());
}

TEST_F(MainWindow, TheWindowMenuListsAndTilesTheOpenWindows) {
    ASSERT_NE(main, nullptr);
    trigger(QStringLiteral("Configuración"));
    trigger(QStringLiteral("Acerca de ..."));
    QMenu* windowMenu = nullptr;
    for (QAction* menu : main->menuBar()->actions()) {
        if (menu->text() == u"&Ventana")
            windowMenu = menu->menu();
    }
    ASSERT_NE(windowMenu, nullptr);
    QStringList listed;
    for (QAction* a : windowMenu->actions()) {
        // Open windows are listed as checkable actions named "&n caption"; the checked one is the
        // active window, here the last opened.
        if (a->isCheckable())
            listed.append(a->text() + (a->isChecked() ? QStringLiteral(" *") : QString()));
    }
    EXPECT_EQ(listed,
              (QStringList{QStringLiteral("&1 Configuración"), QStringLiteral("&2 Acerca de *")}));

    // Choosing a listed window brings it forward.
    for (QAction* a : windowMenu->actions()) {
        if (a->text() == u"&1 Configuración")
            a->trigger();
    }
    test::settle();
    // Choosing "&1 Configuración" makes the "config" window active.
    EXPECT_EQ(main->area()->activeSubWindow()->widget()->objectName(), u"config");

    trigger(QStringLiteral("Mosaico Vertical"));
    const QList<QMdiSubWindow*> subs = main->area()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(subs[0]->y(), 0);
    EXPECT_EQ(subs[1]->y(), 0);
    // Side by side: both windows start at the top, and the second starts at half the viewport's
    // width.
    EXPECT_EQ(subs[1]->x(), main->area()->viewport()->width() / 2);

    trigger(QStringLiteral("Mosaico Horizontal"));
    EXPECT_EQ(subs[0]->x(), 0);
    EXPECT_EQ(subs[1]->x(), 0);
    // Stacked: both windows start at the left, and the second starts at half the viewport's
    // height.
    EXPECT_EQ(subs[1]->y(), main->area()->viewport()->height() / 2);
}

TEST_F(MainWindow, ALongListingNamesItsPagesInTheStatusLineWhichIsOtherwiseEmpty) {
    ASSERT_NE(main, nullptr);
    auto* bar = main->findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // Before any listing, the status line shows no message.
    EXPECT_EQ(bar->currentMessage(), "");
    // 85 entries of a day: 42 a page, the day's total on page 3.
    state.company->db().BeginTrans();
    // Two full pages of 42 hold 84 entries; entry 85 and the day's total fall on page 3.
    for (int i = 1; i <= 85; ++i)
        state.company->db().Execute(
            QStringLiteral("INSERT INTO apuntes VALUES (?, ?, 'VAR', 'Varios', 10, 0.06, 'G', '')"),
            {i, QDate(2004, 3, 5)});
    state.company->db().CommitTrans();
    trigger(QStringLiteral("Listado Apuntes"));
    QWidget* listing = childWindow(QStringLiteral("Lis_apun"));
    ASSERT_NE(listing, nullptr);
    test::typeInto(listing->findChild<QLineEdit*>(QStringLiteral("fechaini")), "05/03/2004");
    test::typeInto(listing->findChild<QLineEdit*>(QStringLiteral("fechafin")), "05/03/2004");
    // Long enough at once, and refreshed at every page.
    report::ReportContext::of(main->env()).progress().setDelay(0);
    report::ReportContext::of(main->env()).progress().setInterval(0);
    QStringList shown;
    // Records every change of the status message in order, including the final clear.
    QObject::connect(bar, &QStatusBar::messageChanged,
                     [&](const QString& text) { shown.append(text); });

    test::click(listing->findChild<QPushButton*>(QStringLiteral("SSCommand1")));

    EXPECT_EQ(shown,
              (QStringList{"Escribiendo el informe: página 1", "Escribiendo el informe: página 2",
                           "Escribiendo el informe: página 3", ""}));
    EXPECT_TRUE(bar->isVisible());
    // The listing window stays open, and a second window named PrnPRV opens beside it.
    EXPECT_EQ(openWindows(), (QStringList{"Lis_apun", "PrnPRV"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace
