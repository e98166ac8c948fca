/*
 * Shows the rules image over a dimmed screen and reports when it is closed. The layer is built
 * once, hidden and untouchable; Show and Close switch visibility and touch and scale the image.
 * The button's handler calls Close, which also runs the owner's callback.
 */
#include "minigame/LowHighHelp.h"

#include "app/popup/PopupFrame.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "minigame/LowHighSound.h"

namespace {
constexpr float kSeconds = 0.15f;
}

mp::RefPtr<CLowHighHelp> CLowHighHelp::create(std::function<void()> onClose) {
    return mp::createNode<CLowHighHelp>(std::move(onClose));
}

bool CLowHighHelp::init() {
    if (!mp::Layer::init()) return false;
    mp::RefPtr<mp::LayerColor> dim = mp::LayerColor::create(mp::Color4B{0, 0, 0, 170}, mp::Director::kDesignSize);
    // The image sits at the layer's origin, so the dim must start left of and below it.
    dim->setPosition(-288, -512);
    addChild(dim.get(), 127);
    mp::RefPtr<mp::Sprite> image = mp::Sprite::create("lowhighhelpBG.pvr.ccz");
    addChild(image.get(), 128, TAG_IMAGE);
    m_pImage = image.get();
    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    // Hung on the image, the close button grows and shrinks with it.
    m_pImage->addChild(menu.get(), 1);
    popup::AddButton(menu.get(), "popup_btn_close_off.pvr.ccz", "popup_btn_close_on.pvr.ccz", mp::Vec2(0.5f, 0.5f),
                     mp::Vec2(536, 984), [this](mp::MenuItem*) { Close(); });
    setSwallowsTouches(true);
    setVisible(false);
    setTouchEnabled(false);
    return true;
}

bool CLowHighHelp::onTouchBegan(const mp::Touch&) { return isVisible(); }

void CLowHighHelp::Show() {
    setVisible(true);
    setTouchEnabled(true);
    PlayLowHighSound("Effect/lowHigh/lhpopup.ogg");
    // Also drops the hide still pending from a Close, which would make a reopened help vanish.
    m_pImage->stopAllActions();
    m_pImage->setScale(0.25f);
    m_pImage->runAction(mp::EaseOut(mp::ScaleTo::create(kSeconds, 1.0f).get(), 0.4f).get());
}

void CLowHighHelp::Close() {
    // Touch goes off before the shrinking, so a second press can't run the callback again.
    setTouchEnabled(false);
    m_pImage->stopAllActions();
    m_pImage->runAction(mp::Sequence::create({mp::EaseOut(mp::ScaleTo::create(kSeconds, 0.25f).get(), 0.4f),
                                              mp::CallFunc::create([this] { setVisible(false); })})
                            .get());
    if (m_fnClose) m_fnClose();
}
