/*
 * Deals the cards and turns each play or answer into the record the table receives. A play's
 * record lists the cards taken and stolen, but moving them between field and piles is left to
 * whoever applies it; scores are tried on copies of the piles. The state does change in places:
 * cards leave the deck, seat 1's hand is filled, and the ppuk counts and the September question
 * flag advance. shuffle must come before deal. When a play leaves a same-card choice open,
 * m_tLastPlayCard and m_nLastStolenPi carry it from resolvePlay to completeSameCardChoice.
 */
#include "rules/GameReferee.h"

#include <algorithm>
#include <string>

#include "rules/RulesLog.h"

namespace {

constexpr int32_t kNoMissionKind = 22;

void fillNone(int32_t* values, int count) { std::fill(values, values + count, CARD_NONE); }

// Appends to a -1 terminated list of ten; a card that does not fit is simply not
// listed, so the table leaves it where it lies (nothing is lost).
void append(int32_t (&list)[10], CardId card) {
    for (auto& slot : list) {
        if (slot == CARD_NONE) {
            slot = card;
            return;
        }
    }
}

// A play record with nothing in it: every card list -1 filled, the rest zero. Made
// once and copied for each play.
const _tagRetPlayCard& emptyPlayRecord() {
    static const _tagRetPlayCard empty = [] {
        _tagRetPlayCard r{};
        fillNone(r.playedCards, 3);
        fillNone(r.nextCards, 4);
        fillNone(r.takenCards, 10);
        fillNone(r.stolenPi, 10);
        fillNone(r.handChoice, 2);
        fillNone(r.flipChoice, 2);
        fillNone(r.reserved1, 74);
        return r;
    }();
    return empty;
}

// Stops at the first -1, so the list must have no gaps; append keeps it that way.
bool listed(const int32_t (&list)[10], CardId card) {
    for (int32_t c : list) {
        if (c == CARD_NONE) return false;
        if (c == card) return true;
    }
    return false;
}

// The count selects the branch in resolvePlay: 1 is a single card, 2 or 3 a bomb.
int playedCount(const int32_t cards[3]) {
    int n = 0;
    for (int i = 0; i < 3; ++i) n += cards[i] != CARD_NONE;
    return n;
}

}  // namespace

// Returns the month whose fourth card comes first in hand order, or -1 when no month has four.
// Cards that are not regular are skipped before their month is used as an index.
int32_t firstFourOfAMonth(const CardId* hand, int size) {
    int counts[kMonthCount] = {};
    for (int i = 0; i < size; ++i) {
        if (!isRegularCard(hand[i])) continue;
        if (++counts[cardMonth(hand[i])] == 4) return cardMonth(hand[i]);
    }
    return -1;
}

CGameReferee::CGameReferee(GameCardState& state, IRandomSource& random) : m_state(state), m_random(random) {
    // Card 0 is a real card, so an unused list has to hold -1 and not zeros.
    fillNone(m_nLastStolenPi, 10);
}

// Gives an index into the field pair. Without a picker or a known seat it is 0, and a picker's
// answer other than 1 also becomes 0, so the index stays within the pair.
int CGameReferee::unaskedPick(int seat, const CardId field[kFieldSlots]) const {
    if (seat < 0 || !m_sameCardPicker) return 0;
    return m_sameCardPicker(seat, field[0], field[1]) == 1 ? 1 : 0;
}

CardId CGameReferee::draw() {
    const CardId card = m_state.drawFromDeck();
    if (card == CARD_NONE) ++m_nEmptyDraws;
    return card;
}

// Copies the field cards lying at the position that matches the card and returns how many there
// are. Entries of out beyond that count are left unset, so callers must go by the count.
int CGameReferee::fieldCardsOfMonth(CardId card, CardId out[kFieldSlots]) const {
    const int position = m_state.checkUserToBadak(card);
    if (position < 0) return 0;
    const int depth = m_state.checkBadakDepth(position);
    for (int i = 0; i < depth; ++i) out[i] = m_state.m_nBadakCard[position][i];
    return depth;
}

// ---------------------------------------------------------------------------
// Shuffle, deal and first-turn selection

