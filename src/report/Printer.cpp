#include "report/Printer.h"

#include "widgets/Env.h"
#include "widgets/MessageService.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace hacendo::report {

namespace {

QPrinter* g_printer = nullptr;

void DeletePrinter() {
    delete g_printer;
    g_printer = nullptr;
}

// Somewhere for the pages to go: a chosen PDF file, or a printer that exists.
bool HasDestination(QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !QPrinterInfo::availablePrinters().isEmpty();
}

} // namespace

QPrinter& ProgramPrinter() {
    if (!g_printer) {
        g_printer = new QPrinter(QPrinter::HighResolution);
        g_printer->setPageSize(QPageSize(QPageSize::A4));
        // The printer goes before the application that it belongs to.
        qAddPostRoutine(DeletePrinter);
    }
    return *g_printer;
}

bool EnsurePrinter(widgets::Env& env, QWidget* parent) {
    QPrinter& printer = ProgramPrinter();
    if (HasDestination(printer))
        return true;
    return env.messages.printSetup(parent, printer) && HasDestination(printer);
}

} // namespace hacendo::report
