#include "documents/ScannerSession.h"

#include "widgets/MessageService.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QStringList>
#include <QThread>
#include <cstring>
#include <functional>
#include <sane/sane.h>
#include <vector>

namespace hacendo::documents {

namespace {

// SANE is one per process: it starts with the first session and ends with the last.
int g_sessions = 0;

// What went wrong, in the user's words: SANE's own texts are English.
QString statusText(SANE_Status status) {
    switch (status) {
    case SANE_STATUS_GOOD:
        return QStringLiteral("todo ha ido bien");
    case SANE_STATUS_UNSUPPORTED:
        return QStringLiteral("el escáner no admite lo que se le ha pedido");
    case SANE_STATUS_CANCELLED:
        return QStringLiteral("se ha cancelado");
    case SANE_STATUS_DEVICE_BUSY:
        return QStringLiteral("el escáner está ocupado; espere un momento y vuelva a intentarlo");
    case SANE_STATUS_INVAL:
        return QStringLiteral("el escáner no acepta la petición (no está listo o no se puede "
                              "usar así)");
    case SANE_STATUS_EOF:
        return QStringLiteral("no hay más datos");
    case SANE_STATUS_JAMMED:
        return QStringLiteral("el papel se ha atascado en el alimentador");
    case SANE_STATUS_NO_DOCS:
        return QStringLiteral("no hay ninguna hoja en el alimentador");
    case SANE_STATUS_COVER_OPEN:
        return QStringLiteral("la tapa del escáner está abierta");
    case SANE_STATUS_IO_ERROR:
        return QStringLiteral("falló la comunicación con el escáner; compruebe el cable y que "
                              "esté encendido");
    case SANE_STATUS_NO_MEM:
        return QStringLiteral("no queda memoria para la página");
    case SANE_STATUS_ACCESS_DENIED:
        return QStringLiteral("no hay permiso para usar el escáner");
    default:
        return QStringLiteral("el escáner ha dado un error desconocido (%1)").arg(int(status));
    }
}

// One frame as SANE delivers it: the whole page, or one colour of it on a three-pass device.
struct Frame {
    SANE_Parameters parameters;
    QByteArray data;
};

// The page of the frames read, or a null image for a layout we cannot show.
QImage pageImage(const std::vector<Frame>& frames) {
    const SANE_Parameters& p = frames.front().parameters;
    const int bytesPerLine = p.bytes_per_line;
    const int width = p.pixels_per_line;
    const int lines = bytesPerLine > 0 ? int(frames.front().data.size() / bytesPerLine) : 0;
    if (width <= 0 || lines <= 0)
        return {};
    // The most significant byte of a 16-bit sample, in the machine's own byte order.
    const auto sample = [&](const QByteArray& data, int line, int index, int depth) -> uchar {
        const char* at = data.constData() + qsizetype(line) * bytesPerLine;
        if (depth == 16) {
            quint16 value;
            std::memcpy(&value, at + 2 * index, 2);
            return uchar(value >> 8);
        }
        return uchar(at[index]);
    };

    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        // One bit a pixel, the first pixel in the high bit; 1 is black.
        QImage image(width, lines, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        const int bytes = (width + 7) / 8;
        for (int y = 0; y < lines; ++y)
            std::memcpy(image.scanLine(y), frames.front().data.constData() + y * bytesPerLine,
                        size_t(bytes));
        return image;
    }
    if (p.depth != 8 && p.depth != 16)
        return {};
    if (p.format == SANE_FRAME_GRAY) {
        QImage image(width, lines, QImage::Format_Grayscale8);
        for (int y = 0; y < lines; ++y) {
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = sample(frames.front().data, y, x, p.depth);
        }
        return image;
    }
    QImage image(width, lines, QImage::Format_RGB888);
    if (p.format == SANE_FRAME_RGB) {
        for (int y = 0; y < lines; ++y) {
            uchar* out = image.scanLine(y);
            for (int i = 0; i < 3 * width; ++i)
                out[i] = sample(frames.front().data, y, i, p.depth);
        }
        return image;
    }
    // Three passes, one colour each.
    image.fill(Qt::black);
    for (const Frame& frame : frames) {
        const int channel = frame.parameters.format - SANE_FRAME_RED;
        if (channel < 0 || channel > 2 || frame.parameters.bytes_per_line != bytesPerLine)
            return {};
        const int frameLines = std::min(lines, int(frame.data.size() / bytesPerLine));
        for (int y = 0; y < frameLines; ++y) {
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[3 * x + channel] = sample(frame.data, y, x, frame.parameters.depth);
        }
    }
    return image;
}

// SANE's threaded backends stop their reader thread by cancelling it asynchronously. A reader
// caught while it takes or gives back memory, as it starts and as it ends, leaves the C
// library's lock taken and the process hangs. So a reader is never stopped in those moments:
// it is given time to be on its way, or gone, first.
void letReaderSettle() {
    QThread::msleep(200);
}

struct ScanOutcome {
    int result = ScannerSession::Acquired;
    QString error;
};

// Scans one page of `device` and writes it as a BMP file. Runs on the worker thread; it
// touches nothing of the session but the flags it is given.
ScanOutcome scanToFile(const QByteArray& device, const QString& path, std::atomic<bool>& cancel,
                       std::atomic<int>& state, const std::function<void(int)>& progress) {
    const int idle = state.load();
    SANE_Handle handle = nullptr;
    SANE_Status status = sane_open(device.constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        return {ScannerSession::ScanFailed, statusText(status)};
    state = ScannerSession::SourceOpen;

    std::vector<Frame> frames;
    std::vector<SANE_Byte> buffer(64 * 1024);
    bool last = false;
    while (!last && status == SANE_STATUS_GOOD) {
        state = ScannerSession::SourceEnabled;
        status = sane_start(handle);
        if (status != SANE_STATUS_GOOD)
            break;
        Frame frame;
        status = sane_get_parameters(handle, &frame.parameters);
        if (status != SANE_STATUS_GOOD)
            break;
        state = ScannerSession::TransferReady;
        const qint64 expected =
            frame.parameters.lines > 0
                ? qint64(frame.parameters.bytes_per_line) * frame.parameters.lines
                : 0;
        if (expected > 0)
            frame.data.reserve(expected);
        state = ScannerSession::Transferring;
        int shown = -1;
        bool settled = false;
        for (;;) {
            if (cancel.load()) {
                status = SANE_STATUS_CANCELLED;
                break;
            }
            // The last byte of a frame is read on its own, once the reader has had time to
            // end: the read that completes a frame is where backends stop their reader.
            qint64 ask = qint64(buffer.size());
            if (expected > 0) {
                const qint64 remaining = expected - frame.data.size();
                if (remaining > 1) {
                    ask = std::min(ask, remaining - 1);
                } else if (!settled) {
                    letReaderSettle();
                    settled = true;
                }
            }
            SANE_Int length = 0;
            status = sane_read(handle, buffer.data(), SANE_Int(ask), &length);
            if (status != SANE_STATUS_GOOD)
                break;
            frame.data.append(reinterpret_cast<const char*>(buffer.data()), length);
            if (expected > 0) {
                const int percent = int(std::min<qint64>(100, frame.data.size() * 100 / expected));
                if (percent != shown)
                    progress(shown = percent);
            }
        }
        if (status == SANE_STATUS_EOF)
            status = SANE_STATUS_GOOD;
        last = frame.parameters.last_frame;
        frames.push_back(std::move(frame));
    }
    // A cancel that comes while the last bytes are read still cancels: no file is written.
    if (status == SANE_STATUS_GOOD && cancel.load())
        status = SANE_STATUS_CANCELLED;
    // Back to idle, as SANE asks once the last frame is read or the scan failed.
    if (status != SANE_STATUS_GOOD)
        letReaderSettle();
    sane_cancel(handle);
    sane_close(handle);
    state = idle;
    if (status != SANE_STATUS_GOOD)
        return {ScannerSession::ScanFailed, statusText(status)};

    QImage image = pageImage(frames);
    if (image.isNull())
        return {ScannerSession::ScanFailed,
                QStringLiteral("El dispositivo entrega la imagen en un formato no admitido")};
    if (image.format() == QImage::Format_Grayscale8)
        image = image.convertToFormat(QImage::Format_Indexed8);
    // The file appears whole or not at all: a failure keeps the older file of that name.
    QSaveFile file(path);
    QImageWriter writer(&file, "bmp");
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit()) {
        const QString why =
            file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
        return {ScannerSession::FileNotWritten, why};
    }
    return {};
}

} // namespace

ScannerSession::ScannerSession(QObject* parent) : QObject(parent) {}

ScannerSession::~ScannerSession() {
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    close();
}

void ScannerSession::close() {
    stop();
    if (m_started && --g_sessions == 0)
        sane_exit();
    m_started = false;
    m_registered = false;
    m_state = PreSession;
}

bool ScannerSession::start() {
    if (m_started)
        return true;
    if (g_sessions == 0) {
        SANE_Int version = 0;
        const SANE_Status status = sane_init(&version, nullptr);
        if (status != SANE_STATUS_GOOD) {
            m_errorText = statusText(status);
            return false;
        }
    }
    ++g_sessions;
    m_started = true;
    m_state = ManagerLoaded;
    return true;
}

int ScannerSession::isAvailable() {
    if (!start())
        return 0;
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices || !devices[0])
        return 0;
    return 1;
}

