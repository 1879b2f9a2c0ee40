#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace hacendo::widgets {
struct Env;
}

namespace hacendo::charts {

class Graph;

// The chart's size in a window: large enough to read twelve months and a legend, small enough
// for the work area of a 1366x768 screen.
void SizeForWindow(Graph& graph);

// Prints the graph's drawn chart whenever it asks to (draw mode 5) on the main window's
// printer, which is a PDF file where no printer is installed, under the heading given then;
// a print that cannot start is told to the user.
void PrintThroughMainWindow(Graph& graph, widgets::Env& env, QWidget* window,
                            std::function<QString()> heading);

} // namespace hacendo::charts
