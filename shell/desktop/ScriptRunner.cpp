/*
 * Works through a script one command at a time, driven by a tick() on each frame. tick() records
 * when the current command began, then calls run() for it on every frame until run() reports it
 * finished, so waiting commands hold their progress in members rather than blocking. Names are
 * looked up afresh each frame by findOnScreen(), which lets a command wait for something that is
 * not there yet. `play` hands the table to a TablePlayer through playTable() until a condition
 * holds or the time runs out, and stopPlaying() then takes the player and the observer away again.
 */
#include "shell/desktop/ScriptRunner.h"

#include <ostream>
#include <set>

#include "EngineSelectors.h"
#include "app/MainScene.h"
#include "app/UserRecord.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Timing.h"
#include "engine/input/KeyListener.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/MenuItem.h"
#include "shell/desktop/NodeDump.h"
#include "table/GamePlay.h"

using namespace mp;

namespace desktop {

ScriptRunner::ScriptRunner(Script script, ScreenshotTaker screenshot, std::ostream& out, double timeout)
    : script_(std::move(script)), screenshot_(std::move(screenshot)), out_(out), timeout_(timeout) {
    // An empty script has passed before its first frame; tick() relies on this, since it indexes
    // the command list without checking for an empty one.
    if (script_.commands.empty()) state_ = State::Passed;
}

Node* ScriptRunner::findOnScreen(const std::string& name) {
    // Image matches are gathered once into a set, so the walk below only needs a lookup for each
    // node. That walk covers images, labels and buttons together, which keeps all of them in one
    // drawing order.
    const std::vector<Node*> images = harness::findBySpriteFrame(name);
    const std::set<Node*> showsImage(images.begin(), images.end());
    // In drawing order: the last visible one is on top.
    const std::vector<Node*> matches = harness::findAll([&](Node* node) {
        if (showsImage.count(node)) return true;
        if (auto* label = dynamic_cast<Label*>(node)) return label->getString() == name;
        if (auto* item = dynamic_cast<MenuItemSprite*>(node)) {
            return item->getNormalImage() && imageNameOf(item->getNormalImage()) == name;
        }
        return false;
    });
    // Going backwards meets the topmost node first. With matches A, B, C in drawing order and C
    // hidden, B is returned.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (harness::isVisibleOnScreen(*it)) return *it;
    }
    return nullptr;
}

std::string ScriptRunner::position() const {
    if (next_ >= script_.commands.size()) return "";
    const ScriptCommand& c = script_.commands[next_];
    return script_.name + ":" + std::to_string(c.line) + ": " + c.source;
}

void ScriptRunner::tapPoint(float x, float y) { harness::tap(Vec2(x, y)); }

void ScriptRunner::fail(const ScriptCommand& command, const std::string& reason) {
    state_ = State::Failed;
    failure_ = script_.name + ":" + std::to_string(command.line) + ": " + command.source + ": " + reason;
}

