#pragma once
// Stand-ins for screens that are not built yet. Each reports the mode its real screen
// reports and logs that it stands in; the loading stand-in runs its mode's completion action
// in its first frame, as the real loading screen does once its sheets are loaded.
#include <string>

#include "app/ParentLayer.h"

class CPlaceholderScreen : public CParentLayer {
public:
    CPlaceholderScreen(std::string name, int reportedMode);
    [[nodiscard]] bool init() override;
    const std::string& name() const { return m_strName; }
    // The stand-in lobby's quick start.
    void QuickStart();

private:
    std::string m_strName;
};

class CPlaceholderLoading : public CPlaceholderScreen {
public:
    explicit CPlaceholderLoading(ENUM_CLIENT_GAME_MODE mode);
    [[nodiscard]] bool init() override;
    void update(float dt) override;
    bool completed() const { return m_bCompleted; }

private:
    ENUM_CLIENT_GAME_MODE m_eMode;
    bool m_bCompleted = false;
};