void CGameReferee::shuffle(int64_t seed) {
    std::vector<CardId>& deck = m_state.m_vDeck;
    deck.resize(kDeckCardCount);
    for (int i = 0; i < kDeckCardCount; ++i) deck[static_cast<size_t>(i)] = i;
    m_random.srand48(seed);
    // A Fisher-Yates shuffle walking upwards: place i swaps with one of 0..i, itself included.
    // lrand48 must not give a negative number, or j would fall outside the deck.
    for (int i = 1; i < kDeckCardCount; ++i) {
        const int j = m_random.lrand48() % (i + 1);
        std::swap(deck[static_cast<size_t>(i)], deck[static_cast<size_t>(j)]);
    }
    m_state.m_ledger.startWithFullDeck();
}

// Draws in a fixed order: eight field cards, ten for seat 1, then ten for seat 0, so changing the
// order changes the game a given deck produces. Seat 1's hand goes straight into the state; seat
// 0's hand and the field are written to the record alone.
_tagShuffleCard CGameReferee::deal(int32_t startKind) {
    GameCardState& s = m_state;
    _tagShuffleCard record{};
    record.startKind = startKind;
    record.missionKind = kNoMissionKind;
    fillNone(record.missionCards, 4);
    record.missionReward = 1;
    fillNone(&record.field[0][0], 12 * 6);
    fillNone(record.dealBonus, 3);
    fillNone(record.fieldPresident, 4);

    int bonusCount = 0;
    for (int k = 0; k < 8;) {
        const CardId card = draw();
        if (isBonusCard(card)) {
            if (bonusCount < 3) record.dealBonus[bonusCount++] = card;
            // k stays where it is, so the field place that turned up a bonus card gets another
            // draw.
            continue;
        }
        if (card == CARD_NONE) break;  // an empty deck (never after a shuffle)
        record.field[k++][0] = card;
    }

    std::string handLine;
    for (int i = 0; i < kHandSize; ++i) {
        s.putInHand(1, i, draw());
        if (rulesLogEnabled()) handLine += std::to_string(s.m_nYourHandCard[i]) + " ";
    }
    if (rulesLogEnabled()) rulesLog(handLine);
    for (int i = 0; i < kHandSize; ++i) record.hand[i] = draw();

    // An id of 0 marks a free holder entry. If both seats hold four of a month, seat 0 is listed
    // first and seat 1 second.
    if (firstFourOfAMonth(record.hand, kHandSize) >= 0) record.presidentUserId[0] = s.seatUserId[0];
    if (firstFourOfAMonth(s.m_nYourHandCard, kHandSize) >= 0) {
        // Seat 1 takes the first free holder entry (listed once).
        if (record.presidentUserId[0] == 0) {
            record.presidentUserId[0] = s.seatUserId[1];
        } else if (record.presidentUserId[1] == 0) {
            record.presidentUserId[1] = s.seatUserId[1];
        }
    }

    // Four field cards of one month move out of the field list into fieldPresident, leaving -1 in
    // their places. The field entries are therefore not contiguous afterwards.
    for (int k = 0; k < 8; ++k) {
        const int month = cardMonth(record.field[k][0]);
        int count = 0;
        for (int m = 0; m < 8; ++m) count += cardMonth(record.field[m][0]) == month;
        if (count < 4) continue;
        int next = 0;
        for (int m = 0; m < 8; ++m) {
            if (cardMonth(record.field[m][0]) != month) continue;
            record.fieldPresident[next++] = record.field[m][0];
            record.field[m][0] = CARD_NONE;
        }
        // fieldPresident has room for one month. Going on to a second would overwrite the first,
        // as next starts again at 0.
        break;
    }
    return record;
}

void CGameReferee::drawFirstTurnValues(int32_t values[2]) {
    values[0] = 4 * (m_random.lrand48() % 12);
    // Both values are multiples of 4 from 0 to 44. Drawing again until they differ gives
    // firstTurnRecord a clear higher value.
    do { values[1] = 4 * (m_random.lrand48() % 12); } while (values[1] == values[0]);
}

