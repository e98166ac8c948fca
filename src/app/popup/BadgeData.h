#pragma once
// One badge of the catalogues (common and premium shops), as the servers list it.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
struct stBadgeData {
    int32_t m_nBadgeID;         // picture "badge%04d.pvr.ccz"
    int32_t m_nKind;            // kind icon "ico_badge_kind%02d.pvr.ccz"
    char m_szName[64];          // UTF-8, zero-terminated
    char m_szDescription[128];  // UTF-8, zero-terminated
    int32_t m_nPrice;
    int32_t m_nUseMinutes;  // 0: no use time shown
};
#pragma pack(pop)
static_assert(sizeof(stBadgeData) == 208, "a badge record is 208 bytes");
static_assert(offsetof(stBadgeData, m_szName) == 8 && offsetof(stBadgeData, m_szDescription) == 72,
              "name and description sit at 8 and 72");
