/*
 * Runs a program in a child process for the tests, waits at most the given milliseconds and kills
 * it if it is still running. It then gathers the exit status, the exit code and both output
 * streams decoded as UTF-8. WithoutScreen gives the default environment with the display variables
 * removed.
 */
#include "ProgramRun.h"

namespace hacendo::test {

QProcessEnvironment WithoutScreen() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int milliseconds) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    run.finished = process.waitForFinished(milliseconds);
    // If the wait timed out, finished stays false and the child is killed so it cannot outlive the
    // test.
    if (!run.finished)
        process.kill();
    run.status = process.exitStatus();
    run.code = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace hacendo::test
