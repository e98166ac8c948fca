#pragma once
// The options popup of the lobby: a board with the settings, game-guide and help tabs. Built
// once per lobby and kept; its pages keep their state while it is hidden. Its touch is the
// touch of its tab view (and of its close button).
//
// Placed at the screen's centre: the board sits at (0, 0), the dimming layer covers the
// design area from (-288, -512), and the tab pages' coordinates run from (-288, -496).
#include "app/popup/PopupLayer.h"
#include "engine/nodes/MenuItem.h"

namespace mp {
class Menu;
class Sprite;
}  // namespace mp

class CTabView;
class CSettingPage;
class CTipPage;
class CHelpPage;

class CPopupOption : public CPopupLayer {
public:
    enum Tab { TAB_SETTING = 0, TAB_TIP = 1, TAB_HELP = 2 };

    static mp::RefPtr<CPopupOption> create(mp::MenuCallback onClose);
    explicit CPopupOption(mp::MenuCallback onClose) : m_fnClose(std::move(onClose)) {}
    [[nodiscard]] bool init() override;

    void setTouchEnabled(bool enabled) override;

    CTabView* getTabView() const { return m_pTabView; }
    CSettingPage* getSettingPage() const { return m_pSetting; }
    CTipPage* getTipPage() const { return m_pTip; }
    CHelpPage* getHelpPage() const { return m_pHelp; }

private:
    mp::MenuCallback m_fnClose;
    mp::Sprite* m_pBoard = nullptr;
    mp::Menu* m_pMenu = nullptr;
    CTabView* m_pTabView = nullptr;
    CSettingPage* m_pSetting = nullptr;
    CTipPage* m_pTip = nullptr;
    CHelpPage* m_pHelp = nullptr;
};
