#pragma once
// The cards on the table and the per-game counters, as one plain record. The table
// screen owns it; the single-mode engine, the computer opponent and the play-out
// read and change it. Seat 0 is the local player, seat 1 the other player.
#include <cstdint>
#include <vector>

#include "rules/CapturedPiles.h"
#include "rules/CardLedger.h"
#include "rules/PlayHistory.h"
#include "rules/Scoring.h"

constexpr int kHandSize = 10;
constexpr int kFieldPositions = 12;
constexpr int kFieldSlots = 7;  // six cards at most; the seventh slot stays -1
constexpr int kFieldCardsPerPosition = 6;
constexpr int64_t COMPUTER_USER_ID = -6573;
constexpr const char* COMPUTER_NICKNAME = "혼자하기";

struct GameCardState {
    // Seats: user id (0 = empty) and money in 냥.
    int64_t seatUserId[2] = {0, 0};
    int64_t seatMoney[2] = {0, 0};

    CardId m_nMyHandCard[kHandSize];
    int32_t m_nYourHandCount = 0;
    CardId m_nYourHandCard[kHandSize];  // known only in single mode
    CardId m_nBadakCard[kFieldPositions][kFieldSlots];
    CapturedPiles m_nMyBadakCard;
    CapturedPiles m_nYourBadakCard;
    std::vector<CardId> m_vDeck;  // single mode only; draws take the last element
    // Face-down cards left on the deck, known in every mode (online only their number is):
    // set by the deal's play-out, lowered by each flip and bonus draw a play record shows.
    int32_t m_nDeckCount = 0;

    int64_t m_nFirstUserId = 0;
    int64_t m_nTurnUserId = 0;

    // Per-game counters.
    int32_t m_nGoCount[2] = {0, 0};
    uint8_t m_nShakeCount[2] = {0, 0};  // shakes plus three-card bombs
    int32_t m_nBbuckCount[2] = {0, 0};
    int32_t m_nLastScore[2] = {0, 0};
    bool m_bNineAsked = false;     // asked this game, of either side
    bool m_bNineAnswered = false;  // answered this game
    uint8_t m_nPushMulti = 1;
    uint8_t m_nMissionMulti = 1;
    int32_t m_nMissionState[2] = {MISSION_OPEN, MISSION_OPEN};

    // Shake bookkeeping: the shaker, the three cards shown and the card to play after.
    int64_t m_nShakeUserId = 0;
    CardId m_nShakeCards[3] = {CARD_NONE, CARD_NONE, CARD_NONE};
    CardId m_nShakePlayCard = CARD_NONE;
    bool m_bShakeAniPending = false;

    // The local player's special plays this game (the game report counts them).
    int32_t m_nMyJjokCount = 0;
    int32_t m_nMyBbuckCount = 0;
    int32_t m_nMyTtadakCount = 0;
    int32_t m_nMySweepCount = 0;
    uint8_t m_nMyBbuckMonths[kMonthCount] = {};  // 1 for a month in which the local player made a ppuk

    // Pi stolen by a play whose capture waits for a same-card choice.
    int32_t m_nPendingStolenPi[10];
    int64_t m_nPendingStealUserId = 0;

    // The hand plays and shakes seen this game (rules/PlayHistory.h).
    PlayHistory m_playHistory;

    // Where every card lies, followed move by move when enabled (the headless table
    // enables it); the moves below keep it up to date.
    CardLedger m_ledger;

    GameCardState();
    // Everything a new game starts from: hands, field, piles and deck empty, counters
    // cleared. Seats, the leader and the push multiplier are kept.
    void resetForNewGame();

    // 0 for the local seat, 1 for the other seat, -1 for an id that names neither.
    int seatOf(int64_t userId) const;
    CapturedPiles& pilesOf(int seat) { return seat == 0 ? m_nMyBadakCard : m_nYourBadakCard; }
    const CapturedPiles& pilesOf(int seat) const { return seat == 0 ? m_nMyBadakCard : m_nYourBadakCard; }
    CardId* handOf(int seat) { return seat == 0 ? m_nMyHandCard : m_nYourHandCard; }
    const CardId* handOf(int seat) const { return seat == 0 ? m_nMyHandCard : m_nYourHandCard; }
    // Cards (dummy cards included) in the seat's hand array.
    int handCardCount(int seat) const;
    // The scoring context of the current game.
    ScoreContext scoreContext() const;

    // Field look-ups.
    int checkUserToBadak(CardId card) const;  // position whose slot 0 has the month, or -1
    int checkBadakDepth(int position) const;  // cards at the position (0..6); 0 for -1
    int checkBadakEmptyPos() const;           // first free position, or -1
    int fieldCardCount() const;
    bool fieldEmpty() const;
    int findOnField(CardId card, int* slot = nullptr) const;  // position holding the card, or -1
    // Captured-row depths (0..28) of the local and the other seat.
    int checkMyBadakDepth(int kind) const { return m_nMyBadakCard.depth(kind); }
    int checkYourBadakDepth(int kind) const { return m_nYourBadakCard.depth(kind); }
    int checkCardOwn(CardId card) const { return ::checkCardOwn(m_nMyBadakCard, m_nYourBadakCard, card); }

    // Layout: close the gaps inside every field position (order kept), or inside one.
    void arrangeBadak();
    void closeFieldGaps(int position);
    // Close the gaps in the local hand (order kept).
    void arrangeMyHand();
    // Regroup the dealt field so that cards of one month share a position.
    void checkOverlap();

    // Card moves the ledger follows: each changes the arrays and the ledger together.
    // The card leaves the hand slot, which then holds `leave` (a dummy card after a bomb).
    CardId takeFromHand(int seat, int slot, CardId leave = CARD_NONE);
    void putInHand(int seat, int slot, CardId card);
    // The card leaves the field (its slot is left empty); false when it is not there.
    // *position: where it lay.
    bool takeFromField(CardId card, int* position = nullptr);
    // Onto the first free slot of the position; false, storing nothing, when it is full.
    bool putOnField(int position, CardId card);
    // Into the seat's piles: its own row, or the given row. False, storing nothing, when full.
    bool putInPiles(int seat, CardId card);
    bool putInPileRow(int seat, int row, CardId card);
    // Out of a row of the seat's piles, closing the gap; false when it is not there.
    bool takeFromPileRow(int seat, int row, CardId card);
    // The deck's last card, or CARD_NONE when the deck is empty.
    CardId drawFromDeck();

    // Hand marks of the local hand.
    bool checkFirst(CardId card) const;
    bool checkFixed(CardId card) const { return !checkFirst(card); }
    bool check2Card(CardId card) const;
    bool check3Card(CardId card) const;
    bool checkAble(CardId card) const;
    bool checkBadak2Card(CardId card) const;
    int myHandCountOfMonth(int month) const;
};
