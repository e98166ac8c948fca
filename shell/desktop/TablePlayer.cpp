/*
 * Plays the local seat by looking at the table once per call and touching at most one thing. act()
 * covers the running game and answerResult() the shown result; both count down the same pause
 * after a touch, so a caller uses one of them per frame. Choices come from a seeded random
 * generator, and targets are found by their sprites and pressed through the test harness.
 * CapturedCardsText() is separate from the playing and turns the captured piles into comparable
 * text.
 */
#include "shell/desktop/TablePlayer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "EngineSelectors.h"
#include "engine/nodes/Sprite.h"
#include "table/GamePlay.h"

namespace desktop {

// n is a divisor and must be above zero; callers check for an empty list first.
int TablePlayer::pick(int n) { return static_cast<int>(m_random.lrand48() % n); }

bool TablePlayer::touch(const mp::Node* node) {
    if (!node || !harness::isVisibleOnScreen(node)) return false;
    harness::tap(harness::worldCentre(node));
    // The next three looks only count 3, 2, 1 down to 0; the fourth may touch again. A node that
    // is null or not visible starts no pause, so it can be tried on the next look.
    m_cooldown = 3;
    return true;
}

bool TablePlayer::act(CGamePlay& table) {
    if (m_cooldown > 0) {
        --m_cooldown;
        return false;
    }
    if (table.isResultShown()) return false;
    // With the panel closed, the next question is a new one even if it is of the same kind, and
    // gets its own draw.
    if (!table.isPopupOpen()) m_waitingKind = -1;
    if (table.gameState() == E_GAME_STATE_SELECT_FIRST) return tapFirstTurnCard();
    m_sunTapped = false;  // the next game's selection is tapped again
    if (table.isPopupOpen()) return answerPanel(table);
    if (table.isChoosing()) return false;  // handled with the panel
    if (table.gameState() == E_GAME_STATE_SELECT_HANDS && table.isLocalTurn() && !table.isClickLocked())
        return playCard(table);
    return false;
}

bool TablePlayer::answerResult(CGamePlay& table, bool pushAllowed) {
    if (m_cooldown > 0) {
        --m_cooldown;
        return false;
    }
    if (!table.isResultShown()) return false;
    if (pushAllowed && table.pushMultiplier() <= 1) {
        // The first push button that can be pressed is taken. When none can be, the code falls
        // through to continue.
        for (const unsigned multiplier : {2u, 4u, 8u, 16u}) {
            char frame[40];
            std::snprintf(frame, sizeof frame, "Result_Push%u.pvr.ccz", multiplier);
            if (harness::pressButton(frame)) {
                m_cooldown = 3;
                ++pushes;
                ++results;
                return true;
            }
        }
    }
    if (!harness::pressButton("Result_Btn_Continue_Off.pvr.ccz")) return false;
    m_cooldown = 3;
    ++results;
    return true;
}

bool TablePlayer::tapFirstTurnCard() {
    std::vector<mp::Node*> sun;
    for (mp::Node* node : harness::findBySpriteFrame("card_54.pvr.ccz"))
        if (node->getLocalZOrder() == 233) sun.push_back(node);
    if (sun.size() != 3 || m_sunTapped) return false;
    m_sunTapped = true;
    return touch(sun[static_cast<size_t>(pick(3))]);
}

bool TablePlayer::answerPanel(CGamePlay& table) {
    const int kind = table.openPanelKind();
    // Without this the draw would be repeated on every look, and at one in six the question would
    // soon be answered after all.
    if (kind == m_waitingKind) return false;  // waiting for its time-out
    if (kind == POPUP_SHAKE_SHOW) return false;
    if (kind == POPUP_SAME_CARD) {
        if (!table.isChoosing()) return false;  // the other player's choice
        if (drawTimeout()) return leaveToTimeout(kind);
        return touch(table.choiceSprite(pick(2)));
    }
    const char* const first = PanelButtonImage(kind, 0);
    if (!first || harness::findButtons(first).empty()) return false;  // no buttons, or a waiting view
    if (drawTimeout()) return leaveToTimeout(kind);
    // Go rarely, so that games end.
    const int button = kind == POPUP_GOSTOP ? (pick(4) == 0 ? 0 : 1) : pick(2);
    m_cooldown = 3;
    return harness::pressButton(PanelButtonImage(kind, button));
}

const char* PanelButtonImage(int kind, int answer) {
    static const char* const kButtons[][2] = {
        {nullptr, nullptr},
        {"Popup_Btn_Yes_Off.pvr.ccz", "Popup_Btn_No_Off.pvr.ccz"},
        {"Popup_Btn_Yes_Off.pvr.ccz", "Popup_Btn_No_Off.pvr.ccz"},
        {nullptr, nullptr},
        {"InGame_Popup_GoStop_Btn_Go_Off.pvr.ccz", "InGame_Popup_GoStop_Btn_Stop_Off.pvr.ccz"},
        {"Popup_Btn_Yes_Off.pvr.ccz", "Popup_Btn_No_Off.pvr.ccz"},
    };
    // The kind is itself the row index, so this bound has to grow along with the rows above.
    if (kind < 0 || kind > 5 || answer < 0 || answer > 1) return nullptr;
    return kButtons[kind][answer];
}

// Zero turns time-outs off and also keeps pick() from dividing by zero.
bool TablePlayer::drawTimeout() { return m_timeoutOneIn > 0 && pick(m_timeoutOneIn) == 0; }

bool TablePlayer::leaveToTimeout(int kind) {
    m_waitingKind = kind;
    ++timeouts;
    return false;
}

bool TablePlayer::playCard(CGamePlay& table) {
    m_waitingKind = -1;
    std::vector<int> slots;
    // Only slots with both a sprite and a card can be played. If 0, 3 and 7 qualify, a pick of 1
    // touches slot 3.
    for (int i = 0; i < kHandSize; ++i)
        if (table.handSprite(i) && table.cards().m_nMyHandCard[i] != CARD_NONE) slots.push_back(i);
    if (slots.empty()) return false;
    return touch(table.handSprite(slots[static_cast<size_t>(pick(static_cast<int>(slots.size())))]));
}

namespace {

std::string PileText(const CapturedPiles& piles) {
    std::vector<int> cards;
    for (int row = 0; row < kCapturedRows; ++row)
        for (int i = 0; i < piles.depth(row); ++i) cards.push_back(piles.rows[row][i]);
    // Sorting removes the order of capture, so both seats' views can be compared. Rows holding 9
    // and 5,1 give "1,5,9", and empty piles give an empty text.
    std::sort(cards.begin(), cards.end());
    std::string text;
    for (const int card : cards) text += (text.empty() ? "" : ",") + std::to_string(card);
    return text;
}

}  // namespace

std::string CapturedCardsText(const CGamePlay& table) {
    return "own " + PileText(table.cards().m_nMyBadakCard) + " / other " + PileText(table.cards().m_nYourBadakCard);
}

}  // namespace desktop
