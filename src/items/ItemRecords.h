#pragma once
// The wire records of badges held and presents waiting (2010, 2018), shared by the client and
// the development server.
#include <cstddef>
#include <cstdint>

// Present items of a kind-1 present: hearts, gold, game money (in units of 1 000 냥).
constexpr int32_t GIFT_ITEM_HEARTS = 8001;
constexpr int32_t GIFT_ITEM_GOLD = 8002;
constexpr int32_t GIFT_ITEM_MONEY = 8004;
constexpr int64_t GIFT_MONEY_UNIT = 1000;
// A present of this kind is a badge (its item id the badge id).
constexpr int32_t GIFT_KIND_BADGE = 3;
constexpr int32_t GIFT_KIND_ITEM = 1;

constexpr int32_t BADGE_STATE_IN_USE = 1;
constexpr int32_t BADGE_STATE_EXPIRED = 2;
// Badges in a 2010 body and after the presents of a 2018 body.
constexpr int BADGE_LIST_SIZE = 400;

#pragma pack(push, 1)
struct _tagBadgeInfo {
    int32_t m_nKey;  // 0 ends a list
    int64_t m_llGiverID;
    int32_t m_nBadgeID;
    int32_t m_nRemainTime;  // minutes; a negative value counts as 0
    int32_t m_nState;       // 1 in use, 2 expired
    int32_t m_nReserved;
};

struct _tagRetBadgeList {
    _tagBadgeInfo m_tBadge[BADGE_LIST_SIZE];
};

struct _tagGiftInfo {
    int32_t m_nKey;
    int32_t m_nKind;    // 3: a badge; else described by the text
    int32_t m_nItemID;  // kind 3: the badge id; 8004: game money
    int32_t m_nAmount;  // 8004: units of 1 000 냥
    int64_t m_llSenderID;
    char m_szText[32];   // EUC-KR, zero-terminated
    int32_t m_nDate[5];  // year, month, day, hour, minute (server time)
};
#pragma pack(pop)
static_assert(sizeof(_tagBadgeInfo) == 28, "a badge entry is 28 bytes");
static_assert(sizeof(_tagRetBadgeList) == 11200, "a badge list is 11 200 bytes");
static_assert(sizeof(_tagGiftInfo) == 76, "a present is 76 bytes");
static_assert(offsetof(_tagGiftInfo, m_szText) == 24 && offsetof(_tagGiftInfo, m_nDate) == 56,
              "text at 24, date at 56");

// The most presents a 2018 lists (the frame limit allows about 283).
constexpr int GIFT_LIST_MAX = 200;
