/*
 * Drives the statement import window through its widgets and keyboard, from choosing a file to
 * posting journal entries, and checks the grid, the messages and the stored entries. n43 files are
 * built with the StatementFiles helpers; the CSV, OFX and camt files are written as literal bytes.
 * The fixture adds three concepts to company 1, opens the window and finds its grid. choose then
 * queues a file name and clicks the open button, while importAll or pressAltI posts. Messages are
 * cleared before most posts so that messages.last() holds that post's result.
 */
#include "import/StatementImportWindow.h"
#include "StatementFiles.h"
#include "WindowFixture.h"
#include "books/Entries.h"
#include "data/Database.h"
#include "import/StatementLinesModel.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::import;
namespace n43 = hacendo::test::n43;

namespace {

using Col = StatementLinesModel::Column;

// A movement of January 2004: day, cents, 'G' or 'I', bank text.
struct Move {
    // Day of January; the value date uses the same day of February.
    int day;
    // Cents as a positive number; kind carries the direction.
    qint64 cents;
    // 'G' writes sign '1', a debit; any other letter writes '2', a credit.
    char kind;
    // Written as a code 1 text record straight after the movement.
    const char* text;
};

// Each movement is followed by its text record, and account adds header, totals and end, so n
// moves give 2n+3 records. The file uses the defaults: padded, CRLF and Latin-1.
QByteArray norma43(const QList<Move>& moves) {
    QStringList records;
    for (const Move& m : moves) {
        const QString date = QStringLiteral("0401%1").arg(m.day, 2, 10, QLatin1Char('0'));
        records.append(n43::move(date, QStringLiteral("0402%1").arg(m.day, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("99"), m.kind == 'G' ? '1' : '2', m.cents));
        records.append(n43::text(1, QString::fromUtf8(m.text)));
    }
    return n43::file(n43::account(records));
}

// The import window on company 1, which has the concepts LUZ, SUPER and NOMI.
class StatementImport : public test::WindowFixture {
protected:
    // The concepts are inserted before the window is opened.
    StatementImport() {
        for (const char* code : {"LUZ", "SUPER", "NOMI"})
            db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                         {QString::fromLatin1(code), QStringLiteral("Concepto %1").arg(code)});
        window = workspace->open<StatementImportWindow>(env);
        test::settle();
        // Every helper below dereferences grid, so the tests depend on a table named Grid1
        // existing.
        grid = window->findChild<QTableView*>(QStringLiteral("Grid1"));
    }
    data::Database& db() { return state.company->db(); }

    QString write(const QString& name, const QByteArray& bytes) {
        // A failed open is reported through EXPECT, but the path is still returned.
        const QString path = folder.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Opens the file through the window's button and its file dialog.
    void choose(const QString& path) {
        // The path is queued before the click, because the dialog runs during it.
        messages.fileNames.enqueue(path);
        test::click(button("abrir"));
        test::settle();
    }
    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString cell(int row, int col) const {
        return grid->model()->index(row, col).data().toString();
    }
    bool ticked(int row) const {
        // Reads the check-state role of the Tick column, not its displayed text.
        return grid->model()->index(row, Col::Tick).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    QStringList states() const {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out.append(cell(r, Col::State));
        return out;
    }
    void pressAltI() {
        QTest::keyClick(window, Qt::Key_I, Qt::AltModifier);
        test::settle();
    }
    // Types a concept into a row through the concept box that Enter opens.
    void typeConcept(int row, const QString& code) {
        grid->setFocus();
        // Enter on the current row opens the concept box. The code is then typed into whatever has
        // focus, and the second Enter commits it.
        grid->setCurrentIndex(grid->model()->index(row, Col::Tick));
        QTest::keyClick(grid, Qt::Key_Return);
        test::settle();
        auto* combo = grid->findChild<QComboBox*>(QStringLiteral("DBCombo1"));
        ASSERT_NE(combo, nullptr) << "Enter opens the concept box";
        QTest::keyClicks(QApplication::focusWidget(), code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        test::settle();
    }
    qint64 entries() {
        // Counts every row of apuntes, used as the number of posted entries.
        data::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM apuntes"));
        return rs.Fields(0).Integer();
    }
    // Imports with every ticked line under the concept given.
    void importAll(const QString& code) {
        // Sets the concept through the model rather than the editor, and only on ticked rows, so
        // unticked lines stay without a concept.
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            if (ticked(r))
                grid->model()->setData(grid->model()->index(r, Col::Concept), code);
        }
        messages.clear();
        pressAltI();
    }

    StatementImportWindow* window = nullptr;
    QTableView* grid = nullptr;
};

TEST_F(StatementImport, ChooseReviewChangeAConceptAndImport) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), u"importext");
    // The first line's operation date 040105 is shown as 05/01/2004; kind 'I' was written as sign
    // '2'.
    choose(write("enero.n43", norma43({{5, 4530, 'G', "RECIBO IBERDROLA"},
                                       {6, 250000, 'I', "NÓMINA ENERO"},
                                       {7, 1999, 'G', "MERCADONA"}})));
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, Col::Date), u"05/01/2004");
    EXPECT_EQ(cell(0, Col::BankText), u"RECIBO IBERDROLA");
    // 250000 cents shows as 2.500,00, with a point for thousands and a comma for decimals.
    EXPECT_EQ(cell(1, Col::Amount), u"2.500,00");
    EXPECT_EQ(cell(1, Col::Kind), u"I");
    EXPECT_EQ(cell(0, Col::Description), u"RECIBO IBERDROLA");
    EXPECT_EQ(states(), (QStringList{"Nueva", "Nueva", "Nueva"}));
    EXPECT_TRUE(ticked(0) && ticked(1) && ticked(2));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("resumen"))->text(),
              u"3 líneas: 3 nuevas, 0 ya en el diario, 0 ya importadas, 0 borradas antes. "
              u"Marcadas para importar: 3.");

    // Without concepts nothing is posted, and the focus goes to the line to put right.
    pressAltI();
    // Grid row 0 is named 'línea 1' in the message.
    EXPECT_EQ(messages.last(),
              u"La línea 1 (05/01/2004, RECIBO IBERDROLA) no tiene concepto. Elija uno o "
              u"desmárquela.");
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(entries(), 0);

    typeConcept(0, QStringLiteral("LUZ"));
    typeConcept(1, QStringLiteral("NOMI"));
    EXPECT_EQ(cell(0, Col::Concept), u"LUZ");
    // The third line is left out with Space.
    grid->setCurrentIndex(grid->model()->index(2, Col::Tick));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(ticked(2));
    messages.clear();
    pressAltI();
    EXPECT_EQ(messages.last(),
              u"2 apuntes importados. 0 líneas ya estaban en los libros. 1 línea nueva se ha "
              u"dejado fuera.");
    // Only the two lines with concepts are posted; the unticked third is reported as left out, not
    // as an error.
    EXPECT_EQ(entries(), 2);
    // The first posted line becomes journal entry 1.
    const auto first = books::FindEntry(db(), books::Book::Journal, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->conceptCode, u"LUZ");
    EXPECT_EQ(first->description, u"RECIBO IBERDROLA");
    // 4530 cents is stored as 45.30 euros.
    EXPECT_EQ(first->euros, 45.30);
    EXPECT_EQ(first->date, QDate(2004, 1, 5));
    // The window shows the lines as they stand now.
    EXPECT_EQ(states(),
              (QStringList{"Ya importada (apunte 1)", "Ya importada (apunte 2)", "Nueva"}));
}

