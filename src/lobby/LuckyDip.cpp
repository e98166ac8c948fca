/*
 * Runs a pick-a-box popup whose prize is fixed before the player chooses. openPopup stores the
 * prize, CallBackOpenBox gives it to the tapped box and random table values to the rest, and a
 * timer then announces it, refreshes the user data and closes. CallBackClose puts the nodes back
 * to their unopened state, because the same popup object is opened again for the next prize.
 * m_bRevealed guards the time between the pick and that reset.
 */
#include "lobby/LuckyDip.h"

#include <cstdio>

#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/ServerRequests.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr const char* kReveal = "LuckyDipReveal";
constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";
constexpr float kColumnGap = 175;
constexpr float kRowGap = 120;
constexpr mp::Vec2 kFirstBox(200, 580);

// Two columns, filled row by row. Box 3 has column 1 and row 1, so it lands at x = 200 + 175 = 375
// and y = 580 - 120 = 460.
mp::Vec2 BoxPosition(int box) {
    return {kFirstBox.x + static_cast<float>(box % 2) * kColumnGap,
            kFirstBox.y - static_cast<float>(box / 2) * kRowGap};
}

}  // namespace

// A kind other than hearts or gold counts as money, and LuckyDipText follows the same rule, so
// icon and text agree.
const char* LuckyDipIcon(int32_t kind) {
    switch (kind) {
        case kPrizeHearts: return "gift_heart.pvr.ccz";
        case kPrizeGold: return "gift_gold.pvr.ccz";
        default: return "gift_money.pvr.ccz";
    }
}

std::string LuckyDipText(int32_t kind, int32_t amount) {
    char text[MONEY_FORMAT_MAX + 32];
    if (kind == kPrizeHearts) {
        std::snprintf(text, sizeof text, "하트 %d개", amount);
    } else if (kind == kPrizeGold) {
        std::snprintf(text, sizeof text, "황금 %d개", amount);
    } else {
        char digits[32];
        // Widened before the multiplication: an amount of 300000 gives 3000000000, which no longer
        // fits 32 bits.
        std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(amount) * 10000);
        char money[MONEY_FORMAT_MAX];
        MoneyFormat(money, digits, 1);
        std::snprintf(text, sizeof text, "게임머니 %s냥", money);
    }
    return text;
}

CPopupLuckyDip::CPopupLuckyDip(CloseCallback onClose) : m_fnClose(std::move(onClose)) {}

mp::RefPtr<CPopupLuckyDip> CPopupLuckyDip::create(CloseCallback onClose) {
    return mp::createNode<CPopupLuckyDip>(std::move(onClose));
}

bool CPopupLuckyDip::init() {
    if (!CPopupLayer::init()) return false;
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, 576, 1024);
    addChild(shade.get());
    std::vector<mp::MenuItem*> items;
    // Holds the buttons until the menu created after the loop has them; the items vector has bare
    // pointers.
    std::vector<mp::RefPtr<mp::MenuItemSprite>> held;
    for (int box = 0; box < BOXES; ++box) {
        auto background = mp::Sprite::create("LuckyDip_Box_bg.pvr.ccz");
        background->setPosition(BoxPosition(box));
        background->setVisible(false);
        addChild(background.get(), 1);
        m_pBackgrounds[box] = background.get();
        char off[40];
        char on[40];
        std::snprintf(off, sizeof off, "LuckyDip_Box%02d_off.pvr.ccz", box);
        std::snprintf(on, sizeof on, "LuckyDip_Box%02d_on.pvr.ccz", box);
        auto button =
            MenuItemImage_createWithSpriteFrameName(off, on, [this, box](mp::MenuItem*) { CallBackOpenBox(box); });
        button->setPosition(BoxPosition(box));
        items.push_back(button.get());
        held.push_back(button);
        m_pButtons[box] = button.get();
        // An empty holder for the prize icon: the reveal adds a sprite to it and CallBackClose
        // clears it, while the holder itself stays in place.
        auto icon = mp::Node::create();
        icon->setPosition(BoxPosition(box) + mp::Vec2(0, 18));
        addChild(icon.get(), 2);
        m_pIcons[box] = icon.get();
        auto label = mp::Label::createWithTTF("", kFontBold, 16);
        label->setPosition(BoxPosition(box) + mp::Vec2(0, -34));
        addChild(label.get(), 2);
        m_pLabels[box] = label.get();
    }
    auto menu = mp::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu.get(), 3);
    auto selection = mp::Sprite::create("lottery_ani00.pvr.ccz");
    selection->setVisible(false);
    addChild(selection.get(), 4);
    m_pSelection = selection.get();
    auto hint = mp::Sprite::create("popup_txt_10.pvr.ccz");
    hint->setPosition(288, 720);
    addChild(hint.get(), 1);
    m_pHint = hint.get();
    return true;
}

