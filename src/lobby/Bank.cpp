/*
 * Lets the player compose an amount on a deposit or withdrawal page, sends it to the social server
 * and reports the outcome. A step button leads through step() and IncreseAmount to a Compose
 * function, whose result becomes the page's amount; the confirm button checks it and calls
 * sendRequest. From then on the page ignores input until RecvAnswer or the timeout resets it. On
 * success the popup asks the server for new user data and a new balance, and does not work them
 * out itself. The player's money, gold and premium state are read from g_STR_MyInfo at the moment
 * they are needed.
 */
#include "lobby/Bank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/Options.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "net/PacketReader.h"

namespace {

constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";
constexpr const char* kTimeOut = "BankAnswerTimeOut";
constexpr mp::Color3B kDarkGrey{16, 16, 16};
constexpr mp::Color3B kRed{255, 0, 0};
constexpr float kToastSeconds = 3.0f;

std::string MoneyText(long long value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", value);
    char text[MONEY_FORMAT_MAX];
    MoneyFormat(text, digits, 2);
    return std::string(text) + "냥";
}

mp::Label* AddLabel(mp::Node* parent, const std::string& text, float x, float y, float anchorX, int size = 18) {
    auto label = mp::Label::createWithTTF(text, kFontBold, static_cast<float>(size));
    label->setColor(kDarkGrey);
    label->setAnchorPoint(mp::Vec2(anchorX, 0.5f));
    label->setPosition(x, y);
    parent->addChild(label.get(), 2);
    return label.get();
}

void PlayPopupSound() {
    if (g_STR_Option.m_nSound) mp::Audio::instance().playEffect("Effect/Effect_Popup.ogg");
}

}  // namespace

// The order of the cuts matters: first to the money held, then to the limit, then down to a
// multiple of kBankDepositUnit, and the fee last because it depends on the final amount. A step of
// 3 or more adds nothing and just applies the limits again.
DepositStep ComposeDeposit(int64_t amount, unsigned step, int64_t money, int64_t balance, bool premium) {
    DepositStep result;
    result.amount = amount + (step < 3 ? kBankStepAmounts[step] : 0);
    if (result.amount > money) result.amount = std::max<int64_t>(money, 0);
    const int64_t limit = BankDepositLimit(money, balance, premium);
    // The limit applies to the balance after the deposit. With balance 400 and a limit of 1000, an
    // amount of 700 would make 1100, so it is cut to 600. Reaching the limit exactly also sets
    // limitHit, and a balance already above it leaves 0.
    if (result.amount + balance >= limit) {
        result.amount = std::max<int64_t>(0, limit - balance);
        result.limitHit = true;
    }
    result.amount -= result.amount % kBankDepositUnit;
    result.fee = BankDepositFee(result.amount, money);
    return result;
}

// The whole balance may be taken, so nothing is rounded here. With balance 500 an amount of 600
// becomes 500; exactly 500 is kept, but sets maximumHit as well.
WithdrawalStep ComposeWithdrawal(int64_t amount, unsigned step, int64_t balance) {
    WithdrawalStep result;
    result.amount = amount + (step < 3 ? kBankStepAmounts[step] : 0);
    if (result.amount >= balance) {
        result.amount = std::max<int64_t>(balance, 0);
        result.maximumHit = true;
    }
    return result;
}

// --- the shared page ------------------------------------------------------------------------

void CBankPage::setCallbacks(DoneCallback done, GoldCallback buyGold) {
    m_fnDone = std::move(done);
    m_fnBuyGold = std::move(buyGold);
}

