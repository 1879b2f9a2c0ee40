/*
 * Tests the search for entries by a piece of their description, both through books::SearchEntries
 * on the Journal (apuntes) and History (hisapun) tables and through EntrySearchWindow. The fixture
 * inserts rows with a fixed date, concept, amounts and kind, and can save a small green PNG to
 * stand as an entry's document. In the window, search chooses the book's option, types the piece
 * and clicks "Buscar", and the grid is read back from row 1, since row 0 holds the headings. The
 * cases cover folding letter case and accents, matching SQL wildcard and quote characters
 * literally, reading a long result while rows change underneath, and building the search index
 * with progress in the status line. The rest cover showing, zooming and printing an entry's
 * document.
 */
#include "PinnedSettings.h"
#include "WindowFixture.h"

#include "books/AppState.h"
#include "books/Entries.h"
#include "books/EntryQueries.h"
#include "data/Database.h"
#include "documents/PictureBox.h"
#include "documents/ZoomWindow.h"
#include "journal/EntrySearchWindow.h"
#include "report/Printer.h"
#include "widgets/Grid.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>

using namespace hacendo;
using namespace hacendo::journal;
using books::Book;
using test::typeInto;

namespace {

class EntrySearchTest : public test::WindowFixture {
protected:
    // An entry with a document path, straight into a table.
    void put(const char* table, qint64 number, const QString& description,
             const QString& path = QString(), const char* kind = "G") {
        // The columns take the number, the date 5 March 2004, concept LUZ, the description, 1664
        // (shown as "1.664" in pesetas), 10 (shown as "10,00" as Importe), the kind and the
        // document path. Kind "G" is shown as GASTO and "I" as INGRESO.
        state.company->db().Execute(
            QStringLiteral("INSERT INTO %1 VALUES (?, ?, 'LUZ', ?, 1664, "
                           "10, ?, ?)")
                .arg(QLatin1String(table)),
            {number, QDate(2004, 3, 5), description, QLatin1String(kind), path});
    }
    QString picture(const QString& name) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = folder.file(name);
        // A failed save is reported, but the path is still returned, so the test goes on and fails
        // later where the picture is checked.
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Each entry found becomes "number description", in the order SearchEntries returns them.
    QStringList found(Book book, const QString& piece) {
        QStringList descriptions;
        for (const books::Entry& e : books::SearchEntries(state.company->db(), book, piece))
            descriptions.append(QString::number(e.number) + u' ' + e.description);
        return descriptions;
    }

    // Must be called before search, column or shownEntry, because those helpers use the widget
    // pointers stored here.
    EntrySearchWindow* openWindow() {
        window = workspace->open<EntrySearchWindow>(env);
        text1 = child<QLineEdit>("Text1");
        grid = child<widgets::Grid>("Grid1");
        image = child<documents::PictureBox>("Image1");
        return window;
    }
    // The option is clicked before typing. Option3 is the Journal and Option4 the History, as the
    // tests on searchedBook show.
    void search(const QString& text, const char* option = "Option3") {
        test::click(child<QRadioButton>(QString::fromLatin1(option)));
        typeInto(text1, text);
        test::click(child<QPushButton>("Buscar"));
    }
    // Starts at row 1 because row 0 is the heading row.
    QStringList column(int col) const {
        QStringList cells;
        for (int row = 1; row < grid->Rows(); ++row)
            cells.append(grid->textAt(row, col));
        return cells;
    }
    // The fields come in this order: date, concept, description, amount and kind.
    QStringList shownEntry() const {
        QStringList fields;
        for (const char* name : {"Fecha", "concepto", "Text3", "Text4", "Text2"})
            fields.append(child<QLineEdit>(QString::fromLatin1(name))->text());
        return fields;
    }
    QPushButton* button(const char* name) const {
        return child<QPushButton>(QString::fromLatin1(name));
    }

