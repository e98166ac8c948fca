#pragma once
// The logged-in player's record and the credentials of the current log-in.
#include <cstdint>

#pragma pack(push, 1)
// The log-in answer 20001 and the registration answer 2060.
struct _tagRetRegistUser {
    int64_t m_llUserID;
    int32_t m_nResult;  // 20001: 1 success, 3 already connected, 4/5 wrong credentials, 6 failure
    int64_t m_llMoney;
    int32_t m_nExp;
    int32_t m_iUserCash;  // gold
    int32_t m_nFreeChargeCount;
    int32_t m_nReserved;
    char m_szNickName[40];  // EUC-KR on the wire; converted in place before setUserData
    int32_t m_nLuckyDipGauge;
    int32_t m_bAllowInvite;
    int32_t m_bPremium;
    int32_t m_bHasChangeNick;
};
#pragma pack(pop)
static_assert(sizeof(_tagRetRegistUser) == 92, "20001 / 2060 body is 92 bytes");

struct _STR_MyInfo {
    int64_t m_llUserID = 0;
    int64_t m_llMoney = 0;    // 냥
    int32_t m_iUserCash = 0;  // gold, counted in "돈"
    int32_t m_nExp = 0;
    int32_t m_nFreeChargeCount = 0;  // free money charges used today
    int32_t m_nReserved = 0;         // delivered by the server, not used
    char m_szNickName[44] = {};      // UTF-8
    int32_t m_nChannel = -1;         // channel index 0..7, -1 when none
    int32_t m_nLuckyDipGauge = 0;
    int32_t m_bAllowInvite = 0;
    int32_t m_bPremium = 0;
    int32_t m_bHasChangeNick = 0;

    // Fills the record from a log-in or registration answer whose nickname is already UTF-8;
    // the channel goes back to none.
    void setUserData(const _tagRetRegistUser* record);
};

extern _STR_MyInfo g_STR_MyInfo;

// E-mail (from offset 0) and password (from offset 64) of the last log-in or registration;
// re-sent as the body of 10001 when the table reconnects.
struct _STR_LoginData {
    char m_szEmail[64] = {};
    char m_szPassword[36] = {};
};
static_assert(sizeof(_STR_LoginData) == 100, "the log-in data is 100 bytes");

extern _STR_LoginData g_STR_LoginData;