TEST_F(StatementImport, ConceptsAreTypedLineAfterLineFromTheKeyboard) {
    choose(
        write("enero.n43", norma43({{5, 4530, 'G', "A"}, {6, 100, 'G', "B"}, {7, 200, 'G', "C"}})));
    grid->setFocus();
    for (const char* code : {"LUZ", "SUPER", "NOMI"}) {
        // Each pass goes Enter, the code, Enter; focus must then be back on the grid before Down
        // moves to the next row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(code));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        test::settle();
        ASSERT_EQ(QApplication::focusWidget(), grid) << code;
        QTest::keyClick(grid, Qt::Key_Down);
    }
    EXPECT_EQ(cell(0, Col::Concept), u"LUZ");
    EXPECT_EQ(cell(1, Col::Concept), u"SUPER");
    EXPECT_EQ(cell(2, Col::Concept), u"NOMI");
    messages.clear();
    pressAltI();
    // The last message is streamed so that a failed post shows its reason.
    EXPECT_EQ(entries(), 3) << messages.last().toStdString();
}

TEST_F(StatementImport, TheDescriptionIsChangedWithF2AndKeptToThirtyCharacters) {
    choose(write("enero.n43", norma43({{5, 4530, 'G', "RECIBO IBERDROLA CLIENTES SAU"}})));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, Col::Description));
    QTest::keyClick(grid, Qt::Key_F2);
    auto* edit = grid->findChild<QLineEdit*>(QStringLiteral("Text3"));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Luz de diciembre, casa de la playa y garaje"));
    QTest::keyClick(edit, Qt::Key_Return);
    test::settle();
    // The 43-character text is cut to its first 30 characters, ending at 'p'.
    EXPECT_EQ(cell(0, Col::Description), u"Luz de diciembre, casa de la p");
    importAll(QStringLiteral("LUZ"));
    // The shortened text, not the bank text, is what gets stored.
    EXPECT_EQ(books::FindEntry(db(), books::Book::Journal, 1)->description,
              u"Luz de diciembre, casa de la p");
}