    EntrySearchWindow* window = nullptr;
    QLineEdit* text1 = nullptr;
    widgets::Grid* grid = nullptr;
    documents::PictureBox* image = nullptr;
};

TEST_F(EntrySearchTest, APieceFindsItInAnyLetterCaseByEntryNumber) {
    put("apuntes", 9, "pago de luz");
    put("apuntes", 3, "LUZ ENERO");
    put("apuntes", 5, "Agua");
    put("hisapun", 1, "Luz antigua");
    // Entry 3 comes before entry 9 although it was inserted after it, so results are ordered by
    // number. The History table's entries do not appear in Journal searches.
    EXPECT_EQ(found(Book::Journal, "luz"), QStringList({"3 LUZ ENERO", "9 pago de luz"}));
    EXPECT_EQ(found(Book::History, "luz"), QStringList({"1 Luz antigua"}));
    EXPECT_EQ(found(Book::Journal, "LUZ E"), QStringList({"3 LUZ ENERO"}));
    EXPECT_EQ(found(Book::Journal, "gas"), QStringList());
}

// A person types without accents or capitals and still finds what was written with them,
// in the window as in the books; ñ stays a letter of its own.
TEST_F(EntrySearchTest, ThePieceFindsTheDescriptionWhateverItsAccentsAndCase) {
    put("apuntes", 1, "Nómina de enero");
    put("apuntes", 2, "CAMIÓN DE MUDANZA");
    put("apuntes", 3, "Cuota del año");
    put("apuntes", 4, "Ano y mes");
    EXPECT_EQ(found(Book::Journal, "nomina"), QStringList({"1 Nómina de enero"}));
    EXPECT_EQ(found(Book::Journal, "camion"), QStringList({"2 CAMIÓN DE MUDANZA"}));
    EXPECT_EQ(found(Book::Journal, "CAMIÓN"), QStringList({"2 CAMIÓN DE MUDANZA"}));
    // "año" finds only "Cuota del año" and not "Ano y mes", so ñ is not folded to n.
    EXPECT_EQ(found(Book::Journal, "año"), QStringList({"3 Cuota del año"}));

    ASSERT_NE(openWindow(), nullptr);
    search(QStringLiteral("nomina"));
    EXPECT_EQ(column(3), QStringList{"Nómina de enero"});
    search(QStringLiteral("camion"));
    EXPECT_EQ(column(3), QStringList{"CAMIÓN DE MUDANZA"});
    EXPECT_TRUE(messages.shown.isEmpty());
}

struct LiteralCase {
    const char* name;
    const char16_t* piece;
    QStringList found;
};

void PrintTo(const LiteralCase& c, std::ostream* os) {
    *os << c.name;
}

class EntrySearchLiterally : public EntrySearchTest,
                             public ::testing::WithParamInterface<LiteralCase> {};

// Characters that are wildcards or quotes in one SQL dialect or another are looked for as
// the characters they are, and never change what the statement does.
TEST_P(EntrySearchLiterally, FindsOnlyWhatHoldsTheCharacters) {
    // Most descriptions with a special character have a near neighbour without it, such as "Rebaja
    // 500" next to "Rebaja 50%". The neighbour would match too if the character acted as a
    // wildcard.
    const char16_t* descriptions[] = {
        u"Rebaja 50%",  u"Rebaja 500",  u"Pub O'Brien",  u"Pub OBrien",    u"precio*2",
        u"precio 2",    u"cuenta_1",    u"cuenta 1",     u"[nota] agua",   u"¿seguro?",
        u"Factura #12", u"Factura 712", u"x' OR '1'='1", u"PENSIÓN ENERO", u"pensión febrero"};
    qint64 n = 0;
    state.company->db().BeginTrans();
    for (const char16_t* d : descriptions)
        put("apuntes", ++n, QString::fromUtf16(d));
    // One transaction around the inserts.
    state.company->db().CommitTrans();
    QStringList expected;
    for (const QString& d : GetParam().found)
        expected.append(d);
    QStringList got;
    for (const books::Entry& e : books::SearchEntries(state.company->db(), Book::Journal,
                                                      QString::fromUtf16(GetParam().piece)))
        got.append(e.description);
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, EntrySearchLiterally,
    ::testing::Values(LiteralCase{"Percent", u"50%", {"Rebaja 50%"}},
                      LiteralCase{"Quote", u"o'brien", {"Pub O'Brien"}},
                      LiteralCase{"Star", u"o*2", {"precio*2"}},
                      LiteralCase{"Underscore", u"a_1", {"cuenta_1"}},
                      LiteralCase{"Bracket", u"[nota]", {"[nota] agua"}},
                      LiteralCase{"QuestionMark", u"o?", {"¿seguro?"}},
                      LiteralCase{"Hash", u"#1", {"Factura #12"}},
                      LiteralCase{"QuotesThatWouldEndTheText", u"' OR '1'='1", {"x' OR '1'='1"}},
                      LiteralCase{
                          "AccentedCapitals", u"pensión", {"PENSIÓN ENERO", "pensión febrero"}}),
    test::NameOfCase());

TEST_F(EntrySearchTest, TheGridListsWhatWasFoundAndAClickShowsTheEntry) {
    const QString recibo = picture("recibo.png");
    put("apuntes", 3, "LUZ ENERO", recibo, "I");
    put("apuntes", 9, "pago de luz");
    openWindow();
    EXPECT_EQ(child<QLabel>("Label3")->text(), "Importe");
    EXPECT_TRUE(child<QRadioButton>("Option3")->isChecked());
    EXPECT_FALSE(button("zoom")->isEnabled());
    EXPECT_FALSE(button("Imprimir")->isEnabled());
    // Before any search the grid holds the heading row and one empty row.
    EXPECT_EQ(grid->Rows(), 2);

    // "pago de luz" has no space after luz, so it is found only if the spaces around the piece are
    // dropped before searching.
    search("  luz ");
    EXPECT_EQ(column(0), QStringList({"3", "9"}));
    // The grid shows dates with slashes, while the entry's date field uses dashes, as checked
    // below.
    EXPECT_EQ(column(1), QStringList({"05/03/2004", "05/03/2004"}));
    EXPECT_EQ(column(2), QStringList({"LUZ", "LUZ"}));
    EXPECT_EQ(column(3), QStringList({"LUZ ENERO", "pago de luz"}));
    EXPECT_EQ(column(4), QStringList({"10,00", "10,00"}));
    EXPECT_EQ(column(5), QStringList({"I", "G"}));
    EXPECT_EQ(grid->textAt(0, 4), "Importe");

    test::clickRow(*grid, 1);
    // Selecting an entry with a saved document fills the fields, loads the picture, enables zoom
    // and moves focus to it.
    EXPECT_EQ(shownEntry(), QStringList({"05-03-2004", "LUZ", "LUZ ENERO", "10,00", "INGRESO"}));
    EXPECT_FALSE(image->isEmpty());
    EXPECT_EQ(window->documentPath(), recibo);
    EXPECT_TRUE(button("zoom")->isEnabled());
    EXPECT_TRUE(button("zoom")->hasFocus());

    test::clickRow(*grid, 2);
    EXPECT_EQ(shownEntry(), QStringList({"05-03-2004", "LUZ", "pago de luz", "10,00", "GASTO"}));
    EXPECT_TRUE(image->isEmpty());
    EXPECT_EQ(window->documentPath(), QString());
    EXPECT_TRUE(messages.shown.isEmpty());

    // A new search empties the entry's fields and its picture.
    test::clickRow(*grid, 1);
    // Row 1 is selected first, so the empty fields prove the new search cleared a shown entry.
    search("enero");
    EXPECT_EQ(shownEntry(), QStringList({"", "", "", "", ""}));
    EXPECT_TRUE(image->isEmpty());
    EXPECT_FALSE(button("zoom")->isEnabled());
}

TEST_F(EntrySearchTest, ALongListIsReadAsItIsShownAndOnlyWithRowsThatHoldThePiece) {
    // 2,000 entries found among 3,000: far more rows than the window keeps written out.
    data::Database& db = state.company->db();
    db.BeginTrans();
    QStringList numbers;
    for (qint64 n = 1; n <= 3000; ++n) {
        // Every number not a multiple of 3 gets "Luz", so 2000 of the 3000 entries match, and the
        // grid has 2001 rows with the headings.
        const bool luz = n % 3 != 0;
        put("apuntes", n, (luz ? QStringLiteral("Luz %1") : QStringLiteral("Gas %1")).arg(n));
        if (luz)
            numbers.append(QString::number(n));
    }
    db.CommitTrans();
    openWindow();
    search("luz");
    ASSERT_EQ(grid->Rows(), 2001);
    EXPECT_EQ(grid->textAt(1, 3), "Luz 1");

    // Another program changes an entry far down the list before its rows are read: the row
    // shows blank rather than an entry that no longer holds the piece.
    sqlite3* other = nullptr;
    // A second connection to the same database file changes entry 2800 while the window's rows for
    // it are still unread.
    ASSERT_EQ(sqlite3_open(db.Name().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "UPDATE apuntes SET nomconcep = 'Agua' WHERE apunte = 2800",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    // Row 0 is the heading row, so the grid row is the list position plus one. Entry 2800 is the
    // 1867th match: 2800 − 933 multiples of 3.
    const int changed = int(numbers.indexOf(QStringLiteral("2800"))) + 1;
    EXPECT_EQ(grid->textAt(changed, 0), "");
    EXPECT_EQ(grid->textAt(changed, 3), "");
    EXPECT_EQ(grid->textAt(changed + 1, 3), "Luz 2801");
    // The blanked entry is expected as an empty cell when the whole column is read.
    numbers[changed - 1] = QString();

    // Every row, down to the last and back up, as an export reads them.
    EXPECT_EQ(column(0), numbers);
    EXPECT_EQ(grid->textAt(1, 0), "1");
    EXPECT_EQ(grid->textAt(1000, 3), "Luz " + numbers[999]);
    // 3000 is a multiple of 3, so the last of the 2000 rows is 2999.
    EXPECT_EQ(grid->textAt(2000, 3), "Luz 2999");
    EXPECT_EQ(grid->textAt(2000, 4), "10,00");

    test::clickRow(*grid, 1999);
    // Row 1999 is one above the last, so it holds 2998.
    EXPECT_EQ(shownEntry(), QStringList({"05-03-2004", "LUZ", "Luz 2998", "10,00", "GASTO"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(EntrySearchTest, AmountsInPesetas) {
    setWorkingCurrency(QStringLiteral("P"));
    put("apuntes", 3, "LUZ ENERO");
    openWindow();
    EXPECT_EQ(child<QLabel>("Label3")->text(), "Pesetas");
    search("luz");
    EXPECT_EQ(grid->textAt(0, 4), "Pesetas");
    // In pesetas the amount column shows the 1664 column with a thousands dot.
    EXPECT_EQ(column(4), QStringList({"1.664"}));
}

TEST_F(EntrySearchTest, NothingToLookForOrNothingFound) {
    put("apuntes", 3, "LUZ ENERO");
    openWindow();
    search("");
    // An empty piece returns focus to the text box without a message.
    EXPECT_TRUE(text1->hasFocus());
    EXPECT_TRUE(messages.shown.isEmpty());

    search("luz");
    ASSERT_EQ(grid->Rows(), 2);
    search("gas");
    EXPECT_EQ(messages.texts(), QStringList{"No se han encontrado datos"});
    EXPECT_EQ(messages.shown[0].title, "Hacendo");
    // A search with no result keeps the heading and one empty row, with the message titled
    // "Hacendo".
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(column(0), QStringList{""});

    // The empty row chooses nothing.
    messages.clear();
    test::clickRow(*grid, 1);
    // Clicking the empty row gives a message, puts focus back on the text box and leaves zoom off.
    EXPECT_EQ(messages.texts(), QStringList{"NO ha seleccionado ningun registro"});
    EXPECT_TRUE(text1->hasFocus());
    EXPECT_FALSE(button("zoom")->isEnabled());
}

// The first search of a file without the search index makes it, saying in the status line
// how far it has gone when that takes a while, and leaves the line as it was.
TEST_F(EntrySearchTest, MakingTheIndexShowsItsProgressInTheStatusLine) {
    state.company->db().BeginTrans();
    for (qint64 n = 1; n <= 300; ++n)
        put("apuntes", n, n % 3 ? QStringLiteral("Agua") : QStringLiteral("Luz %1").arg(n));
    state.company->db().CommitTrans();
    openWindow();
    // With no delay, progress is reported even for 300 rows.
    window->setProgressDelay(0);
    QStringList said;
    QObject::connect(main->statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& text) { said.append(text); });
    // Pending events run before the status bar's hidden state is read, so the check after the
    // search compares like with like.
    QApplication::processEvents();
    const bool hidden = main->statusBar()->isHidden();

    search("luz");
    EXPECT_EQ(grid->Rows(), 101);
    // One progress message at 100 %, then an empty message clears the line.
    EXPECT_EQ(said, QStringList({"Preparando la búsqueda: 100 %", ""}));
    EXPECT_EQ(main->statusBar()->isHidden(), hidden);
    // Up to date now: the next search has nothing to prepare.
    said.clear();
    search("agua");
    // 200 of the 300 entries hold "Agua", hence 201 rows.
    EXPECT_EQ(grid->Rows(), 201);
    EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
}

// The book of the last search is the one a click reads, whichever option is chosen since.
TEST_F(EntrySearchTest, AClickReadsTheBookOfTheLastSearch) {
    const QString factura = picture("factura.png");
    const QString recibo = picture("recibo.png");
    put("apuntes", 5, "LUZ ENERO", factura);
    put("hisapun", 2, "LUZ 2003", recibo);
    openWindow();

    search("luz", "Option4");
    EXPECT_EQ(column(0), QStringList({"2"}));
    EXPECT_EQ(window->searchedBook(), Book::History);
    test::clickRow(*grid, 1);
    EXPECT_EQ(window->documentPath(), recibo);

    search("luz", "Option3");
    EXPECT_EQ(column(0), QStringList({"5"}));
    // The option is changed after the search, but the click still reads the Journal row that was
    // found.
    test::click(child<QRadioButton>("Option4"));
    test::clickRow(*grid, 1);
    EXPECT_EQ(window->searchedBook(), Book::Journal);
    EXPECT_EQ(window->documentPath(), factura);
    EXPECT_FALSE(image->isEmpty());
}

TEST_F(EntrySearchTest, AMissingDocumentShowsNoPictureAndPrintsNothing) {
    // The path points at a file that is never created.
    put("apuntes", 5, "LUZ ENERO", folder.file("borrado.png"));
    openWindow();
    search("luz");
    test::clickRow(*grid, 1);
    EXPECT_TRUE(image->isEmpty());
    EXPECT_EQ(window->documentPath(), QString());
    const QString pdf = folder.file("nada.pdf");
    messages.printerFile = pdf;
    test::click(button("Imprimir"));
    // No PDF appears at the printer's file, and no message is shown.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(EntrySearchTest, ZoomShowsThePictureAndPrintPrintsIt) {
    put("apuntes", 5, "LUZ ENERO", picture("recibo.png"));
    openWindow();
    search("luz");
    test::clickRow(*grid, 1);

    test::click(button("zoom"));
    auto* zoom = workspace->find<documents::ZoomWindow>();
    ASSERT_NE(zoom, nullptr);
    // The zoom window has its own "Image1", which must also hold the picture.
    EXPECT_FALSE(zoom->findChild<documents::PictureBox*>("Image1")->isEmpty());

    // Printing to a file asks for its name.
    const QString pdf = folder.file("recibo.pdf");
    messages.fileNames.enqueue(pdf);
    // The printer's output file name is emptied, so the file name comes from the answer queued
    // just before.
    report::PrinterOf(env).setOutputFileName(QString());
    test::click(button("Imprimir"));
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // Every PDF file starts with "%PDF".
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(EntrySearchTest, TheDiarioLabelChoosesItsOption) {
    openWindow();
    test::click(child<QRadioButton>("Option4"));
    auto* label = child<QLabel>("Label5");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Diario");
    // Clicking the "Diario" label checks Option3 even though Option4 was chosen just before.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(child<QRadioButton>("Option3")->isChecked());
    EXPECT_EQ(child<QLabel>("Label6")->text(), "Historico");
}

} // namespace
