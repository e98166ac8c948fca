#include "table/PopupGameResult.h"

#include <cinttypes>
#include <cstdio>

#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "table/TableText.h"

CPopupGameResult::CPopupGameResult(std::function<void()> onContinue, std::function<void()> onExit)
    : m_fnContinue(std::move(onContinue)), m_fnExit(std::move(onExit)) {}

std::string CPopupGameResult::amountText(int64_t amount) {
    const uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRIu64, magnitude);
    char text[MONEY_FORMAT_MAX];
    MoneyFormat(text, digits, 2);
    return std::string(amount < 0 ? "-" : "+") + text + "냥";
}

bool CPopupGameResult::init() {
    if (!mp::Layer::init()) return false;
    // A dark veil over the table; the board in the middle.
    auto veil = mp::LayerColor::create(mp::Color4B{0, 0, 0, 160}, mp::Director::kDesignSize);
    veil->setPosition(-288, -512);
    addChild(veil.get());
    auto board = mp::Sprite::create("Result_Board.pvr.ccz");
    board->setPosition(0, 40);
    addChild(board.get(), 1);
    const mp::Size size = board->getContentSize();
    auto title = mp::Sprite::create("Result_Title_Win.pvr.ccz");
    title->setPosition(size.width / 2, size.height - 60);
    board->addChild(title.get());
    m_pTitle = title.get();
    auto amount = mp::Label::createWithTTF("", kTableFontExtraBold, 36);
    amount->setPosition(size.width / 2, size.height - 170);
    amount->setColor(mp::Color3B{240, 255, 0});
    board->addChild(amount.get());
    m_pAmount = amount.get();
    auto formula = mp::Label::createWithTTF("", kTableFontBold, 22);
    formula->setPosition(size.width / 2, size.height - 240);
    board->addChild(formula.get());
    m_pFormula = formula.get();
    auto breakdown = mp::Label::createWithTTF("", kTableFontBold, 18, mp::Size(size.width - 40, 80),
                                              mp::TextHAlign::Center, mp::TextVAlign::Top);
    breakdown->setPosition(size.width / 2, size.height - 320);
    board->addChild(breakdown.get());
    m_pBreakdown = breakdown.get();
    auto again = MenuItemImage_createWithSpriteFrameName("Result_Btn_Continue_Off.pvr.ccz",
                                                         "Result_Btn_Continue_On.pvr.ccz", [this](mp::MenuItem*) {
                                                             if (m_fnContinue) m_fnContinue();
                                                         });
    again->setPosition(size.width / 2 - 100, 60);
    auto out = MenuItemImage_createWithSpriteFrameName("Result_Btn_Exit_Off.pvr.ccz", "Result_Btn_Exit_On.pvr.ccz",
                                                       [this](mp::MenuItem*) {
                                                           if (m_fnExit) m_fnExit();
                                                       });
    out->setPosition(size.width / 2 + 100, 60);
    auto menu = mp::Menu::create({again.get(), out.get()});
    menu->setPosition(0, 0);
    board->addChild(menu.get(), 2);
    // The popup takes every touch while it is open: the table under it does not play.
    setTouchEnabled(true);
    setSwallowsTouches(true);
    return true;
}

void CPopupGameResult::setUserData(const Shown& shown) {
    m_tShown = shown;
    m_pTitle->setSpriteFrame(shown.win ? "Result_Title_Win.pvr.ccz" : "Result_Title_Lose.pvr.ccz");
    m_pAmount->setString(amountText(shown.amount));
    char formula[64];
    std::snprintf(formula, sizeof formula, "%u점 x %u배", shown.points, shown.multiplier);
    m_pFormula->setString(formula);
    m_pBreakdown->setString(shown.breakdown);
}

void CPopupGameResult::openPopup() { setVisible(true); }

void CPopupGameResult::closePopup() { setVisible(false); }
