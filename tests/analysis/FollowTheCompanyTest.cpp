#include "WindowFixture.h"

#include "analysis/ConceptEntriesWindow.h"
#include "analysis/ConceptSummaryWindow.h"
#include "data/Database.h"
#include "journal/EntrySearchWindow.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <gtest/gtest.h>

using namespace hacendo;
using test::typeInto;

namespace {

// What happens to the open company while the windows show its figures, and what they show
// afterwards.
struct Change {
    const char* name;
    std::function<void(books::Company&, const QString& otherFile)> run;
    const char* firstConcept; // the first concept of the summary
    const char* expense;      // the summary's total expense
    const char* listed;       // the amount of the first entry of concept LUZ; "" for none
    const char* found;        // the description the search for "de" finds first
    const char* foundAmount;  // its amount
    const char* heading;      // of the amount columns
};
void PrintTo(const Change& c, std::ostream* out) {
    *out << c.name;
}

// Company 1 works in euros; company 3 in pesetas at 200 a euro, with other concepts.
const Change Changes[] = {
    {"AnotherCompany",
     [](books::Company& c, const QString& other) { c.reopen(other, 3, QStringLiteral("Tienda")); },
     "AGUA", "4.000", "", "Agua de enero", "4.000", "Pesetas"},
    {"SameFileAfterWorkOnIt",
     [](books::Company& c, const QString&) {
         c.closeForWork([](const QString&) { return QString(); });
     },
     "LUZ", "10,00", "10,00", "Luz de marzo", "10,00", "Importe"},
    {"CurrencyToPesetas",
     [](books::Company& c, const QString&) {
         c.setCurrency({QStringLiteral("P"), c.currency().EuroRate});
     },
     "LUZ", "1.664", "1.664", "Luz de marzo", "1.664", "Pesetas"},
};

// The summary by concepts, the entries by concept and the entry search, each with figures on
// show, while the company's file is reopened or its currency changes.
class FollowTheCompany : public test::WindowFixture, public ::testing::WithParamInterface<Change> {
protected:
    FollowTheCompany() : otherFile(makeTwoCompanies()) {}

    void showFigures() {
        summary = workspace->open<analysis::ConceptSummaryWindow>(env);
        entries = workspace->open<analysis::ConceptEntriesWindow>(env);
        search = workspace->open<journal::EntrySearchWindow>(env);
        test::settle();
        ASSERT_TRUE(summary && entries && search);

        workspace->activate(summary);
        typeInto(summary->findChild<QLineEdit*>(QStringLiteral("fechaini")),
                 QStringLiteral("01/01/2004"));
        typeInto(summary->findChild<QLineEdit*>(QStringLiteral("fechafin")),
                 QStringLiteral("31/12/2004"));
        test::click(summary->findChild<QPushButton*>(QStringLiteral("SSCommand1")));

        workspace->activate(entries);
        typeInto(entries->findChild<widgets::ConceptCombo*>(QStringLiteral("DBCombo1"))->lineEdit(),
                 QStringLiteral("LUZ"));
        typeInto(entries->findChild<QLineEdit*>(QStringLiteral("fechaini")),
                 QStringLiteral("01/01/2004"));
        typeInto(entries->findChild<QLineEdit*>(QStringLiteral("fechafin")),
                 QStringLiteral("31/12/2004"));
        test::click(entries->findChild<QPushButton*>(QStringLiteral("SSCommand1")));

        workspace->activate(search);
        typeInto(search->findChild<QLineEdit*>(QStringLiteral("Text1")), QStringLiteral("de"));
        test::click(search->findChild<QPushButton*>(QStringLiteral("Buscar")));
        test::clickRow(*grid(search), 1);
    }

    static widgets::Grid* grid(QWidget* window) {
        return window->findChild<widgets::Grid*>(QStringLiteral("Grid1"));
    }
    static QString text(QWidget* window, const char* name) {
        return window->findChild<QLineEdit*>(QLatin1String(name))->text();
    }

    const QString otherFile;
    widgets::ChildWindow* summary = nullptr;
    widgets::ChildWindow* entries = nullptr;
    journal::EntrySearchWindow* search = nullptr;
};

TEST_P(FollowTheCompany, TheFiguresOnShowAreTheOpenFilesInItsCurrency) {
    showFigures();
    ASSERT_EQ(grid(summary)->textAt(1, 0), u"LUZ");
    ASSERT_EQ(grid(entries)->textAt(1, 4), u"10,00");
    ASSERT_EQ(text(search, "Text3"), u"Luz de marzo");
    messages.clear();

    GetParam().run(*state.company, otherFile);
    test::settle();
    const Change& c = GetParam();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();

    EXPECT_EQ(grid(summary)->textAt(1, 0), QString::fromUtf8(c.firstConcept));
    EXPECT_EQ(text(summary, "Text2"), QString::fromUtf8(c.expense));

    EXPECT_EQ(grid(entries)->textAt(1, 4), QString::fromUtf8(c.listed));
    EXPECT_EQ(grid(entries)->textAt(0, 4), QString::fromUtf8(c.heading));
    EXPECT_EQ(text(entries, "Text2"), QString::fromUtf8(*c.listed ? c.listed : "0"));

    // The search is run again on what the file now holds; the entry that was on show is put
    // away, and its picture buttons with it.
    EXPECT_EQ(grid(search)->textAt(1, 3), QString::fromUtf8(c.found));
    EXPECT_EQ(grid(search)->textAt(1, 4), QString::fromUtf8(c.foundAmount));
    EXPECT_EQ(grid(search)->textAt(0, 4), QString::fromUtf8(c.heading));
    EXPECT_EQ(search->findChild<QLabel*>(QStringLiteral("Label3"))->text(),
              QString::fromUtf8(c.heading));
    EXPECT_EQ(text(search, "Text3"), QString());
    EXPECT_FALSE(search->findChild<QPushButton*>(QStringLiteral("zoom"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Company, FollowTheCompany, ::testing::ValuesIn(Changes),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows that were never asked for figures stay empty and quiet.
TEST_F(FollowTheCompany, WindowsNotYetAskedStayEmpty) {
    summary = workspace->open<analysis::ConceptSummaryWindow>(env);
    entries = workspace->open<analysis::ConceptEntriesWindow>(env);
    search = workspace->open<journal::EntrySearchWindow>(env);
    test::settle();
    state.company->reopen(otherFile, 3, QStringLiteral("Tienda"));
    test::settle();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(grid(summary)->textAt(1, 0), QString());
    EXPECT_EQ(grid(entries)->textAt(1, 0), QString());
    EXPECT_EQ(grid(entries)->textAt(0, 4), u"Pesetas");
    EXPECT_EQ(grid(search)->textAt(1, 0), QString());
    EXPECT_EQ(grid(search)->textAt(0, 4), u"Pesetas");
    // The concept list offers the codes of the file now open.
    auto* combo = entries->findChild<widgets::ConceptCombo*>(QStringLiteral("DBCombo1"));
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), u"AGUA");
}

} // namespace
