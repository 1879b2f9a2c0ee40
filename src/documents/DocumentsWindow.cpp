/*
 * A child window that shows one document picture, with buttons to find, zoom, edit, print and
 * acquire it. While open it disables its owner's frame, and it enables it again on unloading,
 * emitting closed with the current path. m_documentPath is the state the methods share:
 * setDocument changes it together with the picture box, and zoom, edit and print read it.
 */
#include "documents/DocumentsWindow.h"

#include "documents/PictureBox.h"
#include "documents/PicturePrinting.h"
#include "documents/ScannerWindow.h"
#include "documents/ZoomWindow.h"
#include "report/Printer.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace hacendo::documents {

// Each extension is listed in both letter cases so the filter matches either.
const QString DocumentsWindow::PictureFilter =
    QStringLiteral("Imágenes (BMP, PNG, JPEG) |*.bmp;*.png;*.jpg;*.jpeg;*.BMP;*.PNG;*.JPG;*.JPEG");

namespace {

// Makes a named button; the default SP_CustomBase means no standard icon is asked for, so the
// button stays without one.
QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    QStyle::StandardPixmap picture = QStyle::SP_CustomBase) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    if (picture != QStyle::SP_CustomBase)
        b->setIcon(parent->style()->standardIcon(picture));
    return b;
}

// What is disabled while the documents window is open: the owner with its frame, so that it
// cannot be closed either.
QWidget* frameOf(QWidget* owner) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(owner->parentWidget()))
        return frame;
    // An owner outside an MDI subwindow is disabled alone.
    return owner;
}

} // namespace

DocumentsWindow::DocumentsWindow(widgets::Env& env, QWidget* owner, const QString& documentPath)
    : ChildWindow(env, QStringLiteral("Documentos"), QStringLiteral("Documentos")), m_owner(owner),
      m_documentPath(documentPath) {
    m_image1 = new PictureBox(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setFrameShape(QFrame::StyledPanel);
    m_image1->setFixedSize(widgets::TwipsToPixels(4200), widgets::TwipsToPixels(5000));

    auto* caption = new QLabel(QStringLiteral("Imagen"), this);
    QPushButton* buscar =
        button(this, "SSCommand4", QStringLiteral("Buscar"), QStyle::SP_DirOpenIcon);
    QPushButton* zoomButton =
        button(this, "SSCommand3", QStringLiteral("Zoom"), QStyle::SP_FileDialogContentsView);
    QPushButton* editar =
        button(this, "SSCommand2", QStringLiteral("Editar"), QStyle::SP_FileDialogDetailedView);
    QPushButton* imprimir = button(this, "SSCommand1", QStringLiteral("Imprimir"));
    QPushButton* adquirir = button(this, "Adquirir", QStringLiteral("Adquirir"));
    QPushButton* salir = button(this, "Salir", QStringLiteral("Salir"));

    connect(buscar, &QPushButton::clicked, this, &DocumentsWindow::find);
    connect(zoomButton, &QPushButton::clicked, this, &DocumentsWindow::zoom);
    connect(editar, &QPushButton::clicked, this, &DocumentsWindow::edit);
    connect(imprimir, &QPushButton::clicked, this, &DocumentsWindow::print);
    connect(adquirir, &QPushButton::clicked, this, &DocumentsWindow::openScanner);
    connect(salir, &QPushButton::clicked, this, &ChildWindow::unload);

    auto* layout = new QGridLayout(this);
    layout->addWidget(caption, 0, 0, Qt::AlignTop);
    layout->addWidget(m_image1, 0, 1, 7, 1);
    layout->addWidget(buscar, 0, 2);
    layout->addWidget(zoomButton, 1, 2);
    layout->addWidget(editar, 2, 2);
    // Row 3 takes the spare height, so three buttons stay at the top and three at the bottom,
    // beside the picture spanning rows 0 to 6.
    layout->setRowStretch(3, 1);
    layout->addWidget(imprimir, 4, 2);
    layout->addWidget(adquirir, 5, 2);
    layout->addWidget(salir, 6, 2);
}

// Disables the owner's frame before showing the picture; an empty path leaves the box as it was
// built. Returns true in every case.
bool DocumentsWindow::load() {
    if (m_owner)
        frameOf(m_owner)->setEnabled(false);
    if (!m_documentPath.isEmpty())
        m_image1->load(m_documentPath);
    return true;
}

// An empty path clears the picture instead of loading it, so closed will later report no document.
void DocumentsWindow::setDocument(const QString& path) {
    m_documentPath = path;
    if (path.isEmpty())
        m_image1->clear();
    else
        m_image1->load(path);
}

// Qt::UniqueConnection keeps repeated clicks from connecting scanned more than once, which would
// load each page several times; a null window leaves nothing to connect.
void DocumentsWindow::openScanner() {
    // The scanner may be open already, from this window or an earlier one; it hands each
    // page it ends with to this one.
    if (auto* scanner = m_env.workspace.open<ScannerWindow>(m_env))
        connect(scanner, &ScannerWindow::scanned, this, &DocumentsWindow::setDocument,
                Qt::UniqueConnection);
}

// The dialog opens in the folder of the last file chosen here, not in that of the document the
// window opened with.
void DocumentsWindow::find() {
    const QString chosen = m_env.messages.openFileName(
        this, QStringLiteral("Abrir"), QFileInfo(m_dialogFileName).path(), PictureFilter);
    // A cancelled dialog keeps the name it had: empty if nothing was chosen since the window
    // opened, which unlinks the document.
    if (!chosen.isEmpty())
        m_dialogFileName = QFileInfo(chosen).absoluteFilePath();
    setDocument(m_dialogFileName);
}

void DocumentsWindow::edit() {
    const QString path = m_documentPath.trimmed();
    if (path.isEmpty())
        return;
    // The desktop opens the file in its own program; we neither wait nor reload.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DocumentsWindow::zoom() {
    if (auto* window = m_env.workspace.open<ZoomWindow>(m_env))
        window->setPicture(m_documentPath);
}

void DocumentsWindow::print() {
    // A file that is gone or unreadable shows no picture, and there is nothing to print.
    if (m_documentPath.trimmed().isEmpty() || m_image1->isEmpty())
        return;
    // The printer gets the file name without its folder and last suffix: for docs/f.v2.bmp it gets
    // f.v2. A false result stops printing.
    if (!report::EnsurePrinter(m_env, this, QFileInfo(m_documentPath).completeBaseName()))
        return;
    // Prints the image already loaded in the box rather than reading the file again, so the page
    // matches what the window shows.
    if (!PrintPictureFitted(report::PrinterOf(m_env), m_image1->image()))
        m_env.messages.message(this, QStringLiteral("No se ha podido imprimir la imagen."),
                               QStringLiteral("Hacendo"), widgets::Icon::Warning);
}

// m_closed lets this work run once even when unloading comes again, so closed is emitted once and
// the owner enabled once.
void DocumentsWindow::unloading() {
    if (m_closed)
        return;
    m_closed = true;
    // Hands listeners the path now shown, which is empty when the document was unlinked.
    Q_EMIT closed(m_documentPath);
    if (m_owner)
        frameOf(m_owner)->setEnabled(true);
}

} // namespace hacendo::documents
