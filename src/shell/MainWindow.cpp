/*
 * Builds the main window from two static tables, one for the menu bar and one for the vertical
 * menu, whose entries each carry a Command. Every menu action, vertical item click and
 * runMenuEntry call ends in run, which switches on the command's Step. Opening a window hands its
 * name and the shared Env (state, messages, the Workspace over the MDI area) to RunCommand. The
 * undo and redo captions and the window menu are read again when the company, its books, the menu
 * or the active sub-window change. Leaving, by menu, button or the window's own close, first asks
 * the workspace to close every window, then runs the closing backup and ends the program.
 */
#include "shell/MainWindow.h"

#include "books/AppState.h"
#include "books/Undo.h"
#include "data/Regional.h"
#include "maintenance/AutomaticBackups.h"
#include "report/ReportContext.h"
#include "shell/HtmlHelp.h"
#include "shell/Icons.h"
#include "shell/VerticalMenu.h"
#include "shell/WindowRegistry.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolButton>

namespace hacendo::shell {

namespace {

using Step = MainWindow::Step;
using Command = MainWindow::Command;

// Passed to HtmlHelp by showHelp as a bare name, so it is looked for in the current directory,
// which startup sets to the data folder.
const QString HelpFileName = QStringLiteral("hacendo.chm");

// A position in this list is the `menu` number of MenuEntries: 1 is the menu whose opening
// refreshes undo and redo, and 8 is the one createMenus fills with the open windows.
const QStringView MenuCaptions[] = {u"&Fichero",     u"&Apuntes",    u"&Listados",   u"&Balances",
                                    u"&Previsiones", u"Pe&riodicos", u"A&ccesorios", u"&Utilidades",
                                    u"&Ventana",     u"&Ayuda"};

// One entry of the menu bar; an entry without a caption is a separator.
struct MenuEntry {
    // An index into MenuCaptions, so from 0 to 9.
    int menu;
    QStringView caption;
    // A separator keeps this default, Step::Open with no window; createMenus skips it before any
    // connection is made.
    Command command = {};
    // The default combination has no key (Qt::Key_unknown), which createMenus takes as no shortcut
    // at all.
    QKeyCombination shortcut = {};
};

// Order matters twice: entries appear in their menu in table order, and runMenuEntry runs the
// first entry whose caption matches. A window name may appear here and in VerticalItems too, e.g.
// "frmcarga", with the same step in both.
const MenuEntry MenuEntries[] = {
    {0, u"Mantenimiento Empresas", {Step::CompanyGuard, u"frmcarga"}},
    {0, u"Mantenimiento Usuarios", {Step::Open, u"usu"}},
    {0, u"Configuración", {Step::Open, u"config"}, Qt::CTRL | Qt::Key_C},
    {0, u"Sincronizar Mobile", {Step::Open, u"sincron"}},
    {0, u"Salir", {Step::Exit}, Qt::CTRL | Qt::Key_S},

    {1, u"Deshacer", {Step::Undo}, Qt::CTRL | Qt::Key_Z},
    {1, u"Rehacer", {Step::Redo}, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
    {1, {}},
    {1, u"Conceptos Contables", {Step::Open, u"concep"}},
    {1, u"Apuntes Contables", {Step::Open, u"Form_apun"}},
    {1, u"Busqueda de Apuntes", {Step::Open, u"Form_consu"}},
    {1, u"Importar extracto bancario...", {Step::Open, u"importext"}},
    {1, u"Reglas de conceptos...", {Step::Open, u"reglas"}},
    {1, {}},
    {1, u"Apuntes por Conceptos", {Step::Open, u"apunconcep"}},
    {1, u"Resumen por Conceptos", {Step::Open, u"estaconcep"}},
    {1, u"Gráfico Resumen Conceptos", {Step::Open, u"grapconcep"}},
    {1, {}},
    {1, u"Descarga Apuntes a Historico", {Step::Open, u"form_descar"}},
    {1, {}},
    {1, u"Eliminación apuntes histórico", {Step::Open, u"fbor_his"}},

    {2, u"Listado Apuntes", {Step::Open, u"Lis_apun"}},
    {2, u"Ingresos y Gastos", {Step::Open, u"Ingas"}},
    {2, {}},
    {2, u"Ingresos y Gastos por Conceptos", {Step::Open, u"ingasconcep"}},
    {2, {}},
    {2, u"Listado Apuntes Historico", {Step::Open, u"Lis_apunh"}},
    {2, u"Ingresos y Gastos Historico", {Step::Open, u"Ingashis"}},

    {3, u"Ingresos y Gastos Totales", {Step::Open, u"Ingastot"}},
    {3, u"Gráfico Ingresos y Gastos", {Step::Open, u"form_graf"}},
    {3, u"Evolución de Beneficios", {Step::Open, u"formgraf2"}},

    {4, u"Entrada/Consulta Previsiones", {Step::Open, u"Form_prev"}},
    {4, u"Grafico Comparativo Prev/Real", {Step::Open, u"fgraf_prev"}},

    {5, u"Apuntes Periodicos", {Step::Open, u"Form_perio"}},

    {6, u"Calculadora Prestamos", {Step::Open, u"prestam"}},
    {6, u"Calculadora", {Step::Open, u"Calc"}},

    {7, u"&Convertir Datos Hacendo V1.5", {Step::Open, u"form_conver"}},
    {7, u"Com&pactar Base de Datos", {Step::Open, u"compactar"}},
    {7, u"&Reparar Base de Datos", {Step::Open, u"reparar"}},
    {7, {}},
    {7, u"Crear Copia &Seguridad", {Step::Open, u"creocop1"}},
    {7, u"Restaurar Copia Seguridad", {Step::RestoreGuardMenu, u"rescop1"}},
    {7, {}},
    {7, u"Papelera", {Step::Open, u"papelera"}},

    {8, u"Mosaico Vertical", {Step::TileVertical}},
    {8, u"Mosaico Horizontal", {Step::TileHorizontal}},

    {9, u"Temas de Ayuda", {Step::Help}},
    {9, u"Acerca de ...", {Step::Open, u"form_acerca"}},
};

// Position g is group g + 1 of VerticalItems; GroupColours is indexed the same way, so the two
// lists keep their five entries in step.
const QStringView GroupCaptions[] = {u"Configurar", u"Utilidades", u"Apuntes", u"Accesorios",
                                     u"Conceptos"};
const QRgb GroupColours[] = {0x2f6fa8, 0xc06a1e, 0x2e8b4a, 0x7a4aa0, 0xb03e4a};

// One item of the vertical menu; items are numbered from 1 within their group, in this order.
struct VerticalItem {
    // Numbered from 1; the tile colour is GroupColours[group - 1], so group 1 takes the first
    // colour.
    int group;
    QStringView caption;
    Pictogram picture;
    Command command;
};

// runVerticalItem counts items per group in this order: group 2 item 6 is "Restaurar", the sixth
// row with group 2. Inserting a row shifts the numbers of the rows after it in the same group.
const VerticalItem VerticalItems[] = {
    {1, u"Empresas", Pictogram::Company, {Step::CompanyGuard, u"frmcarga"}},
    {1, u"Moneda", Pictogram::Currency, {Step::Open, u"config"}},
    {1, u"Ayuda", Pictogram::Help, {Step::Help}},
    {1, u"Usuarios", Pictogram::Users, {Step::Open, u"usu"}},
    {1, u"Salir", Pictogram::Exit, {Step::ExitClosingHelp}},

    {2, u"Compactar", Pictogram::Compact, {Step::Open, u"compactar"}},
    {2, u"Busqueda", Pictogram::Search, {Step::Open, u"Form_consu"}},
    {2, u"Impor V. 1.5", Pictogram::Import, {Step::Open, u"form_conver"}},
    {2, u"Reparar", Pictogram::Repair, {Step::Open, u"reparar"}},
    {2, u"Copia Segur", Pictogram::Backup, {Step::Open, u"creocop1"}},
    {2, u"Restaurar", Pictogram::Restore, {Step::RestoreGuardButton, u"rescop1"}},

    {3, u"Apuntes", Pictogram::Entries, {Step::Open, u"Form_apun"}},
    {3, u"Conceptos", Pictogram::Concepts, {Step::Open, u"concep"}},
    {3, u"Previsiones", Pictogram::Forecast, {Step::Open, u"Form_prev"}},
    {3, u"Periodicos", Pictogram::Periodic, {Step::Open, u"Form_perio"}},
    {3, u"Sincronizar", Pictogram::Sync, {Step::Open, u"sincron"}},
    {3, u"Extracto", Pictogram::Import, {Step::Open, u"importext"}},

    {4, u"Prestamos", Pictogram::Loan, {Step::Open, u"prestam"}},
    {4, u"Calculadora", Pictogram::Calculator, {Step::Open, u"Calc"}},

    {5, u"Apuntes", Pictogram::Entries, {Step::Open, u"apunconcep"}},
    {5, u"Estadística", Pictogram::Statistics, {Step::Open, u"estaconcep"}},
    {5, u"Gráfico", Pictogram::Chart, {Step::Open, u"grapconcep"}},
    {5, u"Reglas", Pictogram::Concepts, {Step::Open, u"reglas"}},
};

// The work area: the program's dark teal with its coin in the lower right corner.
class Background final : public QMdiArea {
public:
    // The logo is made once here, at 150, not at every paint.
    explicit Background(QWidget* parent) : QMdiArea(parent), m_logo(ProgramLogo(150)) {
        setObjectName(QStringLiteral("Workspace"));
        setBackground(QColor(0x00, 0x80, 0x80));
    }

protected:
    // Draws over the area's own background after QMdiArea has painted it; the sub-windows are
    // separate widgets, so they stay above this drawing.
    void paintEvent(QPaintEvent* event) override {
        QMdiArea::paintEvent(event);
        QPainter p(viewport());
        const QRect r = viewport()->rect();
        // A vertical shade over the flat colour: slightly lighter at the top (white at alpha 28),
        // darker at the bottom (black at alpha 46).
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        shade.setColorAt(0, QColor(255, 255, 255, 28));
        shade.setColorAt(1, QColor(0, 0, 0, 46));
        p.fillRect(r, shade);
        p.setOpacity(0.22);
        // Puts the logo's lower right corner 36 px in from the right edge and 30 px up from the
        // bottom of the viewport.
        p.drawPixmap(r.right() - m_logo.width() - 36, r.bottom() - m_logo.height() - 30, m_logo);
        p.setOpacity(0.35);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSize(22);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        // Both text boxes are 484 wide and start 520 from the right edge, so they end at r.right()
        // - 36, flush with the logo's right side. AlignRight puts the text there; the title's box
        // is bottom-aligned so it sits just above the subtitle.
        p.drawText(QRect(r.right() - 520, r.bottom() - m_logo.height() - 110, 484, 60),
                   Qt::AlignRight | Qt::AlignBottom, QStringLiteral("HACENDO"));
        // The same font object is reused for the subtitle, smaller and not bold; the opacity of
        // 0.35 set for the title still applies.
        font.setPointSize(11);
        font.setBold(false);
        p.setFont(font);
        p.drawText(QRect(r.right() - 520, r.bottom() - m_logo.height() - 52, 484, 24),
                   Qt::AlignRight | Qt::AlignTop, QStringLiteral("Gestion Contable Doméstica"));
    }

private:
    QPixmap m_logo;
};

} // namespace

// m_area starts without a parent because the central widget does not exist yet; it is reparented
// further down. Members are built in their declared order, so the workspace exists before m_env
// takes a reference to it.
MainWindow::MainWindow(AppState& state, widgets::MessageService& messages,
                       std::function<void()> endProgram)
    : m_area(new Background(nullptr)),
      m_workspace(new widgets::Workspace(m_area)), m_env{state, messages, *m_workspace, nullptr,
                                                         std::move(endProgram)} {
    // Done before the menus exist, so no command can run before the report context has m_env.
    report::ReportContext::Give(m_env);
    setObjectName(QStringLiteral("MDIForm1"));
    showCompanyInTitle();
    setWindowIcon(ProgramIcon());

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* panel = new QFrame(central);
    panel->setObjectName(QStringLiteral("SSPanel2"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    // The panel for the vertical menu keeps a fixed 118 px; the area is added with stretch 1 below
    // and takes the rest of the width.
    panel->setFixedWidth(118);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_verticalMenu = new VerticalMenu(panel);
    m_verticalMenu->setObjectName(QStringLiteral("VerticalMenu2"));
    panelLayout->addWidget(m_verticalMenu);
    layout->addWidget(panel);
    m_area->setParent(central);
    layout->addWidget(m_area, 1);
    setCentralWidget(central);

    // createMenus sets m_undo and m_redo, which updateUndoActions dereferences at the end of the
    // constructor, so it must come before that call.
    createMenus();
    createVerticalMenu();
    // The status line stays empty but while a long report is written, or to tell once of an
    // automatic backup that could not be made.
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // std::exchange shows the failure and empties it in the shared state at once, so a later main
    // window does not tell it again.
    if (!state.BackupFailure.isEmpty())
        statusBar()->showMessage(std::exchange(state.BackupFailure, QString()));
    maintenance::StartCopyCheck(m_env, this);
    resize(1024, 740);
    // A switch to another company, or a new name for it, shows in the title; the steps to
    // undo are those of the open company's file.
    if (state.company) {
        // Made only for the company open now; with no company at construction none of these
        // connections exist.
        connect(state.company.get(), &books::Company::nameChanged, this,
                &MainWindow::showCompanyInTitle);
        connect(state.company.get(), &books::Company::booksChanged, this,
                &MainWindow::updateUndoActions);
        connect(state.company.get(), &books::Company::reopened, this,
                &MainWindow::updateUndoActions);
    }
    // Gives the undo and redo entries their captions and enabled states from the start.
    updateUndoActions();
}

// Both texts stay empty, and both actions disabled, when no company is open, when its file is not
// open, or when reading the steps throws. If only the redo lookup throws, the undo text already
// read is kept.
void MainWindow::updateUndoActions() {
    QString undo, redo;
    books::Company* company = m_env.state.company.get();
    if (company && company->isOpen()) {
        try {
            undo = books::StepToUndo(company->db());
            redo = books::StepToRedo(company->db());
        } catch (const data::EngineError&) {
            // A file that cannot be read offers nothing to undo; the windows say why.
        }
    }
    // A step named "borrar el apunte 7" gives "Deshacer: borrar el apunte 7", enabled; an empty
    // name gives the bare caption, disabled.
    m_undo->setText(undo.isEmpty() ? QStringLiteral("Deshacer")
                                   : QStringLiteral("Deshacer: ") + undo);
    m_undo->setEnabled(!undo.isEmpty());
    m_redo->setText(redo.isEmpty() ? QStringLiteral("Rehacer")
                                   : QStringLiteral("Rehacer: ") + redo);
    m_redo->setEnabled(!redo.isEmpty());
}

// undo true takes a step back, false replays one. Guarded runs the change and reports a failure
// through the message service; only on success does the status line name the step, e.g. "Deshecho:
// borrar el apunte 7.". The actions are refreshed in both cases.
void MainWindow::replayStep(bool undo) {
    books::Company* company = m_env.state.company.get();
    // With no company nothing happens, not even a refresh of the actions.
    if (!company)
        return;
    QString name;
    if (widgets::Guarded(m_env.messages, this, [&] {
            name = undo ? books::Undo(company->db()) : books::Redo(company->db());
        })) {
        statusBar()->showMessage(
            (undo ? QStringLiteral("Deshecho: ") : QStringLiteral("Rehecho: ")) + name + u'.');
    }
    updateUndoActions();
}

void MainWindow::showCompanyInTitle() {
    const books::Company* company = m_env.state.company.get();
    // Without a company the code shown is 1 and no name follows.
    QString title = QStringLiteral("HACENDO V 4.0  Empresa: ") +
                    regional::Format(company ? company->code() : 1, u"####");
    // A name that is only spaces adds nothing, so the title never ends in a bare " - ".
    if (company && !company->name().trimmed().isEmpty())
        title += QStringLiteral(" - ") + company->name().trimmed();
    setWindowTitle(title);
}

MainWindow::~MainWindow() {
    // The work area outlives the menus while the window is taken apart.
    disconnect(m_area, nullptr, this, nullptr);
    disconnect(m_workspace, nullptr, this, nullptr);
}

void MainWindow::createMenus() {
    QList<QMenu*> menus;
    for (QStringView caption : MenuCaptions)
        menus.append(menuBar()->addMenu(caption.toString()));
    for (const MenuEntry& entry : MenuEntries) {
        // entry.menu picks the menu by its position in MenuCaptions.
        QMenu* menu = menus[entry.menu];
        if (entry.caption.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.caption.toString());
        if (entry.shortcut.key() != Qt::Key_unknown)
            action->setShortcut(QKeySequence(entry.shortcut));
        const Command command = entry.command;
        // The lambda holds its own copy of the command.
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
        if (command.step == Step::Undo)
            m_undo = action;
        if (command.step == Step::Redo) {
            m_redo = action;
            // Replaces the single shortcut set from the table with two, so Ctrl+Y also redoes.
            action->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                  QKeySequence(Qt::CTRL | Qt::Key_Y)});
        }
    }
    // The steps are read again each time the menu opens, so it never offers one that another
    // program took back meanwhile.
    connect(menus[1], &QMenu::aboutToShow, this, &MainWindow::updateUndoActions);
    // The window menu's actions from the table, the two tile entries, are taken as fixed only
    // here, after the loop added them; updateWindowMenu removes everything else.
    m_windowMenu = menus[8];
    m_windowMenuFixed = m_windowMenu->actions();
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::updateWindowMenu);
    // Called once now, so the menu is right before any signal arrives.
    updateWindowMenu();
    // Rebuilt when the workspace's list of windows changes and when another sub-window becomes
    // active, so the check mark follows the active one.
    connect(m_workspace, &widgets::Workspace::windowsChanged, this, &MainWindow::updateWindowMenu);
    connect(m_area, &QMdiArea::subWindowActivated, this, &MainWindow::updateWindowMenu);
}

// The window menu lists the open windows, the active one checked, as the MDI example does.
void MainWindow::updateWindowMenu() {
    // Removes the separator and window entries of the last rebuild. deleteLater rather than
    // delete, since this can run while one of those entries is still handling its trigger:
    // activating a sub-window emits subWindowActivated, which calls back here.
    for (QAction* action : m_windowMenu->actions()) {
        if (!m_windowMenuFixed.contains(action)) {
            m_windowMenu->removeAction(action);
            action->deleteLater();
        }
    }
    const QList<QMdiSubWindow*> windows = m_area->subWindowList();
    // With no sub-window only the fixed entries remain, with no separator after them.
    if (windows.isEmpty())
        return;
    m_windowMenu->addSeparator();
    int number = 0;
    for (QMdiSubWindow* sub : windows) {
        ++number;
        // Only the first nine get an accelerator: window 3 shows as "&3 Title", window 12 as "12
        // Title".
        const QString prefix =
            number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number);
        QAction* action = m_windowMenu->addAction(prefix + sub->windowTitle());
        action->setCheckable(true);
        action->setChecked(sub == m_area->activeSubWindow());
        connect(action, &QAction::triggered, this, [this, sub] {
            // The sub-window may have closed since the entry was made; it is activated only if the
            // area still lists it.
            if (m_area->subWindowList().contains(sub))
                m_area->setActiveSubWindow(sub);
        });
    }
}

