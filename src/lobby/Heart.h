#pragma once
// The player's hearts (play tickets): the count the server last reported, the countdown to
// the next heart, and every label that shows them. One instance for the run, made from the
// log-in's notice answer (CHeart::Init) and installed as the root scene's heart counter.
//
// Full (more than 29): no generation call is scheduled and the timer labels show "FULL".
// Regenerating (29 or fewer): exactly one generation call is scheduled on the root scene; when
// it fires, 1002 asks the social server for the next heart, and 2002 either grants it (a new
// 15-minute period) or is asked again 5 s later.
#include <functional>
#include <vector>

#include "app/HeartCounter.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace mp {
class Animation;
class Label;
}  // namespace mp

class CHeart : public IHeartCounter {
public:
    static constexpr unsigned FULL = 30;
    static constexpr float PERIOD_SECONDS = 900.0f;
    static constexpr float RETRY_SECONDS = 5.0f;
    static constexpr const char* TEXT_FULL = "FULL";

    // Creates the instance once (a second call does nothing) and installs it as the root
    // scene's heart counter; below 30 the generation call is scheduled `seconds` from now.
    static void Init(unsigned count, float seconds);
    static CHeart* getInstance() { return m_pInstance; }
    // Destroys the instance (the root scene has no heart counter afterwards).
    static void Release();
    // Builds the heart-use animation once (from "Ani/useheart.plist").
    static void LoadAnimation();

    unsigned getHeart() const { return m_nHeart; }
    float getSecondsLeft() const { return m_fSecondsLeft; }

    // Registers a label that shows the count ("%u") / the countdown ("%d:%02d" or "FULL").
    void AddCount(mp::Label* label);
    void AddTimer(mp::Label* label);

    // IHeartCounter
    void HeartTimer(float dt) override;
    void GenHeartTimer(float dt) override;
    void RecvGenHeartTimer(const _tagRetGenHeart* ret) override;
    void setHeart(int count) override;
    void Clear() override;
    void UseHeart(float x, float y) override;
    int heartCount() const override { return static_cast<int>(m_nHeart); }

    // Spends one heart with its animation at `position` (design points); false with nothing
    // done when there is none. `done` runs when the animation has ended.
    bool UseHeart(mp::Vec2 position, std::function<void()> done);

    ~CHeart() override;

private:
    CHeart(unsigned count, float seconds);
    void refreshCounts();
    void refreshTimers();
    // Schedules the generation call for a new period unless one is scheduled already.
    void startPeriodIfIdle();

    static CHeart* m_pInstance;
    static mp::Animation* m_pAnim;

    unsigned m_nHeart = 0;
    float m_fSecondsLeft = 0;
    std::vector<mp::RefPtr<mp::Label>> m_vecCountLabels;
    std::vector<mp::RefPtr<mp::Label>> m_vecTimerLabels;
};
