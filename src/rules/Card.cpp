/*
 * Classifies cards by searching the fixed tables, from which their capture row and pi worth
 * follow.
 */
#include "rules/Card.h"

#include <cstddef>

const int32_t g_nGwang[5] = {0, 8, 28, 40, 44};
const int32_t g_nAnimal[9] = {4, 12, 16, 20, 24, 29, 32, 36, 45};
const int32_t g_nFlag[10] = {1, 5, 9, 13, 17, 21, 25, 33, 37, 46};
const int32_t g_nSSangPi[3] = {32, 41, 47};
const int32_t g_nGodori[3] = {4, 12, 29};
const int32_t g_nHongDan[3] = {1, 5, 9};
const int32_t g_nCheongDan[3] = {21, 33, 37};
const int32_t g_nChoDan[3] = {13, 17, 25};

namespace {
template <std::size_t N>
int listed(const int32_t (&table)[N], int32_t value) {
    for (int32_t entry : table) {
        if (entry == value) return 1;
    }
    return 0;
}
}  // namespace

int checkGwang(uint8_t card) { return listed(g_nGwang, card); }
int checkAnimal(uint8_t card) { return listed(g_nAnimal, card); }
int checkFlag(uint8_t card) { return listed(g_nFlag, card); }
bool isSSangPi(CardId card) { return listed(g_nSSangPi, card) != 0; }

int piWorth(CardId card) {
    if (card == CARD_BONUS_THREE) return 3;
    if (card == CARD_BONUS_TWO_A || card == CARD_BONUS_TWO_B || isSSangPi(card)) return 2;
    return 1;
}

int capturedRowOf(CardId card) {
    // As a byte CARD_NONE becomes 255, which no table lists, so it falls through to row 3.
    const auto byte = static_cast<uint8_t>(card);
    if (checkGwang(byte)) return 0;
    // Card 32 is in both the animal and the double-pi table. The animal table decides its row, so
    // it starts in row 1, and its worth of 2 counts only once it is moved to the pi row.
    if (checkAnimal(byte)) return 1;
    if (checkFlag(byte)) return 2;
    return 3;
}

bool isGroupMember(const int32_t (&group)[3], CardId card) { return listed(group, card) != 0; }
