#pragma once
// Scripts for `moonpine --script FILE`: one command a line, run one after the other, each
// in its own frame, on the director's clock (real time in the window, virtual time with
// --fast). Blank lines and lines starting with '#' are skipped.
//
//   tap <name>        taps the topmost visible node showing that frame or file name (a
//                     sprite, a button's image, a nine-slice box) or that label text;
//                     waits up to the time-out for it to appear and stand still
//   tap <x> <y>       taps a point in design points (x right, y up from the lower left)
//   click <name>      as tap, but sent as a mouse press and release in window pixels
//   click <x> <y>     through the window's event queue (only with a window)
//   type <text>       types the text into the box being edited
//   key back          presses and releases the Back key (also: menu, enter)
//   wait <seconds>    lets that much time pass
//   expect <text>     waits up to the time-out for a label with that text on screen
//   timeout <seconds> sets the time-out of the taps and expects after it (5 s to begin
//                     with), for a step that waits on another player or a server
//   screenshot <file> writes a PNG of the next frame
//   play until pushed plays the table by itself (see TablePlayer.h), pushing a won game at
//                     the base stake, until a game at a pushed (doubled) stake is being
//                     played; the other forms continue every won game
//   play until left   plays the table by itself until the table has been left (a reserved
//                     exit or the result's exit)
//   play until alone  plays the table by itself until the other player has come and left
//                     again and the table waits alone; every `play` gives up after the
//                     time-out, prints "result: " and the captured cards of both seats at
//                     each result (TablePlayer.h), and once there "play until ...: money N",
//                     the player's money as the client holds it
//   dump              prints the visible node tree (see NodeDump.h)
//
// The whole file is read before anything runs: a line that cannot be understood stops the
// script before its first command. A command that fails stops the run there.
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct ScriptCommand {
    enum class Kind {
        TapName,
        TapPoint,
        ClickName,
        ClickPoint,
        Type,
        Key,
        Wait,
        Expect,
        Timeout,
        Screenshot,
        Play,
        Dump
    };
    Kind kind = Kind::Dump;
    std::string text;  // name, text, key, file or what play waits for
    float x = 0, y = 0;
    double seconds = 0;  // wait, timeout
    int line = 0;        // 1-based line number in the file
    std::string source;  // the line as written
};

struct Script {
    std::string name;  // the file, for messages
    std::vector<ScriptCommand> commands;
};

// Reads a script from its text; nullopt with "FILE:LINE: reason" in `error` for the first
// line that cannot be understood.
std::optional<Script> parseScript(const std::string& name, const std::string& text, std::string* error);

}  // namespace desktop
