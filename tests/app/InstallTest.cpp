/*
 * Installs the build once per suite into a temporary prefix with `cmake --install`, then checks
 * what lands there: the program, its menu entry, AppStream data, icons, manual page, licence and
 * changelog, and runs the desktop and AppStream validators when present. The shared prefix and the
 * install's result are static state set before any test; each test's SetUp stops it when that
 * install failed. The icon windows are compared, pixel by pixel within a tolerance, with the SVG
 * and the PNG the desktop uses. The Debian package is checked twice: its declared dependencies
 * against the libraries the program links with, and the built package with lintian.
 */
#include "ProgramRun.h"
#include "WindowFixture.h"

#include "shell/AboutWindow.h"
#include "shell/LoginWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

using namespace hacendo;

namespace {

// The desktop entry, metainfo and every icon file are named after this id, and the entry's Icon
// key must equal it.
const QString AppId = QStringLiteral(HACENDO_APP_ID);
// Each size is looked for under hicolor/NxN/apps, and each PNG must be exactly that many pixels
// square.
const QList<int> IconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// What `cmake --install` puts under a fresh prefix, installed once for the whole suite.
class Installed : public ::testing::Test {
protected:
    // The result is only stored here; SetUp checks it in every test, so a failed install fails
    // each test with cmake's error output instead of letting them inspect an empty prefix.
    static void SetUpTestSuite() {
        s_prefix = std::make_unique<QTemporaryDir>();
        s_install =
            test::RunProgram(QStringLiteral(HACENDO_CMAKE),
                             {QStringLiteral("--install"), QStringLiteral(HACENDO_BUILD_DIR),
                              QStringLiteral("--prefix"), s_prefix->path()},
                             QProcessEnvironment::systemEnvironment());
    }
    // Destroying the QTemporaryDir removes the prefix with everything installed into it.
    static void TearDownTestSuite() { s_prefix.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_install.finished);
        ASSERT_EQ(s_install.code, 0) << s_install.err.toStdString();
    }

    // A path under the prefix, e.g. "bin/hacendo" becomes <prefix>/bin/hacendo.
    static QString file(const QString& relative) {
        return QDir(s_prefix->path()).filePath(relative);
    }
    static QString desktopEntry() {
        return file(QStringLiteral("share/applications/") + AppId + QStringLiteral(".desktop"));
    }
    static QString metainfo() {
        return file(QStringLiteral("share/metainfo/") + AppId + QStringLiteral(".metainfo.xml"));
    }
    static QString svgIcon() {
        return file(QStringLiteral("share/icons/hicolor/scalable/apps/") + AppId +
                    QStringLiteral(".svg"));
    }
    // Both %1 take the size, so 48 gives share/icons/hicolor/48x48/apps/<id>.png.
    static QString pngIcon(int size) {
        return file(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + AppId +
                    QStringLiteral(".png"));
    }

    // The keys of the entry's main group.
    static QHash<QString, QString> desktopKeys() {
        QHash<QString, QString> keys;
        QFile f(desktopEntry());
        // With the file unreadable the hash is empty, so each key check then fails on an empty
        // value.
        if (!f.open(QIODevice::ReadOnly))
            return keys;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        for (const QString& line : lines) {
            // Splitting at the first '=' keeps any '=' inside a value; lines from every group are
            // read, and a key repeated later replaces the earlier value.
            const qsizetype eq = line.indexOf(u'=');
            // eq > 0 drops lines with no '=' (-1), such as "[Desktop Entry]", and lines that begin
            // with one (0).
            if (eq > 0 && !line.startsWith(u'#'))
                keys.insert(line.left(eq), line.mid(eq + 1));
        }
        return keys;
    }

    static std::unique_ptr<QTemporaryDir> s_prefix;
    static test::ProgramRun s_install;
};

std::unique_ptr<QTemporaryDir> Installed::s_prefix;
test::ProgramRun Installed::s_install;