_tagSelectFirstTurn CGameReferee::firstTurnRecord(int32_t kind, int64_t userId, int32_t cardIndex, int32_t value,
                                                  int64_t otherUserId, int32_t otherValue) {
    _tagSelectFirstTurn record{};
    record.kind = kind;
    record.userId = userId;
    record.cardIndex = cardIndex;
    record.cardValue = value;
    // The first player is named in the record of kind 2 and stays 0 in others. With 20 against 8,
    // userId begins.
    if (kind == 2) record.firstUserId = value > otherValue ? userId : otherUserId;
    return record;
}

// ---------------------------------------------------------------------------
// Resolving a play

void CGameReferee::stealPi(int victimSeat, int stealCount, int32_t stolen[10]) const {
    // Lists the cards to steal without removing them from the victim's row. The stolen list must
    // arrive filled with -1, since entries not written here are read as its end.
    const CardId* row = m_state.pilesOf(victimSeat).rows[ROW_PI];
    const int n = m_state.pilesOf(victimSeat).depth(ROW_PI);
    bool hasSingle = false;
    bool hasDouble = false;
    for (int i = 0; i < n; ++i) {
        hasSingle |= piWorth(row[i]) == 1;
        hasDouble |= piWorth(row[i]) == 2;
    }
    // The unit is the smallest worth in the row. A count below it is raised, so a steal of 1 from
    // a row of doubles takes one double; if a single is there, the count stays 1 and the single is
    // taken.
    const int unit = hasSingle ? 1 : hasDouble ? 2 : 3;
    if (stealCount > 0 && stealCount < unit) stealCount = unit;
    int next = 0;
    // Entries past the end of the row are -1: taking one uses up a count and lists nothing.
    for (int i = 0; i < kCapturedRowSize && stealCount > 0; ++i) {
        const CardId card = row[i];
        const int worth = card == CARD_NONE ? 1 : piWorth(card);
        // A card worth more than what is left is passed over, not split. Stealing 2 from a single
        // followed by a double takes the single, skips the double, and the last count runs out on
        // an empty entry.
        if (worth > stealCount) continue;
        stealCount -= worth;
        if (card != CARD_NONE && next < 10) stolen[next++] = card;
    }
}

// Foretells whether the field will be empty once the record is applied: each card on the field,
// played or drawn must appear among the taken cards. It reads the field as it lay before the play.
bool CGameReferee::fieldClearedBy(const _tagRetPlayCard& r, CardId flipped) const {
    // An open choice will leave one card of its pair on the field.
    if (r.handChoice[0] != CARD_NONE || r.flipChoice[0] != CARD_NONE) return false;
    for (const auto& position : m_state.m_nBadakCard) {
        for (CardId c : position) {
            if (c != CARD_NONE && !listed(r.takenCards, c)) return false;
        }
    }
    for (CardId c : r.playedCards) {
        if (c != CARD_NONE && c != DUMMY_CARD && !listed(r.takenCards, c)) return false;
    }
    for (CardId c : r.nextCards) {
        if (c != CARD_NONE && !listed(r.takenCards, c)) return false;
    }
    return flipped == CARD_NONE || listed(r.takenCards, flipped);
}

bool CGameReferee::choicePending() const {
    // Both entries of a pair are filled together, so looking at the first is enough.
    return m_tLastPlayCard.handChoice[0] != CARD_NONE || m_tLastPlayCard.flipChoice[0] != CARD_NONE;
}

