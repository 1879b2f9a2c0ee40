/*
 * Drives the scanner window, reached through the documents window's Adquirir button, against
 * SANE's test backend. Each test configures the backend by rewriting dll.conf and test.conf in a
 * private SANE_CONFIG_DIR before the window opens. Helpers open or reopen the window, press its
 * controls by object name, and wait on the ScannerSession's acquired and progress signals. Tests
 * then read the status line, the state label, the file written and the path the documents window
 * ends up linking. Cases cover no device, default and chosen names, colour, slow scans cancelled
 * or closed, failures, never overwriting a linked picture, choosing a device and the names of
 * states.
 */
#include "WindowFixture.h"

#include "documents/DocumentsWindow.h"
#include "documents/PictureBox.h"
#include "documents/ScannerSession.h"
#include "documents/ScannerWindow.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::documents;

namespace {

// SANE reads the name of its configuration folder once per process, so every test writes its
// own device list and test-device settings into this one folder.
QString saneFolder() {
    // The statics create the folder and set the variable on the first call only, and keep the
    // folder until the process ends. The qputenv runs inside a static initializer, so it happens
    // exactly once.
    static QTemporaryDir dir;
    static const bool pointed = qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));
    Q_UNUSED(pointed);
    return dir.path();
}

// SANE's test device scans 30 × 20 mm at 100 dots an inch: 118 × 78 pixels. Every setting
// the tests change is written out each time: the test device keeps a setting from one session
// to the next unless it is named again.
const QSize PageSize(118, 78);
// Two test devices are declared, which is why the device list in the selection test has two
// entries and the second is test:1.
const char* const BaseSettings =
    "number_of_devices 2\nmode Gray\ndepth 8\nresolution 100\nbr_x 30\nbr_y 20\n"
    "test-picture \"Grid\"\nthree-pass false\nread-limit false\nread-delay false\n"
    "read-status-code \"Default\"\n";
// Written after the base settings so that its mode and picture replace the base Gray and Grid.
const char* const ColourPage = "mode Color\ntest-picture \"Color pattern\"\n";
// Slow reads: the page's 9,204 bytes come one a millisecond.
const char* const SlowPage =
    "read-limit true\nread-limit-size 1\nread-delay true\nread-delay-duration 1000\n";
// Makes the test device fail its reads with an I/O error; the window turns this into the message
// about the cable.
const char* const FailingPage = "read-status-code \"SANE_STATUS_IO_ERROR\"\n";

