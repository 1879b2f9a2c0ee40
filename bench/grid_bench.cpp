// Fills the grid the way the windows do, cell by cell through Row, Col and Text, with 100,000
// rows of 6 columns, and prints how long the filling and the first paint take.
#include "widgets/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <cstdio>

using hacendo::widgets::Grid;

namespace {

constexpr int Rows = 100000;
constexpr int Cols = 6;

double fill(Grid& grid, bool throughCurrentCell) {
    QElapsedTimer timer;
    timer.start();
    grid.setCols(Cols);
    grid.setRows(Rows + 1);
    const QString headings[Cols] = {"Apunte", "Fecha", "Concepto", "Descripción", "Importe", "I/G"};
    for (int c = 0; c < Cols; ++c) {
        grid.setRow(0);
        grid.setCol(c);
        grid.setText(headings[c]);
    }
    for (int r = 1; r <= Rows; ++r) {
        const QString cells[Cols] = {QString::number(r),         QStringLiteral("24/09/2003"),
                                     QStringLiteral("LUZ"),      QStringLiteral("Recibo de la luz"),
                                     QStringLiteral("1.234,56"), QStringLiteral("G")};
        for (int c = 0; c < Cols; ++c) {
            if (throughCurrentCell) {
                grid.setRow(r);
                grid.setCol(c);
                grid.setText(cells[c]);
            } else {
                grid.setTextAt(r, c, cells[c]);
            }
        }
    }
    grid.setColAlignment(4, 1);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("Grid: %d rows x %d columns, filled cell by cell\n", Rows, Cols);
    for (bool current : {true, false}) {
        Grid grid;
        grid.resize(900, 600);
        grid.show();
        QApplication::processEvents();
        const double filled = fill(grid, current);
        QElapsedTimer timer;
        timer.start();
        QApplication::processEvents(); // the view hears of the new cells
        (void)grid.grab();             // and paints them
        const double shown = timer.nsecsElapsed() / 1e6;
        std::printf("  %-32s fill %7.1f ms, view update and paint %6.1f ms, total %7.1f ms\n",
                    current ? "Row/Col/Text:" : "setTextAt:", filled, shown, filled + shown);

        // Refilling with fewer rows drops the surplus.
        timer.restart();
        grid.setRows(2);
        grid.setTextAt(1, 0, QString());
        QApplication::processEvents();
        std::printf("  %-32s %7.1f ms\n", "refill down to 2 rows:", timer.nsecsElapsed() / 1e6);
    }
    return 0;
}
