/*
 * Checks that periodic entries dated today or earlier are offered in the pending entries window
 * when the program starts and after switching to another company, but not while the program is
 * closing. The fixture adds a company 3 next to company 1. schedule() writes a periodic entry into
 * one company's file, with a date counted from today. offered() reads back what the pending window
 * lists, and chooseCompanyThree() steps the companies window onto code 3. Entries must be
 * scheduled before startToMainWindow(), because the offer is made as the program starts.
 */
#include "ShellFixture.h"
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "shell/MainWindow.h"
#include "widgets/Grid.h"

#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

// The payments due are offered when the program starts and when the company changes, by the
// pending entries window.
class DuePeriodicEntries : public test::ShellFixture {
protected:
    DuePeriodicEntries() {
        // Company 3 beside company 1, each with its own payments.
        const QString file = folder.file(data::CompanyFileName(3));
        // Company 3's file starts as a copy of the template, so schedule() can insert into its
        // perapun table.
        QFile::copy(folder.file(data::TemplateFile), file);
        auto shared = data::Database::OpenDatabase(folder.file(data::SharedFile));
        // Registering code 3 in the shared EMPRESAS table is what lets the companies window step
        // onto it.
        shared->Execute(QStringLiteral("INSERT INTO EMPRESAS VALUES (3, 'Tienda')"));
    }

    void schedule(const QString& file, qint64 number, int daysFromToday,
                  const QString& description) {
        auto company = data::Database::OpenDatabase(folder.file(file));
        // The three placeholders take number, date and description in that order; the other
        // columns are fixed. The date is today plus daysFromToday, so -1 gives yesterday and 1
        // gives tomorrow.
        company->Execute(QStringLiteral("INSERT INTO perapun VALUES (1, ?, ?, 'LUZ', ?, 1664, "
                                        "'G', 10)"),
                         {number, QDate::currentDate().addDays(daysFromToday), description});
    }

    // The descriptions listed by the open pending entries window; nothing when it is closed.
    std::optional<QStringList> offered() const {
        QWidget* pending = childWindow(QStringLiteral("Form_inser"));
        // Returns nothing both when the window was never built and when it exists but is hidden.
        if (!pending || !pending->isVisibleTo(mainWindow()))
            return std::nullopt;
        auto* grid = pending->findChild<widgets::Grid*>(QStringLiteral("Grid2"));
        QStringList descriptions;
        // Row 0 is skipped because it holds the headings; column 4 holds each entry's description.
        for (int r = 1; r < grid->Rows(); ++r)
            descriptions.append(grid->textAt(r, 4));
        return descriptions;
    }

    // Opens the companies window on company 3, ready to switch to it when it closes.
    QWidget* chooseCompanyThree() {
        menuAction(QStringLiteral("Mantenimiento Empresas"))->trigger();
        test::settle();
        QWidget* companies = childWindow(QStringLiteral("frmcarga"));
        EXPECT_NE(companies, nullptr);
        // Returns early after recording the failure, so the caller's ASSERT_NE stops the test.
        if (!companies)
            return nullptr;
        auto* code = companies->findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* next = companies->findChild<QPushButton*>(QStringLiteral("Siguiente"));
        // Clicks "Siguiente" at most five times until the code field shows 3. The bound keeps the
        // loop finite if 3 is never reached, and the EXPECT below then reports it.
        for (int i = 0; i < 5 && code->text() != u"3"; ++i)
            test::click(next);
        EXPECT_EQ(code->text(), u"3");
        return companies;
    }
};

TEST_F(DuePeriodicEntries, AreOfferedWhenTheProgramStarts) {
    schedule(data::CompanyOneFile, 1, -1, QStringLiteral("Ayer"));
    schedule(data::CompanyOneFile, 2, 0, QStringLiteral("Hoy"));
    // Due tomorrow, so it must be left out of the offer.
    schedule(data::CompanyOneFile, 3, 1, QStringLiteral("Mañana"));
    ASSERT_NE(startToMainWindow(), nullptr);
    // Entries due yesterday and today are offered, in that order; tomorrow's is not.
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("Ayer"), QStringLiteral("Hoy")}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(DuePeriodicEntries, NothingDueOpensNothing) {
    schedule(data::CompanyOneFile, 1, 1, QStringLiteral("Mañana"));
    ASSERT_NE(startToMainWindow(), nullptr);
    EXPECT_EQ(offered(), std::nullopt);
    // The pending window must not even be built when nothing is due.
    EXPECT_EQ(childWindow(QStringLiteral("Form_inser")), nullptr);
}

TEST_F(DuePeriodicEntries, AreOfferedForTheCompanyOpenedBySwitching) {
    schedule(data::CompanyFileName(3), 1, -10, QStringLiteral("De la tienda"));
    shell::MainWindow* main = startToMainWindow();
    ASSERT_NE(main, nullptr);
    // Company 1 has nothing due, so any offer seen later can only come from the switch to company
    // 3.
    ASSERT_EQ(offered(), std::nullopt);
    QWidget* companies = chooseCompanyThree();
    ASSERT_NE(companies, nullptr);
    // Leaving the companies window with "salir" is the step that switches to company 3.
    test::click(companies->findChild<QPushButton*>(QStringLiteral("salir")));
    test::settle();
    EXPECT_EQ(state.company->code(), 3);
    EXPECT_EQ(offered(), QStringList{QStringLiteral("De la tienda")});
}

TEST_F(DuePeriodicEntries, AreNotOfferedWhileTheProgramCloses) {
    schedule(data::CompanyFileName(3), 1, -10, QStringLiteral("De la tienda"));
    shell::MainWindow* main = startToMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(chooseCompanyThree(), nullptr);
    // Closing the program closes the companies window, which switches no company on the
    // program's way out.
    main->close();
    test::settle();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(mainWindow(), nullptr);
    // The company stays 1, so the switch was skipped and nothing was offered from company 3's
    // books.
    EXPECT_EQ(state.company->code(), 1);
    // Any message here would come from the switch being attempted on the way out.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

} // namespace
