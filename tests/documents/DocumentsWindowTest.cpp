/*
 * Drives the documents window the way an entry window opens it: with an owner widget, a picture
 * path that may be empty, and a desktop URL handler that records requests instead of starting a
 * viewer. The tests open the window through the workspace and press its buttons by object name.
 * File dialogs are answered from messages.fileNames. The tests check the linked path, the picture
 * shown, the zoom window, printing to PDF, and the closed signal that hands the final path back
 * while the owner is disabled in between.
 */
#include "WindowFixture.h"

#include "documents/DocumentsWindow.h"
#include "documents/PictureBox.h"
#include "documents/ZoomWindow.h"
#include "report/Printer.h"

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::documents;

namespace {

// Records what the desktop is asked to open, instead of starting a viewer.
class OpenedUrls final : public QObject {
    Q_OBJECT
public:
    // QDesktopServices::openUrl on a file URL calls this object's "open" slot. The handler is
    // removed in the destructor so later code never calls into a deleted object.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public Q_SLOTS:
    // It has to be a slot, because setUrlHandler invokes it by name.
    void open(const QUrl& url) { urls.append(url); }
};

// The documents window opened by an owner window, as the entry window opens it.
class DocumentsWindowTest : public test::WindowFixture {
protected:
    DocumentsWindowTest() {
        // The owner is deleted in the fixture's destructor. Its enabled state is what tests read
        // to see the documents window holding it while open.
        owner = new QWidget;
        owner->setObjectName(QStringLiteral("owner"));
        // A 300 × 200 picture is wider than tall and a 200 × 300 one taller. Their suffixes make
        // QImage::save write JPEG and BMP, so the tests cover two formats and both orientations.
        landscape = picture(QStringLiteral("recibo.jpg"), 300, 200);
        portrait = picture(QStringLiteral("factura.bmp"), 200, 300);
    }
    ~DocumentsWindowTest() override { delete owner; }

    QString picture(const QString& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder.file(name);
        // EXPECT rather than ASSERT, because a Googletest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Opens it as the entry window does, giving it the entry's picture.
    DocumentsWindow* open(const QString& documentPath = {}) {
        // The workspace can return null. The child lookup and the connection are only made on a
        // window that exists, and the test checks the returned pointer.
        window = workspace->open<DocumentsWindow>(env, owner, documentPath);
        test::settle();
        if (window) {
            image1 = window->findChild<PictureBox*>(QStringLiteral("Image1"));
            // closedWith keeps every path closed passes, so a test sees both that the window
            // closed and what it handed back.
            QObject::connect(window, &DocumentsWindow::closed,
                             [this](const QString& path) { closedWith.append(path); });
        }
        return window;
    }
    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    QWidget* owner;
    QString landscape, portrait;
    DocumentsWindow* window = nullptr;
    PictureBox* image1 = nullptr;
    QStringList closedWith;
    OpenedUrls desktop;
};

TEST_F(DocumentsWindowTest, AnEntryWithoutADocumentShowsNothingAndOffersNothing) {
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(owner->isEnabled());
    EXPECT_TRUE(image1->isEmpty());
    EXPECT_TRUE(button("Adquirir")->isEnabled());

    // With nothing linked, Editar and Imprimir must do nothing: no URL is opened and no message is
    // shown.
    test::click(button("SSCommand2")); // Editar
    test::click(button("SSCommand1")); // Imprimir
    EXPECT_TRUE(desktop.urls.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());

    test::click(button("SSCommand3")); // Zoom
    auto* zoom = workspace->find<ZoomWindow>();
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->findChild<PictureBox*>(QStringLiteral("Image1"))->isEmpty());
    EXPECT_NE(workspace->find<DocumentsWindow>(), nullptr); // it stays open beside the zoom

