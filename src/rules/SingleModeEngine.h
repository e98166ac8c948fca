#pragma once
// The single-mode engine: it stands in for the game server when the local player
// plays against the computer. It drives the two-seat referee (which deals, resolves
// every play and decides the end of a play, as it does on the server) and answers
// the table's requests with the records the server would send, delivered through
// the sink. The computer's own decisions are in
// ComputerOpponent.cpp. The engine reads and changes the table's card state; it
// delivers each record after it has finished its own changes, so a sink may call
// the engine again from inside a delivery.
#include <cstdint>
#include <functional>
#include <memory>

#include "rules/CardState.h"
#include "rules/GameRecords.h"
#include "rules/GameReferee.h"
#include "rules/Opponent.h"
#include "rules/Random.h"
#include "rules/SingleModeSink.h"

class CSingleModeEngine {
public:
    using Clock = std::function<int64_t()>;  // seconds; seeds the shuffle of every deal

    // The clock defaults to the wall clock; tests and the simulation pass their own.
    CSingleModeEngine(GameCardState& state, ISingleModeSink& sink, IRandomSource& random, Clock clock = {});

    bool singleMode() const { return m_bSingleMode; }
    int64_t localUserId() const { return m_state.seatUserId[0]; }
    GameCardState& state() { return m_state; }
    const GameCardState& state() const { return m_state; }

    // The computer takes the seat the other player left in a running game (20016): the
    // other hand and the undealt cards come from the record; requests go to the engine
    // from now on. False, changing nothing, when the record's result is not 1.
    bool takeOver(const _tagRetOtherPlayerInfo& record);
    // Another player joined: the next single-mode session starts with a first-turn
    // selection again.
    void endSingleMode() { m_bSingleMode = false; }
    // The play record to be completed by the next same-card choice (the table's kept
    // copy when the computer has taken over with a choice open).
    void keepPlayRecord(const _tagRetPlayCard& record);

    // Prepares the computer's seat, shuffles, deals and delivers the deal record.
    // The table's card state must have been reset for the new game.
    void setSingleMode();
    // The local player picked face-down card cardIndex (0..2) of the first-turn selection.
    void SingleModeSelectFirstTurn(int32_t cardIndex);
    // Resolves one play: a single card (regular, bonus or dummy), or the two or three
    // cards of a bomb (-1 filled), and delivers the play record.
    void SingleModePlayGame(int64_t userId, const int32_t cards[3]);
    // The end-of-play state. playedStillInHand: the played card is still counted in
    // the player's hand array (the local player's card until the table plays it out).
    int32_t SingleModeScoreCheck(int64_t userId, const int32_t takenCards[10], const int32_t stolenPi[10],
                                 int32_t playState, bool playedStillInHand);

    // Answers to the local player's requests.
    void requestPlayCard(const _tagReqPlayCard& body);
    // Shake question answered: yes shows the three cards (the table plays the held
    // card after the shake animation), no plays the card unshaken at once.
    void requestShakeChoice(bool shake, const int32_t cards[3], CardId chosen);
    // 1 takes the president win, 2 plays on.
    void requestPresidentChoice(int32_t answer);
    // 1 go, 2 stop.
    void requestGoStopChoice(int32_t answer);
    // 1 moves the September animal to the pi row, anything else keeps it.
    void requestNineChoice(int32_t answer);
    // The picks of a pending same-card choice (-1 where nothing was asked).
    void completeSameCardChoice(CardId handPick, CardId flipPick);
    // The local player won without a go/stop question (last card, third ppuk).
    void localWinEnd();
    // The holder took the president win: the stop record in the holder's name.
    void presidentWin(int64_t holderId);

    // The computer (seat 1). Its decisions are asked of its opponent: the slot-order
    // opponent unless another is set (not owned; null returns to slot order).
    void setComputerOpponent(IOpponent* opponent);
    IOpponent& computerOpponent() const { return *m_pOpponent; }
    void SingleModeAISelectCard();
    void computerGoStop();
    void computerNineChoice();
    void computerPresident();
    void computerWinEnd();

    // Draws that found the deck empty since construction (zero in a sound game).
    int emptyDraws() const { return m_referee.emptyDraws(); }
    const _tagRetPlayCard& lastPlayCard() const { return m_referee.lastPlayCard(); }

private:
    GameCardState& m_state;
    ISingleModeSink& m_sink;
    IRandomSource& m_random;
    CGameReferee m_referee;
    Clock m_clock;
    bool m_bSingleMode = false;
    int32_t m_nComputerFirstTurnValue = -1;
    std::unique_ptr<IOpponent> m_pSlotOpponent;
    IOpponent* m_pOpponent = nullptr;
    // What the computer's seat sees, refreshed in place for each decision.
    const GameCardState& computerView();
    GameCardState m_computerView;
};
