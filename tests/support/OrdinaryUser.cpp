/*
 * Implements RunsAsOrdinaryUser. When the process runs as root, it forks and execs the same test
 * program filtered to the current test, running under the nobody account with its output captured
 * through a pipe. It fails the test if that run failed or ran no test.
 */
#include "OrdinaryUser.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace hacendo::test {

namespace {

constexpr uid_t Nobody = 65534;

} // namespace

bool RunsAsOrdinaryUser() {
    if (::geteuid() != 0)
        return true;

    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    // The filter runs only the current test.
    const std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    int output[2];
    if (::pipe(output) != 0) {
        ADD_FAILURE() << "no pipe for the child process";
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        // Supplementary groups and the group are dropped before the user, since setuid takes away
        // the right to change them. Exit code 125 marks a failed drop and 126 a failed exec.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(125);
        ::setenv("HOME", "/tmp", 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::execl(program.c_str(), program.c_str(), filter.c_str(), "--gtest_brief=1",
                static_cast<char*>(nullptr));
        ::_exit(126);
    }
    ::close(output[1]);
    std::string text;
    char buffer[4096];
    // Reads until end of file, which comes once the child and its exec'd program have closed the
    // write end; the parent closed its own copy above.
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the test run as an ordinary user failed:\n"
        << text;
    // A filter that matched nothing would pass without running anything.
    EXPECT_NE(text.find("1 test"), std::string::npos) << text;
    // Always false here, so the root caller stops and leaves the test to the child run.
    return false;
}

} // namespace hacendo::test
