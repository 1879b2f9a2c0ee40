/*
 * Runs a piece of work in forked children and kills each child with SIGKILL after a random delay.
 * After every run it hands the outcome to a check. The calibration runs are never killed, and when
 * no maximum delay is given they also measure it. The kill delays come from a seeded generator, so
 * the same options give the same sequence. A separate guard points TMPDIR at /dev/shm for as long
 * as it lives and then restores the variable.
 */
#include "KillTrials.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hacendo::test {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// The value runOnce takes to mean no kill at all.
constexpr microseconds NoKill{-1};

[[noreturn]] void runChild(const std::function<void()>& work) {
    int code = 0;
    try {
        work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "El trabajo del proceso hijo ha fallado: %s\n", e.what());
        code = 2;
    } catch (...) {
        code = 2;
    }
    // Straight out: no destructors or exit handlers of the test program run in the child.
    _exit(code);
}

// One run of the work in a child; killed after `delay` unless that is NoKill. Returns how it
// ended and how long it took.
KillOutcome runOnce(const std::function<void()>& work, microseconds delay,
                    microseconds* took = nullptr) {
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed: " << errno;
        return {};
    }
    if (child == 0)
        runChild(work);

    if (delay != NoKill) {
        std::this_thread::sleep_for(delay);
        // A child that has ended already is a zombie until it is waited for: the signal then
        // does nothing and its exit code tells.
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (took)
        *took = std::chrono::duration_cast<microseconds>(Clock::now() - start);

    KillOutcome outcome;
    outcome.delay = delay;
    // A child that exited by itself before the kill counts as not killed; exitCode stays -1 when
    // it was killed.
    outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
        outcome.finished = outcome.exitCode == 0;
    }
    return outcome;
}

} // namespace

KillSummary RunKillTrials(const KillTrialsOptions& options,
                          const std::function<void(int trial)>& prepare,
                          const std::function<void()>& work,
                          const std::function<void(const KillOutcome&)>& check) {
    KillSummary summary;
    summary.maxDelay = options.maxDelay;
    int trial = 0;
    // Trials are numbered in a single sequence across the calibration runs and the killed runs.
    auto record = [&](KillOutcome outcome) {
        outcome.trial = trial++;
        summary.killed += outcome.killed ? 1 : 0;
        summary.finished += outcome.finished ? 1 : 0;
        check(outcome);
    };

    // At least one run is timed. slowest starts at 1 µs, so the upper bound of the delays is
    // always positive.
    if (summary.maxDelay.count() <= 0) {
        microseconds slowest{1};
        for (int i = 0; i < std::max(1, options.calibrationRuns); ++i) {
            prepare(trial);
            microseconds took{};
            KillOutcome outcome = runOnce(work, NoKill, &took);
            EXPECT_TRUE(outcome.finished) << "an unkilled run of the work failed";
            slowest = std::max(slowest, took);
            record(outcome);
        }
        summary.maxDelay = slowest;
    } else {
        for (int i = 0; i < options.calibrationRuns; ++i) {
            prepare(trial);
            record(runOnce(work, NoKill));
        }
    }

    std::mt19937 random(options.seed);
    // The bounds are inclusive: a delay of 0 kills at once, and maxDelay reaches the slowest
    // calibrated run.
    std::uniform_int_distribution<long long> delays(0, summary.maxDelay.count());
    for (int i = 0; i < options.trials; ++i) {
        prepare(trial);
        record(runOnce(work, microseconds(delays(random))));
    }
    return summary;
}

TemporaryFoldersInMemory::TemporaryFoldersInMemory() {
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        return;
    // Records whether TMPDIR was set, so the destructor either restores it or removes it.
    m_had = qEnvironmentVariableIsSet("TMPDIR");
    m_previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/dev/shm");
    m_changed = true;
}

TemporaryFoldersInMemory::~TemporaryFoldersInMemory() {
    if (!m_changed)
        return;
    if (m_had)
        qputenv("TMPDIR", m_previous);
    else
        qunsetenv("TMPDIR");
}

} // namespace hacendo::test