// Adds the groups in GroupCaptions order, which numbers them from 1, then puts each item into its
// group.
void MainWindow::createVerticalMenu() {
    for (int g = 0; g < int(std::size(GroupCaptions)); ++g)
        m_verticalMenu->addGroup(GroupCaptions[g].toString());
    for (const VerticalItem& item : VerticalItems) {
        // Each tile is drawn in its group's colour.
        m_verticalMenu->addItem(
            item.group, item.caption.toString(),
            TileIcon(item.picture, QColor::fromRgb(GroupColours[item.group - 1])));
    }
    connect(m_verticalMenu, &VerticalMenu::itemClicked, this, &MainWindow::runVerticalItem);
}

void MainWindow::runVerticalItem(int group, int item) {
    // number counts only the items of the asked group and reaches `item` at that item; group or
    // item 0, negative or too large never match.
    int number = 0;
    for (const VerticalItem& entry : VerticalItems) {
        if (entry.group == group && ++number == item) {
            run(entry.command);
            return;
        }
    }
}

// The comparison is exact, with any '&' in the caption: "&Convertir Datos Hacendo V1.5" matches,
// "Convertir Datos Hacendo V1.5" does not.
bool MainWindow::runMenuEntry(QStringView caption) {
    for (const MenuEntry& entry : MenuEntries) {
        if (!entry.caption.isEmpty() && entry.caption == caption) {
            run(entry.command);
            return true;
        }
    }
    return false;
}