TEST_F(Installed, PutsTheProgramMenuEntryIconsAndAppStreamDataWhereDesktopsLook) {
    const QFileInfo program(file(QStringLiteral("bin/hacendo")));
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    EXPECT_TRUE(QFileInfo(desktopEntry()).isFile());
    EXPECT_TRUE(QFileInfo(metainfo()).isFile());
    // A missing or unparsable file makes the renderer invalid.
    EXPECT_TRUE(QSvgRenderer(svgIcon()).isValid());
    for (int size : IconSizes) {
        const QImage png(pngIcon(size));
        // A missing PNG loads as a null image of size 0x0, which fails this for that size.
        EXPECT_EQ(png.size(), QSize(size, size)) << size;
        EXPECT_TRUE(png.hasAlphaChannel()) << size;
    }
    // Nothing of a user's data goes with the program: each user's is written on their first
    // start, in their own data folder.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("share/hacendo"))));

    const test::ProgramRun run = test::RunProgram(program.filePath(), {QStringLiteral("-v")});
    EXPECT_EQ(run.code, 0);
    // The version line must come first and end there, with nothing after the version on it.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Hacendo " HACENDO_VERSION "\n")));
}

// An installed program has no repository beside it: without a screen it sends the user to
// the desktop's menu or to the Debian package of the virtual screen.
TEST_F(Installed, WithoutAScreenTheProgramSpeaksOfTheMenuAndTheXvfbPackageNotTheRepository) {
    const QString program = file(QStringLiteral("bin/hacendo"));
    // A data folder of its own, so no run can write into the real user's home.
    const QTemporaryDir home;
    QProcessEnvironment env = test::WithoutScreen();
    env.insert(QStringLiteral("HACENDO_HOME"), QDir(home.path()).filePath(QStringLiteral("d")));
    // The copy names a display no server answers, so the two runs cover no screen named and a
    // named screen that is not there.
    QProcessEnvironment unreachable = env;
    unreachable.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4711"));
    for (const auto& [environment, says] :
         {std::pair{env, u"Ábralo desde el menú de su escritorio"},
          std::pair{unreachable, u"no ha podido abrir sus ventanas en la pantalla «:4711»"}}) {
        const test::ProgramRun run = test::RunProgram(program, {}, environment);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.code, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(says)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(u"sudo apt install xvfb")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("xvfb-run -a ") + program))
            << run.err.toStdString();
        // The installed program must point only at the menu and the package, never at files that
        // exist only beside the sources.
        for (const char* repository : {"README", "setup.sh", "repositorio"})
            EXPECT_FALSE(run.err.contains(QLatin1String(repository))) << run.err.toStdString();
    }
}

TEST_F(Installed, TheManualPageNamesTheOptionsTheEnvironmentAndTheDataFolder) {
    const QString page = file(QStringLiteral("share/man/man1/hacendo.1.gz"));
    ASSERT_TRUE(QFileInfo(page).isFile());
    // -dc writes the decompressed page to the standard output and leaves the file as it is.
    const test::ProgramRun gunzip =
        test::RunProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), page},
                         QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(gunzip.code, 0) << gunzip.err.toStdString();
    const QString text = gunzip.out;
    EXPECT_TRUE(text.contains(QStringLiteral(".TH HACENDO 1 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Hacendo " HACENDO_VERSION "\"")));
    // The page writes hyphens as "\-", so options are looked for in that form: --help appears as
    // \-\-help.
    for (const char* said : {"\\-h", "\\-\\-help", "\\-v", "\\-\\-version", "HACENDO_HOME",
                             "HACENDO_DEVICE", "QT_LOGGING_RULES", "~/.local/share/hacendo",
                             ".SH \"VARIABLES DE ENTORNO\"", ".SH ARCHIVOS", "xvfb"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(said))) << said;
    // The licence and the changelog go with the program, installed or packaged; the
    // changelog's latest entry is this version's.
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("share/doc/hacendo/copyright"))).isFile());
    const test::ProgramRun changelog = test::RunProgram(
        QStringLiteral("gzip"),
        {QStringLiteral("-dc"), file(QStringLiteral("share/doc/hacendo/changelog.Debian.gz"))},
        QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(changelog.code, 0) << changelog.err.toStdString();
    // The '-' after the version begins the Debian revision, so version 1.2 does not match an entry
    // for 1.2.1.
    EXPECT_TRUE(changelog.out.startsWith(QStringLiteral("hacendo (" HACENDO_VERSION "-")))
        << changelog.out.toStdString();
}

