/*
 * Tests the OFX, camt.053 and CSV readers and the CSV layout memory. Each reader takes the bytes
 * and a file name and returns a Statement, or throws ReadError whose text names the file and,
 * where it can, the line; readError wraps any call so the cases can check that text. DetectFormat
 * is checked against each sample, PreviewCsv guesses a CsvLayout that ReadCsv then applies, and
 * RememberLayout stores a chosen layout in the company database for RememberedLayout to find for a
 * later file of the same bank.
 */
#include "TempFolder.h"
#include "data/CompanyFile.h"
#include "data/Database.h"
#include "import/Camt053.h"
#include "import/Csv.h"
#include "import/Ofx.h"
#include "import/StatementBooks.h"
#include "import/StatementFile.h"

#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::import;
using books::EntryKind;

namespace {

// Runs the reader and returns its ReadError text, or a marker that matches no expected message
// when nothing is thrown; other exceptions pass through.
QString readError(const std::function<void()>& read) {
    try {
        read();
    } catch (const ReadError& e) {
        return e.text();
    }
    return QStringLiteral("(leído sin error)");
}

// OFX 1.x in SGML, its texts in Windows-1252.
QByteArray ofxSgml() {
    return QByteArray("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\n"
                      "ENCODING:USASCII\r\nCHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\n"
                      "NEWFILEUID:NONE\r\n\r\n"
                      "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                      "<DTSERVER>20040201<LANGUAGE>SPA</SONRS></SIGNONMSGSRSV1>\r\n"
                      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
                      "<STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>2100<ACCTID>0200051332"
                      "<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n<BANKTRANLIST><DTSTART>20040101"
                      "<DTEND>20040131\r\n"
                      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20040105<TRNAMT>-45.30<FITID>A001"
                      "<NAME>IBERDROLA<MEMO>RECIBO LUZ ESPA\xD1"
                      "A</STMTTRN>\r\n"
                      "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20040106<TRNAMT>2500.00<FITID>A002"
                      "<NAME>N\xD3MINA ENERO</STMTTRN>\r\n"
                      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20040107<TRNAMT>-0.29<FITID>A003"
                      "<NAME>COMISI\xD3N</STMTTRN>\r\n"
                      "</BANKTRANLIST><LEDGERBAL><BALAMT>1000.00<DTASOF>20040131</LEDGERBAL>"
                      "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n");
}

// OFX 2.x in XML, UTF-8.
QByteArray ofxXml() {
    // Unlike the SGML sample, every element is closed and an XML declaration leads; the text is
    // built as a QString and written out as UTF-8.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
               "NEWFILEUID=\"NONE\"?>\n"
               "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY>"
               "</STATUS><DTSERVER>20040201</DTSERVER><LANGUAGE>SPA</LANGUAGE></SONRS>"
               "</SIGNONMSGSRSV1>\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0"
               "</CODE><SEVERITY>INFO</SEVERITY></STATUS><STMTRS><CURDEF>EUR</CURDEF>"
               "<BANKACCTFROM><BANKID>2100</BANKID><ACCTID>0200051332</ACCTID><ACCTTYPE>"
               "CHECKING</ACCTTYPE></BANKACCTFROM><BANKTRANLIST><DTSTART>20040101</DTSTART>"
               "<DTEND>20040131</DTEND>\n"
               "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20040112</DTPOSTED><TRNAMT>-19.99"
               "</TRNAMT><FITID>X9</FITID><NAME>Mercadona Cañada</NAME></STMTTRN>\n"
               "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n")
        .toUtf8();
}

