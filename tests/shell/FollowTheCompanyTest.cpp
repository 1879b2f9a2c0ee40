/*
 * Opens the concepts, entry and yearly statement windows on company 1, applies one of the Reopens
 * cases to the open Company, and checks that every window then shows the books now open and still
 * writes to that file. Books holds the values each window should show for a company, and each
 * Reopen names the Books expected after its run. The fixture keeps the other company's file from
 * makeTwoCompanies() to pass to run. A separate test checks that an entry being modified is
 * dropped, not written, when the other company's books take the file's place.
 */
#include "WindowFixture.h"

#include "data/Database.h"
#include "journal/ConceptsWindow.h"
#include "journal/EntryWindow.h"
#include "listings/YearlyStatementWindow.h"
#include "maintenance/Compaction.h"
#include "widgets/BoundTable.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Grid.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

// What one company's books hold, and what the windows show of them.
struct Books {
    int code;
    const char* conceptCode;
    const char* description; // of its newest entry
    const char* heading;     // of the amount column
    // Shown with the grid's number format, for example "10,00" with a decimal comma.
    const char* expenses;    // of 2004, in its working currency
};
const Books CompanyOne{1, "LUZ", "Luz de marzo", "Importe", "10,00"};
// Company 3 works in pesetas at 200 a euro.
const Books CompanyThree{3, "AGUA", "Agua de enero", "Pesetas", "4.000"};

// What happens to the open company while the windows are open, and whose books are open after.
struct Reopen {
    const char* name;
    // Receives the open Company and the other company's file path; cases that stay on company 1
    // ignore the path.
    std::function<void(books::Company&, const QString& otherFile)> run;
    // Points at the Books the windows must show once run has finished.
    const Books* after;
};
// Lets the test framework print a case by its name instead of its raw bytes.
void PrintTo(const Reopen& c, std::ostream* out) {
    *out << c.name;
}

const Reopen Reopens[] = {
    {"OntoAnotherCompany",
     [](books::Company& c, const QString& other) { c.reopen(other, 3, QStringLiteral("Tienda")); },
     &CompanyThree},
    {"OntoAnotherCompanyAndBack",
     [](books::Company& c, const QString& other) {
         // The path is saved before the first reopen so that company 1's file can be reopened
         // after it.
         const QString first = c.path();
         c.reopen(other, 3, QStringLiteral("Tienda"));
         c.reopen(first, 1, QStringLiteral("Casa"));
     },
     &CompanyOne},
    {"ClosedForWorkWithNoChange",
     [](books::Company& c, const QString&) {
         // The callback returns an empty string, and this case expects company 1's books
         // afterwards.
         c.closeForWork([](const QString&) { return QString(); });
     },
     &CompanyOne},
    {"Compacted",
     [](books::Company& c, const QString&) {
         // Something to drop, so that the compacted file takes the company file's place.
         c.db().Execute(QStringLiteral("CREATE TABLE relleno AS SELECT zeroblob(200000) AS b"));
         // The table is dropped again at once, leaving its space free inside the file.
         c.db().Execute(QStringLiteral("DROP TABLE relleno"));
         // The callback compacts the file into its own folder and hands back whatever
         // CompactCompanyFile returns.
         c.closeForWork([](const QString& file) {
             return maintenance::CompactCompanyFile(file, QFileInfo(file).absolutePath());
         });
     },
     &CompanyOne},
};

// The concepts, entry and yearly statement windows open on company 1 while its file is
// reopened.
class FollowTheCompany : public test::WindowFixture, public ::testing::WithParamInterface<Reopen> {
protected:
    // otherFile is const, so it can only be set in the member initialiser list.
    FollowTheCompany() : otherFile(makeTwoCompanies()) {}

    void openWindows() {
        concepts = workspace->open<journal::ConceptsWindow>(env);
        // Opened by name with a factory, because the window needs the JournalStatement layout; it
        // comes back as a plain ChildWindow.
        statement = workspace->open(listings::JournalStatement.name, [this] {
            return new listings::YearlyStatementWindow(env, listings::JournalStatement);
        });
        entries = workspace->open<journal::EntryWindow>(env);
        test::settle();
        ASSERT_TRUE(concepts && statement && entries);
        conceptGrid = concepts->findChild<widgets::BoundGrid*>(QStringLiteral("Conceptos"));
        entryGrid = entries->findChild<widgets::Grid*>(QStringLiteral("Grid1"));
        statementGrid = statement->findChild<widgets::Grid*>(QStringLiteral("Grid1"));
        // Fills the statement for 2004 so its rows hold figures before any reopen.
        fillStatement();
    }

    void fillStatement() {
        // Activated first so that typing and clicking go to the statement window.
        workspace->activate(statement);
        test::typeInto(statement->findChild<QLineEdit*>(QStringLiteral("Text1")),
                       QStringLiteral("2004"));
        test::click(statement->findChild<QPushButton*>(QStringLiteral("SSCommand3")));
    }

