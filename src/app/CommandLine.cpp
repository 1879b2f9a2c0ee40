#include "app/CommandLine.h"

#include "data/DataFolder.h"

#include <QDir>

namespace hacendo::app {

namespace {

QString folder(const QString& path) {
    return QDir::toNativeSeparators(QDir(path).absolutePath());
}

bool isSet(const char* variable) {
    return !qEnvironmentVariableIsEmpty(variable);
}

// The end of a message that offers to start the program on a virtual screen instead.
QString virtualScreenAdvice(const QString& program) {
    return QStringLiteral(" en una pantalla virtual (Xvfb), como explica el README:\n"
                          "  xvfb-run -a %1\n"
                          "xvfb-run viene en el paquete xvfb. Desde el repositorio, "
                          "«./setup.sh xvfb» lo instala,\ncompila Hacendo y lo arranca así.\n")
        .arg(program);
}

} // namespace

Request RequestFrom(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--version") || a == QLatin1String("-v"))
            return Request::Version;
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return Request::Help;
    }
    return Request::Run;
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
               "  QT_QPA_PLATFORM   el sistema de ventanas de Qt (offscreen: sin pantalla)\n")
        .arg(program, QStringLiteral(HACENDO_VERSION), folder(data::DefaultDataFolder()),
             folder(data::DefaultDeviceFolder()));
}

bool HasDisplay(const QStringList& arguments) {
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM"))
        return true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("-platform") || a == QLatin1String("--platform"))
            return true;
    }
    return false;
}

QString NoDisplayText(const QString& program) {
    return QStringLiteral("Hacendo no encuentra ninguna pantalla donde abrir sus ventanas: no "
                          "están definidas\nlas variables DISPLAY ni WAYLAND_DISPLAY.\n"
                          "Ábralo desde una sesión de escritorio, o arránquelo") +
           virtualScreenAdvice(program);
}

QString DisplayFailedText(const QString& program) {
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
           virtualScreenAdvice(program);
}

} // namespace hacendo::app