// Works out a play against the field as it stands, drawing from the deck as it goes. Call it once
// per play, because a second call would draw again and could count a ppuk twice. An unknown user
// has seat -1: no choice is asked and nothing is stolen. playedStillInHand tells scoreCheck that
// the played card has not yet left the hand.
_tagRetPlayCard CGameReferee::resolvePlay(int64_t userId, const int32_t cards[3], bool playedStillInHand) {
    const int seat = m_state.seatOf(userId);
    const bool asks = seat >= 0 && m_bAsksChoice[seat];
    _tagRetPlayCard r = emptyPlayRecord();
    r.userId = userId;
    for (int i = 0; i < 3; ++i) r.playedCards[i] = cards[i];

    const int n = playedCount(cards);
    const CardId played = cards[0];
    int steal = 0;
    CardId flipped = CARD_NONE;

    // Draws into nextCards until a regular card turns up; bonus cards on the way are
    // taken at once and each steals a pi.
    auto flip = [&]() {
        // nextCards has four places. On an empty deck flipped stays -1 and the play is resolved
        // without a flip.
        for (int k = 0; k < 4; ++k) {
            const CardId card = draw();
            if (card == CARD_NONE) return;
            r.nextCards[k] = card;
            if (!isBonusCard(card)) {
                flipped = card;
                return;
            }
            append(r.takenCards, card);
            ++steal;
        }
    };
    // Resolves the flipped card against the field as it lay before the play.
    auto resolveFlip = [&]() {
        if (flipped == CARD_NONE) return;
        CardId field[kFieldSlots];
        const int e = fieldCardsOfMonth(flipped, field);
        const bool matchesPlayed = isRegularCard(played) && cardMonth(flipped) == cardMonth(played);
        if (matchesPlayed) {
            if (e == 0) {  // jjok: the played card found nothing and the flip matches it
                append(r.takenCards, played);
                append(r.takenCards, flipped);
                ++steal;
            }
            // With field cards of this month present, the played card's own branch has already
            // settled the flip as a ppuk or ttadak.
            return;
        }
        if (e == 1) {
            append(r.takenCards, flipped);
            append(r.takenCards, field[0]);
        } else if (e == 2) {
            if (asks) {
                r.playState = _ePlayStateSelectCard;
                // The flip's pair uses handChoice when the played card asked nothing, and
                // flipChoice when it did. A filled handChoice may therefore belong to the flipped
                // card.
                int32_t* pair = r.handChoice[0] == CARD_NONE ? r.handChoice : r.flipChoice;
                pair[0] = field[0];
                pair[1] = field[1];
                append(r.takenCards, flipped);
            } else {
                append(r.takenCards, field[unaskedPick(seat, field)]);
                append(r.takenCards, flipped);
            }
        } else if (e >= 3) {
            // The flip completes a month of which three cards lay on the field.
            append(r.takenCards, flipped);
            for (int i = 0; i < e; ++i) append(r.takenCards, field[i]);
            ++steal;
        }
    };

    if (n == 1 && isBonusCard(played)) {
        r.playState = _ePlayStateBonus;
        // The drawn card is not matched against the field, and the play skips both the sweep test
        // and scoreCheck.
        r.nextCards[0] = draw();
        steal = 1;
    } else if (n == 1) {
        r.playState = _ePlayStateNormal;
        // The flip is drawn before the played card is resolved, because it decides what that card
        // takes. With one match on the field, a flip of another month lets the pair be taken,
        // while a flip of the same month makes a ppuk.
        flip();
        CardId field[kFieldSlots];
        const int d = fieldCardsOfMonth(played, field);
        const bool flipMatches = flipped != CARD_NONE && cardMonth(flipped) == cardMonth(played);
        if (d == 1 && flipMatches) {  // ppuk: nothing is taken this turn
            // Also removes bonus cards that flip() had already listed.
            fillNone(r.takenCards, 10);
            // The third ppuk of a seat wins at once, so this state bypasses scoreCheck below.
            if (seat >= 0 && ++m_state.m_nBbuckCount[seat] == 3) r.playState = _ePlayStateWinThreeBBuck;
        } else if (d == 1) {
            append(r.takenCards, played);
            append(r.takenCards, field[0]);
        } else if (d == 2 && flipMatches) {  // ttadak
            append(r.takenCards, played);
            append(r.takenCards, flipped);
            append(r.takenCards, field[0]);
            append(r.takenCards, field[1]);
            ++steal;
        } else if (d == 2) {
            if (asks) {
                r.playState = _ePlayStateSelectCard;
                r.handChoice[0] = field[0];
                r.handChoice[1] = field[1];
                // The played card is listed now; the partner is added by completeSameCardChoice
                // once it is picked.
                append(r.takenCards, played);
            } else {
                append(r.takenCards, field[unaskedPick(seat, field)]);
                append(r.takenCards, played);
            }
        } else if (d >= 3) {  // eating a ppuk
            append(r.takenCards, played);
            for (int i = 0; i < d; ++i) append(r.takenCards, field[i]);
            ++steal;
        }
        // Must follow the played card's branch, which may have filled handChoice; resolveFlip
        // looks there to place its own pair.
        resolveFlip();
    } else if (n >= 2) {
        // A bomb: three cards of a month with one on the field, or two with two on the
        // field. The played cards and the field cards make the whole month and are taken.
        r.playState = _ePlayStateNormal;
        flip();
        CardId field[kFieldSlots];
        const int d = fieldCardsOfMonth(played, field);
        // Three played cards need one on the field, two need two. With another count the played
        // cards take nothing, though the flip is still resolved.
        if (d == 4 - n) {
            for (int i = 0; i < 3; ++i) {
                if (cards[i] != CARD_NONE) append(r.takenCards, cards[i]);
            }
            for (int i = 0; i < d; ++i) append(r.takenCards, field[i]);
            ++steal;
        }
        resolveFlip();
    }

    // Stored here because choicePending reads the stored copy. That copy has no stolen cards yet,
    // which is why they are kept separately in m_nLastStolenPi below.
    m_tLastPlayCard = r;
    const bool pending = choicePending();

    if (r.playState != _ePlayStateBonus && fieldClearedBy(r, flipped)) ++steal;
    // All causes add up to one count before stealing: a bonus card drawn on the way plus a ttadak
    // steals 2.
    if (steal > 0 && seat >= 0) stealPi(1 - seat, steal, r.stolenPi);
    for (int i = 0; i < 10; ++i) m_nLastStolenPi[i] = r.stolenPi[i];

    // With a same-card choice open the end of the play is decided when the choice is
    // made, with the chosen card counted (completeSameCardChoice).
    if (r.playState != _ePlayStateBonus && r.playState != _ePlayStateWinThreeBBuck && !pending && n > 0) {
        r.playState = scoreCheck(userId, r.takenCards, r.stolenPi, r.playState, playedStillInHand);
    }
    return r;
}

