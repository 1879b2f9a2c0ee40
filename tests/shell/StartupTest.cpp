#include "ShellFixture.h"
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "shell/MDIForm1.h"
#include "shell/principal.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

class Startup : public test::ShellFixture {};

bool hasTable(data::Database& db, const QString& name) {
    for (const data::TableDef& def : db.TableDefs()) {
        if (def.Name() == name)
            return true;
    }
    return false;
}

TEST_F(Startup, AFirstStartWritesTheFilesAndReachesTheMainWindow) {
    const QString home = folder.file(QStringLiteral("nueva"));
    ASSERT_TRUE(start(home));
    shell::MDIForm1* main = mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(splash(), nullptr);
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 1");
    EXPECT_TRUE(main->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();

    EXPECT_EQ(QDir::current(), QDir(home));
    EXPECT_EQ(state.ProgramDir, QDir(home).absolutePath());
    EXPECT_EQ(state.CompanyDbPath, QDir(home).filePath(data::CompanyOneFile));
    EXPECT_EQ(state.CurrentCompanyCode, 1);
    EXPECT_EQ(state.CurrentCompanyName, u"Mi Casa");
    EXPECT_EQ(state.currency.WorkingCurrency, u"E");
    EXPECT_EQ(state.currency.EuroRate, 166.386);
    EXPECT_TRUE(hasTable(*state.SharedDb, QStringLiteral("usuarios")));
}

TEST_F(Startup, ReadsTheCompanysConfigurationAndTheFirstCompanysName) {
    setConfig(QStringLiteral("P"), 170.5, folder.file(data::CompanyOneFile));
    {
        auto shared = data::Database::OpenDatabase(folder.file(data::SharedFile));
        shared->Execute(QStringLiteral("UPDATE EMPRESAS SET nombre = 'Familia' WHERE codigo = 1"));
        EXPECT_FALSE(hasTable(*shared, QStringLiteral("usuarios")));
    }
    ASSERT_NE(startToMainWindow(), nullptr);
    EXPECT_EQ(state.currency.WorkingCurrency, u"P");
    EXPECT_EQ(state.currency.EuroRate, 170.5);
    EXPECT_EQ(state.CurrentCompanyName, u"Familia");
    EXPECT_TRUE(hasTable(*state.SharedDb, QStringLiteral("usuarios")));
}

TEST_F(Startup, AFolderWithAMissingFileSaysWhichAndStartsNothing) {
    QFile::remove(folder.file(data::SharedFile));
    EXPECT_FALSE(start());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(data::SharedFile));
    EXPECT_TRUE(messages.last().contains(u"Hacendo no puede empezar"));
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(splash(), nullptr);
    EXPECT_FALSE(QFile::exists(folder.file(data::SharedFile)));
    EXPECT_EQ(state.CompanyDb, nullptr);
}

TEST_F(Startup, AFileThatIsNotADatabaseIsNamedInAClearMessage) {
    for (const QString& name : {data::CompanyOneFile, data::SharedFile}) {
        test::TempFolder other;
        QFile file(other.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("esto no es una base de datos, es una lista de la compra\n");
        file.close();
        messages.clear();
        EXPECT_FALSE(start(other.path())) << name.toStdString();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.last().contains(name)) << messages.last().toStdString();
        EXPECT_EQ(mainWindow(), nullptr);
        EXPECT_EQ(splash(), nullptr);
    }
}

TEST_F(Startup, PeriodicEntriesAreDueUpToToday) {
    shell::MDIForm1* main = startToMainWindow();
    ASSERT_NE(main, nullptr);
    const struct {
        int daysFromToday;
        bool due;
    } cases[] = {{-30, true}, {0, true}, {1, false}};
    for (const auto& c : cases) {
        state.CompanyDb->Execute(QStringLiteral("DELETE FROM perapun"));
        state.CompanyDb->Execute(
            QStringLiteral("INSERT INTO perapun VALUES (1, 1, ?, 'LUZ', 'Recibo', 30, 'G', 30)"),
            {QDate::currentDate().addDays(c.daysFromToday)});
        EXPECT_EQ(principal::ShowDuePeriodicEntries(main->env()), c.due) << c.daysFromToday;
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace
