#pragma once
// The settings tab of the options popup: one row of on/off buttons per switch and the log-out
// button. The button that matches the current value is disabled (it shows its pressed image),
// so a switch cannot be set to the value it already has.
#include <vector>

#include "app/popup/TabView.h"

namespace mp {
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace mp

class CSettingPage : public CTabLayer {
public:
    enum Row { ROW_SOUND = 1, ROW_VOICE, ROW_VIBRATION, ROW_AUTO_LOGIN, ROW_SWITCH5, ROW_INVITE };
    static constexpr float FIRST_ROW_Y = 682;
    static constexpr float ROW_STEP_SIX = 70;  // with the invitation row
    static constexpr float ROW_STEP_FIVE = 84;

    static mp::RefPtr<CSettingPage> create();
    [[nodiscard]] bool init() override;

    // Rows 1..getRowCount(): six when invitations are switched on (g_bInviteEnable), else five.
    int getRowCount() const { return static_cast<int>(m_vRows.size()); }
    mp::Sprite* getRowLabel(int row) const;
    mp::MenuItemImage* getOnButton(int row) const;
    mp::MenuItemImage* getOffButton(int row) const;

    // A row's buttons: set the value, show it, save the options.
    void CallBackOn(int row);
    void CallBackOff(int row);
    // Logs out: both connections closed, the game connection opened again, automatic log-in
    // off and the remembered password forgotten, then the log-in screen.
    void CallBackLogout();

    // Shows every row's current value (the values may have changed while the page was away).
    void Refresh();
    void SelectCallback() override { Refresh(); }

private:
    struct RowButtons {
        mp::Sprite* label;
        mp::MenuItemImage* on;
        mp::MenuItemImage* off;
    };
    static bool Value(int row);
    static void SetValue(int row, bool on);
    void ShowValue(int row, bool on);

    std::vector<RowButtons> m_vRows;
    mp::Menu* m_pMenu = nullptr;
};
