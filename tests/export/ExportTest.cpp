/*
 * Tests WriteTable in both formats against the readers in ExportFiles. The CSV checks cover exact
 * bytes, regional separators, text that must come back unchanged and formula-like text; the ODS
 * checks cover a well-formed zip with typed cells. Further tests cover failure on a missing
 * folder, whole replacement of an existing file, progress reports and picking the format from a
 * file name. CellFromShown is checked on a table of shown texts. EntriesTable is checked on
 * journal entries in a fixture database, with the exported columns summed against SumByConcept.
 * Each file goes into a QTemporaryDir that is removed when the test ends.
 */
#include "ExportFiles.h"
#include "PinnedSettings.h"
#include "TempFolder.h"

#include "books/EntryQueries.h"
#include "export/EntryTable.h"
#include "export/Table.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::exporting;

namespace {

// Descriptions that break a careless writer: separators, quotes, line breaks, accents,
// white space a reader would collapse, markup and what a spreadsheet takes for a formula.
const QStringList AwkwardTexts = {
    QStringLiteral("Compra; pan y leche"),
    QStringLiteral("Dijo \"hasta luego\""),
    QStringLiteral("Primera línea\nsegunda línea"),
    QStringLiteral("Línea con\r\nfinal de Windows"),
    QStringLiteral("Señor Muñoz, cuota de la peña"),
    QStringLiteral("  dos espacios delante y   tres en medio "),
    QStringLiteral("Tab\taquí"),
    QStringLiteral("<b>Tom & Jerry</b>"),
    QStringLiteral(""),
};

// Builds a three-column table with one row per text. The date runs from 1 May 2003 forward one day
// per row, and the amount rises from 1234.5 by one per row, shown with two decimals. The title
// holds a colon and a slash, which must not reach the ODS sheet name.
Table SampleTable(const QStringList& texts) {
    Table table;
    table.title = QStringLiteral("Búsqueda: luz/agua");
    table.headings = {QStringLiteral("Fecha"), QStringLiteral("Descripción"),
                      QStringLiteral("Importe")};
    // The lambda keeps its own copy of texts, so the table can be written after the caller's list
    // is gone; rows are handed out one at a time through take.
    table.rows = [texts](const auto& take) {
        int i = 0;
        for (const QString& text : texts) {
            take(Row{Cell::Date(QDate(2003, 5, 1).addDays(i)), Cell::Text(text),
                     Cell::Number(1234.5 + i, 2)});
            ++i;
        }
    };
    return table;
}

class ExportTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    // Every path a test writes lies inside this folder, deleted with the fixture.
    QTemporaryDir dir;
};

TEST_F(ExportTest, CsvIsWhatASpanishSpreadsheetOpens) {
    const QString path = file(QStringLiteral("tabla.csv"));
    const Outcome outcome = WriteTable(SampleTable({QStringLiteral("Luz")}), Format::Csv, path);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.rows, 1);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // With no settings pinned, the file has a BOM first, semicolons, CR LF line ends,
    // day/month/year dates, and 1234.5 written as 1234,50 with no thousands group.
    EXPECT_EQ(raw.readAll(), QByteArray("\xEF\xBB\xBF"
                                        "Fecha;Descripci\xC3\xB3n;Importe\r\n"
                                        "01/05/2003;Luz;1234,50\r\n"));
}

TEST_F(ExportTest, CsvTakesTheRegionalSeparatorsWhereTheyDiffer) {
    // With a decimal point in the regional settings the separator becomes a comma. The comma
    // inside Luz, agua must then be quoted for the line to read back as three fields.
    const test::PinnedSettings english(regional::Settings::DecimalPoint());
    const QString path = file(QStringLiteral("tabla.csv"));
    ASSERT_TRUE(WriteTable(SampleTable({QStringLiteral("Luz, agua")}), Format::Csv, path).ok);
    const test::CsvFile csv = test::ReadCsv(path, u',');
    ASSERT_EQ(csv.lines.size(), 2);
    EXPECT_EQ(csv.lines[1], (QStringList{"01/05/2003", "Luz, agua", "1234.50"}));
}

