/*
 * Holds the shared player record and log-in credentials, and copies a server answer into the
 * player record field by field because the two layouts differ.
 */
#include "app/UserRecord.h"

#include <algorithm>
#include <cstring>

_STR_MyInfo g_STR_MyInfo;
_STR_LoginData g_STR_LoginData;

void _STR_MyInfo::setUserData(const _tagRetRegistUser* record) {
    if (!record) return;
    m_llUserID = record->m_llUserID;
    m_llMoney = record->m_llMoney;
    m_nExp = record->m_nExp;
    m_iUserCash = record->m_iUserCash;
    m_nFreeChargeCount = record->m_nFreeChargeCount;
    // The received field may lack its zero; the copy is bounded and always terminated.
    const size_t n = strnlen(record->m_szNickName, sizeof record->m_szNickName);
    // At most 43 bytes are copied, which leaves room for the zero. A full 40-byte name without a
    // zero copies all 40 and is terminated at index 40.
    std::memcpy(m_szNickName, record->m_szNickName, std::min(n, sizeof m_szNickName - 1));
    m_szNickName[std::min(n, sizeof m_szNickName - 1)] = '\0';
    m_nLuckyDipGauge = record->m_nLuckyDipGauge;
    m_bAllowInvite = record->m_bAllowInvite;
    m_bPremium = record->m_bPremium;
    m_bHasChangeNick = record->m_bHasChangeNick;
    m_nChannel = -1;
}