// Has to succeed before Reset or showAmount is called, since both use the labels and the confirm
// button made here without testing them. The buttons go through the virtual step() and confirm(),
// which lets both pages share this layout.
bool CBankPage::buildPage(const char* confirmOff, const char* confirmOn, const char* help) {
    if (!CTabLayer::init()) return false;
    m_pAmount = AddLabel(this, "", 400, 500, 1.0f, 22);
    std::vector<mp::MenuItem*> items;
    // The items list has raw pointers only; these references keep the buttons alive beyond their
    // turn of the loop until the menu has them.
    std::vector<mp::RefPtr<mp::MenuItemSprite>> held;
    for (unsigned i = 0; i < 3; ++i) {
        char off[40];
        char on[40];
        std::snprintf(off, sizeof off, "btn_money%02u_off.pvr.ccz", i + 1);
        std::snprintf(on, sizeof on, "btn_money%02u_on.pvr.ccz", i + 1);
        auto button = MenuItemImage_createWithSpriteFrameName(off, on, [this, i](mp::MenuItem*) {
            PlayPopupSound();
            step(i);
        });
        // Centres at x 168, 288 and 408, so the middle button is in line with the confirm button
        // below.
        button->setPosition(168 + 120 * static_cast<float>(i), 440);
        items.push_back(button.get());
        held.push_back(button);
    }
    auto confirmButton = MenuItemImage_createWithSpriteFrameName(confirmOff, confirmOn, confirmOff,
                                                                 [this](mp::MenuItem*) { confirm(); });
    confirmButton->setPosition(288, 370);
    m_pConfirm = confirmButton.get();
    items.push_back(confirmButton.get());
    auto menu = mp::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    AddLabel(this, "수수료(황금)", 170, 320, 0.0f);
    m_pFee = AddLabel(this, "1", 400, 320, 1.0f);
    auto helpText = mp::Label::createWithTTF(help, kFontBold, 14);
    helpText->setColor(kDarkGrey);
    helpText->setPosition(288, 270);
    addChild(helpText.get(), 2);
    return true;
}

// Ends a wait as well as clearing the amount, and also runs when the page's tab is selected.
// m_llBalance is kept, because it comes from the popup through setDeposit and not from the
// player's input.
void CBankPage::Reset() {
    // Without this, the timer of an answered request could still fire and wipe the amount composed
    // after it.
    unschedule(kTimeOut);
    m_llAmount = 0;
    m_bWaiting = false;
    m_pAmount->setString("");
    m_pAmount->setColor(kDarkGrey);
    m_pConfirm->setEnabled(true);
}

void CBankPage::showAmount(bool red) {
    m_pAmount->setString(MoneyText(m_llAmount));
    m_pAmount->setColor(red ? kRed : kDarkGrey);
}

// Sends m_llAmount as it stands, so the caller must have checked it. The disabled button and
// m_bWaiting hold off a second request, and the flag also blocks the step buttons, so the amount
// shown stays the amount sent.
void CBankPage::sendRequest(int32_t msgId) {
    m_pConfirm->setEnabled(false);
    m_bWaiting = true;
    CNotify::setLoading(true);
    const struct {
        int64_t ownId;
        int64_t amount;
    } request{g_STR_MyInfo.m_llUserID, m_llAmount};
    // The body is 16 bytes in the machine's byte order: the player's id at 0, the amount at 8.
    uint8_t body[16];
    std::memcpy(body, &request.ownId, 8);
    std::memcpy(body + 8, &request.amount, 8);
    SendToSocialServer(msgId, body, sizeof body);
    // One shot under a fixed key, which is how Reset can cancel it. When it fires, it ends the
    // wait on this side only; nothing is sent to the server.
    scheduleOnce(
        kTimeOut,
        [this](float) {
            CNotify::setLoading(false);
            Reset();
            CNotify::ViewToast(TOAST_RETRY, kToastSeconds);
        },
        ANSWER_TIMEOUT);
}

void CBankPage::RecvAnswer(int32_t result) {
    CNotify::setLoading(false);
    // Before the callbacks, so that they find the page idle, with amount 0 and the confirm button
    // enabled. The call is virtual and restores the page's own labels too.
    Reset();
    if (result == 1) {
        if (m_fnDone) m_fnDone();
    } else if (result == 3) {
        if (m_fnBuyGold) m_fnBuyGold();
    } else {
        CNotify::ViewToast(TOAST_RETRY, kToastSeconds);
    }
}

// --- deposit --------------------------------------------------------------------------------

mp::RefPtr<CDeposit> CDeposit::create() { return mp::createNode<CDeposit>(); }

// buildPage comes first because it initialises the layer that the limit label is added to.
bool CDeposit::init() {
    if (!buildPage("btn_in_off.pvr.ccz", "btn_in_on.pvr.ccz", HELP)) return false;
    m_pLimit = AddLabel(this, "", 176, 500, 0.0f, 16);
    return true;
}

void CDeposit::Reset() {
    CBankPage::Reset();
    m_nGoldFee = 1;
    m_pFee->setString("1");
    // Chosen anew at each reset, so a change of the premium state shows the next time the page is
    // selected or opened.
    m_pLimit->setString(g_STR_MyInfo.m_bPremium ? "한도:총보유액의 50%" : "한도:총보유액의 30%");
    m_pLimit->setVisible(true);
}

