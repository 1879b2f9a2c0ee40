/*
 * Free functions that reach the printer of the environment's ReportContext without including the
 * context's header.
 */
#include "report/Printer.h"

#include "report/ReportContext.h"

namespace hacendo::report {

QPrinter& PrinterOf(widgets::Env& env) {
    return ReportContext::of(env).printer();
}

bool EnsurePrinter(widgets::Env& env, QWidget* parent, const QString& documentName) {
    return ReportContext::of(env).ensurePrinter(parent, documentName);
}

} // namespace hacendo::report
