/*
 * Writes a grid's data rows into a report page by page. Each page opens with the title, a header
 * holding the company and the page number, and the column headings, then takes up to 42 rows. A
 * full page is closed with the program and date footer and a new one begun, so the caller finds an
 * open page for its totals.
 */
#include "analysis/GridPrinting.h"

#include "report/PageRenderer.h"
#include "report/ReportWriter.h"

#include "widgets/Grid.h"
#include <algorithm>
#include <vector>

namespace hacendo::analysis {

float PrintGridPages(report::ReportWriter& writer, const QString& title, const QString& companyName,
                     std::span<const PrintedColumn> columns, const widgets::Grid& grid) {
    const QString arial = QStringLiteral("Arial");
    writer.PrvReset();
    int page = 1;
    int line = 0;
    // `page` is captured by reference, so each header shows the number current when the page
    // starts.
    auto startPage = [&] {
        writer.PrvStartPage(title, report::PageHeader(companyName, page));
        for (const PrintedColumn& column : columns)
            writer.PrvTextLeft(column.headingX, 1.5f, QString::fromUtf8(column.heading), arial, 14,
                               -1);
    };
    // The first row below the headings.
    auto y = [&] { return 2.5f + LineStep * float(line); };
    // A text column ends where the next column begins.
    std::vector<double> room(columns.size(), 0);
    // Right-aligned columns keep a room of 0 and are never fitted. A left column reaches the
    // nearer of the next column's heading and cell edges, or 18.5 for the last column, less a 0.2
    // gap; e.g. cellX 1 with a next heading at 6 and next cell at 5.5 gives 5.5 - 1 - 0.2 = 4.3.
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].alignRight)
            continue;
        const double end = c + 1 < columns.size()
                               ? double(std::min(columns[c + 1].headingX, columns[c + 1].cellX))
                               : 18.5;
        room[c] = end - columns[c].cellX - 0.2;
    }
    // One measure a column: a text met again in it is not measured again.
    std::vector<report::TextFitter> fitters(columns.size(), report::TextFitter(arial, 8, false));
    startPage();
    // Row 0 is skipped: the headings come from `columns` instead. Grid column i is printed as
    // columns[i].
    for (int row = 1; row < grid.Rows(); ++row) {
        for (int col = 0; col < int(columns.size()); ++col) {
            const PrintedColumn& column = columns[size_t(col)];
            if (column.alignRight)
                writer.PrvTextRight(column.cellX, y(), grid.textAt(row, col), arial, 8, 0);
            else
                writer.PrvTextLeft(
                    column.cellX, y(),
                    fitters[size_t(col)].fit(grid.textAt(row, col), room[size_t(col)]), arial, 8,
                    0);
        }
        // After the 42nd row `line` reaches 42 and the page is closed. This happens even after the
        // grid's last row, so the returned y can fall at the top of a fresh, empty page.
        if (++line > 41) {
            ++page;
            line = 0;
            writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
            startPage();
        }
    }
    return y();
}

} // namespace hacendo::analysis
