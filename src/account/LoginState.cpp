/*
 * Keeps the log-in's results as globals and hands the heart values to the installed action; values
 * that come before one is installed are logged, not kept for it.
 */
#include "account/LoginState.h"

#include "engine/base/Log.h"

stNoticeList g_NoticeData;
std::string g_strAdvUrl;
int g_bGoldRouletteEnable = 0;
bool g_bBeginner = false;

namespace {
HeartInitAction g_heartInit;
}

void SetHeartInitAction(HeartInitAction action) { g_heartInit = std::move(action); }

void InitHeartCounter(unsigned heartCount, int secondsToNext) {
    if (g_heartInit)
        g_heartInit(heartCount, secondsToNext);
    else
        mp::log("hearts %u, next in %d s (no heart counter yet)", heartCount, secondsToNext);
}