TEST_F(Installed, TheMenuEntryStartsTheInstalledProgramWithItsIconUnderOfficeAndFinance) {
    const QHash<QString, QString> keys = desktopKeys();
    EXPECT_EQ(keys.value(QStringLiteral("Type")), u"Application");
    EXPECT_EQ(keys.value(QStringLiteral("Name")), u"Hacendo");
    EXPECT_TRUE(keys.value(QStringLiteral("Comment")).startsWith(u"Gestión contable doméstica"));
    EXPECT_EQ(keys.value(QStringLiteral("Categories")), u"Office;Finance;");
    EXPECT_EQ(keys.value(QStringLiteral("Terminal")), u"false");
    EXPECT_EQ(keys.value(QStringLiteral("Icon")), AppId);
    // The window matches the entry on X11 by its class, elsewhere by the entry's own name.
    EXPECT_EQ(keys.value(QStringLiteral("StartupWMClass")), u"Hacendo");
    const QString exec = keys.value(QStringLiteral("Exec"));
    // Exec is appended to "bin/", so it must be a bare program name: an argument such as %F or an
    // absolute path makes this fail.
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("bin/") + exec)).isExecutable())
        << exec.toStdString();
}

TEST_F(Installed, TheMenuEntryPassesDesktopFileValidate) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // Skipped, not failed, where the tool is absent.
    if (tool.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    const test::ProgramRun run = test::RunProgram(tool, {desktopEntry()});
    EXPECT_EQ(run.code, 0);
    // Hints are suggestions; errors and warnings are faults.
    const QString said = run.out + run.err;
    // Any line mentioning "error" or "warning" in either output fails the test, whatever the exit
    // code said.
    EXPECT_FALSE(said.contains(u"error") || said.contains(u"warning")) << said.toStdString();
}

TEST_F(Installed, TheAppStreamDataPassesAppstreamcliValidate) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (tool.isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed (appstream)";
    // The product's own domain is under .example, which no registry of domains lists.
    const QString knownDomain = QStringLiteral("--override=cid-maybe-not-rdns=pedantic");
    test::ProgramRun run =
        test::RunProgram(tool, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                QStringLiteral("--strict"), knownDomain, metainfo()});
    EXPECT_EQ(run.code, 0) << (run.out + run.err).toStdString();
    // The tree as installed: the entry the data launches and the icon it names are there.
    run = test::RunProgram(tool, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                                  knownDomain, s_prefix->path()});
    EXPECT_EQ(run.code, 0) << (run.out + run.err).toStdString();
}

// The picture as the desktop draws it from the installed SVG.
QImage drawnFromSvg(const QString& svg, int size) {
    // Filled transparent so areas the SVG leaves blank keep alpha 0, as in the installed PNGs.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The SVG is scaled to fill the size×size square.
    QSvgRenderer(svg).render(&p, QRectF(0, 0, size, size));
    return image;
}

// How far apart two pictures of the same size are: the largest difference of any channel of
// any pixel, or 255 when their sizes differ.
int difference(const QImage& a, const QImage& b) {
    // 255 is the largest possible result, so a size mismatch exceeds any tolerance such as the 24
    // used below.
    if (a.size() != b.size())
        return 255;
    // Converted to a non-premultiplied format so pixel() compares colour and alpha the same way
    // whatever the images' own formats.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            // Colour hardly matters where a pixel is nearly clear.
            const int scale = std::max(qAlpha(p), qAlpha(q));
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                worst = std::max(worst, std::abs(d) * scale / 255);
            // Alpha differences count in full, unscaled.
            worst = std::max(worst, std::abs(qAlpha(p) - qAlpha(q)));
        }
    }
    return worst;
}

