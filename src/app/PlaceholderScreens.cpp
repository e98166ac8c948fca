#include "app/PlaceholderScreens.h"

#include "app/LoadingCompletion.h"
#include "app/MainScene.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"

CPlaceholderScreen::CPlaceholderScreen(std::string name, int reportedMode) : m_strName(std::move(name)) {
    m_nCurrentGameMode = reportedMode;
}

bool CPlaceholderScreen::init() {
    if (!CParentLayer::init()) return false;
    mp::log("screen %s stands in (reports mode %d)", m_strName.c_str(), m_nCurrentGameMode);
    // Say on screen what is missing, so a player who gets here does not face an empty window.
    auto caption = mp::Label::createWithTTF(m_strName + " 화면은 준비 중입니다", "fonts/NanumGothic.ttf", 24);
    addChild(caption);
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
