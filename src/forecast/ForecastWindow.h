#pragma once

#include "forecast/Forecast.h"
#include "widgets/ChildWindow.h"

#include <array>
#include <optional>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace hacendo::widgets {
class ChangeNote;
class FieldChecks;
class Grid;
} // namespace hacendo::widgets

namespace hacendo::forecast {

// The monthly budget of a year: the twelve figures typed on the first tab, the real income,
// expense and result of each month on the second, budget against result on the third. Leaving
// the year box loads the year, making its twelve rows the first time; "Actualizar" saves the
// budget, "Deshacer" puts back the figures last loaded or saved.
class ForecastWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ForecastWindow(widgets::Env& env);

    // The budget as last loaded or saved, January first.
    const Months& LastForecastValues() const { return m_lastForecastValues; }

    // Save and restore: enabled by a loaded year and by the entry tab, disabled while the year
    // is typed and by the two comparison tabs.
    void botoneson();
    void botonesoff();

protected:
    void companyReopened() override { showLoadedYearAgain(); }
    void currencyChanged() override { showLoadedYearAgain(); }
    void booksChanged(const books::BooksChange& change) override;

private:
    // Loads the typed year; false, with nothing read or written, when it is not a year.
    bool LoadForecastYear();
    // Shows the budget and the real figures of a year as the file holds them now; an error
    // (`error`, or one met reading) is told once the focus has settled.
    void showYear(int year, QString error = QString());
    void showLoadedYearAgain();
    void save();
    void restore();
    void tabChosen(int tab);
    // Budget column and differences from the budget given and the real results last read.
    void showComparison(const Months& forecast);
    // The real figures of the loaded year read again; the budget on the first tab stays as
    // typed.
    void showRealFigures();
    bool budgetTyped() const;

    QLineEdit* m_year;
    QTabWidget* m_tabs;
    std::array<QLineEdit*, 12> m_months{};
    widgets::Grid* m_actual;
    widgets::Grid* m_differences;
    QPushButton* m_save;
    QPushButton* m_restore;
    QPushButton* m_exit;
    widgets::FieldChecks* m_checks;
    widgets::ChangeNote* m_note;

    std::optional<int> m_loadedYear;
    Months m_lastForecastValues{};
    std::array<double, 13> m_realResult{};
};

} // namespace hacendo::forecast
