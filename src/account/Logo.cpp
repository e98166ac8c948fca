#include "account/Logo.h"

#include "account/SoundPreload.h"
#include "app/MainScene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

CLogo::~CLogo() {
    const std::string full = mp::FileUtils::instance().fullPathForFilename(AGE_RATING_MARK);
    mp::TextureCache::instance().removeTextureForKey(full.empty() ? AGE_RATING_MARK : full);
}

void CLogo::onEnter() {
    CParentLayer::onEnter();
    for (const char* sheet : SHARED_SHEETS) mp::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);

    auto mark = mp::Sprite::createWithFile(AGE_RATING_MARK);
    mark->setPosition(0, 0);
    addChild(mark.get(), 0);

    scheduleOnce(
        "goLogin", [this](float dt) { goLogin(dt); }, LOGO_SECONDS);
    StartSoundPreloadThread();
}

void CLogo::goLogin(float) { MainScene().ChangeGameMode(GAME_MODE_LOGIN); }
