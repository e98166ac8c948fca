#pragma once
// The bank: a popup over the player's own home page with a deposit page and a withdrawal page.
// The player composes an amount with three step buttons; the deposit page keeps it within the
// deposit limit and shows its gold fee (the server's own functions, src/rules/Economy); the
// server moves the money. A confirmed request waits 5 s for its answer: an answer other than
// 1, or none, ends the wait (result 3 asks to buy gold, anything else "다시 시도해 주세요.").
#include <cstdint>
#include <functional>

#include "app/popup/PopupLayer.h"
#include "app/popup/TabView.h"
#include "rules/Economy.h"

struct _TPacket;
namespace mp {
class Label;
class MenuItemSprite;
}  // namespace mp

// What one press of a step button leaves composed.
struct DepositStep {
    int64_t amount = 0;
    bool limitHit = false;  // the limit cut the amount: the toast and the red label
    int32_t fee = 0;
};
DepositStep ComposeDeposit(int64_t amount, unsigned step, int64_t money, int64_t balance, bool premium);
struct WithdrawalStep {
    int64_t amount = 0;
    bool maximumHit = false;
};
WithdrawalStep ComposeWithdrawal(int64_t amount, unsigned step, int64_t balance);

// The part both pages share: the amount label, the three step buttons, the confirm button, the
// fee label, the help text and the wait for the server's answer.
class CBankPage : public CTabLayer {
public:
    static constexpr float ANSWER_TIMEOUT = 5.0f;
    static constexpr const char* TOAST_RETRY = "다시 시도해 주세요.";
    using DoneCallback = std::function<void()>;
    using GoldCallback = std::function<void()>;

    void setDeposit(long long balance) { m_llBalance = balance; }
    long long amount() const { return m_llAmount; }
    bool waiting() const { return m_bWaiting; }
    virtual void Reset();
    void SelectCallback() override { Reset(); }
    // The server's answer (2024 or 2025): 1 resets the page and runs the done callback; 3 asks
    // to buy gold; anything else shows the retry toast.
    void RecvAnswer(int32_t result);
    void setCallbacks(DoneCallback done, GoldCallback buyGold);

protected:
    bool buildPage(const char* confirmOff, const char* confirmOn, const char* help);
    void showAmount(bool red);
    void sendRequest(int32_t msgId);
    virtual void confirm() = 0;
    virtual void step(unsigned index) = 0;

    long long m_llAmount = 0;
    long long m_llBalance = 0;
    bool m_bWaiting = false;
    DoneCallback m_fnDone;
    GoldCallback m_fnBuyGold;
    mp::Label* m_pAmount = nullptr;
    mp::Label* m_pFee = nullptr;
    mp::MenuItemSprite* m_pConfirm = nullptr;
};

class CDeposit : public CBankPage {
public:
    static constexpr const char* HELP =
        "입금수수료는 소지금의 10%당 황금 1개가 소비되며,\n3억냥 입금 시 1억냥 버튼을 3번 누르시면 됩니다.";
    static mp::RefPtr<CDeposit> create();
    bool init() override;
    void Reset() override;
    void IncreseAmount(mp::Node* sender, unsigned step);
    void DepositCallBack(mp::Node* sender);
    void RecvDeposit(int32_t result) { RecvAnswer(result); }
    int32_t fee() const { return m_nGoldFee; }

private:
    void confirm() override { DepositCallBack(nullptr); }
    void step(unsigned index) override { IncreseAmount(nullptr, index); }
    int32_t m_nGoldFee = 1;
    mp::Label* m_pLimit = nullptr;
};

class CWithdrawal : public CBankPage {
public:
    static constexpr const char* HELP =
        "출금수수료는 회당 황금1개가 소비되며,\n3억냥 출금 시 1억냥 버튼을 3번 누르시면 됩니다.";
    static mp::RefPtr<CWithdrawal> create();
    bool init() override;
    void Reset() override;
    void IncreseAmount(mp::Node* sender, unsigned step);
    void WithdrawalCallBack(mp::Node* sender);
    void RecvWithdrawal(int32_t result) { RecvAnswer(result); }

private:
    void confirm() override { WithdrawalCallBack(nullptr); }
    void step(unsigned index) override { IncreseAmount(nullptr, index); }
};

class CPopupBank : public CPopupLayer {
public:
    using CloseCallback = std::function<void()>;
    // The owner's way to the gold shop (request popup 2's yes-button): it closes the home page
    // and opens the shop.
    using ShopCallback = std::function<void()>;
    static mp::RefPtr<CPopupBank> create(CloseCallback onClose, ShopCallback onShop);
    CPopupBank(CloseCallback onClose, ShopCallback onShop);
    bool init() override;
    using CPopupLayer::openPopup;
    // 2023: selects the deposit page, resets both pages, gives them the balance, fills the
    // five lines and shows the popup.
    void openPopup(const _tagRetCheckBalance* state);
    // 2024 and 2025.
    void onRecvPacket(_TPacket* packet);
    // The money and gold lines again (fresh user data arrived).
    void refreshLines();
    bool onBackButton() override;

    void Deposit(long long amount, int fee);
    void Withdrawal(long long amount);

    CDeposit* depositPage() const { return m_pDeposit; }
    CWithdrawal* withdrawalPage() const { return m_pWithdrawal; }
    CTabView* tabs() const { return m_pTabs; }
    const _tagRetCheckBalance& state() const { return m_tState; }

private:
    void done(const char* toast);

    CloseCallback m_fnClose;
    ShopCallback m_fnShop;
    _tagRetCheckBalance m_tState{};
    CTabView* m_pTabs = nullptr;
    CDeposit* m_pDeposit = nullptr;
    CWithdrawal* m_pWithdrawal = nullptr;
    mp::Label* m_pLines[5] = {};
};