TEST_F(ExportTest, CsvDescriptionsComeBackAsTheyWere) {
    const QString path = file(QStringLiteral("raras.csv"));
    ASSERT_TRUE(WriteTable(SampleTable(AwkwardTexts), Format::Csv, path).ok);
    const test::CsvFile csv = test::ReadCsv(path);
    EXPECT_TRUE(csv.bom);
    // There is one heading line plus one line per text. Three fields on each line show that
    // separators, quotes and line breaks inside a description were quoted. A CR LF inside quotes
    // survives because the reader only ends a record on CR LF outside them.
    ASSERT_EQ(csv.lines.size(), AwkwardTexts.size() + 1);
    for (qsizetype i = 0; i < AwkwardTexts.size(); ++i) {
        ASSERT_EQ(csv.lines[i + 1].size(), 3) << i;
        EXPECT_EQ(csv.lines[i + 1][1], AwkwardTexts[i]) << i;
    }
}

TEST_F(ExportTest, CsvKeepsTextThatLooksLikeAFormulaAsText) {
    const QString path = file(QStringLiteral("formulas.csv"));
    ASSERT_TRUE(WriteTable(SampleTable({QStringLiteral("=HIPERVINCULO(\"x\")"),
                                        QStringLiteral("@SUMA(A1)"), QStringLiteral("-12,50")}),
                           Format::Csv, path)
                    .ok);
    const test::CsvFile csv = test::ReadCsv(path);
    ASSERT_EQ(csv.lines.size(), 4);
    // A leading = or @ gets an apostrophe so a spreadsheet reads text, while -12,50 is written
    // unchanged.
    EXPECT_EQ(csv.lines[1][1], QStringLiteral("'=HIPERVINCULO(\"x\")"));
    EXPECT_EQ(csv.lines[2][1], QStringLiteral("'@SUMA(A1)"));
    EXPECT_EQ(csv.lines[3][1], QStringLiteral("-12,50"));
}

TEST_F(ExportTest, OdsIsAValidSpreadsheetWithTypedCells) {
    const QString path = file(QStringLiteral("tabla.ods"));
    ASSERT_TRUE(WriteTable(SampleTable(AwkwardTexts), Format::Ods, path).ok);
    const test::OdsFile ods = test::ReadOds(path);
    ASSERT_TRUE(ods.opened);
    EXPECT_TRUE(ods.mimetypeFirstAndStored);
    ASSERT_FALSE(ods.entries.isEmpty());
    EXPECT_EQ(ods.entries.first(), QStringLiteral("mimetype"));
    EXPECT_TRUE(ods.entries.contains(QStringLiteral("META-INF/manifest.xml")));
    EXPECT_TRUE(ods.manifest.contains(QStringLiteral("manifest:full-path=\"content.xml\"")));
    // The title's colon and slash are gone from the sheet name: after simplified() the expected
    // name is Búsqueda luz agua, with single spaces.
    EXPECT_EQ(ods.sheetName, QStringLiteral("Búsqueda  luz agua").simplified());
    ASSERT_EQ(ods.rows.size(), AwkwardTexts.size() + 1);
    EXPECT_EQ(ods.rows[0], (QList<QVariant>{"Fecha", "Descripción", "Importe"}));
    for (qsizetype i = 0; i < AwkwardTexts.size(); ++i) {
        const QList<QVariant>& row = ods.rows[i + 1];
        ASSERT_EQ(row.size(), 3);
        EXPECT_EQ(row[0].toDate(), QDate(2003, 5, 1).addDays(i));
        QString expected = AwkwardTexts[i];
        // ODS text reads back with plain LF between paragraphs, so a CR LF in the source is
        // expected as LF.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(row[1].toString(), expected) << i;
        // Amounts must be numeric cells rather than text, so their values can be summed.
        EXPECT_EQ(row[2].typeId(), QMetaType::Double);
        EXPECT_DOUBLE_EQ(row[2].toDouble(), 1234.5 + double(i));
    }
}

