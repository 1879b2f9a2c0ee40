/*
 * Checks the export from three windows against their grids. The journal entry window is exported
 * by Ctrl+E and by its Exportar button. The yearly statement is exported once its year is entered,
 * and the entry listing over a typed date range, including the question asked before an existing
 * file is replaced. The fixture stores three concepts and four entries; one entry has a separator,
 * quotes and a line break, and another starts with =. File names and answers are queued on the
 * fixture's messages object before each action that needs them.
 */
#include "ExportFiles.h"
#include "WindowFixture.h"

#include "data/Regional.h"
#include "journal/EntryWindow.h"
#include "listings/EntryListingWindow.h"
#include "listings/YearlyStatementWindow.h"
#include "widgets/Grid.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

// "Exportar..." driven in the real windows: the file named through the file dialog, the file
// read back as a spreadsheet reads it and set beside what the window's grid shows.
class ExportWindowsTest : public test::WindowFixture {
protected:
    ExportWindowsTest() {
        // Each concept's code doubles as its name; the entries below refer to these codes.
        for (const char* code : {"NOM", "LUZ", "PAN"})
            state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                                        {QString::fromLatin1(code), QString::fromLatin1(code)});
        // Entries 1 to 3 fall in March 2004 and entry 4 in April, so a March range leaves entry 4
        // out.
        addEntry("apuntes", 1, QDate(2004, 3, 1), "NOM", "Nómina de marzo", 249579, 1500.0, "I");
        addEntry("apuntes", 2, QDate(2004, 3, 2), "LUZ", "Recibo; \"luz\"\nsegunda línea", 8652,
                 52.0, "G");
        addEntry("apuntes", 3, QDate(2004, 3, 9), "PAN", "=1+1", 208, 1.25, "G");
        addEntry("apuntes", 4, QDate(2004, 4, 1), "LUZ", "Recibo abril", 205402, 1234.5, "G");
    }

    // The rows under the headings, cell by cell as the grid shows them.
    static QList<QStringList> shownRows(const widgets::Grid& grid) {
        QList<QStringList> rows;
        // Row 0 holds the headings. Rows whose cells are all blank are skipped, so only filled
        // rows are compared.
        for (int r = 1; r < grid.Rows(); ++r) {
            QStringList row;
            bool empty = true;
            for (int c = 0; c < grid.Cols(); ++c) {
                row.append(grid.textAt(r, c));
                empty = empty && row.last().trimmed().isEmpty();
            }
            if (!empty)
                rows.append(row);
        }
        return rows;
    }

    // Text that does not read as a number counts as zero, so blank cells add nothing to a sum.
    static double number(const QString& shown) { return regional::ToNumber(shown).value_or(0); }
};