void CDeposit::IncreseAmount(mp::Node*, unsigned stepIndex) {
    if (m_bWaiting) return;
    // The hint is on the same line as the amount (y 500), so it makes way for the figure until the
    // next Reset.
    m_pLimit->setVisible(false);
    const bool premium = g_STR_MyInfo.m_bPremium != 0;
    const DepositStep composed = ComposeDeposit(m_llAmount, stepIndex, g_STR_MyInfo.m_llMoney, m_llBalance, premium);
    m_llAmount = composed.amount;
    m_nGoldFee = composed.fee;
    showAmount(composed.limitHit);
    if (composed.limitHit)
        CNotify::ViewToast(premium ? "총보유액의 50%까지만 보관 가능합니다." : "총보유액의 30%까지만 보관 가능합니다.",
                           kToastSeconds);
    m_pFee->setString(std::to_string(m_nGoldFee));
}

// Amount 0 covers both an untouched page and a step that the limit cut to nothing. Gold is
// compared here before anything is sent: with 1 gold and a fee of 2 the player gets the question
// about buying gold, and the composed amount stays.
void CDeposit::DepositCallBack(mp::Node*) {
    if (m_bWaiting) return;
    if (m_llAmount == 0) {
        CNotify::ViewToast("입금액을 설정해 주세요!", kToastSeconds);
        return;
    }
    if (g_STR_MyInfo.m_iUserCash < m_nGoldFee) {
        if (m_fnBuyGold) m_fnBuyGold();
        return;
    }
    sendRequest(FN_CS_REQ_BANK_DEPOSIT);
}

// --- withdrawal -----------------------------------------------------------------------------

mp::RefPtr<CWithdrawal> CWithdrawal::create() { return mp::createNode<CWithdrawal>(); }

bool CWithdrawal::init() { return buildPage("btn_out_off.pvr.ccz", "btn_out_on.pvr.ccz", HELP); }

// The fee label stays at "1" on this page, as no step changes it.
void CWithdrawal::Reset() {
    CBankPage::Reset();
    m_pFee->setString("1");
}

void CWithdrawal::IncreseAmount(mp::Node*, unsigned stepIndex) {
    if (m_bWaiting) return;
    const WithdrawalStep composed = ComposeWithdrawal(m_llAmount, stepIndex, m_llBalance);
    m_llAmount = composed.amount;
    showAmount(composed.maximumHit);
    if (composed.maximumHit) CNotify::ViewToast("출금 가능한 최대 금액입니다.", kToastSeconds);
}

// Gold is not checked here, unlike for a deposit; the server's result 3 brings up the question
// about buying gold.
void CWithdrawal::WithdrawalCallBack(mp::Node*) {
    if (m_bWaiting) return;
    if (m_llAmount == 0) {
        CNotify::ViewToast("출금액을 설정해 주세요!", kToastSeconds);
        return;
    }
    sendRequest(FN_CS_REQ_BANK_WITHDRAW);
}

// --- the popup ------------------------------------------------------------------------------

CPopupBank::CPopupBank(CloseCallback onClose, ShopCallback onShop)
    : m_fnClose(std::move(onClose)), m_fnShop(std::move(onShop)) {}

mp::RefPtr<CPopupBank> CPopupBank::create(CloseCallback onClose, ShopCallback onShop) {
    return mp::createNode<CPopupBank>(std::move(onClose), std::move(onShop));
}

