#pragma once
// The invitation record: body of 10027, 20027 and 10029, and the invitation being sent or
// answered (g_tInviteGame).
#include <cstdint>

#pragma pack(push, 1)
struct _tagInviteGame {
    int64_t m_llInviterID;  // inviter's user id
    int64_t m_llInvitedID;  // invited player's user id
    int64_t m_llZero;       // always 0
    int32_t m_nChannel;     // channel id on the wire (a channel index once received); the
                            // answer code in the server's answer to an inviter
    char m_szNickName[32];  // inviter's nickname: EUC-KR on the wire, UTF-8 once received
};
#pragma pack(pop)
static_assert(sizeof(_tagInviteGame) == 60, "the invitation record is 60 bytes on the wire");

extern _tagInviteGame g_tInviteGame;