// The windows that show the program's picture, on a data folder of their own.
class IconWindows : public test::WindowFixture {};

TEST_F(IconWindows, TheSplashTheAboutWindowAndTheDesktopShowTheSameIcon) {
    // What is installed: the SVG as it stands, and the PNG sizes drawn from it at build time.
    const QString svg = QStringLiteral(HACENDO_ICON_SVG);
    // The 64-pixel PNG the build drew from the SVG, the same file that is installed.
    const QImage png64(QStringLiteral(HACENDO_ICON_PNGS "/64x64/apps/") + AppId +
                       QStringLiteral(".png"));
    // Out of 255 for any channel of any pixel.
    const int close = 24; // the same drawing, rasterised on a different path

    // The empty callback is only there to satisfy the constructor.
    shell::LoginWindow splash(state, messages, [] {});
    const QLabel* splashLogo = splash.findChild<QLabel*>(QStringLiteral("imgLogo"));
    ASSERT_NE(splashLogo, nullptr);
    const QImage splashPicture = splashLogo->pixmap().toImage();
    // The SVG is drawn at the label's width; a picture that is not square then differs in size and
    // scores 255.
    EXPECT_LE(difference(splashPicture, drawnFromSvg(svg, splashPicture.width())), close);
    // The window icon drawn at 64 pixels must match the installed 64-pixel PNG.
    EXPECT_LE(difference(splash.windowIcon().pixmap(64).toImage(), png64), close);

    shell::AboutWindow about(env);
    const QLabel* aboutLogo = about.findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(aboutLogo, nullptr);
    const QImage aboutPicture = aboutLogo->pixmap().toImage();
    EXPECT_LE(difference(aboutPicture, drawnFromSvg(svg, aboutPicture.width())), close);
}

