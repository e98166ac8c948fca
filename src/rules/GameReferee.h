#pragma once
// The referee of a game for two seats: it shuffles and deals both hands, resolves a
// play by either seat, decides the end of a play, answers the double-pi question,
// completes a same-card choice and builds the go/stop, president and first-turn
// records. The single-mode engine drives it for the local player and the computer;
// the development server drives it for two players. It reads and changes the card
// state it is given (seat 0's hand in m_nMyHandCard, seat 1's in m_nYourHandCard)
// but plays nothing out: the caller plays every record out with PlayOut, as a table
// does, before it asks for the next one.
#include <cstdint>
#include <functional>
#include <utility>

#include "rules/CardState.h"
#include "rules/GameRecords.h"
#include "rules/Random.h"

// How a game was won: by a stop, a president (four of a month dealt to a hand) or a
// third ppuk. The last two always count 7 points × 1.
enum class WinKind { Stop, President, ThreeBbuck };

class CGameReferee {
public:
    CGameReferee(GameCardState& state, IRandomSource& random);

    // A seat asked to choose between two same-month field cards gets playState 4; a
    // seat that is not (the computer) takes the first field card at once.
    void setAsksSameCardChoice(int seat, bool asks) { m_bAsksChoice[seat & 1] = asks; }
    // Which of the two field cards (0 or 1) a seat that is not asked takes; without a
    // picker it takes the first. Lets a computer opponent choose without a question.
    using SameCardPicker = std::function<int(int seat, CardId first, CardId second)>;
    void setSameCardPicker(SameCardPicker picker) { m_sameCardPicker = std::move(picker); }

    // The 51 cards in order, shuffled by a generator seeded with `seed`.
    void shuffle(int64_t seed);
    // Deals from the shuffled deck: eight field cards (bonus cards turned up go to
    // dealBonus and are replaced), seat 1's hand into m_nYourHandCard, seat 0's hand
    // into the record's hand, the holders of four of a month, and a four-of-a-month
    // field into fieldPresident. Mission kind 22, no reward; resultExtra zero.
    _tagShuffleCard deal(int32_t startKind);

    // Two different months for the first-turn selection, as card values (4 × month).
    void drawFirstTurnValues(int32_t values[2]);
    // A first-turn pick: kind 1, or kind 2 with the leader (the higher value).
    static _tagSelectFirstTurn firstTurnRecord(int32_t kind, int64_t userId, int32_t cardIndex, int32_t value,
                                               int64_t otherUserId, int32_t otherValue);

    // Resolves one play: a single card (regular, bonus or dummy), or the two or three
    // cards of a bomb (-1 filled). playedStillInHand: the played card is still counted
    // in the player's hand array (it is played out after the record).
    _tagRetPlayCard resolvePlay(int64_t userId, const int32_t cards[3], bool playedStillInHand);
    // The end-of-play state for the cards a play captures and steals.
    int32_t scoreCheck(int64_t userId, const int32_t takenCards[10], const int32_t stolenPi[10], int32_t playState,
                       bool playedStillInHand);
    // Whether the last resolved play waits for a same-card choice.
    bool choicePending() const;
    const _tagRetPlayCard& lastPlayCard() const { return m_tLastPlayCard; }
    // The play record a same-card choice completes (a table's kept copy).
    void keepPlayRecord(const _tagRetPlayCard& record);
    // The record that resolves a pending same-card choice: the picks appended to the
    // captures (hand pick first), the play's stolen pi repeated (a table applies them
    // once) and the end of the play decided with the chosen cards. The play has been
    // played out, so the played card has left the hand.
    _tagRetPlayCard completeSameCardChoice(CardId handPick, CardId flipPick);

    // The double-pi answer of a seat: choice 1 moves the September animal, 2 keeps it.
    // computerRule: a last card with more than six points ends the game even when it
    // is not above the last score (the computer's rule).
    _tagRetSelectNine nineAnswer(int seat, int32_t choice, bool computerRule) const;
    // Go (7) or stop (8) of a seat: the go count after the choice, the chooser's
    // points and multiplier against the other seat.
    _tagRetGoSTOP goStopRecord(int seat, int32_t choice) const;
    // The stop that ends a president or three-ppuk win: 7 points × 1, the go count
    // unchanged; a president win carries 7 at offset 32.
    _tagRetGoSTOP specialWinRecord(int seat, WinKind kind) const;
    // The president answer of a seat: 1 takes the win (kind 13), anything else plays on (1).
    _tagRetSelectChongtong presidentRecord(int seat, int32_t answer) const;

    // Draws that found the deck empty since construction (zero in a sound game).
    int emptyDraws() const { return m_nEmptyDraws; }

private:
    CardId draw();
    int fieldCardsOfMonth(CardId card, CardId out[kFieldSlots]) const;
    void stealPi(int victimSeat, int stealCount, int32_t stolen[10]) const;
    bool fieldClearedBy(const _tagRetPlayCard& record, CardId flipped) const;
    int unaskedPick(int seat, const CardId field[kFieldSlots]) const;

    GameCardState& m_state;
    IRandomSource& m_random;
    bool m_bAsksChoice[2] = {true, true};
    SameCardPicker m_sameCardPicker;
    _tagRetPlayCard m_tLastPlayCard{};
    int32_t m_nLastStolenPi[10];
    int m_nEmptyDraws = 0;
};

// The month (0..11) that first reaches four cards when the hand is counted in slot
// order, bonus and dummy cards skipped; -1 when none does.
int32_t firstFourOfAMonth(const CardId* hand, int size);
