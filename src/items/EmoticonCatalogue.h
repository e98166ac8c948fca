#pragma once
// The emoticon sets: the catalogue (the basic set, which every player owns, and five sets
// sold in the shop) and the sets this player owns, which the game server's 20031 lists.
#include <cstdint>
#include <vector>

struct stEmoticonData {
    int32_t m_nID;
    char m_szName[64];          // UTF-8
    char m_szDescription[256];  // UTF-8
    int32_t m_nReserved;
    int32_t m_nDays;   // days of use left; 0 = unlimited
    int32_t m_nCount;  // pictures in the set
};

constexpr int EMOTICON_SET_COUNT = 6;
// The development server lists owned sets from the same table.
inline constexpr stEmoticonData g_tEmoticonData[EMOTICON_SET_COUNT] = {
    {0, "기본콘", "달빛솔온라인의 귀여운 기본 이모티콘!", 0, 0, 5},
    {3001, "솔방이콘", "메인 캐릭터 솔방의 이모티콘계 데뷰!", 0, 7, 6},
    {3002, "맞고녀콘", "새침때기 맞고녀의 좌충우돌 이모티콘세트!!", 0, 7, 6},
    {3003, "오토상콘", "푸근한 옆집의 괴짜 대머리 아저씨?!", 0, 7, 6},
    {3004, "졸라콘", "졸라멋있는 스타일리쉬 만화캐릭터...?", 0, 7, 6},
    {3005, "문자콘", "나의 감정을 이모티콘으로 표현하세요!", 0, 7, 6},
};

// The owned sets, the basic set first; it holds only the basic set until the first 20031.
extern std::vector<stEmoticonData> g_vecHaveEmoticon;

#pragma pack(push, 1)
// An entry of 20031 (after its int32 count).
struct _tagHaveEmoticon {
    int32_t m_nID;
    int32_t m_nDays;
};
#pragma pack(pop)
static_assert(sizeof(_tagHaveEmoticon) == 8, "a 20031 entry is 8 bytes");

// The catalogue set with that id, or null.
constexpr const stEmoticonData* FindEmoticonSet(int32_t id) {
    for (const stEmoticonData& set : g_tEmoticonData)
        if (set.m_nID == id) return &set;
    return nullptr;
}

// 20031: the owned sets become the basic set followed by each listed set of the catalogue
// (with its days left; ids the catalogue does not know, or listed again, add nothing). An equipped set the
// player no longer owns falls back to the basic set in the options (not saved).
void SetHaveEmoticons(const std::vector<_tagHaveEmoticon>& owned);
