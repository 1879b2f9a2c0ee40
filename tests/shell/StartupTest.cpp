/*
 * Tests program startup through ShellFixture, looking at the windows, the AppState, the working
 * directory and the scripted messages. A first start in a folder that does not exist yet reaches
 * the main window without any message. A missing data file, a file that is not a database, or a
 * company file lacking a table or field stops the start with one message that names the file and
 * the missing part. An interrupted restore is undone when the user answers yes. An older layout is
 * upgraded without complaint, and read-only data still starts but with one warning. Further tests
 * cover due periodic entries and Qt's Spanish translator.
 */
#include "OrdinaryUser.h"
#include "ShellFixture.h"
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "maintenance/Restore.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScopeGuard>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

// Startup adds nothing to ShellFixture; it only gives the tests their suite name.
class Startup : public test::ShellFixture {};

bool hasTable(data::Database& db, const QString& name) {
    for (const data::TableDef& def : db.TableDefs()) {
        if (def.Name() == name)
            return true;
    }
    return false;
}

TEST_F(Startup, AFirstStartWritesTheFilesAndReachesTheMainWindow) {
    // Start is given a folder that does not exist yet, so the data files must be written there.
    const QString home = folder.file(QStringLiteral("nueva"));
    ASSERT_TRUE(start(home));
    shell::MainWindow* main = mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(loginWindow(), nullptr);
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 1 - Mi Casa");
    EXPECT_TRUE(main->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();

    // start makes the data folder the working directory; the fixture's destructor puts the old one
    // back.
    EXPECT_EQ(QDir::current(), QDir(home));
    EXPECT_EQ(state.ProgramDir, QDir(home).absolutePath());
    EXPECT_EQ(state.company->path(), QDir(home).filePath(data::CompanyOneFile));
    EXPECT_EQ(state.company->code(), 1);
    EXPECT_EQ(state.company->name(), u"Mi Casa");
    EXPECT_EQ(state.company->currency().WorkingCurrency, u"E");
    EXPECT_EQ(state.company->currency().EuroRate, 166.386);
    EXPECT_TRUE(hasTable(*state.SharedDb, QStringLiteral("usuarios")));
}

TEST_F(Startup, ReadsTheCompanysConfigurationAndTheFirstCompanysName) {
    // Both files are changed before the start; the block below ends so the shared file's handle is
    // released before the program opens it.
    setConfig(QStringLiteral("P"), 170.5, folder.file(data::CompanyOneFile));
    {
        auto shared = data::Database::OpenDatabase(folder.file(data::SharedFile));
        shared->Execute(QStringLiteral("UPDATE EMPRESAS SET nombre = 'Familia' WHERE codigo = 1"));
        // A fresh shared file has no users table; the start must create it.
        EXPECT_FALSE(hasTable(*shared, QStringLiteral("usuarios")));
    }
    ASSERT_NE(startToMainWindow(), nullptr);
    EXPECT_EQ(state.company->currency().WorkingCurrency, u"P");
    EXPECT_EQ(state.company->currency().EuroRate, 170.5);
    EXPECT_EQ(state.company->name(), u"Familia");
    EXPECT_TRUE(hasTable(*state.SharedDb, QStringLiteral("usuarios")));
}

TEST_F(Startup, AFolderWithAMissingFileSaysWhichAndStartsNothing) {
    QFile::remove(folder.file(data::SharedFile));
    EXPECT_FALSE(start());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(data::SharedFile));
    EXPECT_TRUE(messages.last().contains(u"Hacendo no puede empezar"));
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(loginWindow(), nullptr);
    // The start must not recreate the missing file.
    EXPECT_FALSE(QFile::exists(folder.file(data::SharedFile)));
    EXPECT_EQ(state.company, nullptr);
}

