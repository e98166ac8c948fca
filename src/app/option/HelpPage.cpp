/*
 * Builds the help tab from two sprites and one button, whose press hands over to the platform's
 * mail function.
 */
#include "app/option/HelpPage.h"

#include "app/AppState.h"
#include "app/PlatformBridge.h"
#include "app/popup/PopupFrame.h"
#include "engine/nodes/Menu.h"

mp::RefPtr<CHelpPage> CHelpPage::create() { return mp::createNode<CHelpPage>(); }

bool CHelpPage::init() {
    if (!CTabLayer::init()) return false;
    popup::AddSprite(this, "info_bg.pvr.ccz", mp::Vec2(62, 176), 0, mp::Vec2(0, 0));
    popup::AddSprite(this, "info_ttl.pvr.ccz", mp::Vec2(175, 736), 0, mp::Vec2(0, 0));
    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    // Order 1 keeps the button above the sprites, which are added at 0.
    addChild(menu.get(), 1);
    popup::AddButton(menu.get(), "setup_btn_email_off.pvr.ccz", "setup_btn_email_on.pvr.ccz", mp::Vec2(0, 0),
                     mp::Vec2(345, 213), [this](mp::MenuItem*) { CallBackEMail(); });
    return true;
}

void CHelpPage::CallBackEMail() {
    // The mail app sends us to the background: that is not the player leaving.
    g_bSleepThrough = true;
    // The flag has to be set before this call, since the app may go to the background as soon as
    // the mail app opens.
    GetPlatformBridge().sendEMail();
}
