#pragma once

#include "charts/YearlyChart.h"
#include "widgets/ChildWindow.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace hacendo::widgets {
class FieldChecks;
}

namespace hacendo::charts {

// A chart of the twelve months of the year typed in Text1, journal and history together,
// drawn on "Dibujar" and printed on "Imprimir"; its kind says which sums each set shows.
class YearlyChartWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    YearlyChartWindow(widgets::Env& env, const YearlyChartKind& kind);

protected:
    void companyReopened() override { drawAgain(); }
    // Figures of the books are read again when the books change.
    void booksChanged(const books::BooksChange& change) override;
    void currencyChanged() override { drawAgain(); }

private:
    void draw();
    // Draws the chart of a year as the file holds it now.
    void drawYear(int year);
    void drawAgain();

    const YearlyChartKind& m_kind;
    QLineEdit* m_year;
    Graph* m_graph;
    QPushButton* m_draw;
    QPushButton* m_print;
    QPushButton* m_exit;
    widgets::FieldChecks* m_checks;
    std::optional<int> m_drawnYear;
};

} // namespace hacendo::charts
