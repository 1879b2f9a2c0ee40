#include "ProgramRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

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

TEST_P(WithoutAScreen, SaysWhatToDoAndWritesNothing) {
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
    // Only the program's own words: none of Qt's English lines about its platform plugin.
    for (const char* english : {"Reinstalling", "qt.qpa", "plugin"})
        EXPECT_FALSE(run.err.contains(QLatin1String(english))) << run.err.toStdString();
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

// A command line the program does not know, and the argument its refusal names.
struct RefusedCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* named;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class Refused : public CommandLine, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, NamedWithStatusTwoBeforeAnyScreen) {
    QStringList arguments;
    for (const char* a : GetParam().arguments)
        arguments.append(QString::fromLatin1(a));
    const test::ProgramRun run = test::RunProgram(Program, arguments, environment());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 2) << run.err.toStdString();
    const QString named = QStringLiteral("«%1»").arg(QString::fromLatin1(GetParam().named));
    EXPECT_TRUE(run.err.contains(named)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(Program + QStringLiteral(" --help"))) << run.err.toStdString();
    // Refused before anything else: no word about a screen, nothing on the standard output,
    // no data folder.
    EXPECT_FALSE(run.err.contains(u"pantalla")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home()));
}

INSTANTIATE_TEST_SUITE_P(
    Program, Refused,
    ::testing::Values(
        RefusedCase{"LongOption", {"--bogus"}, "--bogus"}, RefusedCase{"ShortOption", {"-x"}, "-x"},
        RefusedCase{"FileName", {"datos.mdb"}, "datos.mdb"},
        RefusedCase{"AfterHelp", {"--help", "--bogus"}, "--bogus"},
        RefusedCase{"BeforeVersion", {"--bogus", "-v"}, "--bogus"},
        RefusedCase{"AfterAQtOptionAndItsValue", {"-style", "fusion", "--bogus"}, "--bogus"},
        RefusedCase{"QtOptionWithoutItsValue", {"-platform"}, "-platform"},
        RefusedCase{"QtOptionWithAValueItTakesApart", {"-platform=xcb"}, "-platform=xcb"},
        RefusedCase{"QtFlagWithAValue", {"-reverse=1"}, "-reverse=1"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Qt's own options are Qt's to read: they never stop the program from answering.
TEST_F(CommandLine, QtOptionsAreLeftToQt) {
    for (const QStringList& options :
         {QStringList{QStringLiteral("-reverse")}, QStringList{QStringLiteral("--widgetcount")},
          QStringList{QStringLiteral("-style"), QStringLiteral("fusion")},
          QStringList{QStringLiteral("-style=fusion")},
          QStringList{QStringLiteral("--qwindowtitle"), QStringLiteral("--help")}}) {
        const test::ProgramRun run =
            test::RunProgram(Program, options + QStringList{QStringLiteral("-v")}, environment());
        EXPECT_EQ(run.code, 0) << options.join(u' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Hacendo " HACENDO_VERSION)))
            << options.join(u' ').toStdString();
    }
}

// A start on the offscreen platform outside a login session, with the logging rules given:
// what the program wrote to its error output up to the moment its main window took input.
// Qt reports that moment itself, in a category the rules always ask for, once the window is
// up; the program is then stopped.
QString errorsOfAStartWithoutRuntimeFolder(const QProcessEnvironment& base, const QString& rules,
                                           const QString& windowUp) {
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setReadChannel(QProcess::StandardError);
    process.start(Program, {});
    QString err;
    while (!err.contains(windowUp) && process.waitForReadyRead(60000))
        err += QString::fromUtf8(process.readAllStandardError());
    process.kill();
    process.waitForFinished();
    return err + QString::fromUtf8(process.readAllStandardError());
}

TEST_F(CommandLine, AStartOutsideALoginSessionShowsNoneOfQtsEnglishWarningsUnlessAskedFor) {
    const QString windowUp = QStringLiteral("qt.qpa.input.devices: ");
    const QString rules = QStringLiteral("qt.qpa.input.devices=true");

    // Asked for, Qt's warnings are there: this start is one that makes them.
    const QString asked = errorsOfAStartWithoutRuntimeFolder(
        environment(), rules + QStringLiteral(";default.warning=true"), windowUp);
    ASSERT_TRUE(asked.contains(windowUp)) << asked.toStdString();
    EXPECT_TRUE(asked.contains(u"XDG_RUNTIME_DIR")) << asked.toStdString();

    // Otherwise the one line the rules ask for is all there is.
    const QString plain = errorsOfAStartWithoutRuntimeFolder(environment(), rules, windowUp);
    ASSERT_TRUE(plain.contains(windowUp)) << plain.toStdString();
    for (const QString& line : plain.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(windowUp)) << line.toStdString();
}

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
