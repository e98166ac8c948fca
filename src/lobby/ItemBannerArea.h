#pragma once
// The banner strip at the top of the player list: the roulette banner and the two small
// banners (free charge, high-low game). The rotating big banners of the banner web service
// are shown once banners are stored on the server (its answer is empty so far).
#include <functional>

#include "engine/core/Node.h"

class CItemBannerArea : public mp::Node {
public:
    static constexpr float HEIGHT = 260;
    using Action = std::function<void()>;

    static mp::RefPtr<CItemBannerArea> create(Action openRoulette, Action openCharge, Action openLowHigh);
    CItemBannerArea(Action openRoulette, Action openCharge, Action openLowHigh);
    bool init() override;

private:
    Action m_fnOpenRoulette, m_fnOpenCharge, m_fnOpenLowHigh;
};
