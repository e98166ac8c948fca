#include "lobby/ItemBannerArea.h"

#include "app/NodeHelpers.h"
#include "engine/core/Director.h"
#include "engine/nodes/Menu.h"

mp::RefPtr<CItemBannerArea> CItemBannerArea::create(Action openRoulette, Action openCharge, Action openLowHigh) {
    return mp::createNode<CItemBannerArea>(std::move(openRoulette), std::move(openCharge), std::move(openLowHigh));
}

CItemBannerArea::CItemBannerArea(Action openRoulette, Action openCharge, Action openLowHigh)
    : m_fnOpenRoulette(std::move(openRoulette)),
      m_fnOpenCharge(std::move(openCharge)),
      m_fnOpenLowHigh(std::move(openLowHigh)) {}

bool CItemBannerArea::init() {
    if (!mp::Node::init()) return false;
    setContentSize(mp::Size(mp::Director::kDesignSize.width, HEIGHT));
    auto run = [](const Action& action) {
        return [&action](mp::MenuItem*) {
            if (action) action();
        };
    };
    auto roulette = MenuItemImage_createWithSpriteFrameName("roulette_banner.pvr.ccz", run(m_fnOpenRoulette));
    roulette->setPosition(288, 175);
    auto charge = MenuItemImage_createWithSpriteFrameName("Main/Banner/banner01.pvr.ccz", run(m_fnOpenCharge));
    charge->setPosition(150, 50);
    charge->setScale(0.46f);
    auto lowHigh =
        MenuItemImage_createWithSpriteFrameName("Main/Banner/lowhighSmallBanner4444.pvr.ccz", run(m_fnOpenLowHigh));
    lowHigh->setPosition(426, 50);
    auto menu = mp::Menu::create({roulette.get(), charge.get(), lowHigh.get()});
    menu->setPosition(0, 0);
    addChild(menu.get());
    return true;
}