    test::click(button("Salir"));
    EXPECT_EQ(workspace->find<DocumentsWindow>(), nullptr);
    EXPECT_TRUE(owner->isEnabled());
    // With no document, closed carries one empty string rather than not firing.
    EXPECT_EQ(closedWith, QStringList{QString()});
}

TEST_F(DocumentsWindowTest, BuscarLinksTheChosenPictureByItsFullPath) {
    ASSERT_NE(open(), nullptr);
    // The queued name is what the next file dialog returns. The fixture also records each dialog's
    // title and filter in fileDialogs.
    messages.fileNames.enqueue(landscape);
    test::click(button("SSCommand4"));
    EXPECT_EQ(messages.fileDialogs.size(), 1);
    // Bitmaps, PNG and JPEG pictures are offered, however their names are written.
    EXPECT_TRUE(messages.fileDialogs.value(0).endsWith(
        u"|Imágenes (BMP, PNG, JPEG) |*.bmp;*.png;*.jpg;*.jpeg;*.BMP;*.PNG;*.JPG;*.JPEG"));
    EXPECT_EQ(window->documentPath(), landscape);
    EXPECT_FALSE(image1->isEmpty());
    EXPECT_EQ(image1->image().size(), QSize(300, 200));

    // A later cancelled dialog keeps the name it had.
    messages.fileNames.enqueue(QString());
    test::click(button("SSCommand4"));
    EXPECT_EQ(window->documentPath(), landscape);
    EXPECT_FALSE(image1->isEmpty());

    test::click(button("SSCommand2"));
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(landscape)});

    test::click(button("Salir"));
    EXPECT_EQ(closedWith, QStringList{landscape});
    EXPECT_TRUE(owner->isEnabled());
}

TEST_F(DocumentsWindowTest, CancellingTheFirstBuscarUnlinksTheDocument) {
    ASSERT_NE(open(landscape), nullptr);
    EXPECT_FALSE(image1->isEmpty());
    // Unlike the later cancel in the previous test, cancelling the first Buscar after opening with
    // a document unlinks it and empties the picture.
    messages.fileNames.enqueue(QString());
    test::click(button("SSCommand4"));
    EXPECT_EQ(window->documentPath(), u"");
    EXPECT_TRUE(image1->isEmpty());
    test::click(button("Salir"));
    EXPECT_EQ(closedWith, QStringList{QString()});
}

TEST_F(DocumentsWindowTest, AMissingOrUnreadablePictureShowsAnEmptyImage) {
    const QString notAPicture = folder.file(QStringLiteral("roto.jpg"));
    QFile broken(notAPicture);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("esto no es una imagen");
    broken.close();

    // Each pass opens a fresh window on a file that is missing or holds text. It ends by unloading
    // the zoom and the documents window, so the next pass starts from nothing.
    for (const QString& path : {folder.file(QStringLiteral("no-existe.jpg")), notAPicture}) {
        ASSERT_NE(open(path), nullptr);
        EXPECT_TRUE(image1->isEmpty());
        test::click(button("SSCommand1")); // nothing to print
        test::click(button("SSCommand3"));
        EXPECT_TRUE(workspace->find<ZoomWindow>()
                        ->findChild<PictureBox*>(QStringLiteral("Image1"))
                        ->isEmpty());
        workspace->find<ZoomWindow>()->unload();
        test::settle();
        // Choosing the unreadable file through Buscar links it yet shows no picture and raises no
        // message.
        messages.fileNames.enqueue(notAPicture);
        test::click(button("SSCommand4"));
        EXPECT_TRUE(image1->isEmpty());
        EXPECT_TRUE(messages.shown.isEmpty());
        window->unload();
        test::settle();
    }
}

TEST_F(DocumentsWindowTest, APictureWiderThanTallPrintsInLandscape) {
    struct Case {
        QString picture;
        bool landscape;
    };
    for (const Case& c : {Case{landscape, true}, Case{portrait, false}}) {
        const QString pdf = folder.file(QStringLiteral("impreso-%1.pdf").arg(c.landscape));
        // The print dialog's file name is answered from this queue, giving each case its own PDF.
        messages.fileNames.enqueue(pdf);
        report::PrinterOf(env).setOutputFileName(QString()); // the file's name is asked
        ASSERT_NE(open(c.picture), nullptr);
        test::click(button("SSCommand1"));
        QFile printed(pdf);
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << pdf.toStdString();
        const QByteArray bytes = printed.readAll();
        // A PDF page's MediaBox gives its width and height in points; width greater than height
        // means the page was printed landscape.
        const QRegularExpression box(QStringLiteral(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])"));
        // fromLatin1 maps every byte to one character, so binary streams in the PDF cannot upset
        // the text search.
        const auto m = box.match(QString::fromLatin1(bytes));
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1).toDouble() > m.captured(2).toDouble(), c.landscape);
        EXPECT_TRUE(messages.shown.isEmpty());
        window->unload();
        test::settle();
    }
}

} // namespace

#include "DocumentsWindowTest.moc"