bool ScriptRunner::run(const ScriptCommand& c, double now) {
    Director& director = Director::instance();
    // A wait for something to come on screen gives up only when the time has passed both on
    // the game's clock and on the wall clock: a fast run steps the game far ahead of the
    // server's answers, and a loaded machine draws few frames a second.
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - startedAtWall_;
    // With a limit of 5 s, a fast run that reaches 5 s of game time after 1 s of real time keeps
    // waiting for the other 4 s.
    const bool timedOut = timeReached(now - startedAt_, timeout_) && wall.count() >= timeout_;
    switch (c.kind) {
        case ScriptCommand::Kind::TapPoint: tapPoint(c.x, c.y); return true;
        case ScriptCommand::Kind::TapName: {
            if (Node* node = findOnScreen(c.text)) {
                // A finger taps what has come to rest: a popup still growing in, or anything
                // still sliding, is tapped once it stands at the same place two frames running.
                const Vec2 centre = harness::worldCentre(node);
                // Both the node and its centre must equal last frame's, so the first sighting
                // never taps. A node at y 100, then 120, then 120 is tapped on the third frame.
                // The stored pointer is only compared, not followed, so it does no harm if that
                // node has gone meanwhile.
                const bool atRest = node == tapCandidate_ && centre == tapCandidateCentre_;
                tapCandidate_ = node;
                tapCandidateCentre_ = centre;
                if (atRest) {
                    tapCandidate_ = nullptr;
                    harness::tap(centre);
                    return true;
                }
                return false;
            }
            // Losing sight of the node starts the two-frame count again.
            tapCandidate_ = nullptr;
            if (timedOut)
                fail(c, "nothing called \"" + c.text + "\" came on screen within " +
                            std::to_string(static_cast<int>(timeout_)) + " s");
            return false;
        }
        case ScriptCommand::Kind::ClickPoint:
        case ScriptCommand::Kind::ClickName: {
            if (!click_) {
                fail(c, "click needs the window (use tap without one)");
                return false;
            }
            Vec2 at(c.x, c.y);
            if (c.kind == ScriptCommand::Kind::ClickName) {
                Node* node = findOnScreen(c.text);
                if (!node) {
                    if (timedOut)
                        fail(c, "nothing called \"" + c.text + "\" came on screen within " +
                                    std::to_string(static_cast<int>(timeout_)) + " s");
                    return false;
                }
                at = harness::worldCentre(node);
            }
            // Unlike a tap by name, a click goes out on the first frame its node is visible,
            // without waiting for it to come to rest.
            if (!click_(at)) fail(c, "the click could not be queued");
            return true;
        }
        case ScriptCommand::Kind::Type: {
            EditBox* box = EditBox::focused();
            if (!box) {
                fail(c, "no text box is being edited (tap one first)");
                return false;
            }
            box->insertText(c.text);
            return true;
        }
        case ScriptCommand::Kind::Key: {
            // Any text other than "back" or "menu" ends up as Enter here.
            const KeyCode key = c.text == "back" ? KeyCode::Back : c.text == "menu" ? KeyCode::Menu : KeyCode::Enter;
            director.keyPressed(key);
            director.keyReleased(key);
            return true;
        }
        // A wait counts on the game's clock alone; the wall clock matters only for giving up.
        case ScriptCommand::Kind::Wait: return timeReached(now - startedAt_, c.seconds);
        // The new limit stays in force for all later commands, until another timeout command
        // replaces it.
        case ScriptCommand::Kind::Timeout: timeout_ = c.seconds; return true;
        case ScriptCommand::Kind::Expect: {
            for (Label* label : harness::findByLabelText(c.text)) {
                if (harness::isVisibleOnScreen(label)) return true;
            }
            if (timedOut)
                fail(c, "no label \"" + c.text + "\" on screen within " + std::to_string(static_cast<int>(timeout_)) +
                            " s");
            return false;
        }
        case ScriptCommand::Kind::Screenshot: {
            // The first frame makes the request and later frames poll for the answer, as the
            // picture is of a frame still to be drawn.
            if (!shotPending_) {
                if (!screenshot_) {
                    fail(c, "screenshots are not available here");
                    return false;
                }
                shotPending_ = true;
                // Cleared before the request goes out, so an answer given during the call itself
                // is not wiped.
                shotDone_ = false;
                // The callback writes into this runner, which therefore has to live until the
                // answer has come.
                screenshot_(c.text, [this](const std::string& error) {
                    shotDone_ = true;
                    shotError_ = error;
                });
                return false;
            }
            if (!shotDone_) return false;
            shotPending_ = false;
            if (!shotError_.empty()) {
                fail(c, shotError_);
                return false;
            }
            out_ << "screenshot " << c.text << "\n" << std::flush;
            return true;
        }
        case ScriptCommand::Kind::Play: {
            const PlayUntil until = c.text == "until left"    ? PlayUntil::Left
                                    : c.text == "until alone" ? PlayUntil::Alone
                                                              : PlayUntil::Pushed;
            // The condition is looked at before the time limit, so reaching it on the very frame
            // the time runs out still counts as success.
            const bool reached = playTable(until);
            if (reached) {
                // What the player's own money reads once there, for the one who runs the script.
                out_ << "play " << c.text << ": money " << g_STR_MyInfo.m_llMoney << "\n" << std::flush;
            } else if (timedOut) {
                fail(c, "not reached within " + std::to_string(static_cast<int>(timeout_)) + " s");
            }
            if (reached || timedOut) stopPlaying();
            return reached;
        }
        case ScriptCommand::Kind::Dump: out_ << dumpVisibleTree(director.getRunningScene()) << std::flush; return true;
    }
    return true;
}

