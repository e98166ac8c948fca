/*
 * Parses script text into a list of commands without running them. Each line is trimmed and split
 * into a verb and the rest; the verb's branch then checks the rest and fills the fields that
 * command uses. The first bad line ends the parse with its number and a reason, so a caller gets
 * either the whole script or none of it.
 */
#include "shell/desktop/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace desktop {

namespace {

// Stripping \r lets files with CRLF line ends parse like the others; blanks inside the text stay
// as written.
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A whole decimal number (no trailing garbage); false otherwise.
bool parseNumber(const std::string& s, double* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // isfinite rejects inf and nan, which strtod accepts without an error. The result is stored
    // only past this line, so a failed parse leaves the caller's value as it was.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

}  // namespace

std::optional<Script> parseScript(const std::string& name, const std::string& text, std::string* error) {
    Script script;
    script.name = name;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // number is captured by reference, so the message names the line being read at the time of the
    // failure, as in demo.txt:3: reason.
    auto fail = [&](const std::string& reason) -> std::optional<Script> {
        if (error) *error = name + ":" + std::to_string(number) + ": " + reason;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        // Counted before blank lines and comments are skipped, so it matches the line number in
        // the file.
        ++number;
        const std::string line = trim(raw);
        // A # starts a comment only at the beginning of a line; further on it is part of the text.
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find_first_of(" \t");
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
        ScriptCommand c;
        c.line = number;
        c.source = line;
        if (verb == "tap" || verb == "click") {
            const bool click = verb == "click";
            if (rest.empty()) return fail(verb + " needs a frame name, a label text or two coordinates");
            const size_t gap = rest.find_first_of(" \t");
            double x = 0, y = 0;
            // Two numbers make a point and anything else a name: 480 320 gives x 480 and y 320,
            // while 5, card 7 and 1 2 3 are names, the last because 2 3 is not one number.
            if (gap != std::string::npos && parseNumber(rest.substr(0, gap), &x) &&
                parseNumber(trim(rest.substr(gap)), &y)) {
                c.kind = click ? ScriptCommand::Kind::ClickPoint : ScriptCommand::Kind::TapPoint;
                c.x = static_cast<float>(x);
                c.y = static_cast<float>(y);
            } else {
                c.kind = click ? ScriptCommand::Kind::ClickName : ScriptCommand::Kind::TapName;
                c.text = rest;
            }
        } else if (verb == "type") {
            if (rest.empty()) return fail("type needs the text to type");
            c.kind = ScriptCommand::Kind::Type;
            c.text = rest;
        } else if (verb == "key") {
            if (rest != "back" && rest != "menu" && rest != "enter")
                return fail("unknown key \"" + rest + "\" (back, menu or enter)");
            c.kind = ScriptCommand::Kind::Key;
            c.text = rest;
        } else if (verb == "wait") {
            // An empty rest fails in parseNumber. Zero is allowed here, but not for timeout.
            if (!parseNumber(rest, &c.seconds) || c.seconds < 0)
                return fail("wait needs a number of seconds, not \"" + rest + "\"");
            c.kind = ScriptCommand::Kind::Wait;
        } else if (verb == "timeout") {
            if (!parseNumber(rest, &c.seconds) || c.seconds <= 0)
                return fail("timeout needs a number of seconds above 0, not \"" + rest + "\"");
            c.kind = ScriptCommand::Kind::Timeout;
        } else if (verb == "expect") {
            if (rest.empty()) return fail("expect needs the label text to wait for");
            c.kind = ScriptCommand::Kind::Expect;
            c.text = rest;
        } else if (verb == "screenshot") {
            if (rest.empty()) return fail("screenshot needs a file name");
            c.kind = ScriptCommand::Kind::Screenshot;
            c.text = rest;
        } else if (verb == "play") {
            // Compared exactly, so two blanks between the words are refused.
            if (rest != "until pushed" && rest != "until left" && rest != "until alone")
                return fail("play needs \"until pushed\", \"until left\" or \"until alone\", not \"" + rest + "\"");
            c.kind = ScriptCommand::Kind::Play;
            c.text = rest;
        } else if (verb == "dump") {
            if (!rest.empty()) return fail("dump takes nothing after it");
            c.kind = ScriptCommand::Kind::Dump;
        } else {
            return fail("unknown command \"" + verb +
                        "\" (tap, click, type, key, wait, expect, timeout, screenshot, play, dump)");
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

}  // namespace desktop