// Scores a copy of the seat's piles with the taken and stolen cards added, then decides how the
// turn ends. The tests run in order and a later one overrides an earlier one.
int32_t CGameReferee::scoreCheck(int64_t userId, const int32_t takenCards[10], const int32_t stolenPi[10],
                                 int32_t playState, bool playedStillInHand) {
    const int seat = m_state.seatOf(userId);
    if (seat < 0) return playState;
    CapturedPiles trial = m_state.pilesOf(seat);
    for (int i = 0; i < 10 && takenCards[i] != CARD_NONE; ++i) trial.add(takenCards[i]);
    for (int i = 0; i < 10 && stolenPi[i] != CARD_NONE; ++i) trial.add(stolenPi[i]);
    const int c = SingleModeScoreCalc(trial);
    const int left = m_state.handCardCount(seat) - (playedStillInHand ? 1 : 0);
    const bool handEmpty = left <= 0;

    // A win needs at least 7 points and a rise over the last score: after a last score of 7,
    // another 7 is no win but 8 is. With no card left the win also ends the game.
    if (c > 6 && c > m_state.m_nLastScore[seat]) {
        playState = _ePlayStateWin;
        if (handEmpty) playState = _ePlayStateWinEnd;
    }
    // The second player's last card ends the game as a draw unless it won. When the first player's
    // hand runs out, the other still has a turn to play.
    if (userId != m_state.m_nFirstUserId && handEmpty && playState != _ePlayStateWinEnd) {
        playState = _ePlayStateNagari;
    }
    // Comes last so that the question replaces even a win or a draw; nineAnswer works out the
    // result again with the answer counted. The flag is shared by both seats, so the question is
    // asked once.
    if (c >= 5 && !m_state.m_bNineAsked && trial.rowContains(ROW_ANIMAL, CARD_SEPTEMBER_ANIMAL)) {
        m_state.m_bNineAsked = true;
        playState = _ePlayStateSelectNine;
    }
    return playState;
}

// Makes a given record the current one, stolen cards included, so that choicePending and
// completeSameCardChoice work on it.
void CGameReferee::keepPlayRecord(const _tagRetPlayCard& record) {
    m_tLastPlayCard = record;
    for (int i = 0; i < 10; ++i) m_nLastStolenPi[i] = record.stolenPi[i];
}

