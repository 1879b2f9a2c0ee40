/*
 * Drives the configuration window of the running program: the currency choice, the euro rate and
 * the folder for automatic copies. The Config fixture opens the window through its menu entry and
 * finds its controls by object name. storedConfig() reads CONFIG from the open company's database,
 * so each test can compare what was stored with what the window and the company's currency show.
 * Every test calls start() before open(), and a test that starts several times deletes the main
 * window between starts.
 */
#include "ShellFixture.h"
#include "SystemLocale.h"
#include "WindowFixture.h"

#include "data/BackupStore.h"
#include "data/DataFolder.h"
#include "data/Money.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/AutomaticBackups.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

class Config : public test::ShellFixture {
protected:
    // Relies on start() having run, since mainWindow() is checked at once.
    void open() {
        main = mainWindow();
        ASSERT_NE(main, nullptr);
        menuAction(QStringLiteral("Configuración"))->trigger();
        test::settle();
        window = childWindow(QStringLiteral("config"));
        ASSERT_NE(window, nullptr);
        pesetas = window->findChild<QRadioButton*>(QStringLiteral("Option1"));
        euros = window->findChild<QRadioButton*>(QStringLiteral("Option2"));
        rate = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
        save = window->findChild<QPushButton*>(QStringLiteral("SSCommand1"));
        exit = window->findChild<QPushButton*>(QStringLiteral("SSCommand2"));
    }
    // Field 0 is the currency letter and field 1 the rate, both from the first CONFIG row.
    std::pair<QString, double> storedConfig() const {
        data::Recordset rs = state.company->db().OpenRecordset(QStringLiteral("CONFIG"));
        return {rs.Fields(0).Text(), rs.Fields(1).Number()};
    }

    shell::MainWindow* main = nullptr;
    QWidget* window = nullptr;
    QRadioButton* pesetas = nullptr;
    QRadioButton* euros = nullptr;
    QLineEdit* rate = nullptr;
    QPushButton* save = nullptr;
    QPushButton* exit = nullptr;
};

// Only E checks the euros option; any other letter, even X, checks pesetas. The rate shows with a
// comma as its decimal separator.
TEST_F(Config, OpensOnTheStoredCurrencyAndRate) {
    const struct {
        const char* letter;
        bool euros;
    } cases[] = {{"E", true}, {"P", false}, {"X", false}};
    for (const auto& c : cases) {
        setConfig(QString::fromLatin1(c.letter), 166.386, folder.file(data::CompanyOneFile));
        ASSERT_TRUE(start());
        open();
        EXPECT_EQ(euros->isChecked(), c.euros) << c.letter;
        EXPECT_EQ(pesetas->isChecked(), !c.euros) << c.letter;
        EXPECT_EQ(rate->text(), u"166,386");
        // Deleting the main window lets each case start afresh with its own config.
        delete main;
        test::settle();
    }
}

// Saving stores the config and switches the open company's currency at once, so 1500 loses its
// decimals in pesetas, and the window stays open.
TEST_F(Config, SavingAppliesTheCurrencyAtOnce) {
    ASSERT_TRUE(start());
    open();
    // Euros show two decimals and a dot between thousands.
    EXPECT_EQ(money::FormatAmount(1500, state.company->currency()), u"1.500,00");
    test::click(pesetas);
    test::typeInto(rate, QStringLiteral("170,5"));
    test::click(save);
    EXPECT_EQ(storedConfig(), (std::pair<QString, double>{QStringLiteral("P"), 170.5}));
    EXPECT_EQ(state.company->currency().WorkingCurrency, u"P");
    EXPECT_EQ(state.company->currency().EuroRate, 170.5);
    EXPECT_EQ(money::FormatAmount(1500, state.company->currency()), u"1.500");
    EXPECT_EQ(money::AmountHeading(state.company->currency()), u"Pesetas");
    EXPECT_NE(childWindow(QStringLiteral("config")), nullptr); // stays open

    test::click(euros);
    test::click(save);
    EXPECT_EQ(storedConfig().first, u"E");
    EXPECT_EQ(state.company->currency().WorkingCurrency, u"E");
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A rate that is not a number becomes 0 in the field and focus returns to it. Nothing is saved and
// no message is shown.
TEST_F(Config, AnInvalidRateBecomesZeroAndNothingIsSaved) {
    ASSERT_TRUE(start());
    open();
    test::click(pesetas);
    test::typeInto(rate, QStringLiteral("cien"));
    test::click(save);
    EXPECT_EQ(rate->text(), u"0");
    EXPECT_EQ(QApplication::focusWidget(), rate);
    EXPECT_TRUE(pesetas->isChecked());
    EXPECT_EQ(storedConfig(), (std::pair<QString, double>{QStringLiteral("E"), 166.386}));
    EXPECT_EQ(state.company->currency().WorkingCurrency, u"E");
    EXPECT_EQ(state.company->currency().EuroRate, 166.386);
    EXPECT_TRUE(messages.shown.isEmpty());

    // Exit leaves without saving.
    test::click(exit);
    EXPECT_TRUE(main->area()->subWindowList().isEmpty());
    EXPECT_EQ(storedConfig().first, u"E");
}

// A rate that cannot convert amounts is refused with a message, and nothing is stored.
TEST_F(Config, ARateOfZeroOrBelowIsRefusedAndNothingIsStored) {
    ASSERT_TRUE(start());
    open();
    // Zero written plainly, zero with decimals, and a negative rate.
    for (const char* typed : {"0", "0,000", "-166,386"}) {
        SCOPED_TRACE(typed);
        // Cleared each round, so the single message belongs to this typed value.
        messages.clear();
        test::click(pesetas);
        test::typeInto(rate, QString::fromUtf8(typed));
        test::click(save);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.last().contains(u"mayor que 0")) << messages.last().toStdString();
        EXPECT_EQ(storedConfig(), (std::pair<QString, double>{QStringLiteral("E"), 166.386}));
        EXPECT_EQ(state.company->currency().WorkingCurrency, u"E");
        EXPECT_EQ(state.company->currency().EuroRate, 166.386);
        EXPECT_NE(childWindow(QStringLiteral("config")), nullptr);
    }
}

