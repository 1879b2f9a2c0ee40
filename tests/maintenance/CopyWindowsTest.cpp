#include "IntegrityCheck.h"
#include "MaintenanceFixture.h"
#include "PinnedSettings.h"
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "data/Regional.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/AutomaticBackups.h"
#include "maintenance/Backup.h"
#include "maintenance/CopyWindows.h"
#include "maintenance/Restore.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::maintenance;

namespace {

// The backup and restore windows opened from their commands; ending the program is counted.
class CopyWindows : public test::WindowFixture {
protected:
    CopyWindows() {
        env.endProgram = [this] { ++ends; };
        test::MakeCompanyFile(folder, QStringLiteral("emp2.mdb"));
        test::MakeCompanyFile(folder, QStringLiteral("emp3.mdb"));
    }

    FolderCopyWindow* open(const char* name) {
        EXPECT_TRUE(shell::RunCommand(QString::fromLatin1(name), env));
        test::settle();
        return workspace->find<FolderCopyWindow>(QString::fromLatin1(name));
    }
    template <class W> W* control(QWidget* window, const char* name) {
        return window->findChild<W*>(QString::fromLatin1(name));
    }
    // Chooses a folder in Dir1 and leaves it, as a user does.
    void chooseFolder(QWidget* window, const QString& path) {
        auto* tree = control<QTreeView>(window, "Dir1");
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        test::focusOn(tree);
        tree->setCurrentIndex(model->index(path));
        test::focusOn(control<QPushButton>(window, "Command2"));
    }
    QString shownFolder(QWidget* window) { return control<QLabel>(window, "Carpeta")->text(); }
    QStringList listed(QWidget* window) {
        QStringList lines;
        auto* list = control<QListWidget>(window, "List1");
        for (int i = 0; i < list->count(); ++i)
            lines.append(list->item(i)->text());
        return lines;
    }
    QString today() const { return regional::Format(QDate::currentDate(), u"ddmmyyyy"); }

    int ends = 0;
};

TEST_F(CopyWindows, ABackupAtOnceGoesIntoTheDatedFolderOfTheDataFolder) {
    FolderCopyWindow* window = open("creocop1");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"Copia Seguridad");
    EXPECT_EQ(control<QPushButton>(window, "Command1")->text(), u"Crear Copia");
    EXPECT_EQ(control<QPushButton>(window, "Command2")->text(), u"&Salir");
    EXPECT_EQ(control<QComboBox>(window, "Drive1")->currentText(),
              QStorageInfo(folder.path()).rootPath());
    const QString destination = folder.path() + QStringLiteral("/bak") + today() + u'/';
    EXPECT_EQ(window->folder(), destination);
    EXPECT_EQ(shownFolder(window), destination);

    test::click(control<QPushButton>(window, "Command1"));
    EXPECT_EQ(messages.texts(), QStringList{"5 ficheros copiados a " + destination});
    EXPECT_EQ(workspace->find(u"creocop1"), nullptr);
    EXPECT_EQ(QDir(destination).entryList(QDir::Files).size(), 5);
    EXPECT_EQ(test::IntegrityCheck(QDir(destination).filePath(data::CompanyOneFile)), u"ok");
}

TEST_F(CopyWindows, TheFolderChosenDecidesTheFolderText) {
    QTemporaryDir elsewhere;
    FolderCopyWindow* backup = open("creocop1");
    ASSERT_NE(backup, nullptr);
    chooseFolder(backup, elsewhere.path());
    EXPECT_EQ(backup->folder(), elsewhere.path() + QStringLiteral("/bak") + today() + u'/');
    chooseFolder(backup, QStringLiteral("/"));
    EXPECT_EQ(backup->folder(), QStringLiteral("/bak") + today() + u'/');
    backup->unload();
    test::settle();

    FolderCopyWindow* restore = open("rescop1");
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->windowTitle(), u"Restaurar Copia Seguridad");
    EXPECT_EQ(control<QPushButton>(restore, "Command1")->text(), u"Restaurar Copia");
    EXPECT_EQ(restore->folder(), folder.path() + u'/');
    chooseFolder(restore, elsewhere.path());
    EXPECT_EQ(restore->folder(), elsewhere.path() + u'/');
    chooseFolder(restore, QStringLiteral("/"));
    EXPECT_EQ(restore->folder(), u"/");
}

struct UnreadableDrive {
    const char* name;
    const char* text;
    const char* message;
};

void PrintTo(const UnreadableDrive& c, std::ostream* os) {
    *os << c.name;
}

const UnreadableDrive UnreadableDrives[] = {
    {"DriveA", "a:", "No hay disco formateado en A:"},
    {"UnpluggedVolume", "/media/nadie/USB", "No se encuentra disco en /media/nadie/USB"},
};

class DriveWithoutDisk : public CopyWindows,
                         public ::testing::WithParamInterface<UnreadableDrive> {};

TEST_P(DriveWithoutDisk, SaysSoAndGoesBackToTheDataFolder) {
    QTemporaryDir elsewhere;
    FolderCopyWindow* window = open("creocop1");
    ASSERT_NE(window, nullptr);
    chooseFolder(window, elsewhere.path());
    auto* drive = control<QComboBox>(window, "Drive1");
    const QString dataVolume = drive->currentText();
    drive->addItem(QString::fromUtf8(GetParam().text), QString::fromUtf8(GetParam().text));
    drive->setCurrentIndex(drive->count() - 1);
    test::settle();
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(drive->currentText(), dataVolume);
    EXPECT_EQ(window->folder(), folder.path() + QStringLiteral("/bak") + today() + u'/');
}

INSTANTIATE_TEST_SUITE_P(CopyWindows, DriveWithoutDisk, ::testing::ValuesIn(UnreadableDrives),
                         test::NameOfCase());

TEST_F(CopyWindows, RestoringAnEmptyFolderSaysSoAndChangesNothing) {
    QTemporaryDir empty;
    const QByteArray before = test::Bytes(folder.file(data::CompanyOneFile));
    FolderCopyWindow* window = open("rescop1");
    ASSERT_NE(window, nullptr);
    chooseFolder(window, empty.path());
    test::click(control<QPushButton>(window, "Command1"));
    EXPECT_EQ(messages.texts(),
              QStringList{"No *.mdb ficheros encontrados. No se ha restaurado nada."});
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(state.SharedDb->IsOpen());
    EXPECT_EQ(test::Bytes(folder.file(data::CompanyOneFile)), before);
}

TEST_F(CopyWindows, ARestoreAnsweredNoChangesNothing) {
    const QString backup = BackupFolder(folder.path(), QDate(2026, 12, 11));
    ASSERT_EQ(BackupDatabases(folder.path(), backup).count(), 5);
    FolderCopyWindow* window = open("rescop1");
    ASSERT_NE(window, nullptr);
    chooseFolder(window, backup);
    messages.answers.enqueue(widgets::Answer::No);
    test::click(control<QPushButton>(window, "Command1"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(state.SharedDb->IsOpen());
    EXPECT_FALSE(QFileInfo::exists(StagingFolder(folder.path())));
}

TEST_F(CopyWindows, RestoringABackupPutsItsFilesBackAndEndsTheProgram) {
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
    const QString backup = BackupFolder(folder.path(), QDate(2026, 12, 11));
    ASSERT_EQ(BackupDatabases(folder.path(), backup).count(), 5);
    state.company->db().Execute(QStringLiteral("DELETE FROM Conceptos"));

    FolderCopyWindow* window = open("rescop1");
    ASSERT_NE(window, nullptr);
    chooseFolder(window, backup);
    messages.answers.enqueue(widgets::Answer::Yes);
    test::click(control<QPushButton>(window, "Command1"));
    const QString kept = folder.file(QStringLiteral("antes_de_restaurar_") + today());
    // One question that names the backup's date and what it replaces, then one message.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].icon, widgets::Icon::Question);
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        QStringLiteral("¿Restaurar la copia de seguridad del 11/12/2026, de la carpeta «") +
        backup + QStringLiteral("»?")))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains(
        u"Dinerix.mdb, EMPRESAS.mdb, base.mdb, emp2.mdb, emp3.mdb"));
    EXPECT_EQ(messages.shown[1].text,
              "5 ficheros copiados a " + folder.path() + QStringLiteral("/.\n\n") +
                  "Los archivos que se han sustituido se guardan en la carpeta «" + kept +
                  "».\n\nSe procede a cerrar el programa.");
    EXPECT_EQ(ends, 1);
    QStringList sources;
    for (const char* name : {"Dinerix.mdb", "EMPRESAS.mdb", "base.mdb", "emp2.mdb", "emp3.mdb"})
        sources.append(backup + name);
    EXPECT_EQ(listed(window), sources);
    EXPECT_EQ(test::RowCount(folder.file(data::CompanyOneFile), QStringLiteral("Conceptos")), 1);
    EXPECT_EQ(
        test::RowCount(QDir(kept).filePath(data::CompanyOneFile), QStringLiteral("Conceptos")), 0);
}

TEST_F(CopyWindows, ARestoreOfAFolderWithANonDatabaseIsRefusedAndTheProgramGoesOn) {
    QTemporaryDir spoiled;
    ASSERT_TRUE(QFile::copy(folder.file(data::CompanyOneFile),
                            QDir(spoiled.path()).filePath(data::CompanyOneFile)));
    test::WriteBytes(QDir(spoiled.path()).filePath(QStringLiteral("emp2.mdb")), "texto");
    const QByteArray before = test::Bytes(folder.file(QStringLiteral("emp2.mdb")));

    FolderCopyWindow* window = open("rescop1");
    ASSERT_NE(window, nullptr);
    chooseFolder(window, spoiled.path());
    messages.answers.enqueue(widgets::Answer::Yes);
    test::click(control<QPushButton>(window, "Command1"));
    ASSERT_EQ(messages.shown.size(), 2); // the question, then why nothing was restored
    EXPECT_EQ(messages.shown[1].icon, widgets::Icon::Warning);
    EXPECT_TRUE(messages.last().contains(u"«emp2.mdb»: no es una base de datos de Hacendo"))
        << messages.last().toStdString();
    EXPECT_EQ(ends, 0);
    EXPECT_NE(workspace->find(u"rescop1"), nullptr);
    EXPECT_EQ(test::Bytes(folder.file(QStringLiteral("emp2.mdb"))), before);
    EXPECT_TRUE(state.SharedDb->IsOpen());
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
}