int ScannerSession::registerApp(int, int, int, int, const QString&, const QString&, const QString&,
                                const QString&) {
    // SANE does not ask who is scanning; the session only moves on.
    if (!start())
        return 0;
    m_registered = true;
    if (!busy())
        m_state = ManagerOpen;
    return 1;
}

int ScannerSession::selectImageSource(QWidget* owner, widgets::MessageService& messages) {
    if (busy() || !start())
        return 0;
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices)
        return 0;
    QList<QByteArray> names;
    QStringList items;
    int current = 0;
    for (const SANE_Device** d = devices; *d; ++d) {
        names.append(QByteArray((*d)->name));
        items.append(QStringLiteral("%1 %2 (%3)")
                         .arg(QString::fromLocal8Bit((*d)->vendor),
                              QString::fromLocal8Bit((*d)->model),
                              QString::fromLocal8Bit((*d)->name)));
        if (names.last() == m_source)
            current = int(names.size() - 1);
    }
    if (items.isEmpty())
        return 0;
    const int chosen = messages.chooseItem(owner, QStringLiteral("Selecciona Scanner"),
                                           QStringLiteral("Origen de la imagen:"), items, current);
    if (chosen < 0 || chosen >= items.size())
        return 0;
    m_source = names[chosen];
    return 1;
}

