/*
 * Holds the fixed emoticon catalogue and the list of sets the player has, which is rebuilt from
 * the catalogue whenever an ownership list is applied. The basic set is always its first entry.
 */
#include "app/EmoticonCatalogue.h"

#include <algorithm>

#include "app/Options.h"

const stEmoticonData g_tEmoticonData[EMOTICON_SET_COUNT] = {
    {0, "기본콘", "달빛솔온라인의 귀여운 기본 이모티콘!", 0, 0, 5},
    {3001, "솔방이콘", "메인 캐릭터 솔방의 이모티콘계 데뷰!", 0, 7, 6},
    {3002, "맞고녀콘", "새침때기 맞고녀의 좌충우돌 이모티콘세트!!", 0, 7, 6},
    {3003, "오토상콘", "푸근한 옆집의 괴짜 대머리 아저씨?!", 0, 7, 6},
    {3004, "졸라콘", "졸라멋있는 스타일리쉬 만화캐릭터...?", 0, 7, 6},
    {3005, "문자콘", "나의 감정을 이모티콘으로 표현하세요!", 0, 7, 6},
};

std::vector<stEmoticonData> g_vecHaveEmoticon{g_tEmoticonData[0]};

const stEmoticonData* FindEmoticonSet(int32_t id) {
    for (const stEmoticonData& set : g_tEmoticonData)
        if (set.m_nID == id) return &set;
    return nullptr;
}

void SetHaveEmoticons(const std::vector<_tagHaveEmoticon>& owned) {
    // Starting over drops sets no longer owned. For owned ids 3002, 3002 and 9999 the result is
    // the basic set and one 3002.
    g_vecHaveEmoticon.assign(1, g_tEmoticonData[0]);
    for (const _tagHaveEmoticon& entry : owned) {
        const stEmoticonData* set = FindEmoticonSet(entry.m_nID);
        // An unknown set adds nothing, nor does one listed twice (the basic set included).
        if (!set || std::any_of(g_vecHaveEmoticon.begin(), g_vecHaveEmoticon.end(),
                                [&](const stEmoticonData& have) { return have.m_nID == set->m_nID; }))
            continue;
        // The catalogue is constant, so the player's own day count goes into a copy.
        stEmoticonData copy = *set;
        copy.m_nDays = entry.m_nDays;
        g_vecHaveEmoticon.push_back(copy);
    }
    const bool equippedOwned =
        std::any_of(g_vecHaveEmoticon.begin(), g_vecHaveEmoticon.end(),
                    [](const stEmoticonData& set) { return set.m_nID == g_STR_Option.m_nEmoticonSet; });
    // An equipped set that is no longer owned falls back to the basic one, so the option always
    // names a set in the list.
    if (!equippedOwned) g_STR_Option.m_nEmoticonSet = g_tEmoticonData[0].m_nID;
}
