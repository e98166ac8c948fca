#pragma once
// Fonts and texts of the table screen.
#include <cstdint>
#include <string>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"

inline constexpr const char* kTableFontBold = "fonts/NanumGothicBold.ttf";
inline constexpr const char* kTableFontExtraBold = "fonts/NanumGothicExtraBold.ttf";

// Money as the seat labels show it: two units of the money formatting, then "냥".
std::string TableMoneyText(int64_t money);
// "card_%02d.pvr.ccz" of a card id.
std::string CardFrameName(int32_t card);
// A frame animation over printf(pattern, first..last), `delay` seconds a frame, played once.
mp::RefPtr<mp::Action> MakeFrameAnimation(const char* pattern, int first, int last, float delay);
// The countdown picture's shake: 3, 5, 10 and 15 points sideways and back, 0.05 s each way,
// ten rounds of each (4 s in all).
mp::RefPtr<mp::Action> MakeSidewaysShake();
