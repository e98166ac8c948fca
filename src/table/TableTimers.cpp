// The table's clocks: the turn timer that plays a card for a player who does not act (and
// the same picture's sequence for the first-turn pick), and the start countdown that asks
// for the next game.
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "table/GamePlay.h"
#include "table/TableText.h"

namespace {

constexpr float kTimerHiddenSeconds = 5.0f;
constexpr float kTimerSoundSeconds = 5.7f;
constexpr float kShakeAfterSoundSeconds = 2.0f;
const mp::Vec2 kTimerPosition(208, -232);

mp::RefPtr<mp::Action> framesOnce(const std::vector<std::string>& names, float delay) {
    return mp::Animate::create(mp::Animation::createWithFrameNames(names, delay).get());
}

std::vector<std::string> timerFrames(int first, int last) {
    std::vector<std::string> names;
    const int stepBy = first <= last ? 1 : -1;
    for (int i = first;; i += stepBy) {
        char name[40];
        std::snprintf(name, sizeof name, "Popup_Timer%02d.pvr.ccz", i);
        names.emplace_back(name);
        if (i == last) break;
    }
    return names;
}

}  // namespace

mp::RefPtr<mp::Action> MakeSidewaysShake() {
    // Ten rounds each of 3, 5, 10 and 15 points to the right and back, 0.05 s each way.
    std::vector<mp::ActionPtr> rounds;
    for (float amplitude : {3.0f, 5.0f, 10.0f, 15.0f}) {
        auto round = mp::Sequence::create(
            {mp::MoveBy::create(0.05, mp::Vec2(amplitude, 0)), mp::MoveBy::create(0.05, mp::Vec2(-amplitude, 0))});
        rounds.push_back(mp::Repeat::create(round.get(), 10));
    }
    return mp::Sequence::create(std::move(rounds));
}

void CGamePlay::runTimerSequence(std::function<void()> onTimeout) {
    stopTimerSequence();
    mp::Sprite* timer = m_pTimerSprite;
    timer->setPosition(kTimerPosition);
    timer->setVisible(false);
    timer->setSpriteFrame("Popup_Timer00.pvr.ccz");
    timer->runAction(mp::Sequence::create({mp::DelayTime::create(kTimerHiddenSeconds), mp::Show::create(),
                                           framesOnce(timerFrames(0, 6), 0.1f), framesOnce(timerFrames(7, 12), 1.0f),
                                           mp::CallFunc::create(std::move(onTimeout)),
                                           framesOnce(timerFrames(6, 0), 0.1f), mp::Hide::create()})
                         .get());
    timer->runAction(mp::Sequence::create({mp::DelayTime::create(kTimerSoundSeconds),
                                           mp::CallFunc::create([this] { PlayEffectSound(25); }),
                                           mp::DelayTime::create(kShakeAfterSoundSeconds), MakeSidewaysShake()})
                         .get());
}

void CGamePlay::stopTimerSequence() {
    stopTimerSound();
    m_pTimerSprite->stopAllActions();
    m_pTimerSprite->setPosition(kTimerPosition);
    m_pTimerSprite->setVisible(false);
}

void CGamePlay::stopTimerSound() {
    if (m_nTimerSoundHandle != 0) mp::Audio::instance().stopEffect(m_nTimerSoundHandle);
    m_nTimerSoundHandle = 0;
}

void CGamePlay::setTurnTimer() {
    runTimerSequence([this] { TurnTimeOut(); });
}

void CGamePlay::unsetTurnTimer() { stopTimerSequence(); }

void CGamePlay::TurnTimeOut() {
    stopTimerSound();
    if (m_bClickLock) return;
    if (m_eGameState != E_GAME_STATE_SELECT_HANDS || !isLocalTurn()) return;
    m_bClickLock = true;
    for (CardId card : m_cards.m_nMyHandCard) {
        if (card == CARD_NONE) continue;
        mp::log("table: the turn timed out; card %d is played", static_cast<int>(card));
        FN_CG_REQ_USER_CARD_SELECT(card);
        return;
    }
    // An empty hand holds no card to play: nothing is sent (card 0 would be a card the
    // player does not hold).
    mp::log("table: the turn timed out with an empty hand; nothing is played");
}

// ---------------------------------------------------------------------------
// The start countdown

void CGamePlay::scheduleStartTimer(float seconds) {
    const uint64_t serial = ++m_nStartTimerSerial;
    after("START_GAME_TIMER", seconds, [this, serial] {
        if (serial == m_nStartTimerSerial) START_GAME_TIMER(0);
    });
}

void CGamePlay::stopStartTimer() { ++m_nStartTimerSerial; }
