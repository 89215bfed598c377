// Outside programs that tests check our results against (xmllint, sox, python3, xclip, jackd).
// A missing program fails the test that needs it with a message naming it: a check that
// cannot run has not passed. scripts/setup installs every one of them. Programs are started
// directly, never through a shell. Any thread.
#pragma once

#include <string>
#include <vector>

namespace testing {
class AssertionResult;
}

// True when name is an executable file in one of $PATH's folders.
bool isToolInstalled(const char* name);
// Success when installed; otherwise a failure that names the program and scripts/setup.
::testing::AssertionResult toolInstalled(const char* name);

struct ToolRun {
    bool started = false;  // false when the program could not be started
    bool finished = false; // false when it was killed at the time-out
    int exitCode = -1;     // -1 when a signal ended it
    std::string output;    // standard output and standard error together
};
// A started program and the parent's ends of its pipes: write its standard input to `input`,
// read its output from `output`; the caller closes both and waits for `pid`.
struct StartedTool {
    int pid = -1;
    int input = -1;
    int output = -1;
};
// Starts argv[0] (looked up on $PATH) directly, its standard input and output on pipes, and its
// standard error on the same pipe as its output when mergeErrors; in workingFolder when one is
// given (servers that serve their current folder). False when it could not start.
bool startTool(const std::vector<std::string>& argv, StartedTool& started, bool mergeErrors = true,
               const char* workingFolder = nullptr);

// Runs argv[0] (looked up on $PATH) with input on its standard input and waits for it; with a
// timeoutMs of 0 or more, kills it when it has not ended by then.
ToolRun runTool(const std::vector<std::string>& argv, const std::string& input = std::string(),
                int timeoutMs = -1);

// Success when xmllint finds the document well-formed; otherwise a failure with xmllint's
// message, or saying that xmllint is not installed.
::testing::AssertionResult passesXmllint(const std::string& document);
