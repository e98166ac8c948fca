#pragma once
// Card numbering and the fixed card tables of the two-player hwatu deck.
#include <cstddef>
#include <cstdint>

using CardId = int32_t;

constexpr CardId CARD_NONE = -1;         // empty slot / end of a list
constexpr CardId CARD_BONUS_THREE = 48;  // bonus card worth three pi
constexpr CardId CARD_BONUS_TWO_A = 49;  // bonus cards worth two pi
constexpr CardId CARD_BONUS_TWO_B = 50;
constexpr CardId DUMMY_CARD = 53;      // held after a bomb; matches nothing
constexpr CardId FACE_DOWN_CARD = 54;  // image of a card seen from the back
constexpr CardId CARD_SEPTEMBER_ANIMAL = 32;
constexpr CardId CARD_RAIN_LIGHT = 44;

constexpr int kRegularCardCount = 48;
constexpr int kDeckCardCount = 51;  // 0..50: the regular cards and the three bonus cards
constexpr int kMonthCount = 12;

inline constexpr int32_t g_nGwang[5] = {0, 8, 28, 40, 44};
inline constexpr int32_t g_nAnimal[9] = {4, 12, 16, 20, 24, 29, 32, 36, 45};
inline constexpr int32_t g_nFlag[10] = {1, 5, 9, 13, 17, 21, 25, 33, 37, 46};
inline constexpr int32_t g_nSSangPi[3] = {32, 41, 47};
inline constexpr int32_t g_nGodori[3] = {4, 12, 29};
inline constexpr int32_t g_nHongDan[3] = {1, 5, 9};
inline constexpr int32_t g_nCheongDan[3] = {21, 33, 37};
inline constexpr int32_t g_nChoDan[3] = {13, 17, 25};

// Month of a card, 0 = January. Bonus cards give 12 and the dummy card 13, so
// neither ever matches a field month. Negative ids give -1.
constexpr int cardMonth(CardId card) { return card < 0 ? -1 : card / 4; }
constexpr bool isRegularCard(CardId card) { return card >= 0 && card < kRegularCardCount; }
constexpr bool isBonusCard(CardId card) { return card >= CARD_BONUS_THREE && card <= CARD_BONUS_TWO_B; }

// Card ids 0..50 as bits; any other id has none.
constexpr uint64_t cardBit(CardId card) {
    return card >= 0 && card < kDeckCardCount ? uint64_t{1} << static_cast<unsigned>(card) : 0;
}
// The card tables as one bit per card: scoring asks them for every captured card.
template <std::size_t N>
constexpr uint64_t cardBits(const int32_t (&table)[N]) {
    uint64_t bits = 0;
    for (int32_t card : table) bits |= cardBit(card);
    return bits;
}
constexpr bool hasCardBit(uint64_t bits, int card) {
    return card >= 0 && card < 64 && ((bits >> static_cast<unsigned>(card)) & 1) != 0;
}
inline constexpr uint64_t kLightBits = cardBits(g_nGwang);
inline constexpr uint64_t kAnimalBits = cardBits(g_nAnimal);
inline constexpr uint64_t kRibbonBits = cardBits(g_nFlag);
inline constexpr uint64_t kDoublePiBits = cardBits(g_nSSangPi);

// 1 when the card is listed in the table, else 0. The card is read as an unsigned
// byte, so -1 (255), bonus and dummy cards are in none of them.
constexpr int checkGwang(uint8_t card) { return hasCardBit(kLightBits, card); }
constexpr int checkAnimal(uint8_t card) { return hasCardBit(kAnimalBits, card); }
constexpr int checkFlag(uint8_t card) { return hasCardBit(kRibbonBits, card); }
constexpr bool isSSangPi(CardId card) { return hasCardBit(kDoublePiBits, card); }

// The number of pi a card stands for when it lies in a pi row.
constexpr int piWorth(CardId card) {
    if (card == CARD_BONUS_THREE) return 3;
    if (card == CARD_BONUS_TWO_A || card == CARD_BONUS_TWO_B || isSSangPi(card)) return 2;
    return 1;
}

// Row of a captured card: 0 lights, 1 animals, 2 ribbons, 3 pi (bonus cards too).
constexpr int capturedRowOf(CardId card) {
    const auto byte = static_cast<uint8_t>(card);
    if (checkGwang(byte)) return 0;
    if (checkAnimal(byte)) return 1;
    if (checkFlag(byte)) return 2;
    return 3;
}

// True when the card is one of the three members of the group table.
constexpr bool isGroupMember(const int32_t (&group)[3], CardId card) {
    return group[0] == card || group[1] == card || group[2] == card;
}