void CPopupLuckyDip::openPopup(const _tagRetOpenGiftBox* prize) {
    // Without a prize record the popup falls back to 0 hearts. The values are copied, so the
    // caller's record may end after the call.
    m_nKind = prize ? prize->m_nKind : kPrizeHearts;
    m_nAmount = prize ? prize->m_nAmount : 0;
    CPopupLayer::openPopup();
}

void CPopupLuckyDip::CallBackOpenBox(int box) {
    // After the first pick, further taps are ignored until CallBackClose resets the flag;
    // otherwise a second tap would hand the prize to another box.
    if (m_bRevealed || box < 0 || box >= BOXES) return;
    m_bRevealed = true;
    std::uniform_int_distribution<int> kinds(0, 2);
    // Both ends of the distribution are included, hence the minus one for the last table column.
    std::uniform_int_distribution<int> values(0, kLuckyDipValues - 1);
    for (int i = 0; i < BOXES; ++i) {
        m_pBackgrounds[i]->setVisible(true);
        m_pButtons[i]->setVisible(false);
        int32_t kind = m_nKind;
        int32_t amount = m_nAmount;
        if (i != box) {
            const int decoy = kinds(m_random);
            // The decoy number serves twice, as row of the decoy table and as offset from
            // kPrizeHearts, so the prize kinds and the table's rows have to keep the same order.
            // Decoy 0 gives hearts with an amount from row 0.
            kind = kPrizeHearts + decoy;
            amount = g_nLuckyDipDecoys[decoy][values(m_random)];
        }
        auto icon = mp::Sprite::create(LuckyDipIcon(kind));
        m_pIcons[i]->addChild(icon.get());
        m_pLabels[i]->setString(LuckyDipText(kind, amount));
    }
    m_pSelection->setPosition(BoxPosition(box));
    m_pSelection->setVisible(true);
    // The frames repeat without end; CallBackClose stops them.
    m_pSelection->runAction(MakeRepeatingFrameAnimation("lottery_ani%02d.pvr.ccz", 0, 1, 0.1f));
    m_pHint->setVisible(false);
    // The order inside the timer matters: the prize is announced from the stored values, fresh
    // user data is requested, and closing comes last.
    scheduleOnce(
        kReveal,
        [this](float) {
            const int kind = m_nKind;
            const int amount = m_nAmount;
            CNotify::openMsgPopup(9, &kind, &amount);
            UserDataRefresh();
            CallBackClose();
        },
        REVEAL_SECONDS);
}

void CPopupLuckyDip::CallBackClose() {
    // If the popup is closed before the reveal's time is up, the timer must not announce the prize
    // and close it again.
    unschedule(kReveal);
    // The callback must leave this object alive: the reset below still works on its nodes.
    if (m_fnClose) m_fnClose();
    for (int i = 0; i < BOXES; ++i) {
        NodeChildrenClear(m_pIcons[i]);
        m_pLabels[i]->setString("");
        m_pButtons[i]->setVisible(true);
        m_pBackgrounds[i]->setVisible(false);
    }
    m_pSelection->stopAllActions();
    m_pSelection->setVisible(false);
    m_pHint->setVisible(true);
    m_bRevealed = false;
}

// The labels are empty until a reveal and again after closing; a box number outside the range also
// gives an empty text.
std::string CPopupLuckyDip::boxText(int box) const {
    return box >= 0 && box < BOXES ? m_pLabels[box]->getString() : std::string();
}

bool CPopupLuckyDip::onBackButton() {
    // The prize is the player's already: the reveal runs to its end.
    return isVisible();
}