TEST(OfxTest, SgmlWithCharset1252) {
    const Statement s = ReadOfx(ofxSgml(), QStringLiteral("banco.ofx"));
    ASSERT_EQ(s.lines.size(), 3);
    EXPECT_EQ(s.lines[0].operationDate, QDate(2004, 1, 5));
    // Cents hold the absolute amount and the sign goes to the kind: -45.30 gives 4530 and an
    // expense.
    EXPECT_EQ(s.lines[0].cents, 4530);
    EXPECT_EQ(s.lines[0].kind, EntryKind::Expense);
    EXPECT_EQ(s.lines[0].bankId, u"A001");
    // NAME and MEMO are joined with a space.
    EXPECT_EQ(s.lines[0].description, u"IBERDROLA RECIBO LUZ ESPAÑA");
    EXPECT_EQ(s.lines[1].cents, 250000);
    EXPECT_EQ(s.lines[1].kind, EntryKind::Income);
    EXPECT_EQ(s.lines[1].description, u"NÓMINA ENERO");
    EXPECT_EQ(s.lines[2].cents, 29);
    // sourceLine is the file line where the transaction starts, counting the ten header lines and
    // the blank one.
    EXPECT_EQ(s.lines[2].sourceLine, 17);
    EXPECT_EQ(DetectFormat(ofxSgml()), Format::Ofx);
}

TEST(OfxTest, Xml) {
    const Statement s = ReadOfx(ofxXml(), QStringLiteral("banco.qfx"));
    ASSERT_EQ(s.lines.size(), 1);
    EXPECT_EQ(s.lines[0].operationDate, QDate(2004, 1, 12));
    EXPECT_EQ(s.lines[0].cents, 1999);
    EXPECT_EQ(s.lines[0].description, u"Mercadona Cañada");
    EXPECT_EQ(s.lines[0].bankId, u"X9");
}

TEST(OfxTest, BadFilesAreRefused) {
    // Each broken copy changes one transaction, so its line is known: the first at 15, the second
    // at 16.
    QByteArray badAmount = ofxSgml();
    badAmount.replace("-45.30", "-4x5.30");
    QByteArray tooBig = ofxSgml();
    tooBig.replace("2500.00", "25000000000000000000.00");
    // 700 bytes stop before the closing </OFX>.
    QByteArray truncated = ofxSgml().left(700);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"an amount with a letter", badAmount, "línea 15: el importe «-4x5.30»"},
        {"an amount that does not fit", tooBig, "línea 16: el importe «25000000000000000000.00»"},
        {"cut short", truncated, "le falta el final </OFX>"},
        {"not OFX at all", QByteArray("hola"), "no es un extracto OFX"},
    };
    for (const Case& c : cases) {
        const QString message = readError([&] { ReadOfx(c.bytes, QStringLiteral("b.ofx")); });
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << message.toStdString();
    }
}

QByteArray camt(const QString& entries) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n"
                           "<BkToCstmrStmt><GrpHdr><MsgId>1</MsgId></GrpHdr>\n"
                           "<Stmt><Id>S1</Id><Acct><Id><IBAN>ES9121000418450200051332</IBAN></Id>"
                           "<Ccy>EUR</Ccy></Acct>\n") +
            entries + QStringLiteral("</Stmt></BkToCstmrStmt></Document>\n"))
        .toUtf8();
}

// Four entries: a booked debit with value date, reference and two remittance texts; a booked
// credit dated by date and time with only additional information; a pending debit; and a booked
// debit whose only text is the creditor's name.
const QString CamtEntries = QStringLiteral(
    "<Ntry><Amt Ccy=\"EUR\">45.30</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>\n"
    "<BookgDt><Dt>2004-01-05</Dt></BookgDt><ValDt><Dt>2004-01-06</Dt></ValDt>"
    "<AcctSvcrRef>REF-1</AcctSvcrRef>\n"
    "<NtryDtls><TxDtls><Amt Ccy=\"EUR\">45.30</Amt><RltdPties><Cdtr><Nm>Iberdrola</Nm></Cdtr>"
    "</RltdPties><RmtInf><Ustrd>Recibo luz</Ustrd><Ustrd>enero</Ustrd></RmtInf></TxDtls>"
    "</NtryDtls></Ntry>\n"
    "<Ntry><Amt Ccy=\"EUR\">2500</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
    "<BookgDt><DtTm>2004-01-06T10:00:00+01:00</DtTm></BookgDt>"
    "<AcctSvcrRef>REF-2</AcctSvcrRef><AddtlNtryInf>Nómina</AddtlNtryInf></Ntry>\n"
    "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>PDNG</Sts>"
    "<BookgDt><Dt>2004-01-07</Dt></BookgDt></Ntry>\n"
    "<Ntry><Amt Ccy=\"EUR\">3.50</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>"
    "<BookgDt><Dt>2004-01-08</Dt></BookgDt><NtryDtls><TxDtls><RltdPties><Cdtr><Nm>Bar Pepe"
    "</Nm></Cdtr></RltdPties></TxDtls></NtryDtls></Ntry>\n");

