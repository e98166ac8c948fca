/*
 * Builds the root scene's loading spinner, replacing an earlier one so that repeated calls do not
 * stack sprites.
 */
#include "app/MainScene.h"
#include "app/NodeHelpers.h"
#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"

// The busy indicator: an empty sprite with the six-frame spinner, invisible (opacity 0) until
// CNotify::setLoading fades it in.
void CMainScene::CreateBusyIndicator() {
    if (m_pLoadingSprite) {
        m_pLoadingSprite->removeFromParent();
        m_pLoadingSprite = nullptr;
    }
    const mp::Vec2 scale = mp::Director::designScale(m_tWinSize);
    const float sx = scale.x, sy = scale.y;
    mp::SpriteFrameCache::instance().addSpriteFramesWithFile("Ani/Loading.plist");
    mp::RefPtr<mp::Sprite> loading = mp::Sprite::create();
    loading->setScale(sx, sy);
    // 288 is half the design width of 576, so the spinner is centred across; with sx at 2, x
    // becomes 576.
    loading->setPosition(288.0f * sx, 192.0f * sy);
    loading->setOpacity(0);
    addChild(loading.get(), Z_LOADING);
    // Frames 0 to 5 at 0.1 seconds each make one turn last 0.6 seconds.
    loading->runAction(MakeRepeatingFrameAnimation("loading%02d.pvr.ccz", 0, 5, 0.1f).get());
    m_pLoadingSprite = loading.get();
}
