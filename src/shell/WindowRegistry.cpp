#include "shell/WindowRegistry.h"

#include "journal/ConceptsWindow.h"
#include "journal/EntryWindow.h"
#include "listings/ConceptStatementWindow.h"
#include "listings/EntryListingWindow.h"
#include "listings/YearlyStatementWindow.h"
#include "shell/AboutWindow.h"
#include "shell/CompaniesWindow.h"
#include "shell/ConfigurationWindow.h"
#include "shell/UsersWindow.h"
#include "widgets/Env.h"
#include "widgets/Workspace.h"

#include <iterator>
#include <utility>

namespace hacendo::shell {

namespace {

template <class W> void Open(widgets::Env& env) {
    env.workspace.open<W>(env);
}

// Every window and step that a menu entry, a vertical item or another window starts, by its
// name. The main window enables exactly the entries whose name is listed here. Other names
// the menus use: Form_consu, apunconcep, estaconcep, grapconcep,
// form_descar, fbor_his, form_graf, formgraf2, Form_prev, fgraf_prev, Form_perio, Form_inser,
// prestam, Calc, form_conver, compactar, reparar, creocop1, rescop1, sincron.
const std::pair<QStringView, Opener> Openers[] = {
    {u"frmcarga", &Open<CompaniesWindow>},
    {u"usu", &Open<UsersWindow>},
    {u"config", &Open<ConfigurationWindow>},
    {u"form_acerca", &Open<AboutWindow>},
    {u"concep", &Open<journal::ConceptsWindow>},
    {u"Form_apun", &Open<journal::EntryWindow>},
    {u"Lis_apun", &Open<listings::Lis_apun>},
    {u"Lis_apunh", &Open<listings::Lis_apunh>},
    {u"Ingas", &Open<listings::Ingas>},
    {u"Ingashis", &Open<listings::Ingashis>},
    {u"Ingastot", &Open<listings::Ingastot>},
    {u"ingasconcep", &Open<listings::ConceptStatementWindow>},
};

} // namespace

Opener FindOpener(QStringView name) {
    for (const auto& [window, opener] : Openers) {
        if (window == name)
            return opener;
    }
    return nullptr;
}

bool RunCommand(QStringView name, widgets::Env& env) {
    const Opener opener = FindOpener(name);
    if (!opener)
        return false;
    opener(env);
    return true;
}

} // namespace hacendo::shell
