#pragma once
// The lobby's wire records and the globals of its data model.
#include <cstdint>

#pragma pack(push, 1)
// 20002: the join-channel answer. The server names the channel it confirms.
struct _tagRetJoinChannel {
    int32_t m_nResult;  // 1 joined
    int32_t m_nChannelID;
};

// An entry of 20003 and 2051.
struct _tagNewUserListInfo {
    int64_t m_llUserID;
    int32_t m_nInChannel;  // non-zero in the channel list
    int32_t m_nUnused0;
    int64_t m_llMoney;
    int32_t m_nUnused1;
    int32_t m_nNewReply;
    int32_t m_nNewPhoto;
    char m_szNickName[32];  // UTF-8, zero-terminated
};

// 2051: the suggested players; the list ends at the first entry whose id is 0.
constexpr int SUGGESTED_LIST_SIZE = 100;
struct _tagRetChannelUserList {
    _tagNewUserListInfo m_tList[SUGGESTED_LIST_SIZE];
};

// An entry of 2052.
struct _tagBuddyInfoNew {
    int64_t m_llUserID;
    int32_t m_nInChannel;
    int32_t m_nMoney;  // 32-bit on the wire
    int32_t m_nNewReply;
    int32_t m_nNewPhoto;
    char m_szNickName[32];
};

// 10028 and 20028.
struct _tagInviteAnswer {
    int64_t m_llFirstID;
    int64_t m_llSecondID;
    int32_t m_nResult;
};

// 2040: the SMS invitation's answer.
struct _tagRetSmsInvite {
    int32_t m_nResult;  // 1 allowed
    int32_t m_nLuckyDipPoints;
    int32_t m_nHeart;
};
#pragma pack(pop)

static_assert(sizeof(_tagRetJoinChannel) == 8, "20002 is 8 bytes");
static_assert(sizeof(_tagNewUserListInfo) == 68, "a list entry is 68 bytes");
static_assert(sizeof(_tagRetChannelUserList) == 6800, "2051 is 6 800 bytes");
static_assert(sizeof(_tagBuddyInfoNew) == 56, "a friend entry is 56 bytes");
static_assert(sizeof(_tagInviteAnswer) == 20, "10028 / 20028 are 20 bytes");
static_assert(sizeof(_tagRetSmsInvite) == 12, "2040 is 12 bytes");

// Games played since the app started (the table counts them).
extern int32_t g_nPlayGame;
