#include "table/PopupGameResult.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "table/TableText.h"

namespace {

constexpr float kTimerShowSeconds = 5.0f;
constexpr float kCountStartSeconds = 1.5f;

}  // namespace

CPopupGameResult::CPopupGameResult(std::function<void()> onPush, std::function<void()> onContinue,
                                   std::function<void()> onExit)
    : m_fnPush(std::move(onPush)), m_fnContinue(std::move(onContinue)), m_fnExit(std::move(onExit)) {}

std::string CPopupGameResult::formulaText(uint32_t points, uint32_t multiplier, int64_t stake) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRId64, stake);
    char money[MONEY_FORMAT_MAX];
    MoneyFormat(money, digits, 2);
    std::string stakeText = money;
    const std::string cut = " 0000";
    if (stakeText.size() > cut.size() && stakeText.compare(stakeText.size() - cut.size(), cut.size(), cut) == 0)
        stakeText.resize(stakeText.size() - cut.size());
    char text[128];
    std::snprintf(text, sizeof text, "%u점 x %u배 x %s냥", points, multiplier, stakeText.c_str());
    return text;
}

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
    auto newMoney = mp::Label::createWithTTF("", kTableFontBold, 18);
    newMoney->setPosition(size.width / 2, 120);
    board->addChild(newMoney.get());
    m_pNewMoney = newMoney.get();
    auto timer = mp::Sprite::create("Popup_Timer00.pvr.ccz");
    timer->setPosition(size.width - 40, size.height - 40);
    timer->setVisible(false);
    board->addChild(timer.get(), 3);
    m_pTimer = timer.get();
    auto push =
        MenuItemImage_createWithSpriteFrameName("Result_Push2.pvr.ccz", "Result_Push2.pvr.ccz", [this](mp::MenuItem*) {
            if (m_fnPush) m_fnPush();
        });
    push->setPosition(size.width / 2, 120 + 50);
    m_pPushButton = push.get();
    auto again = MenuItemImage_createWithSpriteFrameName("Result_Btn_Continue_Off.pvr.ccz",
                                                         "Result_Btn_Continue_On.pvr.ccz", [this](mp::MenuItem*) {
                                                             if (m_fnContinue) m_fnContinue();
                                                         });
    again->setPosition(size.width / 2 - 100, 60);
    m_pContinueButton = again.get();
    auto out = MenuItemImage_createWithSpriteFrameName("Result_Btn_Exit_Off.pvr.ccz", "Result_Btn_Exit_On.pvr.ccz",
                                                       [this](mp::MenuItem*) {
                                                           if (m_fnExit) m_fnExit();
                                                       });
    out->setPosition(size.width / 2 + 100, 60);
    m_pExitButton = out.get();
    auto menu = mp::Menu::create({push.get(), again.get(), out.get()});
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
    m_llShownAmount = shown.amount;
    m_pAmount->setString(amountText(shown.amount));
    m_pFormula->setString(formulaText(shown.points, shown.multiplier, shown.stake));
    m_pBreakdown->setString(shown.breakdown);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRId64, shown.figures.newMoney);
    char money[MONEY_FORMAT_MAX];
    MoneyFormat(money, digits, 2);
    m_pNewMoney->setString(std::string(money) + "냥");
    m_pPushButton->setVisible(shown.buttons == ResultButtons::PushContinueOut && shown.pushButtonMulti != 0);
    if (m_pPushButton->isVisible()) {
        char frame[40];
        std::snprintf(frame, sizeof frame, "Result_Push%u.pvr.ccz", shown.pushButtonMulti);
        m_pPushButton->setNormalImage(mp::Sprite::create(frame).get());
        m_pPushButton->setSelectedImage(mp::Sprite::create(frame).get());
    }
    m_pContinueButton->setVisible(shown.buttons != ResultButtons::Out);
    m_pExitButton->setVisible(true);
}

void CPopupGameResult::openPopup() {
    setVisible(true);
    m_fCountTime = 0;
    m_fCountDelay = 0;
    m_bCounting = m_tShown.win;
    scheduleUpdate();
    // The countdown: the picture from 5 s, frames 0..6 at 0.1 s and 7..12 at 1 s, then out.
    m_pTimer->stopAllActions();
    m_pTimer->setVisible(false);
    m_pTimer->runAction(
        mp::Sequence::create({mp::DelayTime::create(kTimerShowSeconds), mp::Show::create(),
                              MakeFrameAnimation("Popup_Timer%02d.pvr.ccz", 0, 6, 0.1f),
                              MakeFrameAnimation("Popup_Timer%02d.pvr.ccz", 7, 12, 1.0f), mp::CallFunc::create([this] {
                                  if (m_fnExit) m_fnExit();
                              })})
            .get());
}

void CPopupGameResult::stopTimer() {
    m_pTimer->stopAllActions();
    m_pTimer->setVisible(false);
}

void CPopupGameResult::closePopup() {
    stopTimer();
    m_bCounting = false;
    unscheduleUpdate();
    setVisible(false);
}

void CPopupGameResult::update(float dt) {
    if (m_bCounting) CountIncome(dt);
}

void CPopupGameResult::CountIncome(float dt) {
    // The count-up starts 1.5 s after opening and moves the number over one second from the
    // amount to the amount less the fee plus the bonuses.
    if (m_fCountDelay < kCountStartSeconds) {
        m_fCountDelay += dt;
        return;
    }
    m_fCountTime = std::min(1.0f, m_fCountTime + dt);
    m_llShownAmount = m_tShown.figures.countedAmount(m_fCountTime);
    m_pAmount->setString(amountText(m_llShownAmount));
    if (m_fCountTime >= 1.0f) m_bCounting = false;
}
