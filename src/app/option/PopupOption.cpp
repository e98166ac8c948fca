/*
 * Assembles a dimming layer, a board with title and close button, and a tab view that holds the
 * three pages. The tab view and the close button's menu take touches separately, so switching the
 * popup's touch has to reach both. Construction ends with touch off, so whoever shows the popup
 * must turn it on.
 */
#include "app/option/PopupOption.h"

#include "app/option/HelpPage.h"
#include "app/option/SettingPage.h"
#include "app/option/TipPage.h"
#include "app/popup/PopupFrame.h"
#include "app/popup/TabView.h"
#include "engine/core/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

mp::RefPtr<CPopupOption> CPopupOption::create(mp::MenuCallback onClose) {
    return mp::createNode<CPopupOption>(std::move(onClose));
}

bool CPopupOption::init() {
    if (!CPopupLayer::init()) return false;
    mp::RefPtr<mp::LayerColor> dim = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, mp::Director::kDesignSize);
    dim->setPosition(mp::Vec2(-288, -512));
    addChild(dim.get());

    m_pBoard = popup::AddSprite(this, "store_popup_bg.pvr.ccz", mp::Vec2(0, 0));
    popup::AddSprite(m_pBoard, "Option_Title.pvr.ccz", mp::Vec2(15, 675), 0, mp::Vec2(0, 1));
    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    m_pBoard->addChild(menu.get(), 1);
    m_pMenu = menu.get();
    popup::AddButton(m_pMenu, "hompy_btn_close_off.pvr.ccz", "hompy_btn_close_on.pvr.ccz", mp::Vec2(0, 0),
                     mp::Vec2(466, 768), [this](mp::MenuItem* sender) {
                         // The callback is looked up at the press, and an empty one makes the
                         // button do nothing.
                         if (m_fnClose) m_fnClose(sender);
                     });

    mp::RefPtr<CSettingPage> setting = CSettingPage::create();
    mp::RefPtr<CTipPage> tip = CTipPage::create();
    mp::RefPtr<CHelpPage> help = CHelpPage::create();
    // These members do not own the pages. The local references hold them only until init returns;
    // after that they live as long as the node tree keeps them.
    m_pSetting = setting.get();
    m_pTip = tip.get();
    m_pHelp = help.get();
    // The order of the pages has to match the Tab enum and the image table below, since all three
    // use the same index.
    mp::RefPtr<CTabView> tabs = CTabView::create(m_pSetting, m_pTip, m_pHelp, static_cast<CTabLayer*>(nullptr));
    tabs->setPosition(mp::Vec2(-288, -496));
    addChild(tabs.get(), 1);
    m_pTabView = tabs.get();

    struct TabLook {
        const char* normal;
        const char* selected;
        float x;
    };
    const TabLook looks[] = {{"setup_tab01_off.pvr.ccz", "setup_tab01_on.pvr.ccz", 45},
                             {"setup_tab02_off.pvr.ccz", "setup_tab02_on.pvr.ccz", 208},
                             {"setup_tab03_off.pvr.ccz", "setup_tab03_on.pvr.ccz", 371}};
    for (int i = 0; i < 3; ++i) {
        m_pTabView->setButtonImages(i, looks[i].normal, looks[i].selected);
        mp::MenuItemImage* button = m_pTabView->getButton(i);
        button->setAnchorPoint(mp::Vec2(0, 0));
        button->setPosition(mp::Vec2(looks[i].x, 814));
    }
    // This runs the override below, so it must come after the tab view and the menu are stored, or
    // they would keep their own touch state.
    setTouchEnabled(false);
    return true;
}

// The null checks allow a call before init has built the children; then only the base state
// changes.
void CPopupOption::setTouchEnabled(bool enabled) {
    CPopupLayer::setTouchEnabled(enabled);
    if (m_pTabView) m_pTabView->setTouchEnabled(enabled);
    if (m_pMenu) m_pMenu->setTouchEnabled(enabled);
}
