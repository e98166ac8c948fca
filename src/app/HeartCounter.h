#pragma once
// How the root scene reaches the heart counter (CHeart, with the lobby). The counter exists
// from the log-in's notice answer on; until one is installed the root scene's heart duties
// (the one-second tick, the generation call, 2002 and the heart count of 20023, forgetting
// the labels at a screen change) have nothing to act on and are skipped.
#include <cstdint>

#pragma pack(push, 1)
// 2002: the social server's answer to a heart generation request.
struct _tagRetGenHeart {
    int32_t m_nResult;      // 1 = success
    int32_t m_nHeartCount;  // the new count
};
#pragma pack(pop)
static_assert(sizeof(_tagRetGenHeart) == 8, "2002 body is 8 bytes");

class IHeartCounter {
public:
    virtual ~IHeartCounter() = default;
    // The countdown tick, every second (CMainScene::HeartTimer).
    virtual void HeartTimer(float dt) = 0;
    // The scheduled generation call (CMainScene::GenHeartTimer): asks for the next heart.
    virtual void GenHeartTimer(float dt) = 0;
    // 2002.
    virtual void RecvGenHeartTimer(const _tagRetGenHeart* ret) = 0;
    // The count from user data (20023) or an invitation answer.
    virtual void setHeart(int count) = 0;
    // Forgets every registered label (each screen registers its own).
    virtual void Clear() = 0;
    // A table game starts: one heart is spent, with the heart animation at `x`, `y` (design
    // points from the lower left). The lobby's counter (CHeart) overrides it.
    virtual void UseHeart(float x, float y) {
        (void)x;
        (void)y;
    }
    // The hearts the player holds; -1 when this counter does not know (the table then never
    // leaves for lack of hearts).
    virtual int heartCount() const { return -1; }
};

// The installed counter, or null.
IHeartCounter* GetHeartCounter();
// Installs the counter (not owned); null removes it.
void SetHeartCounter(IHeartCounter* counter);