TEST_F(CopyWindows, TheDataFolderItselfIsNoBackupToRestore) {
    FolderCopyWindow* window = open("rescop1");
    ASSERT_NE(window, nullptr);
    test::click(control<QPushButton>(window, "Command1"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().startsWith(u"La carpeta elegida es la carpeta de datos"));
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(QFileInfo::exists(StagingFolder(folder.path())));
}

} // namespace

namespace {

// An automatic copy chosen by its date is restored with the pictures its entries link to.
TEST_F(CopyWindows, AnAutomaticCopyIsOfferedByItsDateAndBringsBackItsPictures) {
    const QTemporaryDir pictures;
    const QString receipt = QDir(pictures.path()).filePath(QStringLiteral("recibo.jpg"));
    test::WriteBytes(receipt, "recibo");
    state.company->db().Execute(QStringLiteral("INSERT INTO apuntes VALUES (1, '2026-03-02', "
                                               "'A', 'Luz', 10, 0.06, 'G', ?)"),
                                {receipt});
    const QString copies = DefaultBackupFolder(folder.path());
    ASSERT_TRUE(MakeAutomaticBackup(folder.path(), copies, QDate(2026, 3, 2)).made);
    ASSERT_TRUE(MakeAutomaticBackup(folder.path(), copies, QDate(2026, 3, 3)).made);
    state.company->db().Execute(QStringLiteral("DELETE FROM apuntes"));
    QFile::remove(receipt);

    FolderCopyWindow* window = open("rescop1");
    ASSERT_NE(window, nullptr);
    auto* automatic = control<QComboBox>(window, "CopiasAutomaticas");
    ASSERT_NE(automatic, nullptr);
    ASSERT_EQ(automatic->count(), 3);
    EXPECT_EQ(automatic->itemText(1), u"Copia automática del 03/03/2026");
    EXPECT_EQ(automatic->itemText(2), u"Copia automática del 02/03/2026");
    automatic->setCurrentIndex(2);
    EXPECT_EQ(window->folder(), AutomaticCopyFolder(copies, QDate(2026, 3, 2)) + u'/');
    messages.answers.enqueue(widgets::Answer::Yes);
    test::click(control<QPushButton>(window, "Command1"));
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        QStringLiteral("¿Restaurar la copia de seguridad del 02/03/2026")))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(test::RowCount(folder.file(data::CompanyOneFile), QStringLiteral("apuntes")), 1);
    EXPECT_EQ(test::Bytes(receipt), "recibo");
}

// The copy closing left is checked in a thread of its own once the main window is open; found
// damaged, it is told once in the status line and once at the next start.
TEST_F(CopyWindows, ACopyFoundDamagedAfterTheStartIsToldInTheStatusLineAndAtTheNextStart) {
    const QString copies = DefaultBackupFolder(folder.path());
    ASSERT_TRUE(MakeAutomaticBackup(folder.path(), copies, QDate(2026, 3, 2)).made);
    ASSERT_TRUE(MakeAutomaticCopy(folder.path(), copies, QDate(2026, 3, 3)).made);
    const QString file =
        QDir(AutomaticCopyFolder(copies, QDate(2026, 3, 3))).filePath(data::CompanyOneFile);
    test::WriteBytes(file, test::Bytes(file).left(4096) + QByteArray(8192, 'x'));

    StartCopyCheck(env, main);
    auto* bar = main->statusBar();
    for (int i = 0; i < 1000 && bar->currentMessage().isEmpty(); ++i) {
        QThread::msleep(10);
        test::settle();
    }
    EXPECT_TRUE(bar->currentMessage().contains(u"03/03/2026"))
        << bar->currentMessage().toStdString();
    EXPECT_TRUE(bar->currentMessage().contains(u"integridad"));
    EXPECT_EQ(AutomaticCopies(copies), QList<QDate>{QDate(2026, 3, 2)});
    StopCopyCheck(env);

    // The next start tells it once; the start after says nothing.
    state.clock = [] { return QDate(2026, 3, 2); }; // a copy of the day is there: none is made
    const qsizetype told = messages.shown.size();
    RunStartBackup(state, messages);
    ASSERT_EQ(messages.shown.size(), told + 1);
    EXPECT_TRUE(messages.last().contains(u"03/03/2026")) << messages.last().toStdString();
    RunStartBackup(state, messages);
    EXPECT_EQ(messages.shown.size(), told + 1);
}

} // namespace
