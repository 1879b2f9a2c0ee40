/*
 * Tests the report writer as the main window uses it. The cases cover the lines written for texts,
 * rules and a whole page under both decimal systems, the page header text and how spool numbers
 * are parsed. They also cover what the window does around the spool: opening the preview when a
 * page ends, closing it on reset or when no page ended, keeping the spool in the folder current at
 * reset, and warning once when the spool cannot be written. Spool contents are read from disk
 * through the fixture.
 */
#include "ReportFixture.h"

#include "data/Regional.h"
#include "report/ReportContext.h"
#include "report/ReportWriter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::report;
using hacendo::test::settle;

namespace {

class Writer : public test::ReportFixture {};

struct System {
    const char* name;
    regional::Settings settings;
};

const System Systems[] = {{"decimal comma", regional::Settings::Spanish()},
                          {"decimal point", regional::Settings::DecimalPoint()}};

// A number line as the given system writes it.
QString On(const System& system, const char* commaForm) {
    QString text = QString::fromLatin1(commaForm);
    // Turns the comma form into the point form when the system uses a decimal point: "311,85"
    // becomes "311.85".
    return system.settings.decimal == u',' ? text : text.replace(u',', u'.');
}

} // namespace

TEST_F(Writer, TextsWriteTheirTwelveLinesOnBothSystems) {
    for (const System& system : Systems) {
        SCOPED_TRACE(system.name);
        // Switches the decimal separator that the writer uses for every number it writes next.
        state.regional.set(system.settings);
        writer().PrvReset();
        writer().PrvTextLeft(2, 1.5f, QStringLiteral("Fecha"), QStringLiteral("Arial"), 14, -1);
        // Twelve lines: font name, size, bold, y, x and the text, each command followed by its
        // value. Here 2 cm gives x 1134 and 1.5 cm gives y 850.5.
        EXPECT_EQ(spoolBytes(), On(system, "#fontname\r\nArial\r\n#fontsize\r\n14\r\n#fontbold\r\n"
                                           "-1\r\n#y\r\n850,5\r\n#x\r\n1134\r\n#txt_l\r\nFecha\r\n")
                                    .toUtf8());
        writer().PrvReset();
        // An empty text still writes its value line, which spoolLines keeps as the last item.
        writer().PrvTextRight(18, 0.55f, QString(), QStringLiteral("Arial"), 8, 0);
        EXPECT_EQ(spoolLines(),
                  QStringList({"#fontname", "Arial", "#fontsize", "8", "#fontbold", "0", "#y",
                               On(system, "311,85"), "#x", "10206", "#txt_r", ""}));
    }
}

TEST_F(Writer, LinesAreTransparentRectanglesInTwips) {
    for (const System& system : Systems) {
        SCOPED_TRACE(system.name);
        state.regional.set(system.settings);
        writer().PrvReset();
        // The four positions are written in the order given as x1, y1, x2 and y2, with no swap
        // even though the second point lies above and left of the first. So 0.9 cm is written as
        // 510.3 and 26.01 cm as 14747.67.
        writer().PrvLine(0.9f, 26.01f, 2, 0.55f);
        EXPECT_EQ(spoolLines(),
                  QStringList({"#fill", "1", "#color", "0", "#line", On(system, "510,3"),
                               On(system, "14747,67"), "1134", On(system, "311,85"), "", "B"}));
    }
}

TEST_F(Writer, APageIsFramedAndListedInThePreview) {
    writer().PrvReset();
    writer().PrvStartPage(QStringLiteral("Listado"), PageHeader(QStringLiteral("Casa Pérez"), 1));
    // No preview exists yet, since it appears only once a page has ended.
    EXPECT_EQ(preview(), nullptr);
    writer().PrvEndPage(FooterProgram(), FooterDate());
    // clang-format off
    const QStringList expected = {
        "#startpage",
        "#fill", "1", "#color", "0", "#line", "1134", "510,3", "10206", "515,97", "", "B",
        "#fontname", "Arial", "#fontsize", "8", "#fontbold", "0", "#y", "311,85", "#x", "1134",
        "#txt_l", "Listado",
        "#fontname", "Arial", "#fontsize", "8", "#fontbold", "0", "#y", "311,85", "#x", "10206",
        "#txt_r", QStringLiteral("Casa Pérez Página - 1"),
        "#fill", "1", "#color", "0", "#line", "1134", "14742", "10206", "14747,67", "", "B",
        "#fontname", "Arial", "#fontsize", "8", "#fontbold", "0", "#y", "14798,7", "#x", "1134",
        "#txt_l", report::FooterProgram(),
        "#fontname", "Arial", "#fontsize", "8", "#fontbold", "0", "#y", "14798,7", "#x", "10206",
        "#txt_r", report::FooterDate(),
        "#endpage"};
    // clang-format on
    EXPECT_EQ(spoolLines(), expected);
    // Ending the page opened the preview, and its page box lists the one page.
    ASSERT_NE(preview(), nullptr);
    const auto* pages = preview()->findChild<QComboBox*>("ePag");
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->currentText(), "1");
}

