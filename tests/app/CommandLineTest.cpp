#include "ProgramRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

using namespace hacendo;

namespace {

const QString Program = QStringLiteral(HACENDO_PROGRAM);

// A place for the data folder that nothing has written yet.
class CommandLine : public ::testing::Test {
protected:
    QString home() const { return QDir(m_dir.path()).filePath(QStringLiteral("datos")); }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = test::WithoutScreen();
        env.insert(QStringLiteral("HACENDO_HOME"), home());
        env.remove(QStringLiteral("HACENDO_DEVICE"));
        return env;
    }

private:
    QTemporaryDir m_dir;
};

// A start where Qt cannot show windows: the environment that causes it and the words that
// tell the user what happened.
struct ScreenCase {
    const char* name;
    const char* variable; // set to `value`; none when null
    const char* value;
    const char* says;
};

// Test listings show the case by its name.
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class WithoutAScreen : public CommandLine, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WithoutAScreen, SaysWhatToDoAndEndsWithoutACoreDumpOrAnyFileWritten) {
    const ScreenCase& c = GetParam();
    QProcessEnvironment env = environment();
    if (c.variable)
        env.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.value));

    const test::ProgramRun run = test::RunProgram(Program, {}, env);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.err.toStdString();
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("xvfb-run -a ") + Program))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"./setup.sh xvfb")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(u"Reinstalling")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home()));
}

INSTANTIATE_TEST_SUITE_P(
    Program, WithoutAScreen,
    ::testing::Values(
        ScreenCase{"NoScreenNamed", nullptr, nullptr,
                   "no encuentra ninguna pantalla donde abrir sus ventanas"},
        // No X server answers on so high a display number.
        ScreenCase{"ScreenNamedButNotThere", "DISPLAY", ":4711",
                   "no ha podido abrir sus ventanas en la pantalla «:4711»"},
        ScreenCase{"UnknownWindowSystem", "QT_QPA_PLATFORM", "ninguno",
                   "no ha podido abrir sus ventanas en la pantalla (QT_QPA_PLATFORM=ninguno)"}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// An option that answers without a screen, and whether it is the long help.
struct OptionCase {
    const char* name;
    const char* option;
    bool help;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.option;
}

class Options : public CommandLine, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(Options, AnswerWithoutAScreenAndNameTheVersionAndTheFoldersInUse) {
    const test::ProgramRun run =
        test::RunProgram(Program, {QString::fromLatin1(GetParam().option)}, environment());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Hacendo " HACENDO_VERSION)))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(home())) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QDir(home()).filePath(QStringLiteral("Dispositivo"))))
        << run.out.toStdString();
    if (GetParam().help) {
        for (const char* word :
             {"--version", "--help", "HACENDO_HOME", "HACENDO_DEVICE", "DISPLAY", "LANG"})
            EXPECT_TRUE(run.out.contains(QLatin1String(word))) << word;
    }
    // Asking is not starting: the data folder is left unwritten.
    EXPECT_FALSE(QFileInfo::exists(home()));
}

INSTANTIATE_TEST_SUITE_P(Program, Options,
                         ::testing::Values(OptionCase{"Version", "--version", false},
                                           OptionCase{"VersionShort", "-v", false},
                                           OptionCase{"Help", "--help", true},
                                           OptionCase{"HelpShort", "-h", true}),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CommandLine, TheHandheldFolderNamedInTheEnvironmentIsTheOneShown) {
    QProcessEnvironment env = environment();
    const QString device = QDir(home()).filePath(QStringLiteral("../pda"));
    env.insert(QStringLiteral("HACENDO_DEVICE"), device);
    const test::ProgramRun run = test::RunProgram(Program, {QStringLiteral("--version")}, env);
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Carpeta del dispositivo de mano: ") +
                                 QDir::cleanPath(QDir(home()).filePath(QStringLiteral("../pda")))))
        << run.out.toStdString();
}

} // namespace
