#pragma once
// Runs the desktop program as a separate process and keeps what it printed.
#include <chrono>
#include <string>
#include <vector>

namespace desktoptest {

struct ProgramResult {
    int exitCode = -1;  // -1: did not run or was killed
    std::string out;    // standard output
    std::string err;    // standard error
};

// `moonpine` with `args`, run from `workDir`, the environment of the test plus `env`
// ("NAME=value"), killed after `timeoutSeconds`. With `terminateAfterMs` >= 0 it is sent
// SIGTERM that long after it started (a person pressing Ctrl-C or closing it).
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}, int timeoutSeconds = 60, int terminateAfterMs = -1);

// `moonpine` (or another program) started in the background, so that a test can play against
// it: wait() collects what it printed once it ends; kill() ends it at once (a phone that dies
// mid-game). A program still running when the object goes is killed.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // Until it ends, at most `timeoutSeconds` (then it is killed); SIGTERM after
    // `terminateAfterMs` (>= 0) from its start.
    ProgramResult wait(int timeoutSeconds, int terminateAfterMs = -1);
    // SIGKILL, and what it printed so far.
    ProgramResult kill();

private:
    ProgramResult collect(int status, const std::string& why);
    int pid_ = -1;
    std::string folder_;
    std::chrono::steady_clock::time_point started_;
};

void writeFile(const std::string& path, const std::string& text);
// The text of a kept script with every "screenshot NAME" turned into "screenshot FOLDER/NAME".
std::string ScriptWithShotsIn(const std::string& scriptText, const std::string& folder);
// True when an executable of that name is on PATH.
bool onPath(const std::string& name);

}  // namespace desktoptest
