/*
 * Turns the server's list of owned sets into full catalogue records, then checks the equipped id
 * against the result, so the equipped set is one the player owns.
 */
#include "items/EmoticonCatalogue.h"

#include <algorithm>

#include "app/Options.h"

std::vector<stEmoticonData> g_vecHaveEmoticon{g_tEmoticonData[0]};

void SetHaveEmoticons(const std::vector<_tagHaveEmoticon>& owned) {
    // Starting from the basic set keeps the list from ever being empty.
    g_vecHaveEmoticon.assign(1, g_tEmoticonData[0]);
    for (const _tagHaveEmoticon& entry : owned) {
        const stEmoticonData* set = FindEmoticonSet(entry.m_nID);
        // An unknown set adds nothing, nor does one listed twice (the basic set included).
        if (!set || std::any_of(g_vecHaveEmoticon.begin(), g_vecHaveEmoticon.end(),
                                [&](const stEmoticonData& have) { return have.m_nID == set->m_nID; }))
            continue;
        // The catalogue is constant, so the days go into a copy: entry {3001, 3} replaces the
        // catalogue's 7 days with 3.
        stEmoticonData copy = *set;
        copy.m_nDays = entry.m_nDays;
        g_vecHaveEmoticon.push_back(copy);
    }
    const bool equippedOwned =
        std::any_of(g_vecHaveEmoticon.begin(), g_vecHaveEmoticon.end(),
                    [](const stEmoticonData& set) { return set.m_nID == g_STR_Option.m_nEmoticonSet; });
    if (!equippedOwned) g_STR_Option.m_nEmoticonSet = g_tEmoticonData[0].m_nID;
}
