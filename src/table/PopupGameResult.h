#pragma once
// The result popup of a game, in its plain form: win or loss, the points P, the multiplier M
// and the amount the game moves (P x M x stake, limited to what the two players hold), with
// "계속" (continue) and "나가기" (out). It is built hidden with the table and shown after a
// stop.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Layer.h"

namespace mp {
class Label;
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
        int64_t amount = 0;  // signed: what the local player wins (+) or loses (-)
        std::string breakdown;
    };

    CPopupGameResult(std::function<void()> onContinue, std::function<void()> onExit);
    bool init() override;

    void setUserData(const Shown& shown);
    void openPopup();
    void closePopup();
    bool isOpen() const { return isVisible(); }
    const Shown& shown() const { return m_tShown; }

    // The amount as the popup writes it ("+1만 2000냥").
    static std::string amountText(int64_t amount);

private:
    std::function<void()> m_fnContinue;
    std::function<void()> m_fnExit;
    Shown m_tShown;
    mp::Sprite* m_pTitle = nullptr;
    mp::Label* m_pAmount = nullptr;
    mp::Label* m_pFormula = nullptr;
    mp::Label* m_pBreakdown = nullptr;
};
