#pragma once
// The experience levels, shared by the client (the result popup, the lobby) and the
// development server (the level-up reward is given for the level of the server's own count).
#include <cstdint>

constexpr int LEVEL_MAX = 150;

// Entry L (1..149) is the experience at which level L + 1 begins; entry 0 is 0.
extern const int32_t g_nLevelTable[LEVEL_MAX];

// Level 1..150 for an experience count.
int calcLevel(int exp);
// Progress within `level`, 0.0 to 1.0.
float calcExpPer(int level, int exp);
float calcExpPer(int exp);
