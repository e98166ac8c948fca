// The full-screen image popup and the notice popup: a dimming colour layer on the root scene
// with the image sliding or dropping in over it.
#include "app/MainScene.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/popup/PopupFrame.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

using namespace popup;

namespace {

constexpr uint8_t kDimAlpha = 192;
constexpr float kDimSeconds = 0.15f;
constexpr mp::Size kDesignArea = mp::Director::kDesignSize;

mp::LayerColor* AddDimLayer(int tag) {
    mp::RefPtr<mp::LayerColor> dim = mp::LayerColor::create(mp::Color4B{0, 0, 0, 0});
    dim->setOpacity(0);
    g_MainScene.addChild(dim.get(), CNotify::Z_IMAGE_POPUP, tag);
    dim->runAction(mp::FadeTo::create(kDimSeconds, kDimAlpha).get());
    return dim.get();
}

// The image's size on screen (it carries the window factors as its scale).
mp::Vec2 HalfSizeOnScreen(const mp::Node* image) {
    const mp::Size size = image->getContentSize();
    return mp::Vec2(size.width * image->getScaleX() / 2, size.height * image->getScaleY() / 2);
}

// An invisible item over the whole design area, centred on the image, in a menu on it.
mp::MenuItem* AddFullAreaItem(mp::Menu* menu, mp::Node* image, mp::MenuCallback callback) {
    mp::RefPtr<mp::MenuItem> item = mp::MenuItem::create(kDesignArea, std::move(callback));
    const mp::Size size = image->getContentSize();
    item->setPosition(mp::Vec2(size.width / 2, size.height / 2));
    menu->addChild(item.get());
    return item.get();
}

}  // namespace

void CNotify::openImgPopup(const char* imageFile) {
    SetCurrentScreenTouch(false);
    mp::LayerColor* dim = AddDimLayer(mp::Node::kInvalidTag);
    const mp::Vec2 f = WindowFactors();
    const mp::Vec2 centre = ToWindow(mp::Vec2(288, 512));

    mp::RefPtr<mp::Sprite> image = mp::Sprite::createWithFile(imageFile ? imageFile : "");
    image->setScale(f.x, f.y);
    const mp::Vec2 half = HalfSizeOnScreen(image.get());
    image->setPosition(mp::Vec2(-half.x, centre.y));
    dim->addChild(image.get());
    image->runAction(mp::Ease::create(mp::MoveTo::create(0.25, centre).get(), mp::easing::backOut).get());

    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    image->addChild(menu.get());
    mp::Sprite* shown = image.get();
    mp::Menu* menuPtr = menu.get();
    AddFullAreaItem(menu.get(), shown, [dim, shown, menuPtr](mp::MenuItem*) {
        menuPtr->setEnabled(false);
        dim->stopAllActions();
        dim->runAction(mp::Sequence::create({mp::FadeOut::create(0.1), mp::RemoveSelf::create()}).get());
        const mp::Vec2 halfNow = HalfSizeOnScreen(shown);
        shown->stopAllActions();
        shown->runAction(
            mp::MoveTo::create(0.1, mp::Vec2(g_MainScene.m_tWinSize.width + halfNow.x, shown->getPositionY())).get());
        SetCurrentScreenTouch(true);
    });
}

void CNotify::openNoticePopup(mp::Texture* texture, const char* link, PopupAction onClose) {
    SetCurrentScreenTouch(false);
    mp::LayerColor* dim = AddDimLayer(TAG_NOTICE);
    const mp::Vec2 f = WindowFactors();
    const mp::Vec2 centre = ToWindow(mp::Vec2(288, 512));
    const float windowTop = g_MainScene.m_tWinSize.height;

    // A notice whose picture is missing still opens (as an empty page of the design size), so
    // the player can close it and whatever waits for its close goes on.
    mp::RefPtr<mp::Sprite> image = texture ? mp::Sprite::createWithTexture(texture) : mp::Sprite::create();
    if (!texture) image->setContentSize(kDesignArea);
    image->setScale(f.x, f.y);
    const mp::Vec2 half = HalfSizeOnScreen(image.get());
    image->setPosition(mp::Vec2(centre.x, windowTop + half.y));
    dim->addChild(image.get());
    image->runAction(mp::Ease::create(mp::MoveTo::create(0.5, centre).get(), mp::easing::bounceOut).get());

    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    image->addChild(menu.get());
    mp::Sprite* shown = image.get();
    mp::Menu* menuPtr = menu.get();
    const std::string url = link ? link : "";
    AddFullAreaItem(menu.get(), shown, [dim, shown, menuPtr, url, windowTop](mp::MenuItem*) {
        if (url.empty()) return;  // a notice without a link only closes with its button
        menuPtr->setEnabled(false);
        GetPlatformBridge().openURL(url);
        dim->stopAllActions();
        dim->runAction(mp::Sequence::create({mp::FadeOut::create(0.2), mp::RemoveSelf::create()}).get());
        const mp::Vec2 halfNow = HalfSizeOnScreen(shown);
        shown->stopAllActions();
        shown->runAction(mp::MoveTo::create(0.2, mp::Vec2(shown->getPositionX(), windowTop + halfNow.y)).get());
        SetCurrentScreenTouch(true);
    });
    mp::WeakRef<mp::Node> dimWatch(dim);
    AddButton(menu.get(), "popup_btn_close_off.pvr.ccz", "popup_btn_close_on.pvr.ccz", mp::Vec2(1, 1),
              mp::Vec2(566, 1014), [dimWatch, onClose = std::move(onClose)](mp::MenuItem*) {
                  if (mp::RefPtr<mp::Node> layer = dimWatch.lock()) layer->removeFromParent();
                  if (onClose) onClose();
              });
}
