/*
 * Tests the report writer on its own, against a spool in a temporary folder. The cases cover the
 * exact lines it writes for a page frame under decimal-comma and decimal-point settings, the
 * signals it sends as the spool resets and pages end, and how it reports a spool it cannot write.
 * They also check which folder the spool follows and that numbers read back the same whatever the
 * C library's locale. The fixture tallies every signal, so each case can check what was told and
 * in what order.
 */
#include "report/ReportWriter.h"
#include "SystemLocale.h"
#include "data/Regional.h"
#include "report/Spool.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;
using namespace hacendo::report;

namespace {

// A writer over a spool in a folder of its own, with no window anywhere.
class WriterAlone : public ::testing::Test {
protected:
    WriterAlone() {
        // Each signal is tallied in a member, and the tests read only these tallies and the spool,
        // never a window.
        QObject::connect(&writer, &ReportWriter::spoolReset, [this] { ++resets; });
        QObject::connect(&writer, &ReportWriter::pageEnded, [this] { ++pagesEnded; });
        QObject::connect(&writer, &ReportWriter::pagesListed,
                         [this](const QList<int>& pages, quint64 generation) {
                             listed.append(pages);
                             generations.append(generation);
                         });
        QObject::connect(&writer, &ReportWriter::writeFailed,
                         [this](const QString& error) { failures.append(error); });
    }

    // Declared before the spool and writer, so it is constructed before them and destroyed after
    // them.
    regional::InForce settings; // a case may change them
    QTemporaryDir dir;
    // Built on the temporary folder, which must exist first; member order ensures this, and the
    // writer in turn takes the spool.
    Spool spool{dir.path()};
    ReportWriter writer{spool};
    int resets = 0;
    int pagesEnded = 0;
    QList<QList<int>> listed;
    QList<quint64> generations;
    QStringList failures;
};

struct System {
    const char* name;
    regional::Settings settings;
};

void PrintTo(const System& system, std::ostream* out) {
    *out << system.name;
}

// A number line as the system writes it.
QString On(const System& system, const char* commaForm) {
    QString text = QString::fromLatin1(commaForm);
    // Expected lines are typed in comma form. Under a decimal-point system every comma becomes a
    // point, so "510,3" becomes "510.3".
    return system.settings.decimal == u',' ? text : text.replace(u',', u'.');
}

class PageFrame : public WriterAlone, public ::testing::WithParamInterface<System> {};

const System Systems[] = {{"DecimalComma", regional::Settings::Spanish()},
                          {"DecimalPoint", regional::Settings::DecimalPoint()}};

} // namespace

// Every report page has the same frame: the header rule and texts, the footer rule and texts.
TEST_P(PageFrame, IsWrittenLineByLine) {
    const System& system = GetParam();
    settings.set(system.settings);
    // Positions are in centimetres and appear in the spool at 567 per centimetre: 2 becomes 1134,
    // 18 becomes 10206, 0.9 becomes 510.3 and 1.5 becomes 850.5.
    writer.PrvReset();
    writer.PrvStartPage(QStringLiteral("Listado de Apuntes del 01/05/2003 al 31/05/2003"),
                        PageHeader(QStringLiteral("Casa Pérez"), 12));
    writer.PrvTextLeft(2, 1.5f, QStringLiteral("Fecha"), QStringLiteral("Arial"), 14, -1);
    writer.PrvEndPage(FooterProgram(), FooterDate());
    // clang-format off
    const QStringList expected = {
        "#startpage",
        "#fill", "1", "#color", "0", "#line", "1134", On(system, "510,3"), "10206",
        On(system, "515,97"), "", "B",
        "#fontname", "Arial", "#fontsize", "8", "#fontbold", "0", "#y", On(system, "311,85"),
        "#x", "1134", "#txt_l", "Listado de Apuntes del 01/05/2003 al 31/05/2003",
        "#fontname", "Arial", "#fontsize", "8", "#fontbold", "0", "#y", On(system, "311,85"),
        "#x", "10206", "#txt_r", QStringLiteral("Casa Pérez Página - 12"),
        "#fontname", "Arial", "#fontsize", "14", "#fontbold", "-1", "#y", On(system, "850,5"),
        "#x", "1134", "#txt_l", "Fecha",
        "#fill", "1", "#color", "0", "#line", "1134", "14742", "10206", On(system, "14747,67"),
        "", "B",
        "#fontname", "Arial", "#fontsize", "8", "#fontbold", "0", "#y", On(system, "14798,7"),
        "#x", "1134", "#txt_l", report::FooterProgram(),
        "#fontname", "Arial", "#fontsize", "8", "#fontbold", "0", "#y", On(system, "14798,7"),
        "#x", "10206", "#txt_r", report::FooterDate(),
        "#endpage"};
    // clang-format on
    EXPECT_EQ(spool.lines(), expected);
    // The whole spool is this one page, so reading page 1 back gives the same lines.
    EXPECT_EQ(spool.pageLines(1), expected);
}