// The package's dependencies, from the packaging the build set up.
QStringList packageDependencies() {
    QFile config(QStringLiteral(HACENDO_BUILD_DIR "/CPackConfig.cmake"));
    // An absent configuration gives an empty list, which the test below rejects.
    if (!config.open(QIODevice::ReadOnly))
        return {};
    // Captures the quoted, comma-separated list given to CPACK_DEBIAN_PACKAGE_DEPENDS.
    static const QRegularExpression line(
        QStringLiteral(R"re(set\(CPACK_DEBIAN_PACKAGE_DEPENDS "([^"]*)"\))re"));
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(config.readAll()));
    QStringList names;
    // Each entry is cut at its first space, dropping any version constraint: "libqt6svg6 (>= 6.4)"
    // becomes "libqt6svg6".
    for (const QString& dep : m.captured(1).split(u',', Qt::SkipEmptyParts))
        names.append(dep.trimmed().section(u' ', 0, 0));
    return names;
}

TEST(Package, DeclaresTheDebianPackageOfEveryLibraryTheProgramIsLinkedWith) {
#ifdef HACENDO_SANITIZED_BUILD
    GTEST_SKIP() << "the package is made from a release build, not a sanitizer build";
#endif
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    const QString dpkg = QStandardPaths::findExecutable(QStringLiteral("dpkg"));
    if (readelf.isEmpty() || dpkg.isEmpty())
        GTEST_SKIP() << "needs readelf and dpkg";
    const QStringList declared = packageDependencies();
    ASSERT_FALSE(declared.isEmpty());
    // These three must be declared whatever the linked libraries turn out to be.
    for (const char* named : {"qt6-qpa-plugins", "libqt6svg6", "fonts-dejavu-core"})
        EXPECT_TRUE(declared.contains(QLatin1String(named))) << named;

    const test::ProgramRun elf =
        test::RunProgram(readelf, {QStringLiteral("-d"), QStringLiteral(HACENDO_PROGRAM)},
                         QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(elf.code, 0);
    // readelf -d shows each needed library as "(NEEDED) Shared library: [libQt6Core.so.6]"; the
    // bracketed name is captured.
    static const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\).*\[(.+)\])"));
    QStringList libraries;
    for (auto it = needed.globalMatch(elf.out); it.hasNext();)
        libraries.append(it.next().captured(1));
    // More than five libraries guards against output that parsed to nothing.
    ASSERT_GT(libraries.size(), 5);

    // One search for all of them: each row reads "package:arch[, package:arch]: path".
    QStringList patterns = {QStringLiteral("-S")};
    for (const QString& library : libraries)
        patterns.append(QStringLiteral("*/") + library);
    const test::ProgramRun owners =
        test::RunProgram(dpkg, patterns, QProcessEnvironment::systemEnvironment());
    QMultiHash<QString, QString> packagesOf;
    for (const QString& row : owners.out.split(u'\n', Qt::SkipEmptyParts)) {
        // The split is at the first ": ", since "pkg:amd64" has no space after its colon:
        // "libqt6core6:amd64: /usr/lib/.../libQt6Core.so.6" gives the package libqt6core6 for
        // libQt6Core.so.6.
        const QString path = row.section(QStringLiteral(": "), 1);
        for (const QString& package : row.section(QStringLiteral(": "), 0, 0).split(u','))
            packagesOf.insert(QFileInfo(path).fileName(), package.trimmed().section(u':', 0, 0));
    }
    for (const QString& library : libraries) {
        const QStringList owning = packagesOf.values(library);
        EXPECT_FALSE(owning.isEmpty()) << library.toStdString() << " belongs to no package";
        bool declaredOne = false;
        for (const QString& package : owning)
            declaredOne = declaredOne || declared.contains(package);
        // A library with no owning package is reported by the check above and not again here.
        EXPECT_TRUE(declaredOne || owning.isEmpty())
            << library.toStdString() << " comes from " << owning.join(u' ').toStdString();
    }
}

// The package made from this build, as `cpack` makes it, in a folder of its own.
TEST(Package, LintianFindsNoErrorOrWarning) {
#ifdef HACENDO_SANITIZED_BUILD
    GTEST_SKIP() << "the package is made from a release build, not a sanitizer build";
#endif
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        GTEST_SKIP() << "lintian is not installed";
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    // The package is built into this fresh folder, so the listing below can only find the one this
    // run made; cpack is given ten minutes.
    const QTemporaryDir folder;
    // cpack first checks that the build is up to date, which takes a while on a large tree.
    const test::ProgramRun cpack =
        test::RunProgram(QStringLiteral(HACENDO_CPACK),
                         {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                          QStringLiteral(HACENDO_BUILD_DIR "/CPackConfig.cmake"),
                          QStringLiteral("-B"), folder.path()},
                         system, 10 * 60000);
    ASSERT_EQ(cpack.code, 0) << (cpack.out + cpack.err).toStdString();
    const QStringList packages =
        QDir(folder.path()).entryList({QStringLiteral("hacendo_*.deb")}, QDir::Files);
    // Exactly one .deb must have been made.
    ASSERT_EQ(packages.size(), 1) << packages.join(u' ').toStdString();
    const QString package = QDir(folder.path()).filePath(packages.front());

    // --fail-on makes lintian exit non-zero on any error or warning tag.
    const test::ProgramRun run = test::RunProgram(
        lintian, {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), package}, system);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 0) << (run.out + run.err).toStdString();
    // Multiline so ^ matches at each line start, where lintian's error and warning tags begin with
    // "E: " or "W: ".
    static const QRegularExpression fault(QStringLiteral("^[EW]: "),
                                          QRegularExpression::MultilineOption);
    EXPECT_FALSE(run.out.contains(fault)) << run.out.toStdString();
}

} // namespace