bool CPopupBank::init() {
    if (!CPopupLayer::init()) return false;
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, 576, 1024);
    addChild(shade.get());
    auto board = mp::Sprite::create("bank_bg.pvr.ccz");
    board->setPosition(288, 560);
    addChild(board.get());
    const char* captions[5] = {"보유 황금", "보유 금액", "은행 잔고", "입금 가능액", "총 보유액"};
    for (int i = 0; i < 5; ++i) {
        const float y = 800 - 40 * static_cast<float>(i);
        AddLabel(this, captions[i], 150, y, 0.0f);
        // The index ties a caption to its value: refreshLines fills m_pLines in the order of the
        // captions, so the two must change together. The rows run from y 800 down to 640.
        m_pLines[i] = AddLabel(this, "", 430, y, 1.0f);
    }
    auto deposit = CDeposit::create();
    auto withdrawal = CWithdrawal::create();
    m_pDeposit = deposit.get();
    m_pWithdrawal = withdrawal.get();
    // Shared by both pages. Touch is off while the question is open so that the bank beneath it
    // doesn't react, and both answers must turn it on again. The yes answer does so before
    // m_fnShop, which may close this popup.
    auto buyGold = [this] {
        setTouchEnabled(false);
        CNotify::RequestPopup(
            2,
            [this] {
                setTouchEnabled(true);
                if (m_fnShop) m_fnShop();
            },
            [this] { setTouchEnabled(true); });
    };
    m_pDeposit->setCallbacks([this] { Deposit(0, 0); }, buyGold);
    m_pWithdrawal->setCallbacks([this] { Withdrawal(0); }, buyGold);
    // The order sets the tab numbers: 0 is the deposit page, the one openPopup selects.
    auto tabs = CTabView::create(deposit.get(), withdrawal.get());
    tabs->setButtonImages(0, "bank_tab01_off.pvr.ccz", "bank_tab01_on.pvr.ccz");
    tabs->setButtonImages(1, "bank_tab02_off.pvr.ccz", "bank_tab02_on.pvr.ccz");
    tabs->getButton(0)->setPosition(208, 600);
    tabs->getButton(1)->setPosition(368, 600);
    addChild(tabs.get(), 1);
    m_pTabs = tabs.get();
    auto close = MenuItemImage_createWithSpriteFrameName("hompy_btn_close_off.pvr.ccz", "hompy_btn_close_on.pvr.ccz",
                                                         [this](mp::MenuItem*) {
                                                             if (m_fnClose) m_fnClose();
                                                         });
    close->setPosition(500, 860);
    auto menu = mp::Menu::create({close.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 3);
    return true;
}

void CPopupBank::openPopup(const _tagRetCheckBalance* state) {
    // Without a state, balance and room count as 0.
    m_tState = state ? *state : _tagRetCheckBalance{};
    m_pTabs->SelectCallback(nullptr, 0);
    // Both pages get the balance, not just the visible one, because their Compose calls measure
    // against it as soon as the player switches tabs.
    for (CBankPage* page : {static_cast<CBankPage*>(m_pDeposit), static_cast<CBankPage*>(m_pWithdrawal)}) {
        page->Reset();
        page->setDeposit(m_tState.m_llBalance);
    }
    refreshLines();
    CPopupLayer::openPopup();
}

// Reads the user record and the last state given to openPopup. The total is computed here, money
// held plus bank balance, whereas the possible deposit is the server's figure m_llRoom.
void CPopupBank::refreshLines() {
    m_pLines[0]->setString(std::to_string(g_STR_MyInfo.m_iUserCash));
    m_pLines[1]->setString(MoneyText(g_STR_MyInfo.m_llMoney));
    m_pLines[2]->setString(MoneyText(m_tState.m_llBalance));
    m_pLines[3]->setString(MoneyText(m_tState.m_llRoom));
    m_pLines[4]->setString(MoneyText(g_STR_MyInfo.m_llMoney + m_tState.m_llBalance));
}

void CPopupBank::onRecvPacket(_TPacket* packet) {
    int32_t result = 0;
    PacketReader reader(*packet);
    // A packet too short for a result is dropped, and the page then waits on until its timeout.
    if (!reader.readInt32(result)) return;
    if (packet->m_nMsgID == FN_SC_ACK_BANK_DEPOSIT) m_pDeposit->RecvDeposit(result);
    if (packet->m_nMsgID == FN_SC_ACK_BANK_WITHDRAW) m_pWithdrawal->RecvWithdrawal(result);
}

void CPopupBank::done(const char* toast) {
    CNotify::setLoading(false);
    CNotify::ViewToast(toast, kToastSeconds);
    // Two requests, since the user data and the bank balance come separately; the second carries
    // only the player's 8-byte id.
    UserDataRefresh();
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    SendToSocialServer(FN_CS_REQ_BANK_BALANCE, &ownId, sizeof ownId);
}

void CPopupBank::Deposit(long long, int) { done("입금이 완료되었습니다."); }

void CPopupBank::Withdrawal(long long) { done("출금이 완료되었습니다."); }

bool CPopupBank::onBackButton() {
    // While hidden it leaves the back button to others; when visible it takes it even if no close
    // callback is set.
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}
