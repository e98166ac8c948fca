#pragma once
// The rejoin answer (20025) a test's server sends after a lost connection.
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "rules/Card.h"
#include "rules/GameRecords.h"

namespace tabletest {

// Rejoined (result 1) with the turn `turnUserId`'s: the field cards one to a position in the
// given order, and the cards that went to the other player's piles meanwhile; nothing else.
inline _tagRetRejoinGame rejoinAnswer(int64_t turnUserId, std::initializer_list<CardId> field = {},
                                      std::initializer_list<CardId> takenMeanwhile = {}) {
    _tagRetRejoinGame answer{};
    answer.result = 1;
    answer.turnUserId = turnUserId;
    std::fill(std::begin(answer.takenCards), std::end(answer.takenCards), CARD_NONE);
    std::fill(&answer.field[0][0], &answer.field[0][0] + 72, CARD_NONE);
    int position = 0;
    for (CardId card : field)
        if (position < 12) answer.field[position++][0] = card;
    std::copy(takenMeanwhile.begin(), takenMeanwhile.end(), answer.takenCards);
    return answer;
}

}  // namespace tabletest
