/*
 * Tests the Norma 43 reader and the cents parser on files built by the StatementFiles helpers.
 * ReadNorma43 turns the bytes into a Statement of accounts, lines and warnings, and throws
 * ReadError for a file it refuses; readError turns that into its message so cases can check the
 * text. The tests cover the values read, padding, line-end and encoding variants that must read
 * alike, totals that only warn, broken files refused with their file and line, and the
 * first-record check LooksLikeNorma43.
 */
#include "import/Norma43.h"
#include "StatementFiles.h"

#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::import;
namespace n43 = hacendo::test::n43;

namespace {

// The name that every error and warning is expected to quote.
const QString File = QStringLiteral("enero.n43");

// Three movements: the first with a text in two parts, the second with no text record at all, and
// the third with its text split over records 1 and 2.
QStringList sampleMoves() {
    return {n43::move("040105", "040106", "02", '2', 250000),
            n43::text(1, "NÓMINA EMPRESA CAÑADA SL", "ENERO"),
            n43::move("040110", "040110", "03", '1', 4530),
            n43::move("040112", "040111", "12", '1', 1999),
            n43::text(1, "COMPRA TARJ 1234 MERCADONA"),
            n43::text(2, "VALENCIA")};
}

// Returns the error text, or a marker that does not start with the file name, so a file read
// without error fails the startsWith check below.
QString readError(const QByteArray& bytes) {
    try {
        ReadNorma43(bytes, File);
    } catch (const ReadError& e) {
        return e.text();
    }
    return QStringLiteral("(leído sin error)");
}

TEST(Norma43Test, ReadsMovementsWithDatesAmountsKindsAndTexts) {
    const Statement s = ReadNorma43(n43::file(n43::account(sampleMoves())), File);
    ASSERT_EQ(s.accounts.size(), 1);
    // The account id is the header's bank, branch and account fields joined with hyphens.
    EXPECT_EQ(s.accounts[0].id, u"2100-0418-0200051332");
    EXPECT_EQ(s.accounts[0].first, QDate(2004, 1, 1));
    ASSERT_EQ(s.lines.size(), 3);
    EXPECT_EQ(s.lines[0].operationDate, QDate(2004, 1, 5));
    EXPECT_EQ(s.lines[0].valueDate, QDate(2004, 1, 6));
    EXPECT_EQ(s.lines[0].cents, 250000);
    EXPECT_EQ(s.lines[0].kind, books::EntryKind::Income);
    EXPECT_EQ(s.lines[0].description, u"NÓMINA EMPRESA CAÑADA SL ENERO");
    EXPECT_EQ(s.lines[0].sourceLine, 2);
    // No text of its own: the common concept names it.
    EXPECT_EQ(s.lines[1].description, u"Recibos");
    EXPECT_EQ(s.lines[1].kind, books::EntryKind::Expense);
    EXPECT_EQ(s.lines[1].cents, 4530);
    // The text records 1 and 2 of one movement are joined with a single space.
    EXPECT_EQ(s.lines[2].description, u"COMPRA TARJ 1234 MERCADONA VALENCIA");
    EXPECT_TRUE(s.warnings.isEmpty()) << s.warnings.join(u'\n').toStdString();
}

TEST(Norma43Test, PaddedTrimmedCrlfLfAndEncodingsReadAlike) {
    // The arguments after the records choose trimming, CRLF line ends and encoding, as the case
    // names tell; every variant must give the reference's lines exactly, while the reported
    // encoding is checked case by case.
    const QStringList records = n43::account(sampleMoves());
    const Statement reference = ReadNorma43(n43::file(records), File);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* encoding;
    };
    const Case cases[] = {
        {"trimmed, LF", n43::file(records, true, false), "Windows-1252"},
        {"trimmed, CRLF", n43::file(records, true, true), "Windows-1252"},
        {"UTF-8 with its mark", n43::file(records, false, true, n43::Encoding::Utf8Bom), "UTF-8"},
        {"CP850", n43::file(records, true, false, n43::Encoding::Cp850), "CP850"},
        {"Ctrl-Z at the end", n43::file(records) + "\x1A", "Windows-1252"},
    };
    for (const Case& c : cases) {
        const Statement s = ReadNorma43(c.bytes, File);
        EXPECT_EQ(s.encoding, QString::fromLatin1(c.encoding)) << c.name;
        ASSERT_EQ(s.lines.size(), reference.lines.size()) << c.name;
        for (qsizetype i = 0; i < s.lines.size(); ++i) {
            EXPECT_EQ(s.lines[i].description, reference.lines[i].description) << c.name;
            EXPECT_EQ(s.lines[i].cents, reference.lines[i].cents) << c.name;
            EXPECT_EQ(s.lines[i].details, reference.lines[i].details) << c.name;
        }
    }
}

