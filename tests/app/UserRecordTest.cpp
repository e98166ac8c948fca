// The user record filled from a log-in or registration answer.
#include "app/UserRecord.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// A server answer is copied into the user record, and the tests check which fields arrive, how an
// unterminated nickname is handled and where the answer's fields lie. The copy also resets the
// channel, which is not part of the answer. The offsets matter because the answer structure
// mirrors the bytes on the wire.
TEST(UserRecord, SetUserDataCopiesTheAnswerAndForgetsTheChannel) {
    _tagRetRegistUser answer{};
    answer.m_llUserID = 4242;
    answer.m_nResult = 1;
    answer.m_llMoney = 1000000;
    answer.m_nExp = 140;
    answer.m_iUserCash = 10;
    answer.m_nFreeChargeCount = 2;
    std::strcpy(answer.m_szNickName, "솔방이");
    answer.m_nLuckyDipGauge = 7;
    answer.m_bAllowInvite = 1;
    answer.m_bPremium = 1;
    answer.m_bHasChangeNick = 1;

    _STR_MyInfo info;
    // Any value other than -1 will do here; it shows that the copy really resets the channel.
    info.m_nChannel = 4;
    info.setUserData(&answer);
    EXPECT_EQ(info.m_llUserID, 4242);
    EXPECT_EQ(info.m_llMoney, 1000000);
    EXPECT_EQ(info.m_nExp, 140);
    EXPECT_EQ(info.m_iUserCash, 10);
    EXPECT_EQ(info.m_nFreeChargeCount, 2);
    EXPECT_STREQ(info.m_szNickName, "솔방이");
    EXPECT_EQ(info.m_nLuckyDipGauge, 7);
    EXPECT_EQ(info.m_bAllowInvite, 1);
    EXPECT_EQ(info.m_bPremium, 1);
    EXPECT_EQ(info.m_bHasChangeNick, 1);
    EXPECT_EQ(info.m_nChannel, -1);
}

TEST(UserRecord, NicknameWithoutItsZeroStaysInsideTheRecord) {
    _tagRetRegistUser answer{};
    std::memset(answer.m_szNickName, 'A', sizeof answer.m_szNickName);
    // The name starts at offset 36 and this field at 76. A copy running on past the name would
    // pick up these non-zero bytes and make the string longer.
    answer.m_nLuckyDipGauge = 0x42424242;  // the bytes after the field must not be taken
    _STR_MyInfo info;
    info.setUserData(&answer);
    EXPECT_EQ(std::strlen(info.m_szNickName), sizeof answer.m_szNickName);
    info.setUserData(nullptr);  // nothing to copy: the record stays as it is
    EXPECT_EQ(std::strlen(info.m_szNickName), sizeof answer.m_szNickName);
}

TEST(UserRecord, AnswerLayoutMatchesTheWire) {
    EXPECT_EQ(offsetof(_tagRetRegistUser, m_nResult), 8u);
    // Offset 12 is not a multiple of 8, so the structure has to be packed. Where 64-bit integers
    // are aligned to 8 bytes, padding would move the money to 16.
    EXPECT_EQ(offsetof(_tagRetRegistUser, m_llMoney), 12u);
    EXPECT_EQ(offsetof(_tagRetRegistUser, m_nExp), 20u);
    EXPECT_EQ(offsetof(_tagRetRegistUser, m_iUserCash), 24u);
    EXPECT_EQ(offsetof(_tagRetRegistUser, m_szNickName), 36u);
    EXPECT_EQ(offsetof(_tagRetRegistUser, m_nLuckyDipGauge), 76u);
    EXPECT_EQ(offsetof(_tagRetRegistUser, m_bHasChangeNick), 88u);
    EXPECT_EQ(offsetof(_STR_LoginData, m_szPassword), 64u);
}

}  // namespace
