/*
 * Shows toasts and the busy indicator on the root scene by running timed fade actions. A toast is
 * a stretched box with its label as child; both start transparent and run the same timing side by
 * side, and the box's sequence ends by removing it. The indicator is an existing sprite that is
 * only faded, shown or hidden.
 */
#include "app/Notify.h"

#include "app/MainScene.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr int kLoadingFadeTag = 0x4C4F;  // the busy indicator's fade, apart from its spinner
constexpr float kFadeSeconds = 0.25f;

mp::ActionPtr toastTiming(float seconds, bool removeAfter) {
    // The two fades are taken out of the total: 2 s leaves a stay of 1.5 s, while 0.3 s leaves 0
    // and the toast still takes 0.5 s.
    const float stay = seconds > 2 * kFadeSeconds ? seconds - 2 * kFadeSeconds : 0.0f;
    std::vector<mp::ActionPtr> steps = {mp::FadeIn::create(kFadeSeconds), mp::DelayTime::create(stay),
                                        mp::FadeOut::create(kFadeSeconds)};
    if (removeAfter) steps.push_back(mp::RemoveSelf::create());
    return mp::Sequence::create(std::move(steps));
}

}  // namespace

void CNotify::ViewToast(const char* text, float seconds) {
    CMainScene& root = g_MainScene;
    const mp::Vec2 scale = mp::Director::designScale(root.m_tWinSize);
    const float sx = scale.x, sy = scale.y;

    mp::RefPtr<mp::Scale9Sprite> box = mp::Scale9Sprite::create("Toast_Rect.pvr.ccz", mp::Rect(10, 10, 1, 1));
    box->setScale(sx, sy);
    box->setPosition(288.0f * sx, 192.0f * sy);

    mp::RefPtr<mp::Label> label = mp::Label::createWithTTF(text ? text : "", "fonts/NanumGothic.ttf", 24);
    label->setAnchorPoint(mp::Vec2(0, 0));
    label->setPosition(10, 5);
    const mp::Size textSize = label->getContentSize();
    box->setContentSize(mp::Size(textSize.width + 20, textSize.height + 10));
    box->addChild(label.get());

    box->setOpacity(0);
    label->setOpacity(0);
    root.addChild(box.get(), Z_TOAST);
    // The label only fades; it goes away with its parent box, so just the box gets the removing
    // step.
    label->runAction(toastTiming(seconds, false));
    box->runAction(toastTiming(seconds, true));
}

void CNotify::ViewToast(const std::string& text, float seconds) { ViewToast(text.c_str(), seconds); }

void CNotify::setLoading(bool on) {
    mp::Sprite* indicator = g_MainScene.m_pLoadingSprite;
    if (!indicator) return;
    // A fade-out still running would end in Hide and make an indicator that was just switched on
    // vanish.
    indicator->stopActionByTag(kLoadingFadeTag);
    mp::ActionPtr fade;
    if (on) {
        indicator->setVisible(true);
        fade = mp::FadeTo::create(kFadeSeconds, 255);
    } else {
        fade = mp::Sequence::create({mp::FadeTo::create(kFadeSeconds, 0), mp::Hide::create()});
    }
    fade->setTag(kLoadingFadeTag);
    indicator->runAction(fade.get());
}