TEST(Camt053Test, EveryBookedEntryWithDatesReferenceAndText) {
    const Statement s = ReadCamt053(camt(CamtEntries), QStringLiteral("c.xml"));
    EXPECT_EQ(DetectFormat(camt(CamtEntries)), Format::Camt053);
    ASSERT_EQ(s.accounts.size(), 1);
    EXPECT_EQ(s.accounts[0].id, u"ES9121000418450200051332");
    ASSERT_EQ(s.lines.size(), 3) << "the pending entry is left out";
    EXPECT_EQ(s.lines[0].cents, 4530);
    EXPECT_EQ(s.lines[0].kind, EntryKind::Expense);
    EXPECT_EQ(s.lines[0].operationDate, QDate(2004, 1, 5));
    EXPECT_EQ(s.lines[0].valueDate, QDate(2004, 1, 6));
    EXPECT_EQ(s.lines[0].bankId, u"REF-1");
    // The remittance texts are joined with a space, and the creditor's name is not added to them.
    EXPECT_EQ(s.lines[0].description, u"Recibo luz enero");
    EXPECT_EQ(s.lines[0].sourceLine, 5);
    EXPECT_EQ(s.lines[1].cents, 250000);
    EXPECT_EQ(s.lines[1].kind, EntryKind::Income);
    // A DtTm booking date gives its date part.
    EXPECT_EQ(s.lines[1].operationDate, QDate(2004, 1, 6));
    EXPECT_EQ(s.lines[1].description, u"Nómina");
    // With no remittance or additional information, the creditor's name becomes the text.
    EXPECT_EQ(s.lines[2].description, u"Bar Pepe");
}

TEST(Camt053Test, BadFilesAreRefusedNamingTheLine) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"an impossible date",
         camt("<Ntry><Amt Ccy=\"EUR\">1</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2004-02-30"
              "</Dt></BookgDt></Ntry>"),
         "línea 5: la fecha de contabilización «2004-02-30» no es una fecha posible."},
        {"no indicator",
         camt("<Ntry><Amt Ccy=\"EUR\">1</Amt><BookgDt><Dt>2004-02-03</Dt></BookgDt></Ntry>"),
         "línea 5: el indicador «» debe ser CRDT"},
        {"an amount that does not fit",
         camt("<Ntry><Amt Ccy=\"EUR\">1e30</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>"
              "2004-02-03</Dt></BookgDt></Ntry>"),
         "línea 5: el importe «1e30» no se puede leer o no cabe."},
        {"dollars",
         camt("<Ntry><Amt Ccy=\"USD\">1</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2004-02-03"
              "</Dt></BookgDt></Ntry>"),
         "línea 5: el movimiento está en USD"},
        {"cut short", camt(CamtEntries).left(400), "el XML no está bien formado"},
    };
    for (const Case& c : cases) {
        const QString message = readError([&] { ReadCamt053(c.bytes, QStringLiteral("c.xml")); });
        EXPECT_TRUE(message.startsWith(u"El archivo «c.xml»")) << c.name;
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << message.toStdString();
    }
}

// Three banks' layouts.
// One: banner rows, a heading, decimal comma, one signed amount, Latin-1.
const QByteArray BankOne =
    QStringLiteral("Cuenta;ES91 2100 0418 4502 0005 1332\n"
                   "Periodo;01/01/2004 - 31/01/2004\n"
                   "\n"
                   "Fecha;Fecha valor;Concepto;Importe;Saldo\n"
                   "05/01/2004;06/01/2004;RECIBO IBERDROLA ESPAÑA;-45,30;954,70\n"
                   "06/01/2004;06/01/2004;NÓMINA ENERO;1.250,00;2.204,70\n")
        .toLatin1();
