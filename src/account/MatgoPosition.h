#pragma once
// The table's card positions, read once at log-in from "txt/MatgoPosition.txt" (design units
// from the screen centre). The table only reads them.
#include <string>

#include "engine/base/Types.h"

extern mp::Vec2 g_STR_MatgoBackCard;      // the deck
extern mp::Vec2 g_STR_MatgoPosition[12];  // the twelve field positions
extern mp::Vec2 g_STR_SunCard[3];         // the first-turn selection cards
extern mp::Vec2 g_STR_SunGetCardPos[2];   // where the local (0) and the other (1) pick is shown
extern mp::Vec2 g_STR_MyCard[2];          // hand rows: x of the first card, y of the raised row
extern mp::Vec2 g_STR_MyBadakCard[4];     // local captured rows: lights, animals, ribbons, pi
extern mp::Vec2 g_STR_YourBadakCard[4];   // the other player's captured rows

inline constexpr const char* MATGO_POSITION_FILE = "txt/MatgoPosition.txt";

// Fills the globals from the text of the file: 28 lines of "x y"; a missing or unreadable line
// leaves that point and every later one at 0. Returns the number of points read.
int ReadMatgoPositions(const std::string& text);