// Capital accented letters are where CP850 and Latin-1 read the same bytes differently, so this
// text reads right only if CP850 is chosen.
TEST(Norma43Test, CapitalAccentsInCp850AreNotTakenForLatin1) {
    QStringList records = n43::account(
        {n43::move("040105", "040105", "99", '1', 100), n43::text(1, "ÚLTIMO RECIBO AÑO")});
    const Statement s = ReadNorma43(n43::file(records, false, true, n43::Encoding::Cp850), File);
    EXPECT_EQ(s.lines[0].description, u"ÚLTIMO RECIBO AÑO");
}

TEST(Norma43Test, TwoAccountsInOneFile) {
    // With false, each account comes without its end record; one end record closing both is
    // appended, counting all the records before it.
    QStringList records = n43::account({n43::move("040105", "040105", "02", '2', 1000)},
                                       QStringLiteral("0200051332"), false);
    records += n43::account({n43::move("040107", "040107", "03", '1', 2000),
                             n43::move("040108", "040108", "03", '1', 3000)},
                            QStringLiteral("0200099999"), false);
    records.append(n43::end(int(records.size())));
    const Statement s = ReadNorma43(n43::file(records), File);
    ASSERT_EQ(s.accounts.size(), 2);
    EXPECT_EQ(s.accounts[1].id, u"2100-0418-0200099999");
    ASSERT_EQ(s.lines.size(), 3);
    // account is an index into s.accounts, in file order.
    EXPECT_EQ(s.lines[0].account, 0);
    EXPECT_EQ(s.lines[1].account, 1);
    EXPECT_EQ(s.lines[2].account, 1);
    EXPECT_TRUE(s.warnings.isEmpty());
}

TEST(Norma43Test, CountsAndSumsThatDisagreeAreWarningsNamingTheLine) {
    // The totals declare 2 debits for 900 cents and 1 credit for 1000, while the file has 1 debit
    // of 500, so only the debits warn; the file still reads with both lines.
    QStringList records{n43::header(), n43::move("040105", "040105", "02", '2', 1000),
                        n43::move("040106", "040106", "03", '1', 500), n43::totals(2, 900, 1, 1000),
                        n43::end(4)};
    const Statement s = ReadNorma43(n43::file(records), File);
    EXPECT_EQ(s.lines.size(), 2);
    ASSERT_EQ(s.warnings.size(), 1);
    EXPECT_EQ(s.warnings[0], u"El archivo «enero.n43», línea 4: la cuenta 2100-0418-0200051332 "
                             u"declara 2 cargos por 9,00 € y el archivo trae 1 por 5,00 €.");
}

TEST(Norma43Test, RecordCountMayIncludeTheEndRecordButNotMore) {
    QStringList records = n43::account({n43::move("040105", "040105", "02", '2', 1000)},
                                       QStringLiteral("0200051332"), false);
    for (const int declared : {3, 4}) {
        const Statement s = ReadNorma43(n43::file(records + QStringList{n43::end(declared)}), File);
        EXPECT_TRUE(s.warnings.isEmpty()) << declared;
    }
    const Statement off = ReadNorma43(n43::file(records + QStringList{n43::end(7)}), File);
    ASSERT_EQ(off.warnings.size(), 1);
    EXPECT_TRUE(off.warnings[0].contains(u"línea 4")) << off.warnings[0].toStdString();
}

