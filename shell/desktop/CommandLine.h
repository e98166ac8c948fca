#pragma once
// The desktop program's command line.
//
//   moonpine [--headless] [--fast] [--scene cards|table] [--script FILE]
//            [--screenshot FILE --after SECONDS] [--seed N] [--help]
//
// --headless runs without a window (tests, servers, machines without a display); the
// window is the default. --fast (headless only) steps the clock frame after frame without
// waiting, for scripts that need no server. --scene cards shows the card-fan test scene
// instead of starting the client. --screenshot writes a PNG after SECONDS and exits.
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct CommandLine {
    bool headless = false;
    bool fast = false;
    bool help = false;
    std::string scene;              // "" = the client; "cards" = the card-fan scene
    std::string script;             // file
    std::string screenshot;         // file
    double after = 0;               // seconds before the screenshot
    std::optional<long long> seed;  // single-mode deals from this seed
};

// nullopt with the reason in `error` for anything it does not understand.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error);
const char* usageText();

}  // namespace desktop