// Finishes the kept play with the picked cards, where -1 means nothing was asked. The picks must
// come from the record's pairs, and the played card must already have left the hand, since
// scoreCheck is told so.
_tagRetPlayCard CGameReferee::completeSameCardChoice(CardId handPick, CardId flipPick) {
    _tagRetPlayCard r = m_tLastPlayCard;
    fillNone(r.handChoice, 2);
    fillNone(r.flipChoice, 2);
    if (handPick != CARD_NONE) append(r.takenCards, handPick);
    if (flipPick != CARD_NONE) append(r.takenCards, flipPick);
    // The record kept by resolvePlay was stored before its steals were listed, so they are put
    // back here.
    std::copy(std::begin(m_nLastStolenPi), std::end(m_nLastStolenPi), r.stolenPi);
    r.playState = scoreCheck(r.userId, r.takenCards, m_nLastStolenPi, _ePlayStateNormal, false);
    // Storing the record with its pairs emptied makes choicePending false again.
    m_tLastPlayCard = r;
    return r;
}

// ---------------------------------------------------------------------------
// Answers

_tagRetSelectNine CGameReferee::nineAnswer(int seat, int32_t choice, bool computerRule) const {
    // The move to the pi row is tried on a copy, so the seat's real piles stay as they are. An
    // answer other than 1 counts as 2, keeping the card among the animals.
    _tagRetSelectNine record{};
    record.userId = m_state.seatUserId[seat];
    record.choice = choice == 1 ? 1 : 2;
    CapturedPiles trial = m_state.pilesOf(seat);
    if (record.choice == 1) trial.moveSeptemberAnimalToPi();
    const int c = SingleModeScoreCalc(trial);
    const bool handEmpty = m_state.handCardCount(seat) == 0;
    int32_t playState = _ePlayStateNormal;
    if (c > 6) {
        // Example with an empty hand, 8 points and a last score of 8: under the computer's rule
        // the game ends as a win, while a second player without it falls through to the draw
        // below.
        if (c > m_state.m_nLastScore[seat]) playState = _ePlayStateWin;
        // The computer ends the game on its last card with more than six points even
        // when that is not above its last score; a player needs the rise.
        if (handEmpty && (computerRule || playState == _ePlayStateWin)) playState = _ePlayStateWinEnd;
    }
    // The answer came with the second player's last card: without a win the game is
    // over as a draw (both hands are empty).
    if (playState == _ePlayStateNormal && handEmpty && m_state.seatUserId[seat] != m_state.m_nFirstUserId) {
        playState = _ePlayStateNagari;
    }
    record.playState = playState;
    record.score = 0;
    return record;
}

_tagRetGoSTOP CGameReferee::goStopRecord(int seat, int32_t choice) const {
    _tagRetGoSTOP record{};
    record.userId = m_state.seatUserId[seat];
    record.choice = choice;
    // A go counts itself: after one earlier go, the record says 2. The state's own count is not
    // raised here, and the score and multiplier are taken from the state as it stands.
    record.goCount = m_state.m_nGoCount[seat] + (choice == _ePlayStateGo ? 1 : 0);
    const ScoreContext ctx = m_state.scoreContext();
    record.score = scorePoints(ctx, seat);
    record.multiplier = static_cast<int32_t>(scoreMultiplier(ctx, seat, 1 - seat));
    record.pushMultiplier = 1;
    return record;
}

_tagRetGoSTOP CGameReferee::specialWinRecord(int seat, WinKind kind) const {
    _tagRetGoSTOP record{};
    record.userId = m_state.seatUserId[seat];
    record.choice = _ePlayStateStop;
    record.goCount = m_state.m_nGoCount[seat];
    // A special win is worth a fixed 7 points times 1, whatever the piles hold.
    record.score = 7;
    record.multiplier = 1;
    if (kind == WinKind::President) record.presidentMark = 7;
    record.pushMultiplier = 1;
    return record;
}

_tagRetSelectChongtong CGameReferee::presidentRecord(int seat, int32_t answer) const {
    _tagRetSelectChongtong record{};
    // The answer and the record number differently: answer 1 takes the win and becomes 13, and
    // another answer plays on and becomes 1.
    record.kind = answer == 1 ? 13 : 1;
    record.userId = m_state.seatUserId[seat];
    // Read from the hand as it is now, so the four cards must still be there; otherwise the month
    // is -1.
    record.month = firstFourOfAMonth(m_state.handOf(seat), kHandSize);
    return record;
}
