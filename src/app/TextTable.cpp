#include "app/TextTable.h"

namespace {

// Entries nobody reads yet are empty; they keep their numbers so later texts slot in place.
const char* const TEXT[] = {
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "card_%02d.pvr.ccz",  // 7
    "point%d.pvr.ccz",    // 8
    "mission%d.pvr.ccz",  // 9
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

static_assert(sizeof(TEXT) / sizeof(TEXT[0]) == TEXT_COUNT, "the text table has 58 entries");

}  // namespace

const char* Text_GetText(int index) {
    if (index < 0 || index >= TEXT_COUNT) return "Null";
    return TEXT[index];
}