// True means refused: the workspace still counts an open window and the message was shown. False
// when none is open and the caller may go on.
bool MainWindow::refusedWhileWindowsOpen(const QString& text, bool refocus) {
    if (m_workspace->openCount() == 0)
        return false;
    m_env.messages.message(this, text);
    // Only the menu's guards give the focus back to this window; the vertical menu's restore
    // passes false.
    if (refocus) {
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// Every menu entry, vertical item and runMenuEntry call ends here.
void MainWindow::run(const Command& command) {
    switch (command.step) {
    case Step::Open:
        RunCommand(command.window, m_env);
        break;
    case Step::CompanyGuard:
        if (!refusedWhileWindowsOpen(
                QStringLiteral("No puede cambiar de empresa, Cierre Ventanas Activas"), true))
            RunCommand(command.window, m_env);
        break;
    case Step::RestoreGuardMenu:
        if (!refusedWhileWindowsOpen(QStringLiteral("No puede Retaurar , Cierre Ventanas Activas"),
                                     true))
            RunCommand(command.window, m_env);
        break;
    case Step::RestoreGuardButton:
        if (!refusedWhileWindowsOpen(QStringLiteral("No puede restaurar, Cierre Ventanas Activas"),
                                     false))
            RunCommand(command.window, m_env);
        break;
    case Step::Help:
        showHelp();
        break;
    case Step::Exit:
        // The help stays to the end of the program.
        if (m_workspace->closeAll()) {
            maintenance::RunClosingBackup(m_env);
            m_env.endProgram();
        }
        break;
    case Step::ExitClosingHelp:
        if (m_workspace->closeAll()) {
            // The vertical menu's exit also closes the help windows, as closing the main window
            // does.
            HtmlHelp(this, {}, HH_CLOSE_ALL, 0);
            maintenance::RunClosingBackup(m_env);
            m_env.endProgram();
        }
        break;
    case Step::TileVertical:
        // "Mosaico Vertical" gives vertical strips side by side, hence Qt::Horizontal; "Mosaico
        // Horizontal" stacks them.
        tile(Qt::Horizontal);
        break;
    case Step::TileHorizontal:
        tile(Qt::Vertical);
        break;
    case Step::Undo:
        replayStep(true);
        break;
    case Step::Redo:
        replayStep(false);
        break;
    }
}

void MainWindow::showHelp() {
    HtmlHelp(this, HelpFileName, HH_DISPLAY_TOPIC, 0);
}

// Side by side (Qt::Horizontal) or one above the other; windows of a fixed size keep it and
// only move to the start of their share of the area.
void MainWindow::tile(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> windows;
    // Minimised windows keep their place and take no share.
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (!sub->isMinimized())
            windows.append(sub);
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_area->viewport()->rect();
    // Each share starts at width * i / n, multiplied before dividing: with width 1000 and n 3 the
    // lefts are 0, 333 and 666, each 333 wide.
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QRect share;
        if (orientation == Qt::Horizontal)
            share = QRect(area.left() + area.width() * i / n, area.top(), area.width() / n,
                          area.height());
        else
            share = QRect(area.left(), area.top() + area.height() * i / n, area.width(),
                          area.height() / n);
        // showNormal first, so a maximised window can take the new geometry.
        windows[i]->showNormal();
        windows[i]->setGeometry(share);
        // Puts the corner at the share's start even when the window did not take the share's size.
        windows[i]->move(share.topLeft());
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Each window closes as its own "Salir" would; one that refuses keeps the program open.
    if (!m_workspace->closeAll()) {
        // ignore keeps the main window, and so the program, open.
        event->ignore();
        return;
    }
    // Unlike the "Salir" menu entry, closing the window itself closes the help windows too.
    HtmlHelp(this, {}, HH_CLOSE_ALL, 0);
    event->accept();
    // The closing backup runs before the program ends.
    maintenance::RunClosingBackup(m_env);
    m_env.endProgram();
}

} // namespace hacendo::shell