TEST_F(ExportTest, AFolderThatDoesNotExistIsToldAndLeavesNothing) {
    const QString path = file(QStringLiteral("no/existe/tabla.csv"));
    const Outcome outcome = WriteTable(SampleTable({QStringLiteral("Luz")}), Format::Csv, path);
    EXPECT_FALSE(outcome.ok);
    // Fails before any file appears, with a message that starts with the wording the user sees.
    EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("No se puede escribir en la carpeta")))
        << outcome.error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ExportTest, AnExportTakesTheOldFilesPlaceWhole) {
    const QString path = file(QStringLiteral("tabla.ods"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("lo de antes");
    old.close();
    ASSERT_TRUE(WriteTable(SampleTable({QStringLiteral("Luz")}), Format::Ods, path).ok);
    // The old 11-byte content is fully replaced: the result begins like a proper ODS zip.
    EXPECT_TRUE(test::ReadOds(path).mimetypeFirstAndStored);
    // No half-written file of ours is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tabla.ods"});
}

TEST_F(ExportTest, ALongExportTellsHowFarItHasGot) {
    Table table;
    table.title = QStringLiteral("Muchas");
    table.headings = {QStringLiteral("Importe")};
    table.rows = [](const auto& take) {
        // 25000 rows give progress reports at 10000 and 20000 only, none at the end, in both
        // formats. The same extensionless path is written twice, with the format given outright.
        for (int i = 0; i < 25000; ++i)
            take(Row{Cell::Number(i, 2)});
    };
    for (const Format format : {Format::Csv, Format::Ods}) {
        QList<qint64> told;
        const Outcome outcome = WriteTable(table, format, file(QStringLiteral("muchas")),
                                           [&](qint64 rows) { told.append(rows); });
        ASSERT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.rows, 25000);
        EXPECT_EQ(told, (QList<qint64>{10000, 20000}));
    }
}

TEST_F(ExportTest, NamesSayTheirFormat) {
    // The extension decides, in any letter case; an unknown or missing extension gives no format.
    EXPECT_EQ(FormatOfName(QStringLiteral("/tmp/a.CSV")), Format::Csv);
    EXPECT_EQ(FormatOfName(QStringLiteral("gastos.ods")), Format::Ods);
    EXPECT_EQ(FormatOfName(QStringLiteral("gastos.pdf")), std::nullopt);
    EXPECT_EQ(FormatOfName(QStringLiteral("gastos")), std::nullopt);
}

// One case for CellFromShown. name labels the test and shown is the grid text. figures says
// whether the column holds figures. number and decimals are checked only when kind is Number.
struct ShownCase {
    const char* name;
    const char* shown;
    bool figures;
    Cell::Kind kind;
    double number;
    int decimals;
};

class ShownCellTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownCellTest, IsTypedBackFromItsText) {
    const ShownCase& c = GetParam();
    const Cell cell = CellFromShown(QString::fromUtf8(c.shown), c.figures);
    EXPECT_EQ(cell.kind, c.kind);
    if (c.kind == Cell::Kind::Number) {
        EXPECT_DOUBLE_EQ(cell.number, c.number);
        EXPECT_EQ(cell.decimals, c.decimals);
    }
}