TEST_F(Writer, PageHeaderNamesTheCompanyAndThePage) {
    EXPECT_EQ(PageHeader(state.company->name(), 3), QStringLiteral("Casa Página - 3"));
    EXPECT_EQ(PageHeader(state.company->name(), 125), QStringLiteral("Casa Página - 125"));
}

TEST_F(Writer, ParseNumberReadsBothSeparatorsLikeVal) {
    const struct {
        const char* line;
        float value;
    } cases[] = {
        {"510,3", 510.3f},     {"510.3", 510.3f}, {"1134", 1134.0f}, {"14747,67", 14747.67f},
        {" -12,5 cm", -12.5f}, {"+7", 7.0f},      {"1 2", 12.0f},    {"1,2,3", 1.2f},
        {"2e3", 2000.0f},      {"abc", 0.0f},     {"", 0.0f},        {",5", 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Leading spaces and a sign are accepted, and a space between digits is skipped. The first
        // comma or point is the decimal mark, and reading stops at the next one or at any other
        // character: "1,2,3" is 1.2, while "abc" and "" are 0.
        EXPECT_FLOAT_EQ(PrvParseNumber(QString::fromLatin1(c.line)), c.value);
    }
}

TEST_F(Writer, ResetEmptiesTheSpoolFolderAndClosesThePreview) {
    writeReport(2);
    // Lets the queued work run, so the preview window opens.
    settle();
    ASSERT_NE(preview(), nullptr);
    QFile other(folder.file(QStringLiteral("_$$_PRINT.TMP")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // The reset deletes the other spool file, closes the preview and leaves _$$_TEMP.TMP in place
    // but empty.
    writer().PrvReset();
    settle();
    EXPECT_EQ(preview(), nullptr);
    EXPECT_FALSE(QFile::exists(other.fileName()));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("_$$_TEMP.TMP"))));
    EXPECT_TRUE(spoolBytes().isEmpty());
}

TEST_F(Writer, TheSpoolIsInTheFolderThatWasCurrentWhenTheReportBegan) {
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    writer().PrvReset();
    // The current folder changes after the reset, yet the lines still go to the folder that was
    // current when the reset ran.
    QDir::setCurrent(folder.path());
    writer().PrvWriteLine(QStringLiteral("#startpage"));
    writer().PrvWriteLine(QStringLiteral("#endpage"));
    settle(); // the writer sends its buffer to the file once the handler is done
    QFile file(QDir(elsewhere.path()).filePath(QStringLiteral("_$$_TEMP.TMP")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("#startpage\r\n#endpage\r\n"));
    // spoolDir is the absolute folder in native separators, with a trailing separator.
    EXPECT_EQ(ReportContext::of(env).spoolDir(),
              QDir::toNativeSeparators(QDir(elsewhere.path()).absolutePath()) + QDir::separator());
}

TEST_F(Writer, ASpoolWithoutAPageEndSaysSoAndClosesThePreview) {
    writeReport(1);
    settle();
    ASSERT_NE(preview(), nullptr);
    // Cleared so that only the messages from this report are counted.
    messages.clear();
    writer().PrvReset();
    writer().PrvStartPage(QStringLiteral("Listado"), PageHeader(state.company->name(), 1));
    // Loading finds no ended page, because this page was only started. The window says so and
    // closes the preview left from the earlier report.
    writer().PrvLoadPages();
    settle();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "No pages to print!");
    EXPECT_EQ(messages.shown[0].title, "Preview non available");
    EXPECT_EQ(messages.shown[0].icon, widgets::Icon::Information);
    EXPECT_EQ(messages.shown[0].buttons, widgets::Buttons::Ok);
    EXPECT_EQ(preview(), nullptr);
}

TEST_F(Writer, ASpoolThatCannotBeWrittenIsToldOnce) {
    // A folder where the spool file should be: it can be neither deleted nor written.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("_$$_TEMP.TMP")));
    writeReport(3);
    // Three pages fail to write, yet only one warning is shown and no preview opens.
    settle();
    EXPECT_EQ(preview(), nullptr);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.startsWith("No se puede escribir el informe en"));
    EXPECT_EQ(messages.shown[0].icon, widgets::Icon::Warning);
}