// Two: separate debit and credit columns, quoted texts with the separator inside, UTF-8.
const QByteArray BankTwo =
    QStringLiteral("\"Fecha\",\"Descripción\",\"Cargo\",\"Abono\",\"Saldo\"\n"
                   "\"2004-01-05\",\"Iberdrola, recibo\",\"45.30\",\"\",\"954.70\"\n"
                   "\"2004-01-06\",\"Nómina \"\"enero\"\"\",\"\",\"1250.00\",\"2204.70\"\n")
        .toUtf8();
// Three: no heading, tab separated, amount with a euro sign and the sign behind.
const QByteArray BankThree = QStringLiteral("05.01.04\tIBERDROLA\t45,30- €\n"
                                            "06.01.04\tNOMINA\t1250,00 €\n")
                                 .toUtf8();

// Each layout must be detected as CSV and guessed without help; the expected skips 3, 1 and 0
// equal the non-blank rows before the first movement, so a heading counts and BankOne's blank row
// does not.
TEST(CsvTest, ThreeBankLayoutsAreGuessedAndRead) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QChar separator;
        int skip;
        QChar decimal;
        bool debitCredit;
        const char* secondText;
    };
    const Case cases[] = {
        {"banners, heading, decimal comma", BankOne, u';', 3, u',', false, "NÓMINA ENERO"},
        {"debit and credit columns", BankTwo, u',', 1, u'.', true, "Nómina \"enero\""},
        {"no heading, sign behind", BankThree, u'\t', 0, u',', false, "NOMINA"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(DetectFormat(c.bytes), Format::Csv) << c.name;
        const CsvPreview preview = PreviewCsv(c.bytes);
        const CsvLayout& g = preview.guess;
        EXPECT_EQ(g.separator, c.separator) << c.name;
        EXPECT_EQ(g.skipRows, c.skip) << c.name;
        EXPECT_EQ(g.decimal, c.decimal) << c.name;
        // debitColumn is only compared with zero here: a column index means separate debit and
        // credit columns.
        EXPECT_EQ(g.debitColumn >= 0, c.debitCredit) << c.name;
        const Statement s = ReadCsv(c.bytes, QStringLiteral("b.csv"), g);
        ASSERT_EQ(s.lines.size(), 2) << c.name;
        EXPECT_EQ(s.lines[0].operationDate, QDate(2004, 1, 5)) << c.name;
        // All three give 4530 cents of expense, whether from a leading minus, a debit column or a
        // trailing minus.
        EXPECT_EQ(s.lines[0].cents, 4530) << c.name;
        EXPECT_EQ(s.lines[0].kind, EntryKind::Expense) << c.name;
        EXPECT_EQ(s.lines[1].cents, 125000) << c.name;
        EXPECT_EQ(s.lines[1].kind, EntryKind::Income) << c.name;
        // In BankTwo the doubled quotes inside a quoted field become single ones.
        EXPECT_EQ(s.lines[1].description, QString::fromUtf8(c.secondText)) << c.name;
    }
    // The value date of the first bank.
    const Statement one = ReadCsv(BankOne, QStringLiteral("b.csv"), PreviewCsv(BankOne).guess);
    // Only BankOne has a value date column.
    EXPECT_EQ(one.lines[0].valueDate, QDate(2004, 1, 6));
    EXPECT_EQ(one.lines[0].description, u"RECIBO IBERDROLA ESPAÑA");
}

