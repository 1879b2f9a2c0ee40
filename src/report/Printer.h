#pragma once

#include <QString>

class QPrinter;

class QWidget;

namespace hacendo::widgets {
struct Env;
}

// The printer of the main window, shared by its reports and pictures.
namespace hacendo::report {

// The printer chosen last in print setup, otherwise the system's default printer.
QPrinter& PrinterOf(widgets::Env& env);

// Makes sure printing has somewhere to go; printing to a PDF file asks the file's name,
// proposed from `documentName` and the day, and never replaces a file without asking. False
// when the user cancelled.
bool EnsurePrinter(widgets::Env& env, QWidget* parent, const QString& documentName = {});

} // namespace hacendo::report