// A stored rate that cannot convert amounts is reported at the start, naming the file.
TEST_F(Config, AStoredRateOfZeroIsReportedAtTheStart) {
    // A stored rate of zero does not stop the start; the main window opens with one message naming
    // company 1's file and the Configuración window.
    setConfig(QStringLiteral("E"), 0, folder.file(data::CompanyOneFile));
    ASSERT_TRUE(start());
    EXPECT_NE(mainWindow(), nullptr);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(data::CompanyOneFile)) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(u"Configuración")) << messages.last().toStdString();
}

} // namespace

namespace {

class ConfigOnSystem : public Config, public ::testing::WithParamInterface<test::SystemLanguage> {};

// The rate shows and is read back with the system's separator, whatever the C library's
// locale; the keypad's decimal key types that separator, so 166.386 typed on the keypad of a
// Spanish system is no rate of 166386.
TEST_P(ConfigOnSystem, TheRateKeepsItsDecimals) {
    const test::SystemLanguage& system = GetParam();
    test::UnderSystemLanguage under(system);
    ASSERT_TRUE(start());
    open();
    EXPECT_EQ(rate->text(), test::AsWrittenOn(system, QStringLiteral("166,386")));
    test::typeInto(rate, QStringLiteral("170"));
    // The keypad's decimal key is sent as the period key; the field must turn it into the system's
    // own separator.
    QTest::keyClick(rate, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(rate, QStringLiteral("25"));
    EXPECT_EQ(rate->text(), test::AsWrittenOn(system, QStringLiteral("170,25")));
    test::click(save);
    // Reading back 170.25 as a number shows that the separator was understood.
    EXPECT_EQ(storedConfig().second, 170.25);
    EXPECT_EQ(state.company->currency().EuroRate, 170.25);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// One instance for each entry of test::SystemLanguages, named by test::NameOfSystem().
INSTANTIATE_TEST_SUITE_P(Systems, ConfigOnSystem, ::testing::ValuesIn(test::SystemLanguages),
                         test::NameOfSystem());

} // namespace

namespace {

// The window shows the default copias folder until another is stored. A relative path, or the data
// folder itself, is refused with a message; a folder picked through ElegirCopias is stored and
// becomes the folder for automatic copies.
TEST_F(Config, TheFolderOfTheAutomaticCopiesIsChosenAndStored) {
    ASSERT_TRUE(start());
    // The start made the day's copy in the default folder.
    EXPECT_EQ(maintenance::AutomaticCopies(folder.file(QStringLiteral("copias"))).size(), 1);
    open();
    auto* copies = window->findChild<QLineEdit*>(QStringLiteral("CarpetaCopias"));
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->text(), folder.file(QStringLiteral("copias")));

    // A relative folder, or the data folder itself, is refused and nothing is stored.
    for (const QString& bad : {QStringLiteral("copias2"), folder.path()}) {
        messages.clear();
        test::typeInto(copies, bad);
        test::click(save);
        ASSERT_EQ(messages.shown.size(), 1) << bad.toStdString();
        EXPECT_TRUE(messages.last().contains(u"ruta completa")) << bad.toStdString();
        // An empty stored folder means none has been stored yet.
        EXPECT_EQ(data::LoadBackupFolder(state.company->db()), QString());
    }

    const QTemporaryDir elsewhere;
    messages.clear();
    // Queues the folder the fixture hands back when ElegirCopias asks for one.
    messages.fileNames.enqueue(elsewhere.path());
    test::click(window->findChild<QPushButton*>(QStringLiteral("ElegirCopias")));
    EXPECT_EQ(copies->text(), elsewhere.path());
    test::click(save);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(data::LoadBackupFolder(state.company->db()), elsewhere.path());
    // The stored folder now decides where automatic copies go.
    EXPECT_EQ(maintenance::AutomaticBackupFolder(state), elsewhere.path());
}

} // namespace