QByteArray contents(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives empty bytes, which tests compare with or assert against.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The scanner window opened from the documents window, as the entry window leads to it.
class ScannerTest : public test::WindowFixture {
protected:
    // Every test starts with the test device and the base settings. Tests that need other settings
    // call devices again before opening.
    ScannerTest() { devices(true); }

    // Which devices SANE finds from now on: its test device, with these settings besides the
    // base ones, or none.
    void devices(bool testDevice, const char* settings = "") {
        const QDir dir(saneFolder());
        QFile list(dir.filePath(QStringLiteral("dll.conf")));
        // Truncate makes a shorter list replace the old one; an empty dll.conf loads no backend at
        // all.
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(testDevice ? "test\n" : "");
        list.close();
        QFile conf(dir.filePath(QStringLiteral("test.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write(BaseSettings);
        // conf is closed, and so flushed, by QFile's destructor at the end of this function,
        // before any window can read it.
        conf.write(settings);
    }

    ScannerWindow* open() {
        // The documents window opens with no path, so it starts unlinked.
        documents = workspace->open<DocumentsWindow>(env);
        test::settle();
        EXPECT_NE(documents, nullptr);
        auto* adquirir = documents->findChild<QPushButton*>(QStringLiteral("Adquirir"));
        EXPECT_TRUE(adquirir->isEnabled());
        test::click(adquirir);
        // The session is looked up as the window's child so tests can spy on its signals.
        scanner = workspace->find<ScannerWindow>();
        if (scanner)
            session = scanner->findChild<ScannerSession*>();
        return scanner;
    }
    // Used after devices() so that the next scanner window starts against the rewritten
    // configuration.
    void reopen() {
        scanner->unload();
        test::settle();
        open();
    }

    template <class W = QPushButton> W* control(const char* name) const {
        return scanner->findChild<W*>(QString::fromLatin1(name));
    }
    QString status() const { return control<QLineEdit>("txtStatus")->text(); }
    QString stateLabel() const { return control<QLabel>("lblTwainState")->text(); }
    PictureBox* documentImage() const {
        return documents->findChild<PictureBox*>(QStringLiteral("Image1"));
    }

    // Presses "Adquirir" and waits for the scan to end.
    void acquire() {
        // The spy is made before the click, so a scan that ends inside the click is still caught,
        // and the wait is skipped when the signal has already come.
        QSignalSpy done(session, &ScannerSession::acquired);
        test::click(control("SSCommand3"));
        if (done.isEmpty()) {
            ASSERT_TRUE(done.wait(30000));
        }
        test::settle();
    }

    void linkToAnEntry(const QString& table, qint64 number, const QString& path) {
        addEntry(table, number, QDate(2004, 3, 5), QStringLiteral("1"), QStringLiteral("Factura"),
                 1664, 10, QStringLiteral("G"));
        // The table name is put into the SQL text because a table cannot be bound as a parameter;
        // the path and the number are bound.
        state.company->db().Execute(
            QStringLiteral("UPDATE %1 SET path = ? WHERE apunte = ?").arg(table), {path, number});
    }

    DocumentsWindow* documents = nullptr;
    ScannerWindow* scanner = nullptr;
    ScannerSession* session = nullptr;
};

TEST_F(ScannerTest, WithoutADeviceTheWindowSaysSoAndStaysIdle) {
    devices(false);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(scanner->objectName(), u"Scanner");
    EXPECT_EQ(scanner->windowTitle(), u"Scanner");
    EXPECT_EQ(messages.texts(), QStringList{"No se encuentra ningún dispositivo Twain"});
    EXPECT_EQ(messages.shown.value(0).title, u"Hacendo");
    // Without a device the polling timer stays off. The default name is Sample.bmp in the system
    // temp folder, not temppic in the test folder.
    EXPECT_FALSE(control<QTimer>("Timer1")->isActive());
    EXPECT_EQ(control<QLineEdit>("txtFileName")->text(),
              QDir(QDir::tempPath()).filePath(QStringLiteral("Sample.bmp")));
    EXPECT_EQ(stateLabel(), u"Buscando escáneres");

    // The buttons still ask SANE, which answers through the status.
    test::click(control("SSCommand2"));
    EXPECT_EQ(status(), u"No se ha elegido ningún escáner.");
    EXPECT_TRUE(messages.choiceLists.isEmpty());
    const QString target = folder.file(QStringLiteral("nada.bmp"));
    control<QLineEdit>("txtFileName")->setText(target);
    acquire();
    EXPECT_EQ(status(), u"No se ha adquirido la página: el escáner no acepta la petición (no está "
                        u"listo o no se puede usar así).");
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(documents->documentPath(), u"");
    EXPECT_TRUE(documentImage()->isEmpty());

    // A failed scan leaves an older file of that name in place, and links it again.
    QImage older(40, 30, QImage::Format_RGB32);
    older.fill(Qt::darkCyan);
    ASSERT_TRUE(older.save(target, "BMP"));
    acquire();
    EXPECT_EQ(documents->documentPath(), target);
    EXPECT_EQ(documentImage()->image().size(), QSize(40, 30));
}

TEST_F(ScannerTest, AnAcquisitionIntoTheDefaultFileLinksAndShowsIt) {
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(status(), u"Escáner preparado.");
    // With a device found, the polling timer runs every 2000 ms.
    EXPECT_TRUE(control<QTimer>("Timer1")->isActive());
    EXPECT_EQ(control<QTimer>("Timer1")->interval(), 2000);
    EXPECT_EQ(stateLabel(), u"Listo: elija el escáner o pulse «Adquirir»");
    const QString temppic = folder.file(QStringLiteral("temppic.bmp"));
    EXPECT_EQ(control<QLineEdit>("txtFileName")->text(), temppic);

    acquire();
    EXPECT_EQ(status(), QStringLiteral("Página guardada en «") + temppic + QStringLiteral("»."));
    EXPECT_EQ(stateLabel(), u"Listo: elija el escáner o pulse «Adquirir»");
    EXPECT_EQ(documents->documentPath(), temppic);
    QImageReader reader(temppic);
    // The format read from the content shows the page really was written as BMP, not merely named
    // so.
    EXPECT_EQ(reader.format(), "bmp");
    const QImage page = reader.read();
    EXPECT_EQ(page.size(), PageSize);
    EXPECT_FALSE(documentImage()->isEmpty());
    EXPECT_EQ(documentImage()->image().size(), PageSize);
    EXPECT_TRUE(control("SSCommand3")->isEnabled());
    EXPECT_FALSE(control("Cancelar")->isEnabled());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The page goes back to the documents window that opened the scanner, and from there to the
// window that opened it; a scanner left open serves the next documents window the same way.
TEST_F(ScannerTest, TheScannedPageGoesBackToTheDocumentsWindowThatAskedForIt) {
    ASSERT_NE(open(), nullptr);
    QSignalSpy closed(documents, &DocumentsWindow::closed);
    acquire();
    const QString temppic = folder.file(QStringLiteral("temppic.bmp"));
    // Unloading the documents window sends closed once with the scanned path, while the scanner
    // window stays open.
    documents->unload();
    test::settle();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0][0].toString(), temppic);
    ASSERT_NE(workspace->find<ScannerWindow>(), nullptr);

    // Linking temppic to an entry before the second scan makes that scan write temppic1 instead.
    linkToAnEntry(QStringLiteral("apuntes"), 1, temppic);
    ScannerWindow* const first = scanner;
    ASSERT_EQ(open(), first); // the open scanner comes forward
    EXPECT_TRUE(documentImage()->isEmpty());
    acquire();
    EXPECT_EQ(documents->documentPath(), folder.file(QStringLiteral("temppic1.bmp")));
    EXPECT_EQ(documentImage()->image().size(), PageSize);
}

TEST_F(ScannerTest, AColourPageIsWrittenInColour) {
    devices(true, ColourPage);
    ASSERT_NE(open(), nullptr);
    acquire();
    const QImage page(documents->documentPath());
    ASSERT_EQ(page.size(), PageSize);
    EXPECT_FALSE(page.allGray());
}

TEST_F(ScannerTest, AnAcquisitionNeverOverwritesAPictureThatAnEntryLinksTo) {
    ASSERT_NE(open(), nullptr);
    const QString temppic = folder.file(QStringLiteral("temppic.bmp"));
    acquire();
    ASSERT_EQ(documents->documentPath(), temppic);
    linkToAnEntry(QStringLiteral("apuntes"), 1, temppic);
    const QByteArray first = contents(temppic);
    ASSERT_FALSE(first.isEmpty());

    // Names are tried as temppic, temppic1, temppic2 and so on, and the first one no entry links
    // to is written; the linked picture's bytes stay as they were.
    const QString temppic1 = folder.file(QStringLiteral("temppic1.bmp"));
    acquire();
    EXPECT_EQ(status(), QStringLiteral("Página guardada en «") + temppic1 + QStringLiteral("»."));
    EXPECT_EQ(control<QLineEdit>("txtFileName")->text(), temppic1);
    EXPECT_EQ(documents->documentPath(), temppic1);
    EXPECT_EQ(QImage(temppic1).size(), PageSize);
    EXPECT_EQ(contents(temppic), first);
    EXPECT_EQ(documentImage()->image().size(), PageSize);

    // An entry of the history counts as well; the next free number follows.
    linkToAnEntry(QStringLiteral("hisapun"), 2, temppic1);
    // Asking for temppic again still ends at temppic2, since temppic and temppic1 are both linked
    // now.
    control<QLineEdit>("txtFileName")->setText(temppic);
    acquire();
    EXPECT_EQ(documents->documentPath(), folder.file(QStringLiteral("temppic2.bmp")));
    EXPECT_EQ(contents(temppic), first);
}

TEST_F(ScannerTest, AScanUnderWayShowsProgressAndCanBeCancelled) {
    devices(true, SlowPage);
    ASSERT_NE(open(), nullptr);
    const QString temppic = folder.file(QStringLiteral("temppic.bmp"));
    QSignalSpy progress(session, &ScannerSession::progress);
    QSignalSpy done(session, &ScannerSession::acquired);
    test::click(control("SSCommand3"));
    // Waiting for progress makes sure the scan is under way before the busy state of the controls
    // is checked.
    ASSERT_TRUE(progress.wait(30000));
    test::settle();
    EXPECT_TRUE(status().startsWith(u"Adquiriendo")) << status().toStdString();
    EXPECT_EQ(stateLabel(), u"Recibiendo la página");
    EXPECT_FALSE(control("SSCommand3")->isEnabled());
    EXPECT_FALSE(control("SSCommand2")->isEnabled());
    EXPECT_TRUE(control("Cancelar")->isEnabled());

    test::click(control("Cancelar"));
    if (done.isEmpty()) {
        ASSERT_TRUE(done.wait(30000));
    }
    test::settle();
    EXPECT_EQ(status(), u"No se ha adquirido la página: se ha cancelado.");
    // Nothing was there before, so the cancelled scan leaves no file and nothing is linked.
    EXPECT_FALSE(QFile::exists(temppic));
    EXPECT_EQ(documents->documentPath(), u"");
    EXPECT_TRUE(documentImage()->isEmpty());
    EXPECT_TRUE(control("SSCommand3")->isEnabled());
    EXPECT_FALSE(control("Cancelar")->isEnabled());
}

TEST_F(ScannerTest, AFailedScanReportsSanesWordsAndLinksTheOlderFile) {
    ASSERT_NE(open(), nullptr);
    const QString temppic = folder.file(QStringLiteral("temppic.bmp"));
    acquire();
    const QByteArray older = contents(temppic);
    // Unlinking first lets the check after the failure show that the failure linked the older file
    // again.
    documents->setDocument(QString());

    devices(true, FailingPage);
    reopen();
    acquire();
    EXPECT_EQ(status(), u"No se ha adquirido la página: falló la comunicación con el escáner; "
                        u"compruebe el cable y que esté encendido.");
    EXPECT_EQ(contents(temppic), older);
    EXPECT_EQ(documents->documentPath(), temppic);
    EXPECT_EQ(documentImage()->image().size(), PageSize);

    // A name with no older file behind it leaves nothing to link when the scan fails.
    const QString fresh = folder.file(QStringLiteral("nuevo.bmp"));
    control<QLineEdit>("txtFileName")->setText(fresh);
    acquire();
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(documents->documentPath(), u"");
    EXPECT_TRUE(documentImage()->isEmpty());
}

TEST_F(ScannerTest, ACancelledScanLinksTheOlderFileOfThatName) {
    ASSERT_NE(open(), nullptr);
    const QString temppic = folder.file(QStringLiteral("temppic.bmp"));
    acquire();
    const QByteArray older = contents(temppic);
    documents->setDocument(QString());

    devices(true, SlowPage);
    reopen();
    QSignalSpy progress(session, &ScannerSession::progress);
    QSignalSpy done(session, &ScannerSession::acquired);
    test::click(control("SSCommand3"));
    ASSERT_TRUE(progress.wait(30000));
    test::click(control("Cancelar"));
    if (done.isEmpty()) {
        ASSERT_TRUE(done.wait(30000));
    }
    test::settle();
    EXPECT_EQ(status(), u"No se ha adquirido la página: se ha cancelado.");
    EXPECT_EQ(contents(temppic), older);
    EXPECT_EQ(documents->documentPath(), temppic);
    EXPECT_EQ(documentImage()->image().size(), PageSize);
}

TEST_F(ScannerTest, ClosingTheWindowStopsTheScan) {
    devices(true, SlowPage);
    ASSERT_NE(open(), nullptr);
    QSignalSpy progress(session, &ScannerSession::progress);
    test::click(control("SSCommand3"));
    ASSERT_TRUE(progress.wait(30000));
    // SSCommand4 closes the window in the middle of the scan; no file is written and nothing is
    // linked.
    test::click(control("SSCommand4"));
    EXPECT_EQ(workspace->find<ScannerWindow>(), nullptr);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("temppic.bmp"))));
    EXPECT_EQ(documents->documentPath(), u"");
}

