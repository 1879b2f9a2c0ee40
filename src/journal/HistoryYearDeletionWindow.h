#pragma once

#include "widgets/ChildWindow.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace hacendo::widgets {
class FieldChecks;
}

namespace hacendo::journal {

// Deletes every history entry of one calendar year, for good, after the user has confirmed
// how many entries of which year go. The journal is never touched; the window stays open for
// further years.
class HistoryYearDeletionWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit HistoryYearDeletionWindow(widgets::Env& env);

private:
    void deleteYear();

    QLineEdit* m_fechaini;
    QPushButton* m_descargar;
    QPushButton* m_salir;
    QProgressBar* m_indica;
    widgets::FieldChecks* m_checks;
};

} // namespace hacendo::journal
