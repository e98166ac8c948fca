#include "app/PlaceholderScreens.h"

#include "app/LoadingCompletion.h"
#include "app/MainScene.h"
#include "engine/base/Log.h"

CPlaceholderScreen::CPlaceholderScreen(std::string name, int reportedMode) : m_strName(std::move(name)) {
    m_nCurrentGameMode = reportedMode;
}

bool CPlaceholderScreen::init() {
    if (!CParentLayer::init()) return false;
    mp::log("screen %s stands in (reports mode %d)", m_strName.c_str(), m_nCurrentGameMode);
    return true;
}

CPlaceholderLoading::CPlaceholderLoading(ENUM_CLIENT_GAME_MODE mode)
    : CPlaceholderScreen("CLoading", mode), m_eMode(mode) {}

bool CPlaceholderLoading::init() {
    if (!CPlaceholderScreen::init()) return false;
    scheduleUpdate();
    return true;
}

void CPlaceholderLoading::update(float) {
    // Nothing to load: the sheets of the list are the real loading screen's; finish at once.
    if (m_bCompleted) return;
    m_bCompleted = true;
    unscheduleUpdate();
    RunLoadingCompletion(m_eMode, MainScene());
}
