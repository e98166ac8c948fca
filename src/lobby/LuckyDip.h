#pragma once
// The lucky dip: four boxes, one of which the player picks. The server drew the prize already
// (2042); the chosen box shows it and the others show decoys of the decoy table. Three
// seconds later popup 9 tells the prize and the popup closes.
#include <functional>
#include <random>
#include <string>

#include "app/popup/PopupLayer.h"
#include "rules/Economy.h"

namespace mp {
class Label;
class MenuItemSprite;
class Sprite;
}  // namespace mp

// A prize's icon and text: hearts "하트 %d개", gold "황금 %d개", money "게임머니 %s냥" of the
// amount in units of 10 000 written in one group.
const char* LuckyDipIcon(int32_t kind);
std::string LuckyDipText(int32_t kind, int32_t amount);

class CPopupLuckyDip : public CPopupLayer {
public:
    static constexpr int BOXES = 4;
    static constexpr float REVEAL_SECONDS = 3.0f;
    using CloseCallback = std::function<void()>;
    static mp::RefPtr<CPopupLuckyDip> create(CloseCallback onClose);
    explicit CPopupLuckyDip(CloseCallback onClose);
    bool init() override;
    using CPopupLayer::openPopup;
    void openPopup(const _tagRetOpenGiftBox* prize);
    void CallBackOpenBox(int box);
    void CallBackClose();
    bool onBackButton() override;

    // What box `box` shows once revealed ("" before).
    std::string boxText(int box) const;
    bool revealed() const { return m_bRevealed; }

private:
    CloseCallback m_fnClose;
    int32_t m_nKind = 0;
    int32_t m_nAmount = 0;
    bool m_bRevealed = false;
    std::mt19937 m_random{std::random_device{}()};
    mp::Sprite* m_pBackgrounds[BOXES] = {};
    mp::MenuItemSprite* m_pButtons[BOXES] = {};
    mp::Node* m_pIcons[BOXES] = {};
    mp::Label* m_pLabels[BOXES] = {};
    mp::Sprite* m_pSelection = nullptr;
    mp::Sprite* m_pHint = nullptr;
};