TEST_F(StatementImport, ImportingAgainAddsNothingAndAnOverlappingFileOnlyItsNewLines) {
    const QString january =
        write("enero.n43", norma43({{5, 4530, 'G', "IBERDROLA"}, {7, 1999, 'G', "MERCADONA"}}));
    choose(january);
    importAll(QStringLiteral("SUPER"));
    EXPECT_EQ(entries(), 2);

    // Reopening the same file marks both lines with the entries they produced and leaves them
    // unticked.
    choose(january);
    EXPECT_EQ(states(), (QStringList{"Ya importada (apunte 1)", "Ya importada (apunte 2)"}));
    EXPECT_FALSE(ticked(0) || ticked(1));
    // A line imported already cannot be ticked.
    grid->setCurrentIndex(grid->model()->index(0, Col::Tick));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(ticked(0));
    messages.clear();
    pressAltI();
    EXPECT_EQ(messages.last(), u"No hay ninguna línea marcada para importar.");
    EXPECT_EQ(entries(), 2);

    // The second file repeats the 7th's line and has two identical lines on the 9th. Both of those
    // are new, so identical lines in one file are not merged.
    choose(write("enero2.n43", norma43({{7, 1999, 'G', "MERCADONA"},
                                        {9, 800, 'G', "MERCADONA"},
                                        {9, 800, 'G', "MERCADONA"}})));
    EXPECT_EQ(states(), (QStringList{"Ya importada (apunte 2)", "Nueva", "Nueva"}));
    // What was chosen for that bank text is proposed again.
    EXPECT_EQ(cell(1, Col::Concept), u"SUPER");
    messages.clear();
    pressAltI();
    EXPECT_EQ(messages.last(), u"2 apuntes importados. 1 línea ya estaba en los libros. 0 líneas "
                               u"nuevas se han dejado fuera.");
    // Two entries from the first post plus the two lines of the 9th.
    EXPECT_EQ(entries(), 4);
}

TEST_F(StatementImport, ADeletedLineIsShownAsDeletedBeforeAndNotTicked) {
    const QString path = write("enero.n43", norma43({{5, 4530, 'G', "A"}, {6, 100, 'G', "B"}}));
    choose(path);
    importAll(QStringLiteral("LUZ"));
    // Entry 1 is deleted while entry 2 stays, so the two lines of the same file show different
    // states.
    ASSERT_TRUE(books::DeleteEntry(db(), books::Book::Journal, 1));
    choose(path);
    EXPECT_EQ(states(), (QStringList{"Borrada antes", "Ya importada (apunte 2)"}));
    EXPECT_FALSE(ticked(0));
    // The user may bring it back on purpose.
    grid->setCurrentIndex(grid->model()->index(0, Col::Tick));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(ticked(0));
}

TEST_F(StatementImport, AnEntryTypedByHandIsFoundAndLeftUnticked) {
    // The entry typed by hand is dated the 8th with 45.30 and kind G. The statement line is dated
    // the 5th with 4530 cents, yet the window matches them.
    addEntry("apuntes", 1, QDate(2004, 1, 8), "LUZ", "Luz", 7537, 45.30, "G");
    choose(write("enero.n43", norma43({{5, 4530, 'G', "IBERDROLA"}, {6, 100, 'G', "OTRA"}})));
    EXPECT_EQ(states(), (QStringList{"Ya está en el diario (apunte 1)", "Nueva"}));
    EXPECT_FALSE(ticked(0));
    EXPECT_TRUE(ticked(1));
    // importAll only touches ticked rows, so just the second line is posted.
    importAll(QStringLiteral("LUZ"));
    EXPECT_EQ(messages.last(), u"1 apunte importado. 1 línea ya estaba en los libros. 0 líneas "
                               u"nuevas se han dejado fuera.");
    EXPECT_EQ(entries(), 2);
}

