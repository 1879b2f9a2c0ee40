#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

namespace hacendo::test {

// How one run of the work in a child process ended.
struct KillOutcome {
    int trial = 0;                     // from 0; calibration runs come first
    std::chrono::microseconds delay{}; // when the kill was sent; -1 µs: never sent
    bool killed = false;               // SIGKILL ended the child while it worked
    bool finished = false;             // the work ran to its end without an error
    int exitCode = -1;                 // the child's exit code when it ended by itself
};

struct KillTrialsOptions {
    int trials = 200;
    unsigned seed = 20240601;
    // Kills fall uniformly between 0 and this. Zero: as long as the slowest of a few unkilled
    // runs of the work took, so that kills land all along the work.
    std::chrono::microseconds maxDelay{0};
    int calibrationRuns = 3;
};

struct KillSummary {
    int killed = 0;
    int finished = 0;
    std::chrono::microseconds maxDelay{0};
};

// Runs `work` (the program's own code) in a forked child again and again and SIGKILLs the
// child after a random delay drawn from a seeded generator, so a failing trial can be run
// again. Before each run `prepare` sets the files up; after it `check` looks at what the
// child left behind. The calibration runs are not killed and are checked too. The child
// never returns into the test: it ends with exit code 0 when the work is done and 2 when
// the work threw.
KillSummary RunKillTrials(const KillTrialsOptions& options,
                          const std::function<void(int trial)>& prepare,
                          const std::function<void()>& work,
                          const std::function<void(const KillOutcome&)>& check);

// While it lives, temporary folders are made in memory (/dev/shm) where the system has it.
// A SIGKILL ends the process, not the machine: what the process wrote stays in the page cache,
// so the flushes to the disk change nothing of what a kill trial checks, and in memory they
// cost nothing. Declare it before the fixture's folders.
class TemporaryFoldersInMemory {
public:
    TemporaryFoldersInMemory();
    ~TemporaryFoldersInMemory();
    TemporaryFoldersInMemory(const TemporaryFoldersInMemory&) = delete;
    TemporaryFoldersInMemory& operator=(const TemporaryFoldersInMemory&) = delete;

private:
    bool m_changed = false;
    bool m_had = false;
    QByteArray m_previous;
};

} // namespace hacendo::test
