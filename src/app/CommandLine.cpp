/*
 * Reads the command line before Qt does and builds the texts the program prints without a window.
 * RequestFrom walks the arguments: it takes the version and help flags and skips Qt's own options
 * by the length qtOptionLength finds in the QtOptions table. The first argument that is neither
 * refuses the run. The version, help, refusal and screen texts are Spanish, filled with the
 * program name, the version and the default folders. The advice on a virtual screen depends on
 * whether the running executable sits in the build folder.
 */
#include "app/CommandLine.h"

#include "data/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace hacendo::app {

namespace {

// An absolute path with the platform's separators, as shown to the user.
QString folder(const QString& path) {
    return QDir::toNativeSeparators(QDir(path).absolutePath());
}

// A variable set to an empty value counts as unset.
bool isSet(const char* variable) {
    return !qEnvironmentVariableIsEmpty(variable);
}

// The end of a message that offers to start the program on a virtual screen instead. From
// the build tree the repository's setup.sh does it all; an installed program names the
// Debian package.
QString virtualScreenAdvice(const QString& program, Origin origin) {
    // The text starts with a space and goes on from the caller's sentence.
    if (origin == Origin::Installed)
        return QStringLiteral(" en una pantalla virtual (Xvfb): instale el paquete xvfb\n"
                              "(«sudo apt install xvfb») y arránquelo con\n"
                              "  xvfb-run -a %1\n")
            .arg(program);
    return QStringLiteral(" en una pantalla virtual (Xvfb), como explica el README:\n"
                          "  xvfb-run -a %1\n"
                          "xvfb-run viene en el paquete xvfb. Desde el repositorio, "
                          "«./setup.sh xvfb» lo instala,\ncompila Hacendo y lo arranca así.\n")
        .arg(program);
}

// Where a user who has no screen at hand may start the program instead.
QString desktopAdvice(Origin origin) {
    return origin == Origin::Installed ? QStringLiteral("desde el menú de su escritorio")
                                       : QStringLiteral("desde una sesión de escritorio");
}

// Qt's own options, which Qt takes out of the command line itself, with one dash or two, and
// how each takes its value: none, the next argument, or after "=" (-style=fusion).
enum class Value { None, Next, NextOrAttached, Attached };
struct QtOption {
    const char* name;
    Value value;
};
// Names are matched exactly, without their dashes and after any "=value" is cut off. An option
// that is not listed here is refused by RequestFrom.
constexpr QtOption QtOptions[] = {
    {"platform", Value::Next},
    {"platformpluginpath", Value::Next},
    {"platformtheme", Value::Next},
    {"plugin", Value::Next},
    {"qwindowgeometry", Value::Next},
    {"qwindowicon", Value::Next},
    {"qwindowtitle", Value::Next},
    {"session", Value::Next},
    {"display", Value::Next},
    {"geometry", Value::Next},
    {"name", Value::Next},
    {"title", Value::Next},
    {"icon", Value::Next},
    {"style", Value::NextOrAttached},
    {"stylesheet", Value::NextOrAttached},
    {"qmljsdebugger", Value::Attached},
    {"reverse", Value::None},
    {"widgetcount", Value::None},
    {"nograb", Value::None},
    {"dograb", Value::None},
    {"sync", Value::None},
};

// How many arguments from `at` on make one Qt option: 0 when the argument is none of Qt's.
int qtOptionLength(const QStringList& arguments, qsizetype at) {
    // One or two leading dashes are stripped; an argument with none is no option at all.
    QString name = arguments.at(at);
    if (name.startsWith(QLatin1String("--")))
        name.remove(0, 2);
    else if (name.startsWith(u'-'))
        name.remove(0, 1);
    else
        return 0;
    const qsizetype equals = name.indexOf(u'=');
    const bool attached = equals >= 0;
    if (attached)
        name.truncate(equals);
    for (const QtOption& option : QtOptions) {
        if (name != QLatin1String(option.name))
            continue;
        switch (option.value) {
        // A flag given a value is not Qt's: -reverse=1 gives 0 and so is refused.
        case Value::None:
            return attached ? 0 : 1;
        case Value::Attached:
            return attached ? 1 : 0;
        // -style=fusion takes one argument; a bare -style falls through and needs the next one.
        case Value::NextOrAttached:
            if (attached)
                return 1;
            [[fallthrough]];
        case Value::Next:
            // A value attached with "=", or no argument left after the option, means no match. So
            // "-platform offscreen" gives 2, while a trailing "-platform" gives 0.
            if (attached || at + 1 >= arguments.size())
                return 0;
            return 2;
        }
    }
    // The name after the dashes is not one of Qt's.
    return 0;
}

} // namespace

// Argument 0 is the program and is skipped. When both flags are given, the first wins: "-h -v"
// asks for help. A Qt option's length moves i past its value, less the one the loop adds. The
// first argument of any other kind returns Refused at once, even after a flag.
Request RequestFrom(const QStringList& arguments) {
    Request request;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        Request::Kind asked = Request::Run;
        if (a == QLatin1String("--version") || a == QLatin1String("-v"))
            asked = Request::Version;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            asked = Request::Help;
        if (asked != Request::Run) {
            if (request.kind == Request::Run)
                request.kind = asked;
            continue;
        }
        if (const int length = qtOptionLength(arguments, i)) {
            i += length - 1;
            continue;
        }
        return Request{Request::Refused, a};
    }
    return request;
}