TEST_F(StatementImport, TheValueDateCanDateTheEntries) {
    choose(write("enero.n43", norma43({{5, 4530, 'G', "IBERDROLA"}})));
    test::click(window->findChild<QRadioButton*>(QStringLiteral("fechavalor")));
    // The value date written by norma43 is 040205, so the shown date moves from January to
    // February.
    EXPECT_EQ(cell(0, Col::Date), u"05/02/2004");
    importAll(QStringLiteral("LUZ"));
    EXPECT_EQ(books::FindEntry(db(), books::Book::Journal, 1)->date, QDate(2004, 2, 5));
}

TEST_F(StatementImport, AStatementThatDoesNotAddUpAsksBeforeItIsPosted) {
    // The totals claim two credits while there is one movement of 1000, so record 3, the totals,
    // disagrees. end(3) counts the three records before it.
    QStringList records{n43::header(), n43::move("040105", "040105", "02", '2', 1000),
                        n43::totals(0, 0, 2, 1000), n43::end(3)};
    choose(write("mal.n43", n43::file(records)));
    auto* warnings = window->findChild<QLabel*>(QStringLiteral("avisos"));
    EXPECT_TRUE(warnings->isVisible());
    EXPECT_TRUE(warnings->text().contains(u"línea 3")) << warnings->text().toStdString();
    // The answer is queued before the post: No cancels with nothing posted, and Yes on the second
    // try posts the one line.
    messages.answers.enqueue(widgets::Answer::No);
    importAll(QStringLiteral("NOMI"));
    EXPECT_TRUE(messages.last().startsWith(u"El extracto no cuadra con sus propios totales"));
    EXPECT_EQ(entries(), 0);
    messages.answers.enqueue(widgets::Answer::Yes);
    importAll(QStringLiteral("NOMI"));
    EXPECT_EQ(entries(), 1);
}

TEST_F(StatementImport, ABadFileIsRefusedNamingItsLineAndKeepsWhatWasShown) {
    choose(write("bueno.n43", norma43({{5, 4530, 'G', "IBERDROLA"}})));
    QByteArray bad = norma43({{5, 4530, 'G', "IBERDROLA"}});
    bad.replace("040105", "040135");
    choose(write("malo.n43", bad));
    EXPECT_EQ(messages.last(), u"El archivo «malo.n43», línea 2: la fecha de operación «040135» "
                               u"no es una fecha posible.\n\nNo se ha importado nada.");
    // The refused file leaves the earlier file's row and name in place.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(
        window->findChild<QLineEdit*>(QStringLiteral("archivo"))->text().endsWith(u"bueno.n43"));
    choose(write("vacio.txt", QByteArray()));
    EXPECT_EQ(messages.last(), u"El archivo «vacio.txt»: está vacío.\n\nNo se ha importado nada.");
    // The explicit length of 11 keeps the embedded zero bytes; under an .ofx name, the content is
    // still refused.
    choose(write("foto.ofx", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)));
    EXPECT_TRUE(messages.last().startsWith(u"El archivo «foto.ofx»: no es un extracto bancario"))
        << messages.last().toStdString();
    EXPECT_EQ(entries(), 0);
}

TEST_F(StatementImport, TwoAccountsCanBeImportedOneByOne) {
    QStringList records = n43::account({n43::move("040105", "040105", "02", '2', 1000)},
                                       QStringLiteral("0200051332"), false);
    records += n43::account({n43::move("040107", "040107", "03", '1', 2000),
                             n43::move("040108", "040108", "03", '1', 3000)},
                            QStringLiteral("0200099999"), false);
    // Each account is built without its own end record, so one end closes the whole file. Three
    // records for the first account plus four for the second give end(7).
    records.append(n43::end(int(records.size())));
    choose(write("dos.n43", n43::file(records)));
    auto* account = window->findChild<QComboBox*>(QStringLiteral("cuenta"));
    ASSERT_TRUE(account->isVisible());
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // Index 2 shows only the second account's two moves. Index 0 lists the lines of both accounts,
    // as the states check below shows.
    account->setCurrentIndex(2);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    importAll(QStringLiteral("LUZ"));
    EXPECT_EQ(entries(), 2);
    account->setCurrentIndex(0);
    // After the second account is posted, its lines hold entries 1 and 2 while the first account's
    // line is still new.
    EXPECT_EQ(states(),
              (QStringList{"Nueva", "Ya importada (apunte 1)", "Ya importada (apunte 2)"}));
}

