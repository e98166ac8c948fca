/*
 * Shows a pair of on and off buttons per switch and turns a press into three steps: store the
 * value, swap which button is enabled, save the options. The values live in the option record, the
 * player record and the local settings, not in the page, so Refresh reads them again. The row
 * number ties the parts together: it picks the label image, the button slot and the case that
 * reads or writes the value.
 */
#include "app/option/SettingPage.h"

#include "app/MainScene.h"
#include "app/Options.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/option/InviteSwitch.h"
#include "app/option/LocalSettings.h"
#include "app/popup/PopupFrame.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "net/ClientSocket.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"

namespace {

constexpr const char* kMainMusic = "Effect/Effect_Bg_Main.ogg";

#pragma pack(push, 4)
// Packed to 4, the 8-byte id and the 4-byte flag make 12 bytes; with 8-byte alignment the struct
// would be padded to 16.
struct AllowInviteRequest {
    int64_t m_llUserID;
    int32_t m_nAllow;
};
#pragma pack(pop)
static_assert(sizeof(AllowInviteRequest) == 12, "1063 body is 12 bytes");

mp::MenuItemImage* AddSwitchButton(mp::Menu* menu, const char* normal, const char* pressed, mp::Vec2 position,
                                   mp::MenuCallback callback) {
    // Passing the pressed image twice makes it the disabled image as well, which is how the
    // current value is marked.
    mp::RefPtr<mp::MenuItemImage> button = mp::MenuItemImage::create(normal, pressed, pressed, std::move(callback));
    button->setAnchorPoint(mp::Vec2(0, 0.5f));
    button->setPosition(position);
    menu->addChild(button.get());
    // The menu holds the button from here on, so the raw pointer stays valid after the local
    // reference is gone.
    return button.get();
}

}  // namespace

mp::RefPtr<CSettingPage> CSettingPage::create() { return mp::createNode<CSettingPage>(); }

bool CSettingPage::init() {
    if (!CTabLayer::init()) return false;
    popup::AddSprite(this, "setup_decoimg_left.pvr.ccz", mp::Vec2(38, 132), 0, mp::Vec2(0, 0));
    popup::AddSprite(this, "setup_decoimg_right.pvr.ccz", mp::Vec2(538, 149), 0, mp::Vec2(1, 0));

    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    m_pMenu = menu.get();
    addChild(menu.get(), 1);

    // The row count is fixed here, so a change of the switch after init shows only when the page
    // is built again.
    const int rows = g_bInviteEnable == 1 ? 6 : 5;
    // The smaller step makes room for the sixth row: the last row lies at 682 - 5 * 70 = 332 with
    // six rows and at 682 - 4 * 84 = 346 with five.
    const float step = rows == 6 ? ROW_STEP_SIX : ROW_STEP_FIVE;
    for (int row = 1; row <= rows; ++row) {
        const float y = FIRST_ROW_Y - step * static_cast<float>(row - 1);
        RowButtons buttons{};
        buttons.label =
            popup::AddSprite(this, popup::Format("setup_txt%02d.pvr.ccz", row), mp::Vec2(95, y), 0, mp::Vec2(0, 0.5f));
        // The callbacks copy the row number, since the loop variable is gone by the time a button
        // is pressed.
        buttons.on = AddSwitchButton(m_pMenu, "setup_btn_on_off.pvr.ccz", "setup_btn_on_on.pvr.ccz", mp::Vec2(248, y),
                                     [this, row](mp::MenuItem*) { CallBackOn(row); });
        buttons.off = AddSwitchButton(m_pMenu, "setup_btn_off_off.pvr.ccz", "setup_btn_off_on.pvr.ccz",
                                      mp::Vec2(376, y), [this, row](mp::MenuItem*) { CallBackOff(row); });
        // Row n must land at index n - 1, which the getters and ShowValue rely on.
        m_vRows.push_back(buttons);
    }
    mp::RefPtr<mp::MenuItemImage> logout = mp::MenuItemImage::create(
        "setup_btn_logout_off.pvr.ccz", "setup_btn_logout_on.pvr.ccz", [this](mp::MenuItem*) { CallBackLogout(); });
    logout->setAnchorPoint(mp::Vec2(0, 0));
    logout->setPosition(mp::Vec2(198, 189));
    m_pMenu->addChild(logout.get());
    Refresh();
    return true;
}

