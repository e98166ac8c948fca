#pragma once
// Card numbering and the fixed card tables of the two-player hwatu deck.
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

extern const int32_t g_nGwang[5];
extern const int32_t g_nAnimal[9];
extern const int32_t g_nFlag[10];
extern const int32_t g_nSSangPi[3];
extern const int32_t g_nGodori[3];
extern const int32_t g_nHongDan[3];
extern const int32_t g_nCheongDan[3];
extern const int32_t g_nChoDan[3];

// Month of a card, 0 = January. Bonus cards give 12 and the dummy card 13, so
// neither ever matches a field month. Negative ids give -1.
constexpr int cardMonth(CardId card) { return card < 0 ? -1 : card / 4; }
constexpr bool isRegularCard(CardId card) { return card >= 0 && card < kRegularCardCount; }
constexpr bool isBonusCard(CardId card) { return card >= CARD_BONUS_THREE && card <= CARD_BONUS_TWO_B; }

// 1 when the card is listed in the table, else 0. The card is read as an unsigned
// byte, so -1 (255), bonus and dummy cards are in none of them.
int checkGwang(uint8_t card);
int checkAnimal(uint8_t card);
int checkFlag(uint8_t card);
bool isSSangPi(CardId card);

// The number of pi a card stands for when it lies in a pi row.
int piWorth(CardId card);

// Row of a captured card: 0 lights, 1 animals, 2 ribbons, 3 pi (bonus cards too).
int capturedRowOf(CardId card);

// True when the card is one of the three members of the group table.
bool isGroupMember(const int32_t (&group)[3], CardId card);