TEST_F(Startup, AFileThatIsNotADatabaseIsNamedInAClearMessage) {
    // Each pass uses a fresh folder in which one data file is overwritten with text, so the
    // message must name that file.
    for (const QString& name : {data::CompanyOneFile, data::SharedFile}) {
        test::TempFolder other;
        QFile file(other.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("esto no es una base de datos, es una lista de la compra\n");
        file.close();
        // Messages are cleared so the count of one is not carried over from the previous pass.
        messages.clear();
        EXPECT_FALSE(start(other.path())) << name.toStdString();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.last().contains(name)) << messages.last().toStdString();
        EXPECT_EQ(mainWindow(), nullptr);
        EXPECT_EQ(loginWindow(), nullptr);
    }
}

// A restore stopped where it cannot be finished never keeps the program from starting: the
// user is told and may have the files put back as they were.
TEST_F(Startup, ARestoreThatCannotBeFinishedIsUndoneOnRequestAndTheProgramStarts) {
    test::TempFolder backup;
    {
        // The backup's company name is changed, so a finished restore would show in
        // state.company->name().
        auto db = data::Database::OpenDatabase(backup.file(data::SharedFile));
        db->Execute(QStringLiteral("UPDATE EMPRESAS SET nombre = 'Restaurada'"));
    }
    ASSERT_TRUE(
        QFile::copy(backup.file(data::TemplateFile), backup.file(QStringLiteral("emp2.mdb"))));
    // emp2.mdb exists only in the backup, so the restore must create it in the data folder.
    maintenance::PrepareRestore(backup.path() + u'/', folder.path(), QDate(2026, 12, 11));
    // A directory is created where emp2.mdb has to go, which keeps the restore from finishing.
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("emp2.mdb/dentro"))));

    // This answer is consumed by the question about putting the files back.
    messages.answers.enqueue(widgets::Answer::Yes);
    ASSERT_NE(startToMainWindow(), nullptr) << messages.texts().join(u'\n').toStdString();
    ASSERT_GE(messages.shown.size(), 2);
    EXPECT_TRUE(messages.shown[0].text.contains(u"No se ha podido terminar de restaurar"))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[1].text, u"Sus archivos están como antes de restaurar.");
    // The name is the one from before the restore, not the backup's, which shows the files were
    // put back.
    EXPECT_EQ(state.company->name(), u"Mi Casa");
    EXPECT_FALSE(QFileInfo::exists(maintenance::StagingFolder(folder.path())));
}

TEST_F(Startup, PeriodicEntriesAreDueUpToToday) {
    shell::MainWindow* main = startToMainWindow();
    ASSERT_NE(main, nullptr);
    // Thirty days ago and today must count as due; tomorrow must not.
    const struct {
        int daysFromToday;
        bool due;
    } cases[] = {{-30, true}, {0, true}, {1, false}};
    for (const auto& c : cases) {
        // The table is emptied so that each case holds only its single entry.
        state.company->db().Execute(QStringLiteral("DELETE FROM perapun"));
        state.company->db().Execute(
            QStringLiteral("INSERT INTO perapun VALUES (1, 1, ?, 'LUZ', 'Recibo', 30, 'G', 30)"),
            {QDate::currentDate().addDays(c.daysFromToday)});
        EXPECT_EQ(startup::ShowDuePeriodicEntries(main->env()), c.due) << c.daysFromToday;
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Qt's own texts (the buttons of message boxes, the file and print dialogs) speak Spanish
// while the translator lives, where Qt's Spanish translations are installed.
TEST(QtTranslations, QtsOwnTextsSpeakSpanishWhereTheTranslationIsInstalled) {
    const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                             .filePath(QStringLiteral("qtbase_es.qm"));
    // The test is skipped, not failed, when the translation file is not installed.
    if (!QFile::exists(file))
        GTEST_SKIP() << "Qt's Spanish translations are not installed (qt6-translations-l10n)";
    // Before the translator is installed, the text comes back untranslated.
    ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel");
    std::unique_ptr<QTranslator> spanish = startup::InstallQtSpanish();
    ASSERT_NE(spanish, nullptr);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancelar");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), u"Abrir");
    // Destroying the QTranslator removes it from the application, so the English text returns.
    spanish.reset();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel");
}

// Company 1's file lacking what the windows need, and what the message names.
struct DamagedCompanyOne {
    const char* name;
    const char* statement;
    const char* says;
};
// gtest uses this to print the case by its short name rather than as raw bytes.
void PrintTo(const DamagedCompanyOne& c, std::ostream* out) {
    *out << c.name;
}

const DamagedCompanyOne damagedCompanyOnes[] = {
    {"WithoutApuntes", "DROP TABLE apuntes", "«apuntes»"},
    {"WithoutConceptos", "DROP TABLE Conceptos", "«Conceptos»"},
    {"WithoutAField", "ALTER TABLE hisapun DROP COLUMN nomconcep", "«nomconcep»"},
    {"WithoutForecasts", "DROP TABLE Prevision", "«Prevision»"},
};

class DamagedCompanyOnes : public Startup,
                           public ::testing::WithParamInterface<DamagedCompanyOne> {};

TEST_P(DamagedCompanyOnes, StopTheStartAndSayWhatIsMissing) {
    {
        // The statement is run in its own block so the database is released before the program
        // opens it.
        auto company = data::Database::OpenDatabase(folder.file(data::CompanyOneFile));
        company->Execute(QString::fromUtf8(GetParam().statement));
    }
    EXPECT_FALSE(start());
    ASSERT_EQ(messages.shown.size(), 1);
    const QString said = messages.last();
    EXPECT_TRUE(said.contains(data::CompanyOneFile)) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf8(GetParam().says))) << said.toStdString();
    EXPECT_TRUE(said.contains(u"Hacendo no puede empezar")) << said.toStdString();
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(loginWindow(), nullptr);
    EXPECT_EQ(state.company, nullptr);
}