INSTANTIATE_TEST_SUITE_P(Systems, PageFrame, ::testing::ValuesIn(Systems),
                         [](const ::testing::TestParamInfo<System>& info) {
                             // Names each instance after its system, so failures read DecimalComma
                             // or DecimalPoint.
                             return std::string(info.param.name);
                         });

TEST_F(WriterAlone, TellsWhenTheSpoolStartsOverAndWhenPagesEnd) {
    writer.PrvReset();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(listed.isEmpty());
    for (int page = 1; page <= 3; ++page) {
        writer.PrvStartPage(QStringLiteral("Listado"), QStringLiteral("Casa"));
        writer.PrvEndPage(FooterProgram(), FooterDate());
    }
    EXPECT_EQ(pagesEnded, 3);
    // Each page end lists every page ended so far, not just the new one, and all three lists carry
    // one generation.
    EXPECT_EQ(listed, QList<QList<int>>({{1}, {1, 2}, {1, 2, 3}}));
    EXPECT_EQ(generations[0], generations[2]);

    // A page begun and not ended is listed by nobody; a new report is a new generation.
    writer.PrvReset();
    writer.PrvStartPage(QStringLiteral("Listado"), QStringLiteral("Casa"));
    // Lists again although no page has ended since the reset, giving an empty list. That list
    // carries the new report's generation.
    writer.PrvLoadPages();
    EXPECT_EQ(resets, 2);
    EXPECT_TRUE(listed.last().isEmpty());
    EXPECT_NE(generations.last(), generations.first());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(WriterAlone, ASpoolThatCannotBeWrittenIsToldOnce) {
    // A folder where the spool file should be: it can be neither emptied nor written.
    ASSERT_TRUE(QDir(dir.path()).mkdir(SpoolFileName));
    writer.PrvReset();
    for (int page = 1; page <= 3; ++page) {
        writer.PrvStartPage(QStringLiteral("Listado"), QStringLiteral("Casa"));
        writer.PrvEndPage(FooterProgram(), FooterDate());
    }
    // Three failure signals arrive, and only the first carries text. No page list is ever sent.
    ASSERT_EQ(failures.size(), 3);
    EXPECT_FALSE(failures[0].isEmpty());
    EXPECT_TRUE(failures[1].isEmpty());
    EXPECT_TRUE(failures[2].isEmpty());
    EXPECT_TRUE(listed.isEmpty());
}

TEST_F(WriterAlone, TheSpoolFollowsTheCurrentFolderOnlyWhenAskedTo) {
    QTemporaryDir current;
    const QString before = QDir::currentPath();
    QDir::setCurrent(current.path());
    writer.PrvReset();
    // Changing the current folder alone does not move the spool. Only a reset made after
    // setFollowsCurrentFolder(true) takes the new folder.
    EXPECT_EQ(spool.folder(), QDir(dir.path()).absolutePath());
    writer.setFollowsCurrentFolder(true);
    writer.PrvReset();
    EXPECT_EQ(spool.folder(), QDir(current.path()).absolutePath());
    // Restores the process-wide current folder for the tests that follow.
    QDir::setCurrent(before);
}

namespace {

class SpoolNumbers : public WriterAlone,
                     public ::testing::WithParamInterface<test::SystemLanguage> {};

// Positions written to the spool read back as written, whatever the C library's locale:
// under a Spanish one "510,3" read back as 510 would shift every line of every page.
TEST_P(SpoolNumbers, ReadBackAsWritten) {
    const test::SystemLanguage& system = GetParam();
    // Holds the given system language for the rest of this case, so writing and parsing run under
    // that locale.
    test::UnderSystemLanguage under(system);
    writer.PrvReset();
    writer.PrvLine(2, 0.9f, 18, 26.01f);
    const QStringList lines = spool.lines();
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[6], test::AsWrittenOn(system, QStringLiteral("510,3")));
    EXPECT_EQ(lines[8], test::AsWrittenOn(system, QStringLiteral("14747,67")));
    EXPECT_FLOAT_EQ(PrvParseNumber(lines[5]), 1134);
    EXPECT_FLOAT_EQ(PrvParseNumber(lines[6]), 510.3f);
    EXPECT_FLOAT_EQ(PrvParseNumber(lines[8]), 14747.67f);
    // A number with a decimal point reads the same as one with a comma.
    EXPECT_FLOAT_EQ(PrvParseNumber(u"510.3"), 510.3f);
}

INSTANTIATE_TEST_SUITE_P(Systems, SpoolNumbers, ::testing::ValuesIn(test::SystemLanguages),
                         test::NameOfSystem());

} // namespace
