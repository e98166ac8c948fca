#include "app/PlaceholderScreens.h"

#include "app/LoadingCompletion.h"
#include "app/MainScene.h"
#include "app/NodeHelpers.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "net/MessageCatalogue.h"
#include "rules/ChannelTable.h"

CPlaceholderScreen::CPlaceholderScreen(std::string name, int reportedMode) : m_strName(std::move(name)) {
    m_nCurrentGameMode = reportedMode;
}

bool CPlaceholderScreen::init() {
    if (!CParentLayer::init()) return false;
    mp::log("screen %s stands in (reports mode %d)", m_strName.c_str(), m_nCurrentGameMode);
    // Say on screen what is missing, so a player who gets here does not face an empty window.
    auto caption = mp::Label::createWithTTF(m_strName + " 화면은 준비 중입니다", "fonts/NanumGothic.ttf", 24);
    addChild(caption);
    if (m_nCurrentGameMode == GAME_MODE_LOBBY) {
        // Until the lobby exists, its stand-in offers the quick start to a table (mode 8, the
        // table loading screen, then the room request).
        auto quickStart = MenuItemImage_createWithSpriteFrameName("btn_start_off.pvr.ccz", "btn_start_on.pvr.ccz",
                                                                  [this](mp::MenuItem*) { QuickStart(); });
        quickStart->setPosition(0, -200);
        auto menu = mp::Menu::create({quickStart.get()});
        menu->setPosition(0, 0);
        addChild(menu.get());
    }
    return true;
}

void CPlaceholderScreen::QuickStart() {
    // The lobby joins a channel on entry; its stand-in joins the first channel that admits the
    // player's money, then goes to the table loading screen, which asks for a room.
    for (int index = 0; index < CHANNEL_COUNT; ++index) {
        if (!ChannelAdmits(index, g_STR_MyInfo.m_llMoney)) continue;
        const int32_t channelId = g_nChannelID[index];
        SendToGameServer(FN_CG_REQ_JOIN_CHANNEL, &channelId, sizeof channelId);
        g_STR_MyInfo.m_nChannel = index;
        break;
    }
    MainScene().ChangeGameMode(GAME_MODE_LOADING_QUICK_JOIN);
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
