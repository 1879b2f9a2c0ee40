/*
 * Maps command names to the code that opens their window or runs their step. Each entry of a fixed
 * table pairs a name and caption with an Opener. Most openers are instances of the open template,
 * which hand the work area a factory for the window class, some with a constant that tells a
 * shared class which variant to be. FindWindow looks names up in the table, and RunCommand calls
 * the opener it finds with the registered name.
 */
#include "shell/WindowRegistry.h"

#include "accessories/CalculatorWindow.h"
#include "accessories/LoanCalculatorWindow.h"
#include "analysis/ConceptEntriesWindow.h"
#include "analysis/ConceptSummaryWindow.h"
#include "charts/ConceptChartWindow.h"
#include "charts/YearlyChartWindow.h"
#include "forecast/ForecastWindow.h"
#include "handheld/HandheldWindow.h"
#include "import/ConceptRulesWindow.h"
#include "import/StatementImportWindow.h"
#include "journal/BinWindow.h"
#include "journal/ConceptsWindow.h"
#include "journal/EntrySearchWindow.h"
#include "journal/EntryWindow.h"
#include "journal/HistoryYearDeletionWindow.h"
#include "journal/TransferWindow.h"
#include "listings/ConceptStatementWindow.h"
#include "listings/EntryListingWindow.h"
#include "listings/YearlyStatementWindow.h"
#include "maintenance/ConversionWindow.h"
#include "maintenance/CopyWindows.h"
#include "maintenance/MaintenanceCommands.h"
#include "periodic/PeriodicEntriesWindow.h"
#include "shell/AboutWindow.h"
#include "shell/CompaniesWindow.h"
#include "shell/ConfigurationWindow.h"
#include "shell/UsersWindow.h"
#include "widgets/Env.h"
#include "widgets/Workspace.h"

namespace hacendo::shell {

namespace {

// Opens a window of class W made with (env, description...); a class that serves several
// names is told by its description which of them it is.
template <class W, const auto&... description> void open(widgets::Env& env, QStringView name) {
    // The factory runs inside workspace.open, which decides whether a new window is needed; each
    // description constant follows env as a constructor argument, so "Lis_apunh" builds
    // EntryListingWindow(env, HistoryListing).
    env.workspace.open(name, [&env] { return new W(env, description...); });
}

// The restore ends the program when it has put the files in place.
void openRestore(widgets::Env& env, QStringView name) {
    // In this table only RestoreWindow is also given env.endProgram; the open template can pass
    // only constants, so this entry needs its own opener.
    env.workspace.open(name,
                       [&env] { return new maintenance::RestoreWindow(env, env.endProgram); });
}

// Every window and step that a menu entry, a vertical item or another window starts, by its
// name. The main window enables exactly the entries whose name is listed here.
const RegisteredWindow Windows[] = {
    {u"frmcarga", u"Mantenimiento Empresas", &open<CompaniesWindow>},
    {u"usu", u"Usuarios Hacendo", &open<UsersWindow>},
    {u"config", u"Configuración", &open<ConfigurationWindow>},
    {u"form_acerca", u"Acerca de", &open<AboutWindow>},
    {u"concep", u"Conceptos Contables", &open<journal::ConceptsWindow>},
    {u"Form_apun", u"Apuntes Contables", &open<journal::EntryWindow>},
    {u"Lis_apun", u"Seleccion Fechas Apuntes",
     &open<listings::EntryListingWindow, listings::JournalListing>},
    {u"Lis_apunh", u"Seleccion Fechas Apuntes Historico",
     &open<listings::EntryListingWindow, listings::HistoryListing>},
    {u"Ingas", u"Ingresos y Gastos",
     &open<listings::YearlyStatementWindow, listings::JournalStatement>},
    {u"Ingashis", u"Ingresos y Gastos Historico",
     &open<listings::YearlyStatementWindow, listings::HistoryStatement>},
    {u"Ingastot", u"Ingresos y Gastos Consolidado",
     &open<listings::YearlyStatementWindow, listings::TotalStatement>},
    {u"ingasconcep", u"Ingresos y Gastos por Conceptos", &open<listings::ConceptStatementWindow>},
    {u"Form_prev", u"Previsiones", &open<forecast::ForecastWindow>},
    {u"form_graf", u"Grafico Ingresos y Gastos",
     &open<charts::YearlyChartWindow, charts::IncomeExpenseChart>},
    {u"formgraf2", u"Evolución de Beneficios",
     &open<charts::YearlyChartWindow, charts::ProfitChart>},
    {u"fgraf_prev", u"Grafico Ingresos y Gastos",
     &open<charts::YearlyChartWindow, charts::ForecastChart>},
    {u"grapconcep", u"Gráfico de Conceptos", &open<charts::ConceptChartWindow>},
    {u"Form_perio", u"Apuntes Periódicos", &open<periodic::PeriodicEntriesWindow>},
    {u"prestam", u"Calculo Prestamos", &open<accessories::LoanCalculatorWindow>},
    {u"Calc", u"Calculadora", &open<accessories::CalculatorWindow>},
    {u"Form_consu", u"Consulta Apuntes Contables", &open<journal::EntrySearchWindow>},
    {u"form_descar", u"Descarga Apuntes a Historico", &open<journal::TransferWindow>},
    {u"fbor_his", u"Eliminación Apuntes de Histórico", &open<journal::HistoryYearDeletionWindow>},
    {u"estaconcep", u"Resumen por Conceptos", &open<analysis::ConceptSummaryWindow>},
    {u"apunconcep", u"Apuntes por Conceptos", &open<analysis::ConceptEntriesWindow>},
    {u"form_conver", u"Convertir Hacendo 1.5", &open<maintenance::ConversionWindow>},
    {u"compactar", u"Compactar Base de Datos",
     [](widgets::Env& env, QStringView) { maintenance::CompactCompany(env); }},
    {u"reparar", u"Reparar Base de Datos",
     [](widgets::Env& env, QStringView) { maintenance::RepairCompany(env); }},
    {u"creocop1", u"Copia Seguridad", &open<maintenance::BackupWindow>},
    {u"rescop1", u"Restaurar Copia Seguridad", &openRestore},
    {u"sincron", u"Sincronización Apuntes Hacendo Mobile", &open<handheld::HandheldWindow>},
    {u"importext", u"Importar extracto bancario", &open<import::StatementImportWindow>},
    {u"reglas", u"Reglas de conceptos", &open<import::ConceptRulesWindow>},
    {u"papelera", u"Papelera", &open<journal::BinWindow>},
};

} // namespace

// The span covers the static table, so it stays valid for the life of the program, as do the name
// and caption views that point into its literals.
std::span<const RegisteredWindow> RegisteredWindows() {
    return Windows;
}

const RegisteredWindow* FindWindow(QStringView name) {
    // A linear scan in table order that compares names exactly, case included, and stops at the
    // first match. Every name in the table is distinct, though a caption such as "Grafico Ingresos
    // y Gastos" appears twice.
    for (const RegisteredWindow& window : Windows) {
        if (window.name == name)
            return &window;
    }
    // An unregistered name gives null; RunCommand then does nothing and reports false.
    return nullptr;
}

bool RunCommand(QStringView name, widgets::Env& env) {
    const RegisteredWindow* window = FindWindow(name);
    if (!window)
        return false;
    // The opener gets the table's own name view rather than the caller's, and the window is opened
    // under that name.
    window->open(env, window->name);
    return true;
}

} // namespace hacendo::shell
