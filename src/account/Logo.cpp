#include "account/Logo.h"

#include <memory>
#include <string>
#include <string_view>

#include "account/Loading.h"
#include "account/SoundPreload.h"
#include "app/MainScene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace {

// The shared sheets' frames are registered in their list's order: a sheet whose texture came
// from the loader waits for the sheets before it. Shared with the loader's callbacks, which may
// come after the logo screen is gone.
struct SharedSheetLoads {
    std::array<bool, CLogo::SHARED_SHEETS.size()> arrived{};
    size_t registered = 0;

    void registerInOrder() {
        while (registered < arrived.size() && arrived[registered])
            mp::SpriteFrameCache::instance().addSpriteFramesWithFile(CLogo::SHARED_SHEETS[registered++]);
    }
    // What the loader has not brought yet is loaded here and now (a sheet already loaded is
    // not read again).
    void finish() {
        arrived.fill(true);
        registerInOrder();
    }
};

std::string TextureFileOf(const char* plist) {
    std::string file = plist;
    file.replace(file.size() - std::string_view(".plist").size(), std::string::npos, ".pvr.ccz");
    const std::string full = mp::FileUtils::instance().fullPathForFilename(file);
    return full.empty() ? file : full;
}

std::shared_ptr<SharedSheetLoads> g_sharedSheets;

}  // namespace

CLogo::~CLogo() {
    const std::string full = mp::FileUtils::instance().fullPathForFilename(AGE_RATING_MARK);
    mp::TextureCache::instance().removeTextureForKey(full.empty() ? AGE_RATING_MARK : full);
}

void CLogo::onEnter() {
    CParentLayer::onEnter();
    // The shared sheets' textures are decoded by the loader thread while the mark is up, so
    // the first frame does not wait for them; goLogin completes whatever has not come yet.
    g_sharedSheets = std::make_shared<SharedSheetLoads>();
    for (size_t i = 0; i < SHARED_SHEETS.size(); ++i) {
        CLoading::RequestTexture(TextureFileOf(SHARED_SHEETS[i]),
                                 [loads = std::weak_ptr<SharedSheetLoads>(g_sharedSheets), i](mp::Texture*) {
                                     if (std::shared_ptr<SharedSheetLoads> sheets = loads.lock()) {
                                         sheets->arrived[i] = true;
                                         sheets->registerInOrder();
                                     }
                                 });
    }

    auto mark = mp::Sprite::createWithFile(AGE_RATING_MARK);
    mark->setPosition(0, 0);
    addChild(mark.get(), 0);

    scheduleOnce(
        "goLogin", [this](float dt) { goLogin(dt); }, LOGO_SECONDS);
    StartSoundPreloadThread();
}

void CLogo::goLogin(float) {
    if (g_sharedSheets) g_sharedSheets->finish();
    g_sharedSheets.reset();
    MainScene().ChangeGameMode(GAME_MODE_LOGIN);
}