    QString storedDescription(const QString& code) {
        // Reads through state.company->db(), so it always queries the file open now, not a handle
        // kept from before the reopen.
        data::Recordset rs = state.company->db().OpenRecordset(
            QStringLiteral("SELECT Descripcion FROM Conceptos WHERE Codigo = ?"),
            data::RecordsetType::Dynaset, {code});
        // A missing concept reads as "<ninguno>", so a failed match prints a readable value.
        return rs.Eof() ? QStringLiteral("<ninguno>") : rs.Fields(0).Text();
    }
    qint64 journalCount() {
        return state.company->db()
            .OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM apuntes"))
            .Fields(0)
            .Integer();
    }

    const QString otherFile;
    journal::ConceptsWindow* concepts = nullptr;
    journal::EntryWindow* entries = nullptr;
    widgets::ChildWindow* statement = nullptr;
    widgets::BoundGrid* conceptGrid = nullptr;
    widgets::Grid* entryGrid = nullptr;
    widgets::Grid* statementGrid = nullptr;
};

TEST_P(FollowTheCompany, EachWindowShowsTheFilesBooksAndKeepsWorking) {
    openWindows();
    // Baseline on company 1 before the reopen: its newest entry heads the grid.
    ASSERT_EQ(entryGrid->textAt(1, 3), u"Luz de marzo");
    // Row 13 of the 2004 statement holds company 1's expenses, 10,00.
    ASSERT_EQ(statementGrid->textAt(13, 2), u"10,00");
    // Cleared so that only messages raised from the reopen onwards are checked.
    messages.clear();

    // Runs the case against the live company, then the windows must catch up on their own.
    GetParam().run(*state.company, otherFile);
    test::settle();
    const Books& books = *GetParam().after;
    ASSERT_EQ(state.company->code(), books.code);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();

    // What each window shows is the open file's.
    EXPECT_EQ(conceptGrid->model()->index(0, 0).data().toString(),
              QString::fromUtf8(books.conceptCode));
    EXPECT_EQ(entryGrid->textAt(1, 3), QString::fromUtf8(books.description));
    // Both the grid heading and Label3 follow the open company's currency: "Importe" or "Pesetas".
    EXPECT_EQ(entryGrid->textAt(0, 4), QString::fromUtf8(books.heading));
    EXPECT_EQ(entries->findChild<QLabel*>(QStringLiteral("Label3"))->text(),
              QString::fromUtf8(books.heading));
    EXPECT_EQ(statementGrid->textAt(13, 2), QString::fromUtf8(books.expenses));

    // A concept is edited in the open file.
    workspace->activate(concepts);
    // Edits the first concept's description in the grid; the check below reads it straight from
    // the file.
    test::typeCell(*conceptGrid, 0, 1, QStringLiteral("Cambiado"));
    EXPECT_EQ(storedDescription(QString::fromUtf8(books.conceptCode)), u"Cambiado");

    // An entry is added to the open file.
    workspace->activate(entries);
    test::settle();
    // Counted before adding, so exactly one new journal row is expected.
    const qint64 before = journalCount();
    test::click(entries->findChild<QPushButton*>(QStringLiteral("Añadir")));
    test::typeInto(entries->findChild<QLineEdit*>(QStringLiteral("Fecha")),
                   QStringLiteral("05/06/2004"));
    test::typeInto(
        entries->findChild<widgets::ConceptCombo*>(QStringLiteral("DBCombo1"))->lineEdit(),
        QString::fromUtf8(books.conceptCode));
    test::typeInto(entries->findChild<QLineEdit*>(QStringLiteral("Text4")), QStringLiteral("1"));
    test::click(entries->findChild<QPushButton*>(QStringLiteral("Acept")));
    EXPECT_EQ(journalCount(), before + 1);
    // The new entry lands in row 1 with number 2 and the edited description, which shows the grid
    // reads the same file the insert went to.
    EXPECT_EQ(entryGrid->textAt(1, 0), u"2");
    EXPECT_EQ(entryGrid->textAt(1, 3), u"Cambiado");

    // The statement fills from the open file.
    fillStatement();
    // The amount 1 prints as "1,00" on company 1 but as "1" in company 3's pesetas. Row 6 matches
    // the June date typed above.
    EXPECT_EQ(statementGrid->textAt(6, 2), books.code == 1 ? u"1,00" : u"1");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

// Names each instance after its case, for example OntoAnotherCompany.
INSTANTIATE_TEST_SUITE_P(Company, FollowTheCompany, ::testing::ValuesIn(Reopens),
                         [](const auto& info) { return std::string(info.param.name); });

// An entry being changed when another company's books take the file's place is dropped, never
// written into the other books under its number.
TEST_F(FollowTheCompany, AnEntryBeingChangedIsNotWrittenIntoAnotherCompanysBooks) {
    openWindows();
    workspace->activate(entries);
    test::settle();
    // Double-clicking row 1 puts the entry window into Modifying.
    test::doubleClickRow(*entryGrid, 1);
    ASSERT_EQ(entries->mode(), journal::EntryWindow::Mode::Modifying);
    // Reopens directly, outside the Reopens table, while the modification is still open.
    state.company->reopen(otherFile, 3, QStringLiteral("Tienda"));
    test::settle();
    // The window falls back to Browsing, and the grid shows company 3's newest entry and is
    // enabled again.
    EXPECT_EQ(entries->mode(), journal::EntryWindow::Mode::Browsing);
    EXPECT_EQ(entryGrid->textAt(1, 3), u"Agua de enero");
    EXPECT_TRUE(entryGrid->isEnabled());
}

} // namespace
