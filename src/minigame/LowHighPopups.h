#pragma once
// The four questions the high-low game asks through modal popups: stop and collect
// (CPopupLowHighStop), buy a retry after a wrong guess (CPopupLowHighDefeat), the loss after
// five or more wins (CPopupLowHighDefeatAfterFifthWin) and the eight wins
// (CPopupLowHighWinEightTimes). Each is created once by the game layer, kept hidden, filled
// with amounts just before it is shown, and reports the button pressed, after its closing
// animation, through the callbacks given at creation. "획득 가능" is always the pot the next
// right guess would bring.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Layer.h"

namespace mp {
class Label;
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace mp

class CLowHighPopup;
using LowHighPopupCallback = std::function<void(CLowHighPopup*)>;

// What the four share: the dimming layer, the background (tag 100000) holding everything, the
// button menu, the sheet, the amounts and the opening and closing animations.
class CLowHighPopup : public mp::Layer {
public:
    static constexpr int TAG_BACKGROUND = 100000;
    static constexpr float ANIMATION_SECONDS = 0.15f;

    // Visible and touchable, "lhpopup.ogg", the background grows from 0.25 to 1.
    void Show();
    // The closing animation without a callback.
    void Hide();
    mp::Sprite* background() const { return m_pBackground; }
    long long baseMoney() const { return m_llBaseMoney; }
    // While shown the popup takes every touch its buttons do not: nothing below reacts.
    bool onTouchBegan(const mp::Touch& touch) override;

protected:
    bool initPopup(const char* backgroundFrame);
    // A button on the background; pressing it closes the popup and then calls `callback`.
    mp::MenuItemSprite* addButton(const char* off, const char* on, float x, float y, LowHighPopupCallback callback);
    // The background shrinks to 0.25 in 0.15 s; then the popup hides, its touch goes off and
    // `then` runs with the popup.
    void closeThen(LowHighPopupCallback then);
    mp::Label* addLabel(float size, float width, float height, float x, float y);

    mp::Sprite* m_pBackground = nullptr;
    mp::Menu* m_pMenu = nullptr;
    long long m_llBaseMoney = 0;
    bool m_bClosing = false;
};

// A row of glyph images (digits "lhpopup%c.pvr.ccz" or "lhpopup%c_2.pvr.ccz", units and signs)
// on a holder image, each glyph after the previous one, overlapping it by 2 points.
class LowHighGlyphRow {
public:
    enum class Digits { Large, Small };
    // The digits of `value` (decimal, no sign) in the set.
    LowHighGlyphRow& digits(long long value, Digits set);
    LowHighGlyphRow& glyph(const std::string& frame);
    // Replaces the row under `holder` (a child named "glyphs"): centred on (x, y) of the
    // holder, or with its right end at x.
    void placeCentred(mp::Node* holder, float x, float y) const;
    void placeFromRight(mp::Node* holder, float right, float y) const;
    const std::vector<std::string>& frames() const { return m_frames; }

private:
    void place(mp::Node* holder, float x, float y, float anchorX) const;
    std::vector<std::string> m_frames;
};

class CPopupLowHighStop : public CLowHighPopup {
public:
    static mp::RefPtr<CPopupLowHighStop> create(LowHighPopupCallback onYes, LowHighPopupCallback onNo);
    CPopupLowHighStop(LowHighPopupCallback onYes, LowHighPopupCallback onNo);
    bool init() override;
    void SetBaseMoney(long long money);
    void SetRate(long long rate);
    void SetWinningMoney();
    void CallBackYes();
    void CallBackNo();

private:
    LowHighPopupCallback m_fnYes, m_fnNo;
    long long m_llRate = 1;
    mp::Sprite* m_pPotRow = nullptr;   // "en_1.pvr.ccz"
    mp::Sprite* m_pRateRow = nullptr;  // "ne_1.pvr.ccz"
    mp::Label* m_pLabel = nullptr;
};

class CPopupLowHighDefeat : public CLowHighPopup {
public:
    static mp::RefPtr<CPopupLowHighDefeat> create(LowHighPopupCallback onGiveUp, LowHighPopupCallback onRetry);
    CPopupLowHighDefeat(LowHighPopupCallback onGiveUp, LowHighPopupCallback onRetry);
    bool init() override;
    void SetBaseMoney(long long money);
    void SetRate(int rate);
    void SetRetryGold(int gold);
    void SetWinningMoney();
    // Without cards left in the list there is nothing to retry with: the retry button goes.
    void SetRetryAvailable(bool available);
    void CallBackGiveUp();
    void CallBackRetry();
    int retryGold() const { return m_nRetryGold; }
    mp::MenuItemSprite* retryButton() const { return m_pRetry; }

private:
    LowHighPopupCallback m_fnGiveUp, m_fnRetry;
    int m_nRate = 2;
    int m_nRetryGold = 0;
    mp::Sprite* m_pBetRow = nullptr;   // "ex_1.pvr.ccz"
    mp::Sprite* m_pRateRow = nullptr;  // "ne_1.pvr.ccz"
    mp::Sprite* m_pGoldBar = nullptr;  // "lhgoldbar.pvr.ccz"
    mp::Label* m_pLabel = nullptr;
    mp::Label* m_pButtonGold = nullptr;
    mp::Label* m_pBarGold = nullptr;
    mp::MenuItemSprite* m_pRetry = nullptr;
};

class CPopupLowHighDefeatAfterFifthWin : public CLowHighPopup {
public:
    static mp::RefPtr<CPopupLowHighDefeatAfterFifthWin> create(LowHighPopupCallback onOk);
    explicit CPopupLowHighDefeatAfterFifthWin(LowHighPopupCallback onOk);
    bool init() override;
    void SetBaseMoney(long long money);
    void SetRate(int wins);
    void SetWinningMoney();
    void CallBackOk();

private:
    LowHighPopupCallback m_fnOk;
    int m_nRate = 5;
    mp::Label* m_pLabel = nullptr;
};

class CPopupLowHighWinEightTimes : public CLowHighPopup {
public:
    static constexpr int RATE = 256;
    static mp::RefPtr<CPopupLowHighWinEightTimes> create(LowHighPopupCallback onOk);
    explicit CPopupLowHighWinEightTimes(LowHighPopupCallback onOk);
    bool init() override;
    void SetBaseMoney(long long money);
    void SetWinningMoney();
    void CallBackOk();

private:
    LowHighPopupCallback m_fnOk;
    mp::Label* m_pLabel = nullptr;
};
