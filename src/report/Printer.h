#pragma once

class QPrinter;
class QWidget;

namespace hacendo::widgets {
struct Env;
}

// The printer of the main window, shared by its reports and pictures.
namespace hacendo::report {

// The printer chosen last in print setup, otherwise the system's default printer.
QPrinter& PrinterOf(widgets::Env& env);

// Makes sure printing has somewhere to go: where no printer is installed and no PDF file was
// chosen yet, it opens print setup, which offers a PDF file. False when the user cancelled.
bool EnsurePrinter(widgets::Env& env, QWidget* parent);

} // namespace hacendo::report
