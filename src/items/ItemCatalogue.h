#pragma once
// The badge catalogues: the premium badges (bought with gold) and the common badges (bought
// with game money, the price in units of 10 000 냥), in shop order. The client shows them and
// the development server charges and applies them from the same tables.
#include <cstdint>

#include "app/popup/BadgeData.h"

// What a badge does once used.
enum eBadgeKind : int32_t {
    BADGE_KIND_WIN_BONUS = 1,
    BADGE_KIND_LIKES = 2,
    BADGE_KIND_EXPERIENCE = 3,
    BADGE_KIND_HEARTS = 4,
    BADGE_KIND_FREE_CHARGE = 5,
    BADGE_KIND_GOLD = 6,
};

constexpr int PREMIUM_BADGE_COUNT = 12;
constexpr int COMMON_BADGE_COUNT = 10;
// A common badge's price unit in 냥.
constexpr int64_t COMMON_BADGE_PRICE_UNIT = 10000;

inline constexpr stBadgeData g_tPremiumBadgeData[PREMIUM_BADGE_COUNT] = {
    {7009, BADGE_KIND_GOLD, "광산", "황금 100개 선물(수수료 10% 포함)", 110, 0},
    {7010, BADGE_KIND_GOLD, "금괴", "황금 50개 선물(수수료 10% 포함)", 55, 0},
    {7011, BADGE_KIND_GOLD, "골드바", "황금 30개 선물(수수료 10% 포함)", 33, 0},
    {7012, BADGE_KIND_GOLD, "황금열쇠", "황금 10개 선물(수수료 10% 포함)", 11, 0},
    {7002, BADGE_KIND_WIN_BONUS, "대저택", "승리시 획득금액의 30% 보너스", 25, 60},
    {7003, BADGE_KIND_WIN_BONUS, "요트", "승리시 획득금액의 20% 보너스", 17, 60},
    {7006, BADGE_KIND_WIN_BONUS, "명품가방", "승리시 획득금액의 10% 보너스", 8, 60},
    {7007, BADGE_KIND_WIN_BONUS, "명품시계", "승리시 획득금액의 5% 보너스", 4, 60},
    {7001, BADGE_KIND_EXPERIENCE, "궁전", "사용 시간동안 경험치 2배증가", 30, 60},
    {7004, BADGE_KIND_FREE_CHARGE, "경비행기", "무료충전시 50% 추가 금액 획득", 10, 60},
    {7005, BADGE_KIND_LIKES, "슈퍼카", "사용 시간동안 좋아요 2배 획득", 10, 60},
    {7008, BADGE_KIND_FREE_CHARGE, "시바스 30년산", "무료충전시 30% 추가 금액 획득", 7, 60},
};

inline constexpr stBadgeData g_tCommonBadgeData[COMMON_BADGE_COUNT] = {
    {7101, BADGE_KIND_HEARTS, "황금돼지", "하트 +10 선물", 10000, 150},
    {7102, BADGE_KIND_HEARTS, "명품 초코", "하트 +7 선물", 7000, 105},
    {7103, BADGE_KIND_HEARTS, "독일 맥주", "하트 +5 선물", 5000, 105},
    {7104, BADGE_KIND_HEARTS, "비아그라", "하트 +5 선물", 5000, 105},
    {7105, BADGE_KIND_HEARTS, "정렬의 하트", "하트 +3 선물", 3000, 45},
    {7106, BADGE_KIND_HEARTS, "AV비디오", "하트 +3 선물", 3000, 45},
    {7107, BADGE_KIND_HEARTS, "체리", "하트 +1 선물", 1000, 15},
    {7108, BADGE_KIND_HEARTS, "초코렛", "하트 +1 선물", 1000, 15},
    {7109, BADGE_KIND_LIKES, "환타", "호감을 표시하는 좋아요뱃지", 50, 10},
    {7110, BADGE_KIND_LIKES, "콜라", "호감을 표시하는 좋아요뱃지", 50, 10},
};

// The common catalogue's record of `badgeId`, else the premium one's, else null.
constexpr const stBadgeData* FindBadgeData(int32_t badgeId) {
    for (const stBadgeData& badge : g_tCommonBadgeData)
        if (badge.m_nBadgeID == badgeId) return &badge;
    for (const stBadgeData& badge : g_tPremiumBadgeData)
        if (badge.m_nBadgeID == badgeId) return &badge;
    return nullptr;
}

constexpr bool IsPremiumBadge(int32_t badgeId) {
    for (const stBadgeData& badge : g_tPremiumBadgeData)
        if (badge.m_nBadgeID == badgeId) return true;
    return false;
}
