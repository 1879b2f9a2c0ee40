#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace hacendo::test {

// What a program run in a child process left behind.
struct ProgramRun {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
    QString err;
};

// This environment without anything that names a screen.
QProcessEnvironment WithoutScreen();

// Runs a program to its end (a minute at most, unless given longer) and collects what it
// wrote.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = WithoutScreen(),
                      int milliseconds = 60000);

} // namespace hacendo::test
