/*
 * Gives chart windows a common minimum size and a common way to print: the graph's print request
 * is answered on the printer kept in the environment, and a failed print is reported to the user.
 */
#include "charts/ChartLook.h"

#include "charts/Graph.h"
#include "report/Printer.h"
#include "widgets/Env.h"
#include "widgets/MessageService.h"

#include <QPrinter>

namespace hacendo::charts {

void SizeForWindow(Graph& graph) {
    graph.setMinimumSize(760, 430);
}

void PrintThroughMainWindow(Graph& graph, widgets::Env& env, QWidget* window,
                            std::function<QString()> heading) {
    // The heading function is called at print time, once for the printer check and once for the
    // page, so it reflects whatever was drawn by then.
    QObject::connect(&graph, &Graph::printRequested, window, [&graph, &env, window, heading] {
        if (!report::EnsurePrinter(env, window, heading()))
            return;
        if (!graph.print(report::PrinterOf(env), heading()))
            env.messages.message(window, QStringLiteral("No se ha podido imprimir el gráfico."),
                                 QStringLiteral("Hacendo"), widgets::Icon::Warning);
    });
}

} // namespace hacendo::charts
