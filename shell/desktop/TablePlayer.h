#pragma once
// A player for the table that plays the local seat by itself through real touches, as a
// finger would: it taps one of the three first-turn cards, a hand card when it is this
// seat's turn, a same-card choice, a button of every question panel, and at a result the
// push (a won game at the base stake) or continue. Some questions may be left to their
// time-out. The tests drive it frame by frame; the desktop script's `play` command runs it
// until a condition holds.
#include <cstdint>
#include <string>
#include <vector>

#include "rules/Random.h"
#include "table/GamePlay.h"

namespace mp {
class Node;
}

namespace desktop {

class TablePlayer {
public:
    // `timeoutOneIn`: one question in that many is left to its time-out (0: none).
    explicit TablePlayer(int64_t seed, int timeoutOneIn = 6) : m_random(seed), m_timeoutOneIn(timeoutOneIn) {}

    // One look at the table during a game; true when it touched something. The result
    // popup is left alone (see answerResult).
    bool act(CGamePlay& table);
    // At a shown result: pushes when the push is offered for a game played at the base stake
    // (`pushAllowed`), else continues. True when it touched a button.
    bool answerResult(CGamePlay& table, bool pushAllowed = true);

    int timeouts = 0;
    int pushes = 0;
    int results = 0;  // results answered

private:
    int pick(int n);
    bool touch(const mp::Node* node);
    bool tapFirstTurnCard();
    bool answerPanel(CGamePlay& table);
    // True when this question is left to its time-out.
    bool drawTimeout();
    bool leaveToTimeout(int kind);
    bool playCard(CGamePlay& table);

    CDrand48 m_random;
    int m_timeoutOneIn;
    int m_cooldown = 0;
    int m_waitingKind = -1;
    bool m_sunTapped = false;
};

// The image of the first (answer 0) or second (answer 1) button of the table's question panel
// of `kind` (POPUP_...), or null for a kind without buttons.
const char* PanelButtonImage(int kind, int answer);

// The cards each seat has captured, "own 1,5,9 / other 2,3" in card order: the same game
// seen from the other seat reads with the two sides swapped.
std::string CapturedCardsText(const CGamePlay& table);

// Keeps CapturedCardsText at each game's end (the table clears its cards as the result shows).
class GameEndRecorder : public ITableObserver {
public:
    explicit GameEndRecorder(const CGamePlay& table) : m_table(table) {}
    void recordHandled(int32_t, const void*, size_t) override {}
    void gameEnded() override { ends.push_back(CapturedCardsText(m_table)); }
    const CGamePlay& table() const { return m_table; }

    std::vector<std::string> ends;

private:
    const CGamePlay& m_table;
};

}  // namespace desktop
