#include "WindowFixture.h"

#include "listings/EntryListingWindow.h"
#include "listings/YearlyStatementWindow.h"
#include "report/PreviewWindow.h"
#include "report/PrintDialog.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::listings;
using test::settle;

namespace {

// Which of the two open windows writes the report, and how the user closes the window.
enum class From { Listing, Statement };
enum class Closing { Esc, Button, Frame };

struct Case {
    const char* name;
    From from;
    Closing closing;
};

// Closing the preview or the print dialog takes the user back where they came from, whatever
// other windows are open.
class ReportReturn : public test::WindowFixture {
protected:
    ReportReturn() {
        addEntry("apuntes", 1, QDate::currentDate(), "PAN", "Pan", 7, 0.04, "G");
        listing = workspace->open(JournalListing.name,
                                  [&] { return new EntryListingWindow(env, JournalListing); });
        statement = workspace->open(JournalStatement.name, [&] {
            return new YearlyStatementWindow(env, JournalStatement);
        });
        settle();
    }

    // The report written from the window as the user does it: the window is brought
    // forward and its button clicked.
    QWidget* writeFrom(From from) {
        QWidget* window = from == From::Listing ? static_cast<QWidget*>(listing) : statement;
        workspace->activate(window);
        settle();
        test::click(
            window->findChild<QPushButton*>(from == From::Listing ? "SSCommand1" : "SSCommand2"));
        settle();
        return window;
    }

    void close(QWidget* window, Closing closing, const char* button) {
        switch (closing) {
        case Closing::Esc:
            test::pressKey(window, Qt::Key_Escape);
            break;
        case Closing::Button:
            window->findChild<QAbstractButton*>(button)->click();
            break;
        case Closing::Frame:
            qobject_cast<QMdiSubWindow*>(window->parentWidget())->close();
            break;
        }
        settle();
    }

    QWidget* active() const {
        QMdiSubWindow* sub = area->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    report::PreviewWindow* preview() const { return workspace->find<report::PreviewWindow>(); }
    report::PrintDialog* printDialog() const { return workspace->find<report::PrintDialog>(); }

    widgets::ChildWindow* listing;
    widgets::ChildWindow* statement;
};

class ReportReturnTest : public ReportReturn, public ::testing::WithParamInterface<Case> {};

const Case Cases[] = {{"ListingByEsc", From::Listing, Closing::Esc},
                      {"ListingByButton", From::Listing, Closing::Button},
                      {"ListingByFrame", From::Listing, Closing::Frame},
                      {"StatementByEsc", From::Statement, Closing::Esc},
                      {"StatementByButton", From::Statement, Closing::Button},
                      {"StatementByFrame", From::Statement, Closing::Frame}};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

TEST_P(ReportReturnTest, ClosingThePreviewBringsBackTheReportsWindow) {
    QWidget* writer = writeFrom(GetParam().from);
    ASSERT_NE(preview(), nullptr);
    ASSERT_EQ(active(), static_cast<QWidget*>(preview()));

    close(preview(), GetParam().closing, "Cmd9");
    EXPECT_EQ(preview(), nullptr);
    EXPECT_EQ(active(), writer);
    EXPECT_EQ(workspace->openCount(), 2);
}

TEST_P(ReportReturnTest, PrintDialogClosesBackToPreviewThenReport) {
    QWidget* writer = writeFrom(GetParam().from);
    ASSERT_NE(preview(), nullptr);
    test::click(preview()->findChild<QToolButton*>("Cmd3"));
    ASSERT_NE(printDialog(), nullptr);
    ASSERT_EQ(active(), static_cast<QWidget*>(printDialog()));

    // The dialog was opened from the preview: the preview comes back.
    close(printDialog(), GetParam().closing, "Command2");
    EXPECT_EQ(printDialog(), nullptr);
    EXPECT_EQ(active(), static_cast<QWidget*>(preview()));

    // With the preview gone first, the dialog gives way to the report's window.
    test::click(preview()->findChild<QToolButton*>("Cmd3"));
    ASSERT_NE(printDialog(), nullptr);
    preview()->unload();
    settle();
    EXPECT_EQ(active(), writer);
    workspace->activate(printDialog());
    settle();
    close(printDialog(), GetParam().closing, "Command2");
    EXPECT_EQ(printDialog(), nullptr);
    EXPECT_EQ(active(), writer);
}

INSTANTIATE_TEST_SUITE_P(Closing, ReportReturnTest, ::testing::ValuesIn(Cases), CaseName);

TEST_F(ReportReturn, ANewReportClosesThePreviewWithoutSwitchingWindows) {
    writeFrom(From::Listing);
    ASSERT_NE(preview(), nullptr);
    // The statement writes its own report: the listing's preview goes, the new one shows.
    QWidget* writer = writeFrom(From::Statement);
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->pageCount(), 1);
    EXPECT_EQ(active(), static_cast<QWidget*>(preview()));
    // Closing the listing empties the spool and closes the preview; the statement stays.
    listing->unload();
    settle();
    EXPECT_EQ(preview(), nullptr);
    EXPECT_EQ(active(), writer);
}

TEST_F(ReportReturn, ClosingEveryWindowAtOnceLeavesNoneOpen) {
    // The statement goes before its preview: there is nothing to go back to.
    writeFrom(From::Statement);
    ASSERT_NE(preview(), nullptr);
    area->closeAllSubWindows();
    settle();
    EXPECT_EQ(workspace->openCount(), 0);
    EXPECT_EQ(active(), nullptr);
}

} // namespace