TEST_F(ExportWindowsTest, TheJournalGoesOutAsTheEntryWindowShowsIt) {
    auto* window = workspace->open<journal::EntryWindow>(env);
    ASSERT_NE(window, nullptr);
    test::settle();
    auto* grid = window->findChild<widgets::Grid*>("Grid1");
    ASSERT_NE(grid, nullptr);
    const QList<QStringList> shown = shownRows(*grid);
    ASSERT_EQ(shown.size(), 4);

    // Ctrl+E where the focus is, and a CSV.
    const QString csvPath = folder.file(QStringLiteral("diario.csv"));
    // The name is queued before the key press, for the file dialog to take.
    messages.fileNames.enqueue(csvPath);
    test::focusOn(grid);
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    const test::CsvFile csv = test::ReadCsv(csvPath);
    ASSERT_EQ(csv.lines.size(), shown.size() + 1);
    EXPECT_TRUE(csv.bom);
    EXPECT_EQ(csv.lines[0],
              (QStringList{"Apunte", "Fecha", "Conc.", "Descripcion Apunte", "Importe", "I"}));
    double shownSum = 0, csvSum = 0;
    for (qsizetype r = 0; r < shown.size(); ++r) {
        const QStringList& line = csv.lines[r + 1];
        ASSERT_EQ(line.size(), 6) << r;
        EXPECT_EQ(line[1], shown[r][1]) << r;
        // The formula-like description is the one cell expected with an apostrophe in front.
        EXPECT_EQ(line[3],
                  shown[r][3] == QLatin1String("=1+1") ? QStringLiteral("'=1+1") : shown[r][3])
            << r;
        // Plain figures, no thousands groups.
        EXPECT_FALSE(line[4].contains(u'.')) << line[4].toStdString();
        // Summing through the regional parser compares amounts across the grid's spelling and the
        // plain CSV figures.
        shownSum += number(shown[r][4]);
        csvSum += number(line[4]);
    }
    EXPECT_DOUBLE_EQ(csvSum, shownSum);

    // The button, a name without an extension: a spreadsheet.
    messages.fileNames.enqueue(folder.file(QStringLiteral("diario")));
    test::click(window->findChild<QPushButton*>("Exportar"));
    // The extensionless name came out as a spreadsheet with .ods added.
    const test::OdsFile ods = test::ReadOds(folder.file(QStringLiteral("diario.ods")));
    ASSERT_TRUE(ods.mimetypeFirstAndStored);
    ASSERT_EQ(ods.rows.size(), shown.size() + 1);
    double odsSum = 0;
    for (qsizetype r = 0; r < shown.size(); ++r) {
        const QList<QVariant>& row = ods.rows[r + 1];
        // Grid dates are read with the regional parser to compare them with ODS date cells.
        EXPECT_EQ(row[1].toDate(), regional::ToDate(shown[r][1]).value_or(QDate())) << r;
        EXPECT_EQ(row[3].toString(), shown[r][3]) << r;
        EXPECT_EQ(row[4].typeId(), QMetaType::Double) << r;
        odsSum += row[4].toDouble();
    }
    EXPECT_DOUBLE_EQ(odsSum, shownSum);
    // Neither export shows any message.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ExportWindowsTest, AYearlyStatementGoesOutWithItsFigures) {
    auto* window = workspace->open(listings::JournalStatement.name, [&] {
        return new listings::YearlyStatementWindow(env, listings::JournalStatement);
    });
    ASSERT_NE(window, nullptr);
    // The grid is filled for 2004 by typing the year and clicking SSCommand3 before it is read.
    test::typeInto(window->findChild<QLineEdit*>("Text1"), QStringLiteral("2004"));
    test::click(window->findChild<QPushButton*>("SSCommand3"));
    auto* grid = window->findChild<widgets::Grid*>("Grid1");
    const QList<QStringList> shown = shownRows(*grid);
    ASSERT_FALSE(shown.isEmpty());

    const QString path = folder.file(QStringLiteral("anual.ods"));
    messages.fileNames.enqueue(path);
    // Ctrl+E goes to the window itself here, not to a focused grid; the .ods name picks the
    // format.
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    const test::OdsFile ods = test::ReadOds(path);
    ASSERT_EQ(ods.rows.size(), shown.size() + 1);
    for (qsizetype r = 0; r < shown.size(); ++r) {
        // The first column comes back as text and the next three as numbers matching the grid.
        EXPECT_EQ(ods.rows[r + 1][0].toString(), shown[r][0]) << r;
        for (int c = 1; c < 4; ++c)
            EXPECT_DOUBLE_EQ(ods.rows[r + 1][c].toDouble(), number(shown[r][c])) << r << c;
    }
}

TEST_F(ExportWindowsTest, TheListingWindowExportsTheRangeTypedAndNeverReplacesUnasked) {
    auto* window = workspace->open(listings::JournalListing.name, [&] {
        return new listings::EntryListingWindow(env, listings::JournalListing);
    });
    ASSERT_NE(window, nullptr);
    test::typeInto(window->findChild<QLineEdit*>("fechaini"), QStringLiteral("01/03/2004"));
    test::typeInto(window->findChild<QLineEdit*>("fechafin"), QStringLiteral("31/03/2004"));

    const QString path = folder.file(QStringLiteral("marzo.csv"));
    // An existing 11-byte file stands where the export will go.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("lo de antes");
    old.close();

    // Asked first; "No" and no other name leave the file as it was.
    messages.fileNames.enqueue(path);
    // Answering No, with no other name queued, must leave the file untouched after exactly one
    // question.
    messages.answers.enqueue(widgets::Answer::No);
    test::click(window->findChild<QPushButton*>("Exportar"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("El archivo %1 ya existe.\n¿Desea reemplazarlo?").arg(path));
    EXPECT_EQ(QFileInfo(path).size(), 11);

    // "Sí" replaces it with March's entries.
    messages.clear();
    messages.fileNames.enqueue(path);
    messages.answers.enqueue(widgets::Answer::Yes);
    test::click(window->findChild<QPushButton*>("Exportar"));
    const test::CsvFile csv = test::ReadCsv(path);
    // The heading plus the three March entries; April's entry is outside the range.
    ASSERT_EQ(csv.lines.size(), 4);
    EXPECT_EQ(csv.lines[1],
              (QStringList{"1", "01/03/2004", "NOM", "Nómina de marzo", "1500,00", ""}));
    // The line break, separator and quotes come back inside one field.
    EXPECT_EQ(csv.lines[2][3], QStringLiteral("Recibo; \"luz\"\nsegunda línea"));
    EXPECT_EQ(csv.lines[2][5], QStringLiteral("52,00"));
    EXPECT_EQ(csv.lines[3][5], QStringLiteral("1,25"));
}

} // namespace