// Dots group thousands and the comma marks decimals, so 12.345 is 12345 with no decimals and ,50
// is 0.5. A figure in a text column stays text, and a date is found in either kind of column.
// 31/02 is no date and stays text, and blank text is an empty cell.
INSTANTIATE_TEST_SUITE_P(
    Cells, ShownCellTest,
    ::testing::Values(ShownCase{"Amount", "1.234,50", true, Cell::Kind::Number, 1234.5, 2},
                      ShownCase{"Negative", "-7,25", true, Cell::Kind::Number, -7.25, 2},
                      ShownCase{"Pesetas", "12.345", true, Cell::Kind::Number, 12345, 0},
                      ShownCase{"HalfShownAsComma", ",50", true, Cell::Kind::Number, 0.5, 2},
                      ShownCase{"FigureInTextColumn", "1.234,50", false, Cell::Kind::Text, 0, 0},
                      ShownCase{"Date", "01/05/2003", false, Cell::Kind::Date, 0, 0},
                      ShownCase{"DashedDate", "01-05-2003", true, Cell::Kind::Date, 0, 0},
                      ShownCase{"NotADate", "31/02/2003", false, Cell::Kind::Text, 0, 0},
                      ShownCase{"Word", "Luz", true, Cell::Kind::Text, 0, 0},
                      ShownCase{"Blank", "  ", true, Cell::Kind::Empty, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class EntriesExportTest : public test::StateFixture {
protected:
    void SetUp() override {
        // The fourth entry is dated June, outside the May range used below. Entry 1, marked I,
        // shows its amount under Ingreso and leaves Gasto empty.
        addEntry("apuntes", 1, QDate(2003, 5, 1), "LUZ", "Recibo; \"luz\"", 1664, 10.0, "I");
        addEntry("apuntes", 2, QDate(2003, 5, 1), "AGUA", "Agua\ncomunidad", 832, 5.0, "G");
        addEntry("apuntes", 3, QDate(2003, 5, 2), "LUZ", "Señal", 1248, 7.5, "G");
        addEntry("apuntes", 4, QDate(2003, 6, 9), "LUZ", "Fuera del rango", 166, 1.0, "I");
    }
    QTemporaryDir dir;
};

TEST_F(EntriesExportTest, BothFormatsGiveTheRowsAndSumsOfTheRange) {
    const QDate first(2003, 5, 1), last(2003, 5, 31);
    // Sums and table are taken over the same range and currency so their totals can be compared.
    const money::Currency euros{QStringLiteral("E"), 166.386};
    const books::KindSums sums =
        books::SumByConcept(state.company->db(), books::Book::Journal, first, last, euros).total();
    const Table table = EntriesTable(state.company->db(), books::Book::Journal, first, last, euros,
                                     QStringLiteral("Apuntes"));

    const QString csvPath = dir.filePath(QStringLiteral("apuntes.csv"));
    ASSERT_TRUE(WriteTable(table, Format::Csv, csvPath).ok);
    const test::CsvFile csv = test::ReadCsv(csvPath);
    // The heading plus entries 1 to 3; the June entry is left out.
    ASSERT_EQ(csv.lines.size(), 4);
    EXPECT_EQ(csv.lines[0],
              (QStringList{"Apunte", "Fecha", "Concepto", "Descripción", "Ingreso", "Gasto"}));
    // The description comes back whole despite its separator and quotes, and the empty expense
    // cell stays empty.
    EXPECT_EQ(csv.lines[1],
              (QStringList{"1", "01/05/2003", "LUZ", "Recibo; \"luz\"", "10,00", ""}));
    EXPECT_EQ(csv.lines[2][3], QStringLiteral("Agua\ncomunidad"));
    double income = 0, expense = 0;
    for (qsizetype i = 1; i < csv.lines.size(); ++i) {
        // Empty cells count as zero, so each column's sum must equal the matching SumByConcept
        // total.
        income += regional::ToNumber(csv.lines[i][4]).value_or(0);
        expense += regional::ToNumber(csv.lines[i][5]).value_or(0);
    }
    EXPECT_DOUBLE_EQ(income, sums.income);
    EXPECT_DOUBLE_EQ(expense, sums.expense);

    const QString odsPath = dir.filePath(QStringLiteral("apuntes.ods"));
    ASSERT_TRUE(WriteTable(table, Format::Ods, odsPath).ok);
    const test::OdsFile ods = test::ReadOds(odsPath);
    ASSERT_EQ(ods.rows.size(), 4);
    income = expense = 0;
    for (qsizetype i = 1; i < ods.rows.size(); ++i) {
        income += ods.rows[i][4].toDouble();
        expense += ods.rows[i][5].toDouble();
    }
    EXPECT_DOUBLE_EQ(income, sums.income);
    EXPECT_DOUBLE_EQ(expense, sums.expense);
    // Row 3 is entry 3, the only one dated 2 May.
    EXPECT_EQ(ods.rows[3][1].toDate(), QDate(2003, 5, 2));
    EXPECT_EQ(ods.rows[3][3].toString(), QStringLiteral("Señal"));
}

TEST_F(EntriesExportTest, PesetasAreWholeNumbers) {
    const money::Currency pesetas{QStringLiteral("P"), 166.386};
    const QString path = dir.filePath(QStringLiteral("pesetas.csv"));
    ASSERT_TRUE(
        WriteTable(EntriesTable(state.company->db(), books::Book::Journal, QDate(2003, 1, 1),
                                QDate(2003, 12, 31), pesetas, QStringLiteral("Apuntes")),
                   Format::Csv, path)
            .ok);
    const test::CsvFile csv = test::ReadCsv(path);
    // The whole of 2003 takes in all four entries plus the heading.
    ASSERT_EQ(csv.lines.size(), 5);
    // With this currency amounts go out as whole numbers: entry 1's income as 1664 and entry 2's
    // expense as 832.
    EXPECT_EQ(csv.lines[1][4], QStringLiteral("1664"));
    EXPECT_EQ(csv.lines[2][5], QStringLiteral("832"));
}

} // namespace
