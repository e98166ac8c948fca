#pragma once
// The lobby economy's rules, shared by the client's popups and the server's economy service:
// the bank's deposit limit and gold fee in exact integer arithmetic (so that both sides agree
// to the 냥), the roulette's prize table, the lucky dip's decoy table, and the wire records of
// the bank, the roulette, the lucky dip, the attendance board, the free charge and the
// rankings (packed, little-endian, sizes fixed by static_assert).
#include <cstddef>
#include <cstdint>

// Prize kinds.
constexpr int32_t kPrizeHearts = 8001;
constexpr int32_t kPrizeGold = 8002;
constexpr int32_t kPrizeMoney = 8003;         // 냥 (roulette), units of 10 000 냥 (lucky dip, attendance)
constexpr int32_t kPrizeGiftMoney = 8004;     // a present of money in units of 1 000 냥
constexpr int32_t kPrizeEmoticon = 3006;      // an emoticon set for 7 days
constexpr int32_t kPrizeHeartRefill = 5202;   // hearts raised to 30
constexpr int32_t kPrizeDelivered = 1000000;  // delivered outside the game

// --- bank ---------------------------------------------------------------------------------

constexpr int64_t kBankStepAmounts[3] = {1000000, 10000000, 100000000};
constexpr int64_t kBankDepositUnit = 1000;  // deposits are whole thousands
constexpr int32_t kBankWithdrawalFee = 1;

// The most the bank may hold: 30 % (50 % with premium) of money in hand plus balance, rounded
// down. Never negative.
int64_t BankDepositLimit(int64_t money, int64_t balance, bool premium);
// What may still be deposited: the limit less the balance, at least 0.
int64_t BankDepositRoom(int64_t money, int64_t balance, bool premium);
// The gold a deposit of `amount` costs with `money` in hand: 1 gold up to 10 % of the money,
// one more for each further started 10 % (floor((amount / money + 0.09999) x 10), exactly).
// 0 when there is no money in hand.
int32_t BankDepositFee(int64_t amount, int64_t money);

// --- roulette -------------------------------------------------------------------------------

struct RoulettePrize {
    int32_t kind;
    int64_t amount;
};
constexpr int kRouletteSectors = 8;
constexpr int kRouletteNormal = 0;  // the kind in play; the wire carries kind + 1
constexpr int kRouletteGold = 1;
constexpr int32_t kRouletteGoldPrice = 6;
// Rows 0..7 the normal wheel's sectors, 8..15 the gold wheel's.
extern const RoulettePrize g_tRoulettePrizes[2 * kRouletteSectors];
// The first sector of the wheel `kind` (0 normal, 1 gold) whose row equals {prizeKind,
// amount}; -1 when none does.
int RouletteSectorOf(int kind, int32_t prizeKind, int64_t amount);

// --- lucky dip --------------------------------------------------------------------------------

constexpr int32_t kLuckyDipPrice = 5;  // points
// Hearts 5..50, gold 1..30, money in units of 10 000 냥: five values of each kind.
constexpr int kLuckyDipValues = 5;
extern const int32_t g_nLuckyDipDecoys[3][kLuckyDipValues];

// --- free charge and attendance -------------------------------------------------------------

constexpr int32_t kFreeChargesPerDay = 3;
constexpr int64_t kFreeChargeBelow = 100000;  // money (with the bank) below this may be charged
constexpr int kAttendanceSlots = 10;
constexpr int32_t kAttendanceShown = 1000;  // 2071 days: already attended today

#pragma pack(push, 1)

// 2023: the bank state.
struct _tagRetCheckBalance {
    int64_t m_llBalance;
    int64_t m_llRoom;  // what may still be deposited
};

// 20033: the roulette's prize.
struct _tagRetDoRoulette {
    int32_t m_nResult;  // 1 prize drawn
    int32_t m_nKind;
    int32_t m_nUnused;
    int64_t m_llAmount;
};

// 2042: the lucky dip opened.
struct _tagRetOpenGiftBox {
    int32_t m_nResult;  // 1 opened
    int32_t m_nKind;    // 8001, 8002 or 8003
    int32_t m_nAmount;  // money in units of 10 000 냥
};

// One day of the attendance board (2071).
struct _tagAttendItem {
    int32_t m_nUnused;
    int32_t m_nKind1;
    int32_t m_nKind2;   // 0: none
    int32_t m_nCount1;  // money in units of 10 000 냥
    int32_t m_nCount2;
};

// 2027: the free charge's answer.
struct _tagRetFreeCharge {
    int32_t m_nResult;  // negative: no charge
    int32_t m_nUsed;    // charges used today
    int64_t m_llAmount;
};

// Rows of the rankings.
struct _tagRankInfoMoney2 {
    int64_t m_llUserID;  // 0: empty row
    int64_t m_llMoney;
    int64_t m_llRankMoney;  // for the rank icon
    char m_szNickName[32];  // EUC-KR
    int32_t m_nReserved;
};
struct _tagRankInfoGood2 {
    int64_t m_llUserID;
    int32_t m_nGood;
    int64_t m_llRankMoney;
    char m_szNickName[32];
    int32_t m_nReserved;
};

constexpr int kRankingRows = 100;
constexpr int32_t kRankingTotal = 1;
constexpr int32_t kRankingWeekly = 2;

// 2067 and 2068.
struct _tagRetCheckRankMoney {
    int32_t m_nKind;  // 1 total, otherwise weekly
    int32_t m_nMyRank;
    int64_t m_llMyMoney;
    _tagRankInfoMoney2 m_tList[kRankingRows];
};
struct _tagRetCheckRankGood {
    int32_t m_nKind;
    int32_t m_nMyRank;
    int32_t m_nMyGood;
    _tagRankInfoGood2 m_tList[kRankingRows];
};

#pragma pack(pop)

static_assert(sizeof(_tagRetCheckBalance) == 16, "2023 is 16 bytes");
static_assert(sizeof(_tagRetDoRoulette) == 20, "20033 is 20 bytes");
static_assert(sizeof(_tagRetOpenGiftBox) == 12, "2042 is 12 bytes");
static_assert(sizeof(_tagAttendItem) == 20, "an attendance day is 20 bytes");
static_assert(sizeof(_tagRetFreeCharge) == 16, "2027 is 16 bytes");
static_assert(sizeof(_tagRankInfoMoney2) == 60, "a money ranking row is 60 bytes");
static_assert(sizeof(_tagRankInfoGood2) == 56, "a likes ranking row is 56 bytes");
static_assert(sizeof(_tagRetCheckRankMoney) == 6016, "2067 is 6 016 bytes");
static_assert(sizeof(_tagRetCheckRankGood) == 5612, "2068 is 5 612 bytes");
