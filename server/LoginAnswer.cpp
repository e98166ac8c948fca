/*
 * Translates a stored account into the client's fixed-size log-in record, converting the nickname
 * first so that a failed conversion yields no half-filled answer.
 */
#include "server/LoginAnswer.h"

#include "server/KoreanText.h"

namespace devserver {

std::optional<_tagRetRegistUser> LoginAnswerFor(const Account& account) {
    const std::optional<std::string> nickname = Utf8ToEucKr(account.nickname);
    if (!nickname) return std::nullopt;
    // Zeroing first gives the fields not set below a defined value in what the client receives.
    _tagRetRegistUser answer{};
    answer.m_llUserID = account.userId;
    answer.m_nResult = 1;
    answer.m_llMoney = account.money;
    answer.m_nExp = account.exp;
    answer.m_iUserCash = account.gold;
    answer.m_nFreeChargeCount = account.freeChargesToday;
    CopyEucKrField(*nickname, answer.m_szNickName, sizeof answer.m_szNickName);
    answer.m_nLuckyDipGauge = account.luckyDipPoints;
    answer.m_bAllowInvite = account.allowInvite;
    answer.m_bPremium = account.premium;
    answer.m_bHasChangeNick = account.nickChangeAvailable;
    return answer;
}

}  // namespace devserver
