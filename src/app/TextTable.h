#pragma once
// The fixed texts of the client, read by number. Entries used by the table screen:
// 7 "card_%02d.pvr.ccz" (a card's frame by its card number), 8 "point%d.pvr.ccz" (score
// digits), 9 "mission%d.pvr.ccz" (mission sprites).

constexpr int TEXT_COUNT = 58;

// Entry `index` of the table; "Null" for an index outside 0..57.
const char* Text_GetText(int index);