Origin ProgramOrigin() {
    // The program as it runs, links resolved, against the folder the build wrote it to.
    const QFileInfo running(QStringLiteral("/proc/self/exe"));
    // canonicalFilePath is empty when the build folder does not exist, and the program then counts
    // as installed.
    const QString built = QFileInfo(QStringLiteral(HACENDO_BUILD_PROGRAM_DIR)).canonicalFilePath();
    if (!built.isEmpty() && QFileInfo(running.canonicalFilePath()).path() == built)
        return Origin::BuildTree;
    return Origin::Installed;
}

QString VersionText() {
    return QStringLiteral("Hacendo %1\n"
                          "Carpeta de datos: %2\n"
                          "Carpeta del dispositivo de mano: %3\n")
        .arg(QStringLiteral(HACENDO_VERSION), folder(data::DefaultDataFolder()),
             folder(data::DefaultDeviceFolder()));
}

QString HelpText(const QString& program) {
    return QStringLiteral(
               "Uso: %1 [opción]\n"
               "\n"
               "Hacendo %2, gestión contable doméstica. Sin opciones abre el programa, que "
               "necesita\n"
               "una pantalla: una sesión de escritorio o una pantalla virtual (Xvfb).\n"
               "\n"
               "Opciones:\n"
               "  -h, --help      muestra esta ayuda y termina\n"
               "  -v, --version   muestra la versión y las carpetas en uso, y termina\n"
               "Admite también las opciones de Qt, como -platform, -style o -reverse.\n"
               "\n"
               "Carpetas en uso:\n"
               "  datos:                %3\n"
               "  dispositivo de mano:  %4\n"
               "\n"
               "Variables de entorno que lee:\n"
               "  HACENDO_HOME      la carpeta de datos; sin ella, «hacendo» dentro de\n"
               "                    $XDG_DATA_HOME (de ordinario ~/.local/share/hacendo)\n"
               "  HACENDO_DEVICE    la carpeta del dispositivo de mano; sin ella, la carpeta\n"
               "                    «Dispositivo» dentro de la carpeta de datos\n"
               "  LC_ALL, LC_NUMERIC, LANG\n"
               "                    el formato de números y fechas; sin ellas, o con C, el "
               "español\n"
               "  DISPLAY, WAYLAND_DISPLAY\n"
               "                    la pantalla donde se abren las ventanas\n"
               "  QT_QPA_PLATFORM   el sistema de ventanas de Qt (offscreen: sin pantalla)\n"
               "  QT_LOGGING_RULES  los avisos de Qt que se quieren ver («*=true»: todos, en\n"
               "                    inglés); sin ella no se muestra ninguno\n")
        .arg(program, QStringLiteral(HACENDO_VERSION), folder(data::DefaultDataFolder()),
             folder(data::DefaultDeviceFolder()));
}

QString RefusedText(const QString& program, const QString& argument) {
    // An argument with a leading dash is taken as an unknown option. Anything else is taken as a
    // file name, which the program does not open.
    const QString what = argument.startsWith(u'-')
                             ? QStringLiteral("Hacendo no conoce la opción «%1».\n")
                             : QStringLiteral("Hacendo no admite argumentos como «%1»: se "
                                              "abre sin nombrar ningún archivo.\n");
    return what.arg(argument) +
           QStringLiteral("Las opciones que admite se ven con «%1 --help».\n").arg(program);
}

// Only the presence of a screen is checked, not whether it opens. Only -platform and -display
// given as separate words count; the "=" form was already refused by RequestFrom.
bool HasDisplay(const QStringList& arguments) {
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM"))
        return true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        for (const char* option : {"-platform", "--platform", "-display", "--display"}) {
            if (a == QLatin1String(option))
                return true;
        }
    }
    return false;
}

QString NoDisplayText(const QString& program, Origin origin) {
    return QStringLiteral("Hacendo no encuentra ninguna pantalla donde abrir sus ventanas: no "
                          "están definidas\nlas variables DISPLAY ni WAYLAND_DISPLAY.\n"
                          "Ábralo %1, o arránquelo")
               .arg(desktopAdvice(origin)) +
           virtualScreenAdvice(program, origin);
}

QString DisplayFailedText(const QString& program, Origin origin) {
    // WAYLAND_DISPLAY is named in preference to DISPLAY. With neither set no screen name is shown,
    // and a QT_QPA_PLATFORM value is added in brackets.
    QString screen = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (screen.isEmpty())
        screen = qEnvironmentVariable("DISPLAY");
    QString which = screen.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(screen);
    if (isSet("QT_QPA_PLATFORM"))
        which +=
            QStringLiteral(" (QT_QPA_PLATFORM=%1)").arg(qEnvironmentVariable("QT_QPA_PLATFORM"));
    return QStringLiteral("Hacendo no ha podido abrir sus ventanas en la pantalla%1.\n"
                          "Compruebe que esa pantalla sigue abierta, o arranque Hacendo")
               .arg(which) +
           virtualScreenAdvice(program, origin);
}

// The one rule switches off every category at every level below fatal.
void SilenceQtMessages() {
    // Rules given here weigh less than QT_LOGGING_CONF and QT_LOGGING_RULES, so whoever sets
    // either sees what they ask for. Fatal messages cannot be silenced and still end the
    // program.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
}

} // namespace hacendo::app
