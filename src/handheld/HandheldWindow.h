#pragma once

#include "widgets/ChildWindow.h"

#include <QString>
#include <chrono>

class QLineEdit;
class QPushButton;

namespace hacendo::widgets {
class Grid;
}

namespace hacendo::handheld {

// What a failed exchange with the handheld means, and what to do: "Error 8: ...".
QString DeviceResultText(int result, const QString& handheldFile);

// "Sincronización Apuntes Hacendo Mobile": brings the entries recorded on the handheld into
// company 1's file, shows them, and posts them into the journal while the concepts go back to
// the handheld. While it is open the program works on company 1; closing it goes back to the
// company that was open.
class HandheldWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit HandheldWindow(widgets::Env& env);

    bool load() override;

    // How long the window waits after a download before it shows it (5 seconds).
    void setDownloadWait(std::chrono::milliseconds wait) { m_downloadWait = wait; }

protected:
    void unloading() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void synchronise();
    void insert();
    void setUpGrid();
    void fillGrid();
    // Shows "Error " + the result when it is not 0; false then. A result beyond 16 bits is
    // the overflow error.
    bool resultShown(int result);
    void showFailure(int number, const QString& text);
    void setBusy(bool busy);
    QString desktopFile() const;

    QString m_rememberedPath; // the company open before, to go back to on closing
    int m_rememberedCode = 0;
    QString m_rememberedName;
    bool m_switched = false;
    bool m_busy = false;
    std::chrono::milliseconds m_downloadWait{5000};

    QLineEdit* m_path;
    widgets::Grid* m_grid;
    QPushButton* m_synchronise;
    QPushButton* m_insert;
    QPushButton* m_exit;
};

} // namespace hacendo::handheld
