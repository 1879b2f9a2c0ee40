#pragma once

#include <QString>
#include <span>

namespace hacendo::report {
class ReportWriter;
}
namespace hacendo::widgets {
class Grid;
}

namespace hacendo::analysis {

// A column of a printed grid: its heading's left edge, and the edge its cells are aligned to.
struct PrintedColumn {
    float headingX;
    const char* heading;
    float cellX;
    bool alignRight;
};

// Starts the report and writes the grid's rows as the window shows them, 42 a page under
// the title and the column headings. The last page stays open; the y of the line after the
// last row is returned, for the totals.
float PrintGridPages(report::ReportWriter& writer, const QString& title, const QString& companyName,
                     std::span<const PrintedColumn> columns, const widgets::Grid& grid);

// One line further down the page.
inline constexpr float LineStep = 0.5f;

} // namespace hacendo::analysis