TEST(Norma43Test, BadFilesAreRefusedNamingFileAndLine) {
    const QStringList good = n43::account({n43::move("040105", "040105", "02", '2', 1000)});
    // Copies the good file and swaps one record by index: 0 is the header and 1 the movement.
    auto with = [&](int index, const QString& record) {
        QStringList r = good;
        r[index] = record;
        return n43::file(r);
    };
    // Dropping the last record leaves the file without its 88 end record.
    QStringList truncated = good;
    truncated.removeLast();
    const QString move = good[1];
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "El archivo «enero.n43»: está vacío."},
        {"binary", QByteArray("11\0\x01\x02", 5), "contiene datos binarios"},
        {"cut short", n43::file(truncated), "le falta el registro 88"},
        {"a record too long", with(1, move + QStringLiteral("X")), "línea 2: el registro tiene 81"},
        {"a record cut", with(1, move.left(30)), "línea 2: el registro 22 está cortado"},
        {"an impossible date", with(1, QString(move).replace(10, 6, QStringLiteral("040230"))),
         "línea 2: la fecha de operación «040230» no es una fecha posible."},
        {"letters in an amount", with(1, QString(move).replace(30, 3, QStringLiteral("1A2"))),
         "línea 2: el importe «001A2000001000» no está escrito solo con cifras."},
        {"an unknown record", with(1, QStringLiteral("77") + move.mid(2)),
         "línea 2: «77» no es un tipo de registro"},
        {"a wrong debit/credit key", with(1, QString(move).replace(27, 1, QStringLiteral("3"))),
         "línea 2: la clave de debe o haber es «3»"},
        {"another currency", with(0, QString(good[0]).replace(47, 3, QStringLiteral("840"))),
         "línea 1: la cuenta 2100-0418-0200051332 está en la divisa «840»"},
        {"a movement before its account", n43::file({move, good[2], good[3]}),
         "línea 1: hay un movimiento (registro 22) antes de la cabecera"},
        {"data after Ctrl-Z", n43::file(good) + "\x1A" + "22", "después de la marca de final"},
    };
    for (const Case& c : cases) {
        const QString message = readError(c.bytes);
        EXPECT_TRUE(message.startsWith(u"El archivo «enero.n43»"))
            << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << message.toStdString();
    }
}

TEST(Norma43Test, RecognisedByItsFirstRecord) {
    // Only the first record decides: an account with no movements is enough, with or without a
    // UTF-8 mark, and OFX or CSV starts are not taken.
    EXPECT_TRUE(LooksLikeNorma43(n43::file(n43::account({}))));
    EXPECT_TRUE(LooksLikeNorma43(n43::file(n43::account({}), false, true, n43::Encoding::Utf8Bom)));
    EXPECT_FALSE(LooksLikeNorma43("OFXHEADER:100\r\nDATA:OFXSGML"));
    EXPECT_FALSE(LooksLikeNorma43("Fecha;Concepto;Importe\n"));
}

TEST(CentsTest, AmountsAreReadAsIntegerCents) {
    // ParseCents reads a text into whole cents with the chosen decimal separator, accepting a
    // leading minus or plus or a trailing minus, and gives nullopt when it cannot.
    struct Case {
        const char* text;
        char decimal;
        std::optional<qint64> cents;
    };
    const Case cases[] = {
        {"1.234,56", ',', 123456},
        {"-45,3", ',', -4530},
        {"0,29", ',', 29},
        {"1,234.56", '.', 123456},
        {"12", '.', 1200},
        {"+7.10", '.', 710},
        {"45,30-", ',', -4530},
        {"1,234", ',', std::nullopt},
        {"", ',', std::nullopt},
        {"abc", ',', std::nullopt},
        {"1e5", '.', std::nullopt},
        {"999999999999,99", ',', 99999999999999},
        {"1000000000000,00", ',', std::nullopt},
        {"99999999999999999999999", ',', std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseCents(QString::fromLatin1(c.text), QChar(c.decimal)), c.cents) << c.text;
    }
}

} // namespace
