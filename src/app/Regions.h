#pragma once
// The eleven regions a player can name in the profile (registration and the home page). The
// wire carries a region as its index + 1 (1..11); any other value means none was given.
inline constexpr int LOCATION_COUNT = 11;
extern const char g_strLocation[LOCATION_COUNT][32];

// The region name for a wire value 1..11, nullptr for any other.
const char* LocationName(int wireValue);
