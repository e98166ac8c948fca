#pragma once
// The lobby's wire records as the development server writes them (the join and exit records
// of the rooms are the table's own, rules/GameRecords.h). Packed, little-endian.
#include <cstdint>

namespace devserver {

#pragma pack(push, 1)
// 20002: the join-channel answer.
struct JoinChannelAnswer {
    int32_t m_nResult;  // 1 joined, 0 refused
    int32_t m_nChannelID;
};

// An entry of 20003 and 2051.
struct _tagNewUserListInfo {
    int64_t m_llUserID;
    int32_t m_nInChannel;
    int32_t m_nUnused0;
    int64_t m_llMoney;
    int32_t m_nUnused1;
    int32_t m_nNewReply;
    int32_t m_nNewPhoto;
    char m_szNickName[32];  // UTF-8
};

// An entry of 2052.
struct _tagBuddyInfoNew {
    int64_t m_llUserID;
    int32_t m_nInChannel;
    int32_t m_nMoney;  // 32-bit on the wire: clamped
    int32_t m_nNewReply;
    int32_t m_nNewPhoto;
    char m_szNickName[32];  // UTF-8
};

// 2002: the heart generation answer.
struct GenHeartAnswer {
    int32_t m_nResult;  // 1 granted or full, 0 not yet due
    int32_t m_nHeartCount;
};

// 10028 and 20028.
struct InviteAnswerRecord {
    int64_t m_llFirstID;   // 10028: the invitee; 20028: as each case says
    int64_t m_llSecondID;  // 10028: the inviter
    int32_t m_nResult;
};
#pragma pack(pop)

static_assert(sizeof(JoinChannelAnswer) == 8);
static_assert(sizeof(_tagNewUserListInfo) == 68);
static_assert(sizeof(_tagBuddyInfoNew) == 56);
static_assert(sizeof(InviteAnswerRecord) == 20);
static_assert(sizeof(GenHeartAnswer) == 8);

// 20003 carries at most this many entries (a frame's limit); 2051 always carries 100.
constexpr int32_t kChannelListLimit = 200;
constexpr int32_t kSuggestedListSize = 100;

// 20028 results.
constexpr int32_t kInviteAccepted = 1;
constexpr int32_t kInviteGone = 2;
constexpr int32_t kInviteNoHeart = 4;
constexpr int32_t kInviteNotAdmitted = 5;  // also the refused quick match
constexpr int32_t kInviteRefused = 6;

// 20015 kinds.
constexpr int32_t kExitLeft = 1;
constexpr int32_t kExitDropped = 3;

}  // namespace devserver
