#pragma once

#include <QString>
#include <QStringList>

// What the program answers before any window exists: --version and --help, and what it says
// when there is no screen to open its windows on.
namespace hacendo::app {

enum class Request { Run, Version, Help };

// The first of --version/-v and --help/-h among the arguments; anything else is left to Qt.
Request RequestFrom(const QStringList& arguments);

// The version and the folders in use.
QString VersionText();
// How to start the program, its options, the folders in use and the environment it reads.
QString HelpText(const QString& program);

// Whether Qt has somewhere to show windows: a desktop session (DISPLAY or WAYLAND_DISPLAY),
// or a platform named by QT_QPA_PLATFORM or by Qt's own -platform option.
bool HasDisplay(const QStringList& arguments);
// What to do when no screen is named at all.
QString NoDisplayText(const QString& program);
// What to do when the screen named could not be opened.
QString DisplayFailedText(const QString& program);

} // namespace hacendo::app