// Each instance is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(Startup, DamagedCompanyOnes, ::testing::ValuesIn(damagedCompanyOnes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Startup, AnOlderLayoutIsBroughtUpToDateNotRefused) {
    {
        auto company = data::Database::OpenDatabase(folder.file(data::CompanyOneFile));
        // Dropping the path column stands for a file written in an older layout; the start must
        // add the column back instead of refusing.
        company->Execute(QStringLiteral("ALTER TABLE apuntes DROP COLUMN path"));
    }
    ASSERT_NE(startToMainWindow(), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    // Looking up the field must not throw once the start has run.
    EXPECT_NO_THROW(
        state.company->db().TableDefs(QStringLiteral("apuntes")).Fields(QStringLiteral("path")));
}

// What is made read-only, and the file or folder the warning must name.
struct ReadOnlyData {
    const char* name;
    const char* file; // "" for the data folder itself
};
void PrintTo(const ReadOnlyData& c, std::ostream* out) {
    *out << c.name;
}

// With an empty file entry, folder.file names the data folder itself, so the folder is what is
// made read-only.
const ReadOnlyData readOnlyData[] = {
    {"CompanyFile", "Dinerix.mdb"},
    {"SharedFile", "EMPRESAS.mdb"},
    {"DataFolder", ""},
};

class ReadOnly : public Startup, public ::testing::WithParamInterface<ReadOnlyData> {};

TEST_P(ReadOnly, StartsWithAWarningThatChangesCannotBeSaved) {
    // The test is skipped for other users, because a privileged user can write regardless of
    // permission bits.
    if (!test::RunsAsOrdinaryUser())
        return;
    const QString target = folder.file(QString::fromUtf8(GetParam().file));
    const QFile::Permissions was = QFile::permissions(target);
    // Execute permission is kept so that a read-only folder can still be entered.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner));
    // The old permissions are restored even when an assertion fails, so the fixture can still
    // clean up the folder.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(target, was); });
    EXPECT_TRUE(start());
    EXPECT_NE(mainWindow(), nullptr);
    ASSERT_EQ(messages.shown.size(), 1);
    const QString said = messages.last();
    // The warning must name the target by its absolute path, written with native separators.
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath())))
        << said.toStdString();
    EXPECT_TRUE(said.contains(u"solo lectura")) << said.toStdString();
    EXPECT_TRUE(said.contains(u"no se podrán guardar")) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Startup, ReadOnly, ::testing::ValuesIn(readOnlyData),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
