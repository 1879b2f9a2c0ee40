#pragma once

namespace hacendo::test {

// Root writes to read-only files and folders all the same, so a test of read-only data runs
// as an ordinary user. Run as root, this runs the current test again in a child process under
// the "nobody" account, reports that run's result and returns false; otherwise it returns
// true and the caller goes on with the test.
bool RunsAsOrdinaryUser();

} // namespace hacendo::test
