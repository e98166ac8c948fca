/*
 * Builds two modal popups on a common board. Each init runs the base init first, which adds the
 * dimming layer and the board, and then places its own text and button on that board. The update
 * button ends the application itself, while the no-SIM button only calls the function given to the
 * constructor.
 */
#include "account/LoginPopups.h"

#include "app/NodeHelpers.h"
#include "app/PlatformBridge.h"
#include "app/option/LocalSettings.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/Settings.h"

namespace {

constexpr const char* kFont = "fonts/NanumGothicExtraBold.ttf";
constexpr mp::Vec2 kTitlePos{198, 304};
constexpr mp::Vec2 kTextPos{198, 196};

// A layer that claims every touch, so nothing below the popup can be pressed.
class TouchBlocker : public mp::LayerColor {
public:
    bool onTouchBegan(const mp::Touch&) override { return true; }
};

}  // namespace

bool CLoginBoardPopup::init() {
    if (!CPopupLayer::init()) return false;
    buildBoard();
    return true;
}

void CLoginBoardPopup::buildBoard() {
    auto dim = mp::makeRef<TouchBlocker>();
    if (!dim->init()) {
        mp::log("log-in popup: its dimming layer could not be built");
        return;
    }
    dim->setColor(mp::Color3B{0, 0, 0});
    dim->setOpacity(127);
    dim->setContentSize(mp::Director::kDesignSize);
    // The popup's origin is the screen centre, where the board sits at (0, 0), so the layer is
    // shifted left and down to start at the screen's corner.
    dim->setPosition(-288, -512);
    dim->setSwallowsTouches(true);
    dim->setTouchEnabled(true);
    addChild(dim.get(), -1);

    auto board = mp::Sprite::create("Popup_Board_S.pvr.ccz");
    board->setPosition(0, 0);
    addChild(board.get());
    // A plain pointer is enough, because the popup holds the board as its child.
    m_pBoard = board.get();
    auto title = mp::Sprite::create("Popup_Title_Notice.pvr.ccz");
    title->setPosition(kTitlePos);
    board->addChild(title.get());
}

bool CPopupUpdate::init() {
    if (!CLoginBoardPopup::init()) return false;
    auto text = mp::Label::createWithTTF(TEXT, kFont, 20, mp::Size(), mp::TextHAlign::Center);
    text->setPosition(kTextPos);
    m_pBoard->addChild(text.get());

    auto button = MenuItemImage_createWithSpriteFrameName("update_update_off.pvr.ccz", "update_update_on.pvr.ccz",
                                                          [this](mp::MenuItem*) { CallBackUpdate(); });
    button->setAnchorPoint(mp::Vec2(0.5f, 1));
    button->setPosition(198, 110);
    auto menu = mp::Menu::create({button.get()});
    // With the menu at the board's origin, the button's position reads directly in board
    // coordinates.
    menu->setPosition(0, 0);
    m_pBoard->addChild(menu.get(), 1);
    return true;
}

void CPopupUpdate::CallBackUpdate() {
    // The setting is flushed before the store page opens and the application ends, so it is
    // already stored when the next run starts.
    mp::Settings::instance().setBool(SETTING_UPDATE, true);
    mp::Settings::instance().flush();
    GetPlatformBridge().appUpdate();
    mp::Director::instance().end();
}

bool CPopupNoUSIM::init() {
    if (!CLoginBoardPopup::init()) return false;
    // This text has no line breaks within its sentences, so it gets a width of 340 to wrap in; the
    // update text brings its own breaks and passes an empty size.
    auto text = mp::Label::createWithTTF(TEXT, kFont, 20, mp::Size(340, 0), mp::TextHAlign::Center);
    text->setPosition(kTextPos);
    m_pBoard->addChild(text.get());

    auto button = MenuItemImage_createWithSpriteFrameName("Popup_Btn_Confirm_Off.pvr.ccz",
                                                          "Popup_Btn_Confirm_On.pvr.ccz", [this](mp::MenuItem*) {
                                                              // Calling an empty std::function would throw, so
                                                              // without an action the button does nothing.
                                                              if (m_fnConfirm) m_fnConfirm();
                                                          });
    // The anchor is the top left corner, so x 126 is the button's left edge, not its middle as in
    // the update popup.
    button->setAnchorPoint(mp::Vec2(0, 1));
    button->setPosition(126, 110);
    auto menu = mp::Menu::create({button.get()});
    menu->setPosition(0, 0);
    m_pBoard->addChild(menu.get(), 1);
    return true;
}
