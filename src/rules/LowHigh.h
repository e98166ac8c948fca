#pragma once
// The high-low card game's rules, shared by the client's game layer and the server's
// high-low service: the three bets, high and low, the pot after t wins, the retry price,
// and the four request and four answer bodies of the game connection (packed,
// little-endian, sizes fixed by static_assert).
#include <cstddef>
#include <cstdint>

constexpr int kLowHighCardCount = 48;    // a deal: every regular card once
constexpr int kLowHighSlots = 8;         // cards laid out at the start of a game
constexpr int kLowHighMaxWins = 8;       // eight right guesses end a game (pot = bet x 256)
constexpr int kLowHighMaxRetryWins = 4;  // a retry is offered after at most four wins

constexpr int64_t kLowHighBets[3] = {1000000, 5000000, 10000000};
constexpr int64_t kLowHighSmallestBet = kLowHighBets[0];

// 10038's kind.
constexpr int32_t kLowHighCollect = 1;
constexpr int32_t kLowHighGiveUp = 2;

bool IsLowHighBet(int64_t bet);
// A card is high from July on (ids 24..47) and low up to June (0..23).
inline bool IsHighCard(int32_t card) { return card > 23; }
// 2^t by doubling from 1 (t = 0..62; 0 for any other t).
int64_t LowHighPowerOfTwo(int t);
// The pot after `wins` right guesses: bet x 2^wins.
int64_t LowHighPot(int64_t bet, int wins);
// The gold a retry costs after `wins` wins with `bet` (0 for a bet that is not one of the three).
int32_t LowHighRetryGold(int64_t bet, int wins);
// The largest of the three bets `money` covers, 0 below the smallest.
int64_t LowHighLargestBet(int64_t money);
// True when the list holds each card 0..47 exactly once.
bool IsLowHighDeal(const int32_t* cards, size_t count);

#pragma pack(push, 4)

// 10037: the own id.
struct _tagReqLowHighCards {
    int64_t m_llUserID;
};
// 20037: the dealt list.
struct _tagRetLowHighCards {
    int32_t m_nCards[kLowHighCardCount];
};
// 10040: the own id and the bet.
struct _tagReqLowHighStart {
    int64_t m_llUserID;
    int32_t m_nBet;
};
// 20040: 1 accepted; the money after the stake.
struct _tagRetLowHighStart {
    int32_t m_nResult;
    int64_t m_llMoney;
};
// 10039: the own id and the retry price.
struct _tagReqLowHighRetry {
    int64_t m_llUserID;
    int32_t m_nGold;
};
// 20039: 1 accepted; the gold after the price.
struct _tagRetLowHighRetry {
    int32_t m_nResult;
    int32_t m_nGold;
};
// 10038: the end of a game: bet, wins, kind (1 collect, 2 give up), the amount collected.
struct _tagReqLowHighResult {
    int64_t m_llUserID;
    int32_t m_nBet;
    int32_t m_nWins;
    int32_t m_nKind;
    int64_t m_llAmount;
};
// 20038: 1 settled; the money after it.
struct _tagRetLowHighResult {
    int32_t m_nResult;
    int64_t m_llMoney;
};

#pragma pack(pop)

static_assert(sizeof(_tagReqLowHighCards) == 8);
static_assert(sizeof(_tagRetLowHighCards) == 192);
static_assert(sizeof(_tagReqLowHighStart) == 12);
static_assert(sizeof(_tagRetLowHighStart) == 12);
static_assert(sizeof(_tagReqLowHighRetry) == 12);
static_assert(sizeof(_tagRetLowHighRetry) == 8);
static_assert(sizeof(_tagReqLowHighResult) == 28);
static_assert(sizeof(_tagRetLowHighResult) == 12);
