/*
 * Starts a program as a child process with its output sent to files in a temporary folder, and
 * gathers exit code and text once it has ended. Both wait() and kill() finish in collect(), which
 * marks the child as gone; after that they return an empty result. The files live as long as the
 * object, so results are copied out of them.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/harness/common/Files.h"
#include "tests/harness/common/TempDir.h"

namespace desktoptest {

namespace {}  // namespace

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// When the folder or the fork fails, pid_ stays -1: started() is false and wait() returns a
// default result with exit code -1.
RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& env) {
    char pattern[] = "/tmp/moonpine-program-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    const std::string outPath = folder_ + "/stdout", errPath = folder_ + "/stderr";
    started_ = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        // A test killed or crashed takes its program with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit, not exit: the child is a copy of the test process and must not run its exit
        // handlers or flush its buffered output a second time.
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        // putenv keeps the pointer instead of copying; the strings in env outlive the execvp
        // below.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        // Reached only when execvp fails, so a program that can't be run shows up as exit code
        // 127.
        _exit(127);
    }
    pid_ = pid;
}

// The child is ended before the folder goes, because kill() still reads the output files.
RunningProgram::~RunningProgram() {
    if (pid_ > 0) kill();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

ProgramResult RunningProgram::collect(int status, const std::string& why) {
    ProgramResult result;
    // The child has been reaped and its number may be reused, so no later call may signal it.
    pid_ = -1;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = mp::test::readFileText(folder_ + "/stdout");
    result.err = why + mp::test::readFileText(folder_ + "/stderr");
    return result;
}

ProgramResult RunningProgram::kill() {
    if (pid_ <= 0) return {};
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    return collect(status, "killed\n");
}

// The timeout counts from this call, but terminateAfterMs from the program's start. With 60 and
// 2000, SIGTERM is sent once, about 2 s after the start, and the program then has the rest of the
// 60 s to end by itself.
ProgramResult RunningProgram::wait(int timeoutSeconds, int terminateAfterMs) {
    if (pid_ <= 0) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool terminated = false;
    int status = 0;
    while (true) {
        // WNOHANG gives 0 while the child still runs, so the loop can go on to check the two time
        // limits.
        if (waitpid(pid_, &status, WNOHANG) == pid_) return collect(status, "");
        if (terminateAfterMs >= 0 && !terminated &&
            std::chrono::steady_clock::now() - started_ >= std::chrono::milliseconds(terminateAfterMs)) {
            ::kill(pid_, SIGTERM);
            terminated = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // kill() puts "killed" before the program's own errors, and the time limit goes in
            // front of that.
            ProgramResult result = kill();
            result.err = "killed after " + std::to_string(timeoutSeconds) + " s\n" + result.err;
            return result;
        }
        // Polling a child process for its end, not waiting for an animation.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, int timeoutSeconds, int terminateAfterMs) {
    RunningProgram run(program, args, env);
    return run.wait(timeoutSeconds, terminateAfterMs);
}

std::string ScriptWithShotsIn(const std::string& scriptText, const std::string& folder) {
    std::istringstream kept(scriptText);
    std::string script, line;
    while (std::getline(kept, line)) {
        // With the folder /a/shots, "screenshot home.png" becomes "screenshot /a/shots/home.png";
        // a line that is indented or has no space after the word is kept as it is.
        if (line.rfind("screenshot ", 0) == 0) line = "screenshot " + folder + "/" + line.substr(11);
        script += line + "\n";
    }
    return script;
}

}  // namespace desktoptest