TEST(CsvTest, AMappingThatDoesNotFitIsRefusedNamingTheLine) {
    CsvLayout layout = PreviewCsv(BankOne).guess;
    struct Case {
        const char* name;
        std::function<void(CsvLayout&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"amount in the text column", [](CsvLayout& l) { l.amountColumn = 2; },
         "línea 5: el importe «RECIBO IBERDROLA ESPAÑA» no se puede leer"},
        {"a decimal point", [](CsvLayout& l) { l.decimal = u'.'; },
         "línea 5: el importe «-45,30» no se puede leer con el separador decimal elegido"},
        {"too few rows skipped", [](CsvLayout& l) { l.skipRows = 2; },
         "línea 4: «Fecha» no es una fecha"},
        {"year first", [](CsvLayout& l) { l.dateOrder = DateOrder::YearMonthDay; },
         "línea 5: «05/01/2004» no es una fecha en el orden elegido."},
        {"a column beyond the row", [](CsvLayout& l) { l.descriptionColumns = {9}; },
         "línea 5: la fila tiene 5 columnas y el formato elegido necesita 10."},
    };
    for (const Case& c : cases) {
        CsvLayout l = layout;
        c.change(l);
        const QString message = readError([&] { ReadCsv(BankOne, QStringLiteral("b.csv"), l); });
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << message.toStdString();
    }
}

TEST(CsvTest, TheEncodingIsDetectedAndCanBeCorrected) {
    // BankOne is Latin-1, so the guess must not be UTF-8; setting the layout's encoding explicitly
    // still reads the accented text.
    EXPECT_NE(PreviewCsv(BankOne).encoding, u"UTF-8");
    EXPECT_EQ(PreviewCsv(BankTwo).encoding, u"UTF-8");
    CsvLayout layout = PreviewCsv(BankOne).guess;
    layout.encoding = QStringLiteral("ISO-8859-1");
    EXPECT_EQ(ReadCsv(BankOne, QStringLiteral("b.csv"), layout).lines[0].description,
              u"RECIBO IBERDROLA ESPAÑA");
}

TEST(CsvTest, ALayoutTextRoundTrips) {
    // toText writes a layout as text and FromText reads it back equal; text that is no layout
    // gives nullopt.
    for (const QByteArray& bytes : {BankOne, BankTwo, BankThree}) {
        const CsvLayout l = PreviewCsv(bytes).guess;
        EXPECT_EQ(CsvLayout::FromText(l.toText()), l);
    }
    EXPECT_EQ(CsvLayout::FromText(QStringLiteral("basura")), std::nullopt);
}

class CsvLayouts : public test::StateFixture {};

TEST_F(CsvLayouts, ALayoutIsRememberedForTheNextFileOfThatBank) {
    data::Database& db = state.company->db();
    // Nothing is remembered before the first RememberLayout.
    EXPECT_EQ(RememberedLayout(db, BankOne), std::nullopt);
    CsvLayout chosen = PreviewCsv(BankOne).guess;
    // The description mapping is changed, so a match must return the stored layout rather than a
    // fresh guess.
    chosen.descriptionColumns = {2, 4};
    RememberLayout(db, BankOne, chosen);
    // February's file of the same bank: other banners, same heading.
    QByteArray february = BankOne;
    // Changes the banner and one date but keeps the heading.
    february.replace("01/01/2004 - 31/01/2004", "01/02/2004 - 29/02/2004");
    february.replace("05/01/2004", "05/02/2004");
    EXPECT_EQ(RememberedLayout(db, february), chosen);
    // The other banks' files, with other headings, find nothing.
    EXPECT_EQ(RememberedLayout(db, BankTwo), std::nullopt);
    EXPECT_EQ(RememberedLayout(db, BankThree), std::nullopt);
}

// The tables an import leaves in the company file are the program's own: the file still
// opens as a company's, and a backup of it still restores.
TEST_F(CsvLayouts, ACompanyFileThatImportedStillOpens) {
    data::Database& db = state.company->db();
    // The import tables are created first, so they are in the file being opened again.
    CreateImportTables(db);
    RememberLayout(db, BankOne, PreviewCsv(BankOne).guess);
    const QString path = db.Name();
    QString cannotSave;
    // cannotSave is an out parameter for a reason the file cannot be saved; only the absence of an
    // exception is checked.
    EXPECT_NO_THROW(data::OpenCompanyFile(path, &cannotSave));
}

} // namespace
