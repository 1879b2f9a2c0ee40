#include "shell/Commands.h"

#include "accessories/CalculatorWindow.h"
#include "accessories/LoanCalculatorWindow.h"
#include "documents/ScannerWindow.h"
#include "journal/Form_apun.h"
#include "journal/concep.h"
#include "listings/Ingas.h"
#include "listings/Lis_apun.h"
#include "listings/ingasconcep.h"
#include "shell/config.h"
#include "shell/form_acerca.h"
#include "shell/frmcarga.h"
#include "shell/usu.h"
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
// form_conver, compactar, reparar, creocop1, rescop1, sincron.
const std::pair<QStringView, Opener> Openers[] = {
    {u"frmcarga", &Open<frmcarga>},
    {u"usu", &Open<usu>},
    {u"config", &Open<config>},
    {u"form_acerca", &Open<form_acerca>},
    {u"concep", &Open<journal::concep>},
    {u"Form_apun", &Open<journal::Form_apun>},
    {u"Lis_apun", &Open<listings::Lis_apun>},
    {u"Lis_apunh", &Open<listings::Lis_apunh>},
    {u"Ingas", &Open<listings::Ingas>},
    {u"Ingashis", &Open<listings::Ingashis>},
    {u"Ingastot", &Open<listings::Ingastot>},
    {u"ingasconcep", &Open<listings::ingasconcep>},
    {u"prestam", &Open<accessories::LoanCalculatorWindow>},
    {u"Calc", &Open<accessories::CalculatorWindow>},
    {u"Scanner", &Open<documents::ScannerWindow>},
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
