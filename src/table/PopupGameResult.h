#pragma once
// The result popup of a game: the win, loss or all-in animation, the own photo, rank, level
// and experience bar, the amount the game moves in the result digits (counted up over one
// second by the fee and the bonuses, then popping), the formula and breakdown lines, the
// dealer's share and the win bonuses taking turns on one panel, the new money, the button set
// (push, continue, out) and, from the second game in a row, the roulette gauge under the
// board. Left alone it leaves the room 11.7 s after it opened (the countdown picture shows
// from 5 s and shakes from 7.7 s). It is built hidden with the table and shown after a stop.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Layer.h"
#include "rules/GameResult.h"

namespace mp {
class Label;
class MenuItemSprite;
class ProgressTimer;
class Sprite;
}  // namespace mp
class CResultRoulettePanel;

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
        int32_t dealRate = 0;          // the dealer's percent, shown on a win
        // The own side: experience this game gives (doubled by its switch), the level and the
        // bar's fill after it, the rank of the seat's money, the nickname and the photo's id.
        int32_t expGain = 0;
        int level = 1;
        float expFill = 0;
        int rank = 0;
        std::string nickname;
        int64_t userId = 0;
    };

    // The roulette gauge of this result: off (single mode, or the first game in a row), with
    // the notice that it starts next game outside single mode; on, one game counted.
    struct Gauge {
        bool on = false;
        bool notice = false;
        RouletteGauge before;
        RouletteStep step;
    };

    CPopupGameResult(std::function<void()> onPush, std::function<void()> onContinue, std::function<void()> onExit);
    bool init() override;
    void update(float dt) override;

    // The stored gauge, shown while no game has counted yet (at the table's start).
    void showStoredGauge(const RouletteGauge& stored);
    void setUserData(const Shown& shown);
    // Shows the popup and starts the countdown, the count-up and the gauge.
    void openPopup(const Gauge& gauge);
    void stopTimer();
    void closePopup();
    bool isOpen() const { return isVisible(); }
    const Shown& shown() const { return m_tShown; }
    // The number the result shows now, and its text in the result digits.
    int64_t shownAmount() const { return m_llShownAmount; }
    const std::string& amountLabelText() const;
    mp::Sprite* animationSprite() const { return m_pAnimation; }
    mp::Sprite* timerSprite() const { return m_pTimer; }
    mp::Label* amountLabel() const { return m_pAmount; }
    CResultRoulettePanel* roulettePanel() const { return m_pRoulette; }
    mp::Node* dealerPanel() const { return m_pDealerPanel; }
    mp::Node* bonusPanel() const { return m_pBonusPanel; }

    // The amount as the table writes it ("+1만 2000냥").
    static std::string amountText(int64_t amount);
    // The same in the result digits, whose letters A..E draw the units 경, 조, 억, 만, 냥.
    static std::string resultNumberText(int64_t amount);
    // "3점 x 4배 x 1000냥".
    static std::string formulaText(uint32_t points, uint32_t multiplier, int64_t stake);

private:
    void buildProfile(mp::Node* board);
    void buildPanels(mp::Node* board);
    void showProfile(const Shown& shown);
    void startPanelTurns();
    void startAnimation();
    void CountIncome(float dt);
    void popNumber();

    std::function<void()> m_fnPush;
    std::function<void()> m_fnContinue;
    std::function<void()> m_fnExit;
    Shown m_tShown;
    float m_fCountTime = 0;
    bool m_bCounting = false;
    float m_fCountDelay = 0;
    int64_t m_llShownAmount = 0;
    mp::Node* m_pBoard = nullptr;
    mp::Sprite* m_pAnimation = nullptr;
    mp::Label* m_pAmount = nullptr;
    mp::Label* m_pFormula = nullptr;
    mp::Label* m_pBreakdown = nullptr;
    mp::Label* m_pNewMoney = nullptr;
    mp::Sprite* m_pPhoto = nullptr;
    mp::Sprite* m_pRankIcon = nullptr;
    mp::Sprite* m_pRankText = nullptr;
    mp::Label* m_pNickname = nullptr;
    mp::Label* m_pLevel = nullptr;
    mp::Label* m_pPercent = nullptr;
    mp::ProgressTimer* m_pExpBar = nullptr;
    mp::Label* m_pExpGain = nullptr;
    mp::Node* m_pDealerPanel = nullptr;
    mp::Label* m_pDealerRate = nullptr;
    mp::Label* m_pDealerFee = nullptr;
    mp::Node* m_pBonusPanel = nullptr;
    mp::Label* m_pBonus = nullptr;
    mp::Node* m_pPanelTurns = nullptr;  // runs the panels' turns
    mp::Sprite* m_pTimer = nullptr;
    CResultRoulettePanel* m_pRoulette = nullptr;
    mp::Label* m_pNotice = nullptr;
    mp::MenuItemSprite* m_pPushButton = nullptr;
    mp::MenuItemSprite* m_pContinueButton = nullptr;
    mp::MenuItemSprite* m_pExitButton = nullptr;
};