// A bank's CSV: two banner rows, a heading, a decimal comma.
QByteArray bankCsv(const char* month) {
    // The month fills both the banner and the dates. toLatin1 stores NÓMINA in a single-byte
    // encoding, which the encoding check below relies on.
    return QStringLiteral("Cuenta;ES91 2100 0418 4502 0005 1332\n"
                          "Periodo;%1/2004\n"
                          "Fecha;Concepto;Importe;Saldo\n"
                          "05/%1/2004;RECIBO IBERDROLA;-45,30;954,70\n"
                          "06/%1/2004;NÓMINA;1.250,00;2.204,70\n")
        .arg(QString::fromLatin1(month))
        .toLatin1();
}

TEST_F(StatementImport, ACsvGoesThroughTheMappingStepOnceForItsBank) {
    choose(write("enero.csv", bankCsv("01")));
    auto* mapping = window->findChild<QWidget*>(QStringLiteral("mapeo"));
    ASSERT_TRUE(mapping->isVisible());
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(window->findChild<QSpinBox*>(QStringLiteral("saltar"))->value(), 3);
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("colimporte"))->currentText(),
              u"Columna 3");
    EXPECT_NE(window->findChild<QComboBox*>(QStringLiteral("codificacion"))->currentText(),
              u"UTF-8");
    // A mapping that does not fit the file is refused with the line, and the step stays.
    window->findChild<QComboBox*>(QStringLiteral("colimporte"))->setCurrentIndex(2);
    test::click(window->findChild<QPushButton*>(QStringLiteral("aplicar")));
    EXPECT_EQ(messages.last(), u"El archivo «enero.csv», línea 4: el importe «RECIBO IBERDROLA» "
                               u"no se puede leer con el separador decimal elegido, o no cabe.");
    EXPECT_TRUE(mapping->isVisible());
    window->findChild<QComboBox*>(QStringLiteral("colimporte"))->setCurrentIndex(3);
    // The description is taken from column 2, Concepto.
    test::typeInto(window->findChild<QLineEdit*>(QStringLiteral("coldescripcion")),
                   QStringLiteral("2"));
    test::click(window->findChild<QPushButton*>(QStringLiteral("aplicar")));
    EXPECT_FALSE(mapping->isVisible());
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(cell(1, Col::BankText), u"NÓMINA");
    // 1.250,00 in the file reads back unchanged, so the decimal comma and the thousands point were
    // both parsed.
    EXPECT_EQ(cell(1, Col::Amount), u"1.250,00");
    importAll(QStringLiteral("LUZ"));
    EXPECT_EQ(entries(), 2);

    // February's file of the same bank opens straight into the review.
    messages.clear();
    // Only the banner month and the dates differ, and the file opens with no mapping step and no
    // message.
    choose(write("febrero.csv", bankCsv("02")));
    EXPECT_FALSE(mapping->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(states(), (QStringList{"Nueva", "Nueva"}));
    EXPECT_EQ(cell(0, Col::Date), u"05/02/2004");
}

TEST_F(StatementImport, OfxAndCamtFilesAreRecognisedByTheirContent) {
    // An OFX header followed by one DEBIT transaction of -45.30 named IBERDROLA.
    const QByteArray ofx =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
        "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
        "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>2100"
        "<ACCTID>99<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20040101<DTEND>"
        "20040131\r\n<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20040105<TRNAMT>-45.30<FITID>A1<NAME>"
        "IBERDROLA</STMTTRN>\r\n</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    // The name says CSV; the content says OFX.
    choose(write("extracto.csv", ofx));
    ASSERT_EQ(grid->model()->rowCount(), 1) << messages.last().toStdString();
    EXPECT_EQ(cell(0, Col::BankText), u"IBERDROLA");
    importAll(QStringLiteral("LUZ"));
    choose(write("extracto.csv", ofx));
    // Reopening the same OFX finds its line already posted as entry 1.
    EXPECT_EQ(states(), (QStringList{"Ya importada (apunte 1)"}));

    const QByteArray camt =
        "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">"
        "<BkToCstmrStmt><Stmt><Acct><Id><IBAN>ES91</IBAN></Id></Acct><Ntry><Amt Ccy=\"EUR\">10.00"
        "</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2004-01-09</Dt></BookgDt><AcctSvcrRef>R1"
        "</AcctSvcrRef><AddtlNtryInf>Bizum</AddtlNtryInf></Ntry></Stmt></BkToCstmrStmt></Document>";
    // The CRDT indicator is shown as kind I, and AddtlNtryInf as the bank text.
    choose(write("extracto.xml", camt));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, Col::BankText), u"Bizum");
    EXPECT_EQ(cell(0, Col::Kind), u"I");
}

} // namespace
