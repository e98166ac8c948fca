/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks the
 * combinations. Each option sets its field, and one that takes a value also consumes the argument
 * after it. The first thing that does not fit ends the parse with a reason and no result. Rules
 * that involve two options wait until the pass is over, so options may come in any order.
 */
#include "shell/desktop/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace desktop {

// A fixed text that parseCommandLine does not consult, so a change to the options has to be made
// in both places.
const char* usageText() {
    return "usage: moonpine [--headless] [--fast] [--scene cards|table] [--script FILE]\n"
           "                [--screenshot FILE --after SECONDS] [--seed N]\n"
           "  --headless      run without a window\n"
           "  --fast          with --headless: run the clock as fast as frames can be stepped\n"
           "  --scene cards   show the card-fan test scene instead of the client\n"
           "  --scene table   show the game table alone (single mode, no server)\n"
           "  --script FILE   run the commands of FILE (tap, type, key, wait, expect, timeout, screenshot, dump)\n"
           "  --screenshot F  write a PNG of the window to F after --after SECONDS, then exit\n"
           "  --seed N        deal single-mode games from the seed N (the same games every run)\n"
           "script lines (one a line, '#' starts a comment):\n"
           "  tap <frame name or label text>   tap <x> <y>  (design points, y up from the lower left)\n"
           "  click <name> | click <x> <y>  as tap, as a mouse press and release through the window\n"
           "  type <text>   key back|menu|enter   wait <seconds>   expect <label text>  (5 s time-out)\n"
           "  timeout <seconds>  (the time-out of the taps and expects after it)\n"
           "  screenshot <file.png>   dump  (the visible nodes, with the places taps take)\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error) {
    CommandLine c;
    bool afterGiven = false;
    auto fail = [&](const std::string& reason) -> std::optional<CommandLine> {
        if (error) *error = reason;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i onto it, so the loop's own ++i
        // lands on the following option: with --script a.txt --fast, i goes from 0 to 1 here and
        // the loop continues at 2. A missing or empty value returns false and leaves i alone. A
        // leading dash is accepted, so --seed -5 works.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            *out = args[++i];
            return true;
        };
        if (a == "--headless") {
            c.headless = true;
        } else if (a == "--fast") {
            c.fast = true;
        } else if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--scene") {
            if (!value(&c.scene)) return fail("--scene needs a name (cards, table)");
            if (c.scene != "cards" && c.scene != "table")
                return fail("unknown scene \"" + c.scene + "\" (cards, table)");
        } else if (a == "--script") {
            if (!value(&c.script)) return fail("--script needs a file");
        } else if (a == "--screenshot") {
            if (!value(&c.screenshot)) return fail("--screenshot needs a file");
        } else if (a == "--after") {
            std::string text;
            if (!value(&text)) return fail("--after needs a number of seconds");
            // strtod sets errno on a range error but does not clear it on success, so it is zeroed
            // first. It also accepts inf and nan without an error, hence the isfinite test below.
            errno = 0;
            char* end = nullptr;
            c.after = std::strtod(text.c_str(), &end);
            if (errno != 0 || !end || *end != '\0' || !std::isfinite(c.after) || c.after < 0)
                return fail("--after needs a number of seconds, not \"" + text + "\"");
            // c.after is 0 both by default and for --after 0, so this flag is what tells a given
            // value from an absent one.
            afterGiven = true;
        } else if (a == "--seed") {
            std::string text;
            if (!value(&text)) return fail("--seed needs a whole number");
            errno = 0;
            char* end = nullptr;
            const long long seed = std::strtoll(text.c_str(), &end, 10);
            // Text without digits leaves end at its start, so abc fails on *end just as 12x does;
            // a number too large for long long fails on errno.
            if (errno != 0 || !end || *end != '\0') return fail("--seed needs a whole number, not \"" + text + "\"");
            c.seed = seed;
        } else {
            return fail("unknown option \"" + a + "\"");
        }
    }
    if (afterGiven && c.screenshot.empty()) return fail("--after goes with --screenshot");
    if (!c.screenshot.empty() && !afterGiven) return fail("--screenshot needs --after SECONDS");
    if (!c.screenshot.empty() && !c.script.empty())
        return fail("--screenshot and --script do not go together (put a screenshot line in the script)");
    if (c.fast && !c.headless) return fail("--fast goes with --headless (the window runs in real time)");
    return c;
}

}  // namespace desktop
