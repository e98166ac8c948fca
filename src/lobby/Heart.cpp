/*
 * Keeps the heart count and its countdown, and pushes both to the registered labels. Two clocks
 * run side by side: HeartTimer only lowers the displayed seconds, while the call scheduled on
 * g_MainScene makes GenHeartTimer ask the server for a heart. RecvGenHeartTimer and setHeart take
 * over the server's count and keep that schedule going or cancel it at FULL. UseHeart spends a
 * heart locally and plays the animation, for which LoadAnimation should have run; otherwise a
 * plain delay stands in.
 */
#include "lobby/Heart.h"

#include <cstdio>

#include "account/LoginState.h"
#include "app/MainScene.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Animation.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"
#include "net/MessageCatalogue.h"

CHeart* CHeart::m_pInstance = nullptr;
mp::Animation* CHeart::m_pAnim = nullptr;

namespace {

constexpr const char* kAnimationName = "useheart";
constexpr int kUseLayerZ = 127;

std::string CountText(unsigned count) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", count);
    return text;
}

}  // namespace

CHeart::CHeart(unsigned count, float seconds) : m_nHeart(count), m_fSecondsLeft(seconds > 0 ? seconds : 0) {}

CHeart::~CHeart() {
    // Uninstalls itself only if it is still the installed counter, so another one set in the
    // meantime stays.
    if (GetHeartCounter() == this) SetHeartCounter(nullptr);
}

void CHeart::Init(unsigned count, float seconds) {
    if (m_pInstance) return;
    m_pInstance = new CHeart(count, seconds);
    SetHeartCounter(m_pInstance);
    if (count < FULL) g_MainScene.ScheduleGenHeart(seconds > 0 ? seconds : 0);
}

void CHeart::Release() {
    if (!m_pInstance) return;
    g_MainScene.UnscheduleGenHeart();
    delete m_pInstance;
    m_pInstance = nullptr;
}

void CHeart::LoadAnimation() {
    if (m_pAnim) return;
    mp::SpriteFrameCache::instance().addSpriteFramesWithFile("Ani/useheart.plist");
    std::vector<std::string> names;
    for (int i = 0; i <= 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "heart_use%02d.pvr.ccz", i);
        names.emplace_back(name);
    }
    mp::RefPtr<mp::Animation> animation = mp::Animation::createWithFrameNames(names, 0.1f);
    // The cache keeps the animation alive after the local reference ends; m_pAnim is a plain
    // pointer that relies on it.
    mp::AnimationCache::instance().addAnimation(animation.get(), kAnimationName);
    m_pAnim = animation.get();
}

void CHeart::AddCount(mp::Label* label) {
    if (!label) return;
    // The list holds a reference, so a label stays alive and writable until Clear, even if its
    // screen has gone.
    m_vecCountLabels.emplace_back(label);
    label->setString(CountText(m_nHeart));
}

void CHeart::AddTimer(mp::Label* label) {
    if (!label) return;
    m_vecTimerLabels.emplace_back(label);
    refreshTimers();
}

void CHeart::refreshCounts() {
    for (const auto& label : m_vecCountLabels) label->setString(CountText(m_nHeart));
}

void CHeart::refreshTimers() {
    std::string text = TEXT_FULL;
    if (m_nHeart < FULL) {
        // Fractions are cut off: 900 shows 15:00, 899.9 shows 14:59 and 65.9 shows 1:05.
        const int seconds = static_cast<int>(m_fSecondsLeft);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d:%02d", seconds / 60, seconds % 60);
        text = buffer;
    }
    for (const auto& label : m_vecTimerLabels) label->setString(text);
}

void CHeart::startPeriodIfIdle() {
    // A running period is left alone, so spending a second heart with 300 s left does not push the
    // countdown back to 900.
    if (g_MainScene.IsGenHeartScheduled()) return;
    m_fSecondsLeft = PERIOD_SECONDS;
    g_MainScene.ScheduleGenHeart(PERIOD_SECONDS);
}

void CHeart::HeartTimer(float dt) {
    m_fSecondsLeft -= dt;
    // Held at 0:00 while the server's answer is outstanding.
    if (m_fSecondsLeft <= 0) m_fSecondsLeft = 0;
    refreshTimers();
}

void CHeart::GenHeartTimer(float) {
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    SendToSocialServer(FN_CS_REQ_GEN_HEART, &ownId, sizeof ownId);
}

void CHeart::RecvGenHeartTimer(const _tagRetGenHeart* ret) {
    if (!ret) return;
    if (ret->m_nResult != 1) {
        // The count and the countdown stay as they are; only the request is repeated.
        g_MainScene.ScheduleGenHeart(RETRY_SECONDS);
        return;
    }
    // Set before refreshTimers, so the labels show the new period at once.
    m_fSecondsLeft = PERIOD_SECONDS;
    m_nHeart = ret->m_nHeartCount < 0 ? 0u : static_cast<unsigned>(ret->m_nHeartCount);
    refreshTimers();
    refreshCounts();
    if (m_nHeart < FULL) g_MainScene.ScheduleGenHeart(PERIOD_SECONDS);
}

void CHeart::setHeart(int count) {
    m_nHeart = count < 0 ? 0u : static_cast<unsigned>(count);
    refreshCounts();
    if (m_nHeart >= FULL) {
        // At 30 or more no heart is due, so the scheduled request is cancelled.
        g_MainScene.UnscheduleGenHeart();
        refreshTimers();
        return;
    }
    startPeriodIfIdle();
}

void CHeart::Clear() {
    // Releases the labels only; the count and the schedule carry on, and new labels must be
    // registered to show them.
    m_vecCountLabels.clear();
    m_vecTimerLabels.clear();
}

void CHeart::UseHeart(float x, float y) { UseHeart(mp::Vec2(x, y), nullptr); }

bool CHeart::UseHeart(mp::Vec2 position, std::function<void()> done) {
    if (m_nHeart == 0) return false;
    --m_nHeart;
    // The count can exceed 30: going from 35 to 34 starts nothing, while going from 30 to 29
    // starts a period. This precedes refreshTimers, which would otherwise show the old seconds.
    if (m_nHeart < FULL) startPeriodIfIdle();
    refreshCounts();
    refreshTimers();

    const mp::Size window = mp::Director::instance().getWinSize();
    auto cover = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192});
    g_MainScene.addChild(cover.get(), kUseLayerZ);
    auto heart = mp::Sprite::create("heart_use00.pvr.ccz");
    const mp::Vec2 scale = mp::Director::designScale(window);
    heart->setPosition(position.x * scale.x, position.y * scale.y);
    cover->addChild(heart.get());
    // The fallback equals the loaded animation's length, six frames of 0.1 s.
    const double duration = m_pAnim ? m_pAnim->getDuration() : 0.6;
    std::vector<mp::RefPtr<mp::Action>> steps;
    if (m_pAnim)
        steps.push_back(mp::Animate::create(m_pAnim));
    else
        steps.push_back(mp::DelayTime::create(duration));
    steps.push_back(mp::Hide::create());
    steps.push_back(mp::DelayTime::create(0.2));
    if (done) steps.push_back(mp::CallFunc::create(std::move(done)));
    heart->runAction(mp::Sequence::create(steps).get());
    // The cover lasts as long as the heart's own steps, 0.6 + 0.2 = 0.8 s, and removes the heart
    // with it.
    cover->runAction(mp::Sequence::create({mp::DelayTime::create(duration + 0.2), mp::RemoveSelf::create()}).get());
    return true;
}
