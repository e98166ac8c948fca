/*
 * Builds and runs the free-charge popup. Each opening picks one of four pictures for the charges
 * left from the count in g_STR_MyInfo. A tap on the charge button locks it for a moment, checks
 * that count and the money in hand, and only then sends the user's id to the social server. The
 * reply arrives in RecvCharge, which shows a toast and writes the day's count back to
 * g_STR_MyInfo. init must have succeeded before the popup is opened or queried, because it creates
 * the nodes used there.
 */
#include "lobby/Charge.h"

#include <algorithm>
#include <cstdio>

#include "app/AppState.h"
#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"

namespace {

constexpr const char* kUnlock = "UnlockCharge";
constexpr float kToastSeconds = 3.0f;

}  // namespace

CPopupCharge::CPopupCharge(CloseCallback onClose) : m_fnClose(std::move(onClose)) {}

mp::RefPtr<CPopupCharge> CPopupCharge::create(CloseCallback onClose) {
    return mp::createNode<CPopupCharge>(std::move(onClose));
}

bool CPopupCharge::init() {
    if (!CPopupLayer::init()) return false;
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, 576, 1024);
    addChild(shade.get());
    auto board = mp::Sprite::create("charge_bg.pvr.ccz");
    board->setPosition(288, 512);
    addChild(board.get());
    // The four pictures share one spot and start hidden; showChargesLeft later reveals exactly
    // one. The raw pointers stay usable because the popup holds the sprites as children.
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "charge_num%d.pvr.ccz", i);
        auto picture = mp::Sprite::create(name);
        picture->setPosition(288, 640);
        picture->setVisible(false);
        addChild(picture.get(), 1);
        m_pChargesLeft[i] = picture.get();
    }
    auto charge = MenuItemImage_createWithSpriteFrameName(
        "btn_charge_normal_off.pvr.ccz", "btn_charge_normal_on.pvr.ccz", "btn_charge_normal_on.pvr.ccz",
        [this](mp::MenuItem* sender) { CallBackChargeNormal(sender); });
    charge->setPosition(288, 540);
    m_pCharge = charge.get();
    auto tnk = MenuItemImage_createWithSpriteFrameName("btn_charge_tnk_off.pvr.ccz", "btn_charge_tnk_on.pvr.ccz",
                                                       [this](mp::MenuItem* sender) { CallBackChargeTnk(sender); });
    tnk->setPosition(288, 450);
    auto premium =
        MenuItemImage_createWithSpriteFrameName("btn_charge_premium_off.pvr.ccz", "btn_charge_premium_on.pvr.ccz",
                                                [this](mp::MenuItem* sender) { CallBackChargePremium(sender); });
    premium->setPosition(288, 360);
    auto close = MenuItemImage_createWithSpriteFrameName("hompy_btn_close_off.pvr.ccz", "hompy_btn_close_on.pvr.ccz",
                                                         [this](mp::MenuItem*) {
                                                             // Closing is left to the owner: the popup does not
                                                             // hide itself here.
                                                             if (m_fnClose) m_fnClose();
                                                         });
    close->setPosition(500, 760);
    auto menu = mp::Menu::create({charge.get(), tnk.get(), premium.get(), close.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    return true;
}

void CPopupCharge::showChargesLeft(int used) {
    // With three charges a day, 1 used leaves 2 and shows charge_num2, while 5 used gives -2,
    // clamped to 0. The clamp keeps the result inside the four pictures, so one of them always
    // matches.
    const int left = std::clamp(kFreeChargesPerDay - used, 0, 3);
    for (int i = 0; i < 4; ++i) m_pChargesLeft[i]->setVisible(i == left);
}

int CPopupCharge::chargesLeftShown() const {
    for (int i = 0; i < 4; ++i)
        if (m_pChargesLeft[i]->isVisible()) return i;
    // Reached while no picture has been chosen, as between init and the first openPopup.
    return -1;
}

bool CPopupCharge::chargeButtonEnabled() const { return m_pCharge->isEnabled(); }

void CPopupCharge::openPopup() {
    showChargesLeft(g_STR_MyInfo.m_nFreeChargeCount);
    CPopupLayer::openPopup();
}

void CPopupCharge::CallBackChargeNormal(mp::Node*) {
    if (!m_pCharge->isEnabled()) return;
    // The lock comes before the checks, so a refused tap locks the button too. The timer lifts it
    // after LOCK_SECONDS, whether or not the server has answered.
    m_pCharge->setEnabled(false);
    scheduleOnce(
        kUnlock, [this](float) { m_pCharge->setEnabled(true); }, LOCK_SECONDS);
    if (g_STR_MyInfo.m_nFreeChargeCount >= kFreeChargesPerDay) {
        CNotify::ViewToast(TOAST_LIMIT, kToastSeconds);
        return;
    }
    // An amount of exactly kFreeChargeBelow is already refused. Only the money in hand is
    // compared, so a request that passes here can still come back with -2.
    if (g_STR_MyInfo.m_llMoney >= kFreeChargeBelow) {
        CNotify::ViewToast(TOAST_MONEY, kToastSeconds);
        return;
    }
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    SendToSocialServer(FN_CS_REQ_FREE_CHARGE, &ownId, sizeof ownId);
}

void CPopupCharge::CallBackChargeTnk(mp::Node*) {
    g_bSleepThrough = true;
    GetPlatformBridge().openTNK();
}

void CPopupCharge::CallBackChargePremium(mp::Node*) { CNotify::ViewToast("준비중 입니다.", kToastSeconds); }

void CPopupCharge::RecvCharge(const _tagRetFreeCharge* answer) {
    if (!answer) return;
    if (answer->m_nResult < 0) {
        // A refusal is never reported as a charge.
        const char* toast = answer->m_nResult == -1 ? TOAST_LIMIT : answer->m_nResult == -2 ? TOAST_MONEY : TOAST_RETRY;
        CNotify::ViewToast(toast, kToastSeconds);
        // Storing at least kFreeChargesPerDay makes the next tap stop at the local check, even if
        // the answer carries a lower m_nUsed.
        if (answer->m_nResult == -1) g_STR_MyInfo.m_nFreeChargeCount = std::max(answer->m_nUsed, kFreeChargesPerDay);
        return;
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(answer->m_llAmount));
    char money[MONEY_FORMAT_MAX];
    MoneyFormat(money, digits, 2);
    CNotify::ViewToast(std::string(money) + "냥이 충전되었습니다!", kToastSeconds);
    // The server's count replaces the local one instead of being added to it, so the record and
    // the picture agree with the server after each charge.
    g_STR_MyInfo.m_nFreeChargeCount = answer->m_nUsed;
    showChargesLeft(answer->m_nUsed);
}

bool CPopupCharge::onBackButton() {
    // A hidden popup reports the key as unhandled; a visible one claims it even without a close
    // callback.
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}