mp::Sprite* CSettingPage::getRowLabel(int row) const {
    return row >= 1 && row <= getRowCount() ? m_vRows[static_cast<size_t>(row - 1)].label : nullptr;
}
mp::MenuItemImage* CSettingPage::getOnButton(int row) const {
    return row >= 1 && row <= getRowCount() ? m_vRows[static_cast<size_t>(row - 1)].on : nullptr;
}
mp::MenuItemImage* CSettingPage::getOffButton(int row) const {
    return row >= 1 && row <= getRowCount() ? m_vRows[static_cast<size_t>(row - 1)].off : nullptr;
}

bool CSettingPage::Value(int row) {
    switch (row) {
        case ROW_SOUND: return g_STR_Option.m_nSound != 0;
        case ROW_VOICE: return g_STR_Option.m_nVoice != 0;
        case ROW_VIBRATION: return g_STR_Option.m_nVibration != 0;
        // With nothing saved yet, the row shows off.
        case ROW_AUTO_LOGIN: return IsAutoLogin(false);
        case ROW_SWITCH5: return g_STR_Option.m_nSwitch5 != 0;
        case ROW_INVITE: return g_STR_MyInfo.m_bAllowInvite != 0;
        default: return false;
    }
}

void CSettingPage::SetValue(int row, bool on) {
    switch (row) {
        case ROW_SOUND:
            g_STR_Option.m_nSound = on;
            // The music follows the switch at once, and switching on starts the main track in a
            // loop.
            if (on)
                mp::Audio::instance().playBackgroundMusic(kMainMusic, true);
            else
                mp::Audio::instance().stopBackgroundMusic();
            break;
        case ROW_VOICE: g_STR_Option.m_nVoice = on; break;
        case ROW_VIBRATION: g_STR_Option.m_nVibration = on; break;
        case ROW_AUTO_LOGIN:
            SetAutoLogin(on);
            // Switching the row on again does not bring the password back; it has to be stored
            // anew.
            if (!on) ForgetSavedPassword();
            break;
        case ROW_SWITCH5: g_STR_Option.m_nSwitch5 = on; break;
        case ROW_INVITE: {
            // The local value changes at once, without waiting for an answer from the social
            // server.
            g_STR_MyInfo.m_bAllowInvite = on;
            AllowInviteRequest request{g_STR_MyInfo.m_llUserID, on ? 1 : 0};
            SendToSocialServer(FN_CS_REQ_ALLOW_INVITE, &request, sizeof request);
            break;
        }
        default: break;
    }
}

void CSettingPage::ShowValue(int row, bool on) {
    // Row 6 does not exist on a five-row page, so a row without buttons is skipped before the
    // index is used.
    if (row < 1 || row > getRowCount()) return;
    const RowButtons& buttons = m_vRows[static_cast<size_t>(row - 1)];
    buttons.on->setEnabled(!on);
    buttons.off->setEnabled(on);
}

// The save runs for every row, although automatic log-in and the invitation keep their values
// outside the option record.
void CSettingPage::CallBackOn(int row) {
    SetValue(row, true);
    ShowValue(row, true);
    CSave::Option_Save();
}

void CSettingPage::CallBackOff(int row) {
    SetValue(row, false);
    ShowValue(row, false);
    CSave::Option_Save();
}

void CSettingPage::CallBackLogout() {
    g_GameServerSocket.Close();
    g_SocialServerSocket.Close();
    // Opened only after the close, so the log-in screen starts on a new game connection. The
    // social connection stays closed until a social request opens it.
    g_GameServerSocket.Open();
    SetAutoLogin(false);
    ForgetSavedPassword();
    // The stored value was changed directly above, so the buttons have to be updated by hand.
    ShowValue(ROW_AUTO_LOGIN, false);
    g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
}

void CSettingPage::Refresh() {
    for (int row = 1; row <= getRowCount(); ++row) ShowValue(row, Value(row));
}
