#pragma once

#include <QString>
#include <QStringList>

// What the program answers before any window exists: --version and --help, a refusal of what
// it does not know, and what it says when there is no screen to open its windows on.
namespace hacendo::app {

// What the command line asks for. An argument the program does not know is refused, and
// named in `argument`.
struct Request {
    enum Kind { Run, Version, Help, Refused };
    Kind kind = Run;
    QString argument;
};

// --version/-v or --help/-h; Qt's own options (-platform, -style...) are left to Qt. Anything
// else refuses the whole command line, wherever it stands, so nothing starts on a typo.
Request RequestFrom(const QStringList& arguments);

// Where the program was started from: the build tree it was compiled in, or an installation.
// What it advises differs: the repository's setup.sh is only at hand in the first.
enum class Origin { BuildTree, Installed };
Origin ProgramOrigin();

// The version and the folders in use.
QString VersionText();
// How to start the program, its options, the folders in use and the environment it reads.
QString HelpText(const QString& program);
// Why the argument was refused, and where to look for the options there are.
QString RefusedText(const QString& program, const QString& argument);

// Whether Qt has somewhere to show windows: a desktop session (DISPLAY or WAYLAND_DISPLAY),
// or a platform named by QT_QPA_PLATFORM or by Qt's own -platform option.
bool HasDisplay(const QStringList& arguments);
// What to do when no screen is named at all.
QString NoDisplayText(const QString& program, Origin origin);
// What to do when the screen named could not be opened.
QString DisplayFailedText(const QString& program, Origin origin);

// Qt's own warnings (a missing XDG_RUNTIME_DIR, a platform that cannot pass size hints on)
// are English and say nothing a user can act on: they stay silent unless QT_LOGGING_RULES
// or QT_LOGGING_CONF asks for them. To be called before the application object exists.
void SilenceQtMessages();

} // namespace hacendo::app