bool ScriptRunner::playTable(PlayUntil until) {
    // An empty player_ marks the first frame of a `play`; what an earlier one saw of its table
    // must not carry over.
    if (!player_) {
        // No question is left to its time-out: the other seat waits in real time.
        player_.emplace(1, 0);
        sawTable_ = sawOther_ = false;
    }
    // Printed ahead of everything else, because the recorder holding these results may be dropped
    // further down in this same call.
    for (; recorder_ && printedEnds_ < recorder_->ends.size(); ++printedEnds_)
        out_ << "result: " << recorder_->ends[printedEnds_] << "\n" << std::flush;
    auto* table = dynamic_cast<CGamePlay*>(g_MainScene.GetCurLayer());
    if (!table) {
        recorder_.reset();  // the table is gone with the screen
        printedEnds_ = 0;
        // Having seen the table is required, or a `play until left` started before the table opens
        // would succeed at once.
        return until == PlayUntil::Left && sawTable_;
    }
    sawTable_ = true;
    // A recorder is bound to one table by reference, so a different table needs a new one and a
    // print count from zero.
    if (!recorder_ || &recorder_->table() != table) {
        recorder_ = std::make_unique<GameEndRecorder>(*table);
        printedEnds_ = 0;
        table->setObserver(recorder_.get());
    }
    const E_GAME_STATE state = table->gameState();
    const bool otherSeated = table->cards().seatUserId[1] != 0;
    sawOther_ = sawOther_ || otherSeated;
    // A turn of a game dealt at the pushed stake (the push itself comes at the result).
    if (until == PlayUntil::Pushed && state == E_GAME_STATE_SELECT_HANDS && table->pushMultiplier() >= 2) return true;
    // An empty other seat counts only after it was once filled; a table still waiting for its
    // first opponent does not qualify.
    if (until == PlayUntil::Alone && sawOther_ && !otherSeated && state == E_GAME_STATE_PLAYER_WAIT &&
        !table->isResultShown())
        return true;
    // Only the goal of a pushed game accepts a push; the other two goals continue at each result.
    if (table->isResultShown())
        player_->answerResult(*table, until == PlayUntil::Pushed);
    else
        player_->act(*table);
    return false;
}

void ScriptRunner::stopPlaying() {
    player_.reset();
    // The table was given a plain pointer to the recorder, so it has to let go before the recorder
    // is destroyed.
    if (auto* table = dynamic_cast<CGamePlay*>(g_MainScene.GetCurLayer()); table && recorder_)
        table->setObserver(nullptr);
    recorder_.reset();
    printedEnds_ = 0;
}

ScriptRunner::State ScriptRunner::tick(double now) {
    // Besides reporting the final state, this keeps the index below in range once the last command
    // is done.
    if (state_ != State::Running) return state_;
    const ScriptCommand& command = script_.commands[next_];
    if (!started_) {
        started_ = true;
        startedAt_ = now;
        startedAtWall_ = std::chrono::steady_clock::now();
    }
    if (run(command, now)) {
        // The next command takes its own start time on the next frame, so at most one command
        // finishes per tick.
        started_ = false;
        if (++next_ == script_.commands.size()) state_ = State::Passed;
    }
    return state_;
}

}  // namespace desktop
