#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>

class QThread;
class QWidget;

namespace hacendo::widgets {
class MessageService;
}

namespace hacendo::documents {

// The program's link to the scanners and cameras of the machine, through SANE: whether any
// is there, which one to use, and the acquisition of one page into a bitmap file. The scan
// runs on a worker thread, so the window that starts it stays responsive and can cancel it.
// The state follows the classic scanner-session numbering, from 1 (nothing loaded) to 7
// (transferring).
class ScannerSession final : public QObject {
    Q_OBJECT
public:
    enum State {
        PreSession = 1,    // SANE not started
        ManagerLoaded = 2, // SANE started
        ManagerOpen = 3,   // the program has identified itself
        SourceOpen = 4,    // a device is open
        SourceEnabled = 5, // the device was asked to scan
        TransferReady = 6, // the page's size is known
        Transferring = 7,  // the page is being read
    };

    // What an acquisition returns.
    enum Result { Acquired = 0, ScanFailed = -1, FileNotWritten = -2 };

    explicit ScannerSession(QObject* parent = nullptr);
    // Closes the session.
    ~ScannerSession() override;

    // 1 when SANE starts and finds at least one device, 0 otherwise.
    int isAvailable();
    // Identifies the program: version numbers, language and country codes, and its names.
    // Returns 1 once SANE is started.
    int registerApp(int major, int minor, int language, int country, const QString& version,
                    const QString& manufacturer, const QString& family, const QString& product);
    // Lets the user choose the device from the ones SANE finds; 1 when one was chosen, 0 when
    // the user cancelled or there is none.
    int selectImageSource(QWidget* owner, widgets::MessageService& messages);
    // Starts scanning one page of the chosen device (the first one SANE finds when none was
    // chosen) into a BMP file at `path`. Progress comes through progress(); the end through
    // acquired() with a Result. An existing file is replaced only once the new page is
    // complete. False, and nothing started, while another scan is under way.
    bool acquireToFilename(const QString& path);
    // Asks the scan under way to stop; acquired() follows with ScanFailed.
    void cancel();
    // Cancels the scan under way and waits for its end; acquired() is emitted before it
    // returns.
    void stop();
    // Stops a scan under way and lets SANE go; the next call starts the session again.
    void close();
    bool busy() const { return m_worker != nullptr; }

    int state() const { return m_state.load(); }
    // The reason of the last failure, in SANE's words where SANE gave one.
    const QString& errorText() const { return m_errorText; }
    // The device chosen, "" for SANE's first one.
    const QByteArray& source() const { return m_source; }

    // "TWAIN_PRESESSION" ... "TWAIN_TRANSFERRING" for 1 to 7, "New or Undefined State!"
    // otherwise.
    static QString StateName(int state);
    // The same state as the user reads it, in plain words.
    static QString StateText(int state);

Q_SIGNALS:
    void progress(int percent);
    void acquired(int result);

private:
    bool start();
    void finishScan();

    bool m_started = false;
    bool m_registered = false;
    QByteArray m_source;
    QThread* m_worker = nullptr;
    std::atomic<int> m_state{PreSession};
    std::atomic<bool> m_cancel{false};
    int m_result = Acquired;
    QString m_errorText;
};

} // namespace hacendo::documents