bool ScannerSession::acquireToFilename(const QString& path) {
    if (busy())
        return false;
    m_errorText.clear();
    if (!start()) {
        m_result = ScanFailed;
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT acquired(m_result); }, Qt::QueuedConnection);
        return true;
    }
    m_cancel = false;
    m_state = m_registered ? ManagerOpen : ManagerLoaded;
    const QByteArray device = m_source;
    m_worker = QThread::create([this, device, path] {
        const ScanOutcome outcome = scanToFile(device, path, m_cancel, m_state, [this](int p) {
            QMetaObject::invokeMethod(
                this, [this, p] { Q_EMIT progress(p); }, Qt::QueuedConnection);
        });
        m_result = outcome.result;
        m_errorText = outcome.error;
    });
    connect(m_worker, &QThread::finished, this, &ScannerSession::finishScan);
    m_worker->start();
    return true;
}

void ScannerSession::finishScan() {
    if (!m_worker)
        return;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    Q_EMIT acquired(m_result);
}

void ScannerSession::cancel() {
    m_cancel = true;
}

void ScannerSession::stop() {
    if (!m_worker)
        return;
    m_cancel = true;
    finishScan();
}

QString ScannerSession::StateText(int state) {
    switch (state) {
    case PreSession:
        return QStringLiteral("Sin escáner preparado");
    case ManagerLoaded:
        return QStringLiteral("Buscando escáneres");
    case ManagerOpen:
        return QStringLiteral("Listo: elija el escáner o pulse «Adquirir»");
    case SourceOpen:
        return QStringLiteral("Escáner abierto");
    case SourceEnabled:
        return QStringLiteral("Escáner en marcha");
    case TransferReady:
        return QStringLiteral("Preparando la página");
    case Transferring:
        return QStringLiteral("Recibiendo la página");
    default:
        return QStringLiteral("Situación del escáner desconocida");
    }
}

QString ScannerSession::StateName(int state) {
    static const QStringList names{
        QStringLiteral("TWAIN_PRESESSION"),     QStringLiteral("TWAIN_SM_LOADED"),
        QStringLiteral("TWAIN_SM_OPEN"),        QStringLiteral("TWAIN_SOURCE_OPEN"),
        QStringLiteral("TWAIN_SOURCE_ENABLED"), QStringLiteral("TWAIN_TRANSFER_READY"),
        QStringLiteral("TWAIN_TRANSFERRING")};
    if (state < 1 || state > 7)
        return QStringLiteral("New or Undefined State!");
    return names[state - 1];
}

} // namespace hacendo::documents
