/*
 * Builds a scene holding just the game table, with no server involved. It first loads the sprite
 * sheets and card positions, then fills the global user and room records with one made-up local
 * player, and only then creates the table.
 */
#include "shell/desktop/TableScene.h"

#include <cstdio>

#include "account/Logo.h"
#include "account/MatgoPosition.h"
#include "app/LoadingCompletion.h"
#include "app/RoomRecords.h"
#include "app/UserRecord.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "table/GamePlay.h"

namespace tablescene {

mp::RefPtr<mp::Scene> createTableScene() {
    mp::SpriteFrameCache& frames = mp::SpriteFrameCache::instance();
    for (const char* sheet : CLogo::SHARED_SHEETS) frames.addSpriteFramesWithFile(sheet);
    // These names come without an extension, unlike the shared sheets above.
    for (const std::string& sheet : TableResourceList()) frames.addSpriteFramesWithFile(sheet + ".plist");
    ReadMatgoPositions(mp::FileUtils::instance().getStringFromFile(MATGO_POSITION_FILE));

    // The local player, as a log-in would have seated it.
    g_STR_MyInfo.m_llUserID = 1;
    g_STR_MyInfo.m_llMoney = 1000000;
    g_STR_MyInfo.m_nChannel = 0;
    g_STR_UserInRoom[0] = _STR_UserInRoom{};
    g_STR_UserInRoom[0].userId = 1;
    g_STR_UserInRoom[0].money = 1000000;
    g_STR_UserInRoom[0].status = 2;
    std::snprintf(g_STR_UserInRoom[0].nickname, sizeof g_STR_UserInRoom[0].nickname, "%s", "맞고초보");
    // Resetting the second seat keeps an earlier opponent from showing up here.
    g_STR_UserInRoom[1] = _STR_UserInRoom{};

    auto scene = mp::Scene::create();
    auto table = mp::makeRef<CGamePlay>(false);
    // A table that fails to start gives an empty scene rather than a null one.
    if (!table->init()) return scene;
    const mp::Size win = mp::Director::instance().getWinSize();
    table->setPosition(win.width / 2, win.height / 2);
    const mp::Vec2 scale = mp::Director::designScale(win);
    table->setScale(scale.x, scale.y);
    scene->addChild(table.get());
    return scene;
}

}  // namespace tablescene
