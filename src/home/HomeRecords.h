#pragma once
// The home page's wire records (little-endian, packed).
#include <cstddef>
#include <cstdint>

#include "account/RegistrationRecords.h"

#pragma pack(push, 1)
// 2001: the profile of the visited player. Texts arrive in EUC-KR.
struct _tagRetVisitUserInfo {
    int64_t m_llUserID;
    int64_t m_llMoney;
    int32_t m_nCount1;  // first profile counter
    int32_t m_nCount3;  // third profile counter (today panel, right)
    int32_t m_nLikeCount;
    int32_t m_nLikeMinutes;  // minutes since the viewer last liked this player
    int32_t m_nUnused0;
    int32_t m_nExp;
    int32_t m_nRank;
    int32_t m_nCount2;  // second profile counter (today panel, left)
    int32_t m_nFavorite;
    int64_t m_llTodayMoney;
    char m_szNickName[32];
    char m_szGreeting[121];
    uint8_t m_byUnused1[7];
    int32_t m_nLocation;
    int32_t m_nUnused2;
    int32_t m_nAllowInvite;
    int32_t m_nUnused3[2];
};
// 2003: photo indices; a 0 ends the list.
constexpr int PHOTO_CHUNK = 30;
struct _tagRetCheckPhotoList {
    int32_t m_nPhotoIdx[PHOTO_CHUNK];
};
// 2004.
struct _tagRetViewLargePhoto {
    int32_t m_nResult;
    int32_t m_nLiked;
    int32_t m_nLikeCount;
};
// One guestbook message; a writer id of 0 ends a list.
struct _tagMemoInfoNew {
    int32_t m_nMemoID;
    int64_t m_llWriterID;
    int32_t m_nAgeHours;
    int32_t m_nKind;  // 2 secret, anything else normal
    char m_szText[256];
};
constexpr int MEMO_PAGE = 20;
// 2006.
struct _tagRetMemoListNew {
    _tagMemoInfoNew m_tList[MEMO_PAGE];
};
// 1057.
struct _tagReqWriteMemo {
    int32_t m_nKind;
    int64_t m_llOwnerID;
    int64_t m_llUserID;
    char m_szText[256];
};
// 2037 (2035's _tagRetCheckNickName is the registration's).
struct _tagRetUpdateNickname {
    int32_t m_nResult;
};
#pragma pack(pop)
static_assert(sizeof(_tagRetVisitUserInfo) == 240);
static_assert(offsetof(_tagRetVisitUserInfo, m_szNickName) == 60);
static_assert(offsetof(_tagRetVisitUserInfo, m_nLocation) == 220);
static_assert(offsetof(_tagRetVisitUserInfo, m_nAllowInvite) == 228);
static_assert(sizeof(_tagRetCheckPhotoList) == 120);
static_assert(sizeof(_tagRetViewLargePhoto) == 12);
static_assert(sizeof(_tagMemoInfoNew) == 276);
static_assert(sizeof(_tagRetMemoListNew) == 5520);
static_assert(sizeof(_tagReqWriteMemo) == 276);

// The permission of the viewer on a home page.
enum E_HOMEPAGE_PERMISSIONS { HOMEPAGE_OWN = 1, HOMEPAGE_OTHER = 2 };
// The visited player's presence state (20030).
using eUserState = int32_t;
