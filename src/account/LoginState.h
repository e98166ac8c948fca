#pragma once
// What the log-in leaves behind for the rest of the run: the notices to show in the lobby,
// the exit advertisement's link, the gold-roulette switch, the registration flag, and the
// heart counter's start values.
#include <functional>
#include <set>
#include <string>
#include <vector>

// The notice list fetched at log-in. Each image is in the texture cache under its address.
struct stNoticeList {
    int m_nCount = 0;
    std::vector<std::string> m_vecImageUrl;
    std::vector<std::string> m_vecLinkUrl;  // in the same order as the images
    std::set<std::string> m_setDownloaded;  // image addresses already in the texture cache
    void Clear() { *this = stNoticeList{}; }
};
extern stNoticeList g_NoticeData;

// Opened by a tap on the exit advertisement.
extern std::string g_strAdvUrl;
// The gold roulette of the lobby is on.
extern int g_bGoldRouletteEnable;
// The player registered in this run.
extern bool g_bBeginner;

// Creates the heart counter from the version answer: (heart count, seconds until the next
// heart). The lobby installs its counter's start here; until it does, the values are logged.
using HeartInitAction = std::function<void(unsigned heartCount, int secondsToNext)>;
void SetHeartInitAction(HeartInitAction action);
void InitHeartCounter(unsigned heartCount, int secondsToNext);
