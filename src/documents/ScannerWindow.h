#pragma once

#include "widgets/ChildWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace hacendo::documents {

class ScannerSession;

// Acquires a page from a scanner into a bitmap file and hands that file to the documents
// window that opened it, which links it to the entry being edited and shows it.
class ScannerWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ScannerWindow(widgets::Env& env);

    bool load() override;

    // The file filter of the file button.
    static const QString BitmapFilter;

Q_SIGNALS:
    // A scan has ended: the file it wrote, or an older file of that name that a failed or
    // cancelled scan left in place; "" when there is none.
    void scanned(const QString& path);

protected:
    void unloading() override;

private:
    void selectSource();
    void chooseFile();
    void acquire();
    void acquired(int result);
    void showState();
    void setScanning(bool scanning);

    ScannerSession* m_session;
    QPushButton* m_select;
    QPushButton* m_acquire;
    QPushButton* m_file;
    QPushButton* m_cancel;
    QPushButton* m_exit;
    QLineEdit* m_fileName;
    QLineEdit* m_status;
    QLabel* m_state;
    QTimer* m_timer;
    QString m_dialogFileName; // the file dialog's name, kept from one choice to the next
    QString m_target;         // the file of the scan under way
};

} // namespace hacendo::documents
