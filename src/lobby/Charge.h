#pragma once
// The free charge: a player below 100 000 냥 (bank balance included on the server) may ask for
// free money three times a server day. The popup refuses what it can see itself (the day's
// count, the money in hand) and shows the server's answer: the amount charged, or the
// refusal's own toast.
#include <functional>

#include "app/popup/PopupLayer.h"
#include "rules/Economy.h"

namespace mp {
class MenuItemSprite;
class Sprite;
}  // namespace mp

class CPopupCharge : public CPopupLayer {
public:
    static constexpr float LOCK_SECONDS = 3.0f;
    static constexpr const char* TOAST_LIMIT =
        "오늘은 더이상 무료충전을 하실 수 없습니다.\n프리미엄 충전소를 이용해주세요!";
    static constexpr const char* TOAST_MONEY = "소지금이 10만냥 미만이어야 합니다.";
    static constexpr const char* TOAST_RETRY = "다시 시도해 주세요.";
    using CloseCallback = std::function<void()>;
    static mp::RefPtr<CPopupCharge> create(CloseCallback onClose);
    explicit CPopupCharge(CloseCallback onClose);
    bool init() override;
    void openPopup() override;
    bool onBackButton() override;

    void CallBackChargeNormal(mp::Node* sender);
    void CallBackChargeTnk(mp::Node* sender);
    void CallBackChargePremium(mp::Node* sender);
    // 2027.
    void RecvCharge(const _tagRetFreeCharge* answer);

    // The picture shown: charges left 0..3.
    int chargesLeftShown() const;
    bool chargeButtonEnabled() const;

private:
    void showChargesLeft(int used);

    CloseCallback m_fnClose;
    mp::Sprite* m_pChargesLeft[4] = {};
    mp::MenuItemSprite* m_pCharge = nullptr;
};
