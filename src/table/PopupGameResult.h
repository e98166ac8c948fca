#pragma once
// The result popup of a game: win or loss, the points P, the multiplier M, the amount the
// game moves (counted up over one second by the fee and the bonuses), the breakdown line and
// the button set (push, continue, out). Left alone it leaves the room 11.7 s after it opened
// (the countdown picture shows from 5 s). It is built hidden with the table and shown after a
// stop.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Layer.h"
#include "rules/GameResult.h"

namespace mp {
class Label;
class MenuItemSprite;
class Sprite;
}  // namespace mp

class CPopupGameResult : public mp::Layer {
public:
    struct Shown {
        bool win = false;
        bool allIn = false;
        int type = 0;  // 0 ordinary, 1 president win, 2 three-ppuk win
        uint32_t points = 0;
        uint32_t multiplier = 1;
        int64_t stake = 0;
        int64_t amount = 0;  // signed: what the local player wins (+) or loses (-)
        ResultFigures figures;
        std::string breakdown;
        ResultButtons buttons = ResultButtons::ContinueOut;
        uint32_t pushButtonMulti = 0;  // the push button's "x N", 0 without it
    };

    CPopupGameResult(std::function<void()> onPush, std::function<void()> onContinue, std::function<void()> onExit);
    bool init() override;
    void update(float dt) override;

    void setUserData(const Shown& shown);
    // Shows the popup and starts the countdown and the count-up.
    void openPopup();
    void stopTimer();
    void closePopup();
    bool isOpen() const { return isVisible(); }
    const Shown& shown() const { return m_tShown; }
    // The number the result shows now.
    int64_t shownAmount() const { return m_llShownAmount; }

    // The amount as the popup writes it ("+1만 2000냥").
    static std::string amountText(int64_t amount);
    // "3점 x 4배 x 1000냥".
    static std::string formulaText(uint32_t points, uint32_t multiplier, int64_t stake);

private:
    void CountIncome(float dt);
    std::function<void()> m_fnPush;
    std::function<void()> m_fnContinue;
    std::function<void()> m_fnExit;
    Shown m_tShown;
    float m_fCountTime = 0;
    bool m_bCounting = false;
    float m_fCountDelay = 0;
    int64_t m_llShownAmount = 0;
    mp::Sprite* m_pTitle = nullptr;
    mp::Label* m_pAmount = nullptr;
    mp::Label* m_pFormula = nullptr;
    mp::Label* m_pBreakdown = nullptr;
    mp::Label* m_pNewMoney = nullptr;
    mp::Sprite* m_pTimer = nullptr;
    mp::MenuItemSprite* m_pPushButton = nullptr;
    mp::MenuItemSprite* m_pContinueButton = nullptr;
    mp::MenuItemSprite* m_pExitButton = nullptr;
};
