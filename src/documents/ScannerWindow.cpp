/*
 * A window that drives a ScannerSession. The user chooses a device and a target file, starts a
 * one-page scan, follows its progress and state, and can cancel it. The session's progress and
 * acquired signals come back to this window. When the scan ends, scanned carries the file that
 * exists at the target, or "". setScanning leaves only Cancelar usable while a scan runs. Closing
 * the window closes the session, which stops a scan under way.
 */
#include "documents/ScannerWindow.h"

#include "books/AppState.h"
#include "documents/DocumentFiles.h"
#include "documents/ScannerSession.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace hacendo::documents {

const QString ScannerWindow::BitmapFilter = QStringLiteral("Ficheros Mapa de Bits |*.bmp");

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// The file field starts in the temporary folder; load replaces it with the program's own
// temppic.bmp.
ScannerWindow::ScannerWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("Scanner"), QStringLiteral("Scanner")),
      m_session(new ScannerSession(this)),
      m_select(button(this, "SSCommand2", QStringLiteral("Selecciona Scanner"))),
      m_acquire(button(this, "SSCommand3", QStringLiteral("Adquirir"))),
      m_file(button(this, "SSCommand1", QString())),
      m_cancel(button(this, "Cancelar", QStringLiteral("Cancelar"))),
      m_exit(button(this, "SSCommand4", QStringLiteral("&Salir"))),
      m_fileName(
          new QLineEdit(QDir(QDir::tempPath()).filePath(QStringLiteral("Sample.bmp")), this)),
      m_status(new QLineEdit(this)), m_state(new QLabel(this)), m_timer(new QTimer(this)) {
    m_file->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_file->setToolTip(QStringLiteral("Elegir el fichero"));
    m_cancel->setEnabled(false);
    m_fileName->setObjectName(QStringLiteral("txtFileName"));
    m_fileName->setMinimumWidth(320);
    m_status->setObjectName(QStringLiteral("txtStatus"));
    m_status->setReadOnly(true);
    m_state->setObjectName(QStringLiteral("lblTwainState"));
    QPalette blue = m_state->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_state->setPalette(blue);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(2000);

    auto* fileLabel = new QLabel(QStringLiteral("Fichero"), this);
    fileLabel->setBuddy(m_fileName);
    auto* statusLabel = new QLabel(QStringLiteral("Estado"), this);
    statusLabel->setBuddy(m_status);
    auto* fields = new QGridLayout;
    fields->addWidget(fileLabel, 0, 0);
    fields->addWidget(m_fileName, 0, 1);
    fields->addWidget(m_file, 0, 2);
    fields->addWidget(statusLabel, 1, 0);
    fields->addWidget(m_status, 1, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Escáner"), this), 2, 0);
    fields->addWidget(m_state, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_select);
    buttons->addWidget(m_acquire);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFocusProxy(m_fileName);

    connect(m_select, &QPushButton::clicked, this, [this] { selectSource(); });
    connect(m_acquire, &QPushButton::clicked, this, [this] { acquire(); });
    connect(m_file, &QPushButton::clicked, this, [this] { chooseFile(); });
    // Cancelar only raises the session's flag; the controls come back in acquired(), which follows
    // with a failure result.
    connect(m_cancel, &QPushButton::clicked, m_session, &ScannerSession::cancel);
    connect(m_exit, &QPushButton::clicked, this, [this] { unload(); });
    // The timer is started only by a successful load. It then refreshes the state label every 2000
    // ms, because the worker changes the state without a signal.
    connect(m_timer, &QTimer::timeout, this, [this] { showState(); });
    // The state label is refreshed with each percent, as the worker moves through its states while
    // it reads.
    connect(m_session, &ScannerSession::progress, this, [this](int percent) {
        m_status->setText(QStringLiteral("Adquiriendo... %1 %").arg(percent));
        showState();
    });
    connect(m_session, &ScannerSession::acquired, this, [this](int result) { acquired(result); });
}

bool ScannerWindow::load() {
    // With no device, the user is told and the window still opens, but the timer is not started,
    // so the label keeps the state shown here.
    if (m_session->isAvailable() != 1) {
        m_env.messages.message(this, QStringLiteral("No se encuentra ningún dispositivo Twain"));
        showState();
        return true;
    }
    const int result = m_session->registerApp(
        1, 0, 2, 6, QStringLiteral("V1.00"), QStringLiteral("Hacendo"),
        QStringLiteral("Gestion Contable Doméstica"), QStringLiteral("HACENDO"));
    if (result == 1)
        m_status->setText(QStringLiteral("Escáner preparado."));
    else if (m_session->errorText().isEmpty())
        m_status->setText(QStringLiteral("No se puede usar el escáner."));
    else
        m_status->setText(
            QStringLiteral("No se puede usar el escáner: %1.").arg(m_session->errorText()));
    m_timer->start();
    // Set after registration, so the field holds the state's temppic.bmp path even when
    // registration failed.
    m_fileName->setText(m_env.state.FilePath(QStringLiteral("temppic.bmp")));
    showState();
    return true;
}

void ScannerWindow::unloading() {
    m_timer->stop();
    // A scan under way stops with the window, and the link follows what is left on disk.
    m_session->close();
}

void ScannerWindow::showState() {
    m_state->setText(ScannerSession::StateText(m_session->state()));
}

void ScannerWindow::selectSource() {
    m_status->setText(m_session->selectImageSource(this, m_env.messages) == 1
                          ? QStringLiteral("Escáner elegido.")
                          : QStringLiteral("No se ha elegido ningún escáner."));
    showState();
}

void ScannerWindow::chooseFile() {
    const QString chosen = m_env.messages.saveFileName(this, QStringLiteral("Guardar como"),
                                                       m_env.state.ProgramDir, BitmapFilter);
    // A cancelled dialog keeps the name it had: empty when nothing was chosen since the
    // window opened.
    if (!chosen.isEmpty())
        m_dialogFileName = QFileInfo(chosen).absoluteFilePath();
    m_fileName->setText(m_dialogFileName);
}

void ScannerWindow::acquire() {
    // An empty name starts nothing; focus goes to the field so it can be filled in.
    if (m_fileName->text().isEmpty()) {
        m_fileName->setFocus();
        return;
    }
    QString target = m_fileName->text();
    // With a company open, the name goes through UnlinkedScanPath. When Guarded returns false,
    // nothing is scanned and the field keeps its text.
    if (m_env.state.company && !widgets::Guarded(m_env.messages, this, [&] {
            target = UnlinkedScanPath(companyDb(), target);
        }))
        return;
    // The field shows the path that is actually scanned to.
    m_fileName->setText(target);
    // False only while another scan is running; the window then stays as it was.
    if (!m_session->acquireToFilename(target))
        return;
    // Kept for acquired(), which reports this path and links it.
    m_target = target;
    setScanning(true);
    m_status->setText(QStringLiteral("Adquiriendo..."));
    showState();
}

void ScannerWindow::acquired(int result) {
    setScanning(false);
    // Prefixed with ": " so the reason reads as the end of the status sentence, or adds nothing
    // when there is none.
    const QString why = m_session->errorText().isEmpty()
                            ? QString()
                            : QStringLiteral(": ") + m_session->errorText();
    switch (result) {
    case ScannerSession::Acquired:
        m_status->setText(
            QStringLiteral("Página guardada en «%1».").arg(QDir::toNativeSeparators(m_target)));
        break;
    case ScannerSession::FileNotWritten:
        m_status->setText(QStringLiteral("No se ha podido guardar la página en «%1»%2.")
                              .arg(QDir::toNativeSeparators(m_target), why));
        break;
    // ScanFailed, a cancel included, and any other result land here.
    default:
        m_status->setText(QStringLiteral("No se ha adquirido la página") + why + u'.');
        break;
    }
    showState();
    // A cancelled or failed scan leaves no new file: the link goes to an older file of that
    // name, or is cleared when there is none.
    Q_EMIT scanned(QFileInfo::exists(m_target) ? m_target : QString());
}

void ScannerWindow::setScanning(bool scanning) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_select, m_acquire, m_file, m_fileName})
        w->setEnabled(!scanning);
    m_cancel->setEnabled(scanning);
    // Focus is set only when the window is visible, because acquired() can also run while the
    // window closes: close() stops the scan and the session emits acquired before close returns.
    if (!scanning && isVisible())
        m_acquire->setFocus();
}

} // namespace hacendo::documents