TEST_F(ScannerTest, AnEmptyFileNameTakesTheFocusAndScansNothing) {
    ASSERT_NE(open(), nullptr);
    // A marker path shows that a click with an empty name leaves the documents window's link
    // untouched.
    documents->setDocument(QStringLiteral("sin cambios"));
    auto* fileName = control<QLineEdit>("txtFileName");
    test::typeInto(fileName, QString());
    // Focus is moved away first, so the check below shows that the click itself put it back on the
    // name field.
    test::focusOn(control<QLineEdit>("txtStatus"));
    QSignalSpy done(session, &ScannerSession::acquired);
    test::click(control("SSCommand3"));
    EXPECT_EQ(QApplication::focusWidget(), fileName);
    EXPECT_EQ(status(), u"Escáner preparado.");
    EXPECT_FALSE(session->busy());
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(documents->documentPath(), u"sin cambios");
}

TEST_F(ScannerTest, SelectingTheSourceListsSanesDevices) {
    ASSERT_NE(open(), nullptr);
    // Queued choices answer the device list in order: 1 picks the second device, and the -1 below
    // cancels, which keeps the device chosen before.
    messages.choices.enqueue(1);
    test::click(control("SSCommand2"));
    ASSERT_EQ(messages.choiceLists.size(), 1);
    EXPECT_EQ(messages.choiceLists[0].size(), 2);
    EXPECT_TRUE(messages.choiceLists[0].value(1).contains(u"test:1"));
    EXPECT_EQ(status(), u"Escáner elegido.");
    EXPECT_EQ(session->source(), "test:1");

    messages.choices.enqueue(-1);
    test::click(control("SSCommand2"));
    EXPECT_EQ(status(), u"No se ha elegido ningún escáner.");
    EXPECT_EQ(session->source(), "test:1");

    acquire();
    EXPECT_EQ(status(), QStringLiteral("Página guardada en «") +
                            folder.file(QStringLiteral("temppic.bmp")) + QStringLiteral("»."));
}

