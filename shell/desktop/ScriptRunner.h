#pragma once
// Runs a Script against the running scene, one step per frame: call tick() once per frame,
// before the director's step, with the director's clock.
//
// Taps are real touches sent through the director (design points -> window pixels), so a
// scripted tap decides exactly what a finger there would; `tap <name>` waits until what it
// taps stands still (a popup that grows in is tapped once it is open). `tap <name>` and `expect` look
// at what is on screen: visible all the way up, opacity above 0, inside the window and
// inside every scroll view around it.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Types.h"
#include "shell/desktop/Script.h"
#include "shell/desktop/TablePlayer.h"

namespace mp {
class Node;
}

namespace desktop {

// Writes a PNG of the next frame; `done` runs once with "" on success or the reason.
using ScreenshotTaker =
    std::function<void(const std::string& file, std::function<void(const std::string& error)> done)>;

class ScriptRunner {
public:
    static constexpr double kDefaultTimeout = 5.0;
    enum class State { Running, Passed, Failed };

    ScriptRunner(Script script, ScreenshotTaker screenshot, std::ostream& out, double timeout = kDefaultTimeout);

    // One frame: works on the current command; returns the state after it.
    State tick(double now);
    State state() const { return state_; }
    // "FILE:LINE: <line>: reason" once failed.
    const std::string& failure() const { return failure_; }
    // "FILE:LINE: <line>" of the command being worked on ("" when none is left).
    std::string position() const;

    // How `click` is sent: a mouse press and release at a point in design points through a
    // window's event queue; false when it could not be queued. Without one, click fails.
    void setClickSender(std::function<bool(mp::Vec2 points)> sender) { click_ = std::move(sender); }

    // The topmost visible node showing `name` as frame, file or button image, or as label
    // text; null when none is on screen.
    static mp::Node* findOnScreen(const std::string& name);

private:
    // True when the command is finished.
    bool run(const ScriptCommand& command, double now);
    void fail(const ScriptCommand& command, const std::string& reason);
    void tapPoint(float x, float y);
    enum class PlayUntil { Pushed, Left, Alone };
    // One frame of `play`: true once the condition holds.
    bool playTable(PlayUntil until);
    void stopPlaying();

    Script script_;
    ScreenshotTaker screenshot_;
    std::function<bool(mp::Vec2)> click_;
    std::ostream& out_;
    double timeout_;
    State state_ = State::Running;
    std::string failure_;
    size_t next_ = 0;
    // The current command's start (on the game's clock and on the wall clock), and a
    // screenshot's answer.
    bool started_ = false;
    double startedAt_ = 0;
    std::chrono::steady_clock::time_point startedAtWall_;
    // The node a `tap <name>` found last frame, and where: it is tapped once it stays put.
    mp::Node* tapCandidate_ = nullptr;
    mp::Vec2 tapCandidateCentre_;
    // The table's player while a `play` runs, and whether it has seen the table.
    std::optional<TablePlayer> player_;
    bool sawTable_ = false;
    bool sawOther_ = false;  // the other seat was filled
    // The game ends of the table being played, and how many of them were printed.
    std::unique_ptr<GameEndRecorder> recorder_;
    size_t printedEnds_ = 0;
    bool shotPending_ = false;
    bool shotDone_ = false;
    std::string shotError_;
};

}  // namespace desktop
