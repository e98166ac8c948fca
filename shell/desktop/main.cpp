// moonpine: the client on a desktop (see CommandLine.h for the options).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Allocator.h"
#include "shell/desktop/CommandLine.h"
#include "shell/desktop/DesktopProgram.h"

// A command line that does not parse ends with status 2 and prints the reason plus the usage on
// stderr; a help request prints the same usage on stdout and returns 0. Otherwise runDesktop's
// result is the exit status.
int main(int argc, char** argv) {
    mp::returnLargeBlocksToTheSystem();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<desktop::CommandLine> options = desktop::parseCommandLine(args, &error);
    if (!options) {
        std::fprintf(stderr, "moonpine: %s\n%s", error.c_str(), desktop::usageText());
        return 2;
    }
    if (options->help) {
        std::fputs(desktop::usageText(), stdout);
        return 0;
    }
    return desktop::runDesktop(*options);
}