TEST_F(ScannerTest, TheFileButtonChoosesTheBitmapToWrite) {
    ASSERT_NE(open(), nullptr);
    const QString chosen = folder.file(QStringLiteral("recibo.bmp"));
    messages.fileNames.enqueue(chosen);
    test::click(control("SSCommand1"));
    // The fixture records the dialog as its title, a bar, then the filter.
    EXPECT_EQ(messages.fileDialogs, QStringList{"Guardar como|Ficheros Mapa de Bits |*.bmp"});
    EXPECT_EQ(control<QLineEdit>("txtFileName")->text(), chosen);
    // A later cancelled choice keeps the name, unlike the first one, which empties it in the next
    // test.
    messages.fileNames.enqueue(QString());
    test::click(control("SSCommand1"));
    EXPECT_EQ(control<QLineEdit>("txtFileName")->text(), chosen);
    acquire();
    EXPECT_EQ(documents->documentPath(), chosen);
    EXPECT_EQ(QImage(chosen).size(), PageSize);
}

TEST_F(ScannerTest, CancellingTheFirstFileChoiceEmptiesTheName) {
    ASSERT_NE(open(), nullptr);
    messages.fileNames.enqueue(QString());
    test::click(control("SSCommand1"));
    EXPECT_EQ(control<QLineEdit>("txtFileName")->text(), u"");
}

TEST(ScannerStates, EachStateHasItsName) {
    const QStringList names{
        "New or Undefined State!", "TWAIN_PRESESSION",   "TWAIN_SM_LOADED",
        "TWAIN_SM_OPEN",           "TWAIN_SOURCE_OPEN",  "TWAIN_SOURCE_ENABLED",
        "TWAIN_TRANSFER_READY",    "TWAIN_TRANSFERRING", "New or Undefined State!"};
    // States 0 and 8, on either side of the named ones, both give the undefined-state text.
    for (int state = 0; state <= 8; ++state)
        EXPECT_EQ(ScannerSession::StateName(state), names[state]) << state;
}

} // namespace
