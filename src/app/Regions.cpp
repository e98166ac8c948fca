/*
 * Holds the region names and looks them up by wire value: 1 gives the first entry, 11 the last.
 */
#include "app/Regions.h"

const char g_strLocation[LOCATION_COUNT][32] = {"서울", "경기", "강원", "충남", "충북", "전북",
                                                "전남", "경북", "경남", "제주", "인천"};

const char* LocationName(int wireValue) {
    if (wireValue < 1 || wireValue > LOCATION_COUNT) return nullptr;
    return g_strLocation[wireValue - 1];
}
