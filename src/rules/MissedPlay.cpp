#include "rules/MissedPlay.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "rules/GameReferee.h"
#include "rules/PlayOut.h"
#include "rules/Random.h"

namespace {

std::set<CardId> fieldCards(const GameCardState& s) {
    std::set<CardId> cards;
    for (const auto& position : s.m_nBadakCard)
        for (int slot = 0; slot < 6; ++slot)
            if (position[slot] != CARD_NONE) cards.insert(position[slot]);
    return cards;
}

std::set<CardId> wholeFieldCards(const GameCardState& s) {
    std::set<CardId> cards;
    for (const auto& position : s.m_nBadakCard)
        for (CardId c : position)
            if (c != CARD_NONE) cards.insert(c);
    return cards;
}

std::set<CardId> recordField(const _tagRetRejoinGame& r) {
    std::set<CardId> cards;
    for (const auto& position : r.field)
        for (CardId c : position)
            if (c >= 0 && c < kDeckCardCount) cards.insert(c);
    return cards;
}

std::set<CardId> pileCards(const CapturedPiles& piles) {
    std::set<CardId> cards;
    for (const auto& row : piles.rows)
        for (CardId c : row)
            if (c != CARD_NONE) cards.insert(c);
    return cards;
}

// The cards the server says the other seat has captured.
std::set<CardId> recordTaken(const _tagRetRejoinGame& r) {
    std::set<CardId> cards;
    for (CardId c : r.takenCards)
        if (c >= 0 && c < kDeckCardCount) cards.insert(c);
    return cards;
}

// One reading of the play: the played cards and the flips in drawing order.
struct Reading {
    std::vector<CardId> played;
    std::vector<CardId> flips;
};

// The referee's resolution of a reading on a copy of the table, the stolen pi as the server
// took them; nullopt when it does not leave the server's cards.
std::optional<_tagRetPlayCard> resolve(const GameCardState& table, int64_t playerId, const Reading& reading,
                                       const std::vector<CardId>& stolen, const _tagRetRejoinGame& rejoin) {
    const std::set<CardId> taken = recordTaken(rejoin);
    GameCardState trial = table;
    trial.m_vDeck.assign(reading.flips.rbegin(), reading.flips.rend());  // draws take the last
    CDrand48 unused(1);
    CGameReferee referee(trial, unused);
    referee.setAsksSameCardChoice(1, false);
    // Of two field cards of a month, the one the server's piles hold.
    referee.setSameCardPicker([&taken](int, CardId, CardId second) { return taken.count(second) ? 1 : 0; });
    int32_t cards[3] = {CARD_NONE, CARD_NONE, CARD_NONE};
    for (size_t i = 0; i < reading.played.size() && i < 3; ++i) cards[i] = reading.played[i];
    _tagRetPlayCard play = referee.resolvePlay(playerId, cards, true);
    if (play.playState == _ePlayStateSelectCard) return std::nullopt;
    // The turn has passed on: whatever the referee would ask next, the play ended as usual.
    play.playState = _ePlayStateNormal;
    std::fill(std::begin(play.stolenPi), std::end(play.stolenPi), CARD_NONE);
    for (size_t i = 0; i < stolen.size() && i < 10; ++i) play.stolenPi[i] = stolen[i];

    GameCardState check = table;
    if (!playOutPlay(check, play)) return std::nullopt;
    if (fieldCards(check) != recordField(rejoin) || pileCards(check.pilesOf(1)) != taken) return std::nullopt;
    std::set<CardId> ownLeft = pileCards(table.pilesOf(0));
    for (CardId c : stolen) ownLeft.erase(c);
    if (pileCards(check.pilesOf(0)) != ownLeft) return std::nullopt;
    return play;
}

}  // namespace

std::optional<_tagRetPlayCard> rebuildMissedPlay(const GameCardState& table, int64_t playerId,
                                                 const _tagRetRejoinGame& rejoin) {
    if (table.seatOf(playerId) != 1) return std::nullopt;
    const std::set<CardId> onField = fieldCards(table);
    const std::set<CardId> theirs = pileCards(table.pilesOf(1));
    const std::set<CardId> mine = pileCards(table.pilesOf(0));

    // What is new: on the server's field and not on the table's, then captured by the other
    // seat without having lain on the table's field (stolen from the local piles, or new).
    std::vector<CardId> fresh, stolen;
    for (const auto& position : rejoin.field)
        for (CardId c : position)
            if (c >= 0 && c < kDeckCardCount && !onField.count(c)) fresh.push_back(c);
    for (CardId c : rejoin.takenCards) {
        if (c < 0 || c >= kDeckCardCount || theirs.count(c) || onField.count(c)) continue;
        if (std::find(fresh.begin(), fresh.end(), c) != fresh.end()) continue;
        (mine.count(c) ? stolen : fresh).push_back(c);
    }
    // Bonus cards were flipped on the way.
    std::vector<CardId> bonusFlips;
    std::vector<CardId> rest;
    for (CardId c : fresh) (isBonusCard(c) ? bonusFlips : rest).push_back(c);

    std::vector<Reading> readings;
    if (rest.size() == 2) {
        // Which of the two was played is not told; the field decides between the readings.
        for (int first = 0; first < 2; ++first) {
            Reading r;
            r.played = {rest[static_cast<size_t>(first)]};
            r.flips = bonusFlips;
            r.flips.push_back(rest[static_cast<size_t>(1 - first)]);
            readings.push_back(r);
        }
    } else if (rest.size() == 1) {
        Reading r;
        r.played = {DUMMY_CARD};
        r.flips = bonusFlips;
        r.flips.push_back(rest[0]);
        readings.push_back(r);
    } else if (rest.size() == 4) {
        // A bomb: the three of one month were played, the fourth was flipped.
        for (CardId c : rest) {
            std::vector<CardId> month;
            for (CardId d : rest)
                if (cardMonth(d) == cardMonth(c)) month.push_back(d);
            if (month.size() != 3) continue;
            Reading r;
            r.played = month;
            r.flips = bonusFlips;
            for (CardId d : rest)
                if (cardMonth(d) != cardMonth(c)) r.flips.push_back(d);
            readings.push_back(r);
            break;
        }
    }
    for (const Reading& reading : readings) {
        if (std::optional<_tagRetPlayCard> play = resolve(table, playerId, reading, stolen, rejoin)) return play;
    }
    return std::nullopt;
}

std::optional<_tagRetPlayCard> completeMissedSameCardChoice(const GameCardState& table, int64_t playerId,
                                                            const _tagRetRejoinGame& rejoin) {
    const int seat = table.seatOf(playerId);
    if (seat < 0) return std::nullopt;
    _tagRetPlayCard choice;
    std::memset(&choice, 0xFF, sizeof choice);  // every field -1
    choice.userId = playerId;
    choice.playState = _ePlayStateNormal;
    const std::set<CardId> serverField = recordField(rejoin);
    size_t taken = 0;
    for (CardId c : wholeFieldCards(table)) {
        if (serverField.count(c)) continue;
        if (taken == std::size(choice.takenCards)) return std::nullopt;  // more than one play can take
        choice.takenCards[taken++] = c;
    }
    if (taken == 0) return std::nullopt;

    GameCardState check = table;
    if (!playOutSameCardChoice(check, choice)) return std::nullopt;
    if (wholeFieldCards(check) != serverField) return std::nullopt;
    if (pileCards(check.pilesOf(seat)) != recordTaken(rejoin)) return std::nullopt;
    return choice;
}
