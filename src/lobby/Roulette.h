#pragma once
// The roulette: a wheel of eight sectors, normal (a ticket a spin) or gold (6 gold a spin,
// while the gold-roulette switch is on). The server draws the prize; the wheel spins freely
// until the player presses Stop and then eases out over 10 s onto the sector whose row is the
// server's prize.
#include <functional>
#include <random>

#include "app/popup/PopupLayer.h"
#include "rules/Economy.h"

namespace mp {
class Label;
class MenuItemSprite;
class Sprite;
}  // namespace mp

// The wheel's motion, in degrees, apart from any drawing: the free spin, the stop that lands
// inside a sector, and the pointer's deflection.
class CRouletteWheel {
public:
    static constexpr float STOP_SECONDS = 10.0f;
    static constexpr float POINTER_KICK = 48.44f;

    // Starts the free spin from angle 0.
    void reset();
    // Stops onto `sector` (0..7) with `offset` 0..44 degrees into it.
    void stop(int sector, int offset);
    // One frame; true when this frame ended the stop.
    bool update(float dt);
    bool stopping() const { return m_bStopping; }
    bool finished() const { return m_bFinished; }
    float angle() const { return m_fAngle; }
    // The wheel's rotation, angle modulo 360 (0..360).
    float rotation() const;
    float pointer() const { return m_fPointer; }
    // Whether this frame's angle crossed a sector edge (the pointer's click).
    bool clicked() const { return m_bClicked; }
    // The sector under the pointer at `rotation`.
    static int SectorAt(float rotation);

private:
    bool m_bStopping = false;
    bool m_bFinished = false;
    float m_fElapsed = 0;
    float m_fStart = 0;
    float m_fDistance = 0;
    float m_fAngle = 0;
    float m_fPointer = 0;
    bool m_bClicked = false;
};

class CPopupRoulette : public CPopupLayer {
public:
    using CloseCallback = std::function<void()>;
    using ShopCallback = std::function<void()>;
    static mp::RefPtr<CPopupRoulette> create(CloseCallback onClose, ShopCallback onShop = nullptr);
    CPopupRoulette(CloseCallback onClose, ShopCallback onShop);
    bool init() override;
    void openPopup() override;
    bool onBackButton() override;

    void CallBackType(mp::Node* sender, int kind);
    void CallBackStart(mp::Node* sender);
    void CallBackStop(mp::Node* sender);
    void CallBackReceive(mp::Node* sender);
    // 20033 with result 1, and any other.
    void RecvPrize(const _tagRetDoRoulette* prize);
    void ErrorPrize();
    // 20041: the server's ticket count.
    void setTickets(int32_t tickets);
    void spin(float dt);
    void getPrize(float);

    // The stored ticket count of the logged-in player.
    static int32_t StoredTickets();

    int kind() const { return m_nKind; }
    int prizeSector() const { return m_nSector; }
    const CRouletteWheel& wheel() const { return m_wheel; }
    bool startShown() const;
    bool stopShown() const;
    bool receiveShown() const;
    bool noTicketShown() const;
    int32_t goldShown() const { return m_nGold; }

private:
    void showWheel(int kind);
    void refreshLabels();
    void setWheelRotation(float rotation);

    CloseCallback m_fnClose;
    ShopCallback m_fnShop;
    int m_nKind = kRouletteNormal;
    int32_t m_nGold = 0;
    int m_nSector = -1;
    RoulettePrize m_tPrize{};
    CRouletteWheel m_wheel;
    std::mt19937 m_random{std::random_device{}()};

    mp::Node* m_pChoice = nullptr;
    mp::Node* m_pWheels[2] = {};
    mp::Sprite* m_pCircles[2] = {};
    mp::MenuItemSprite* m_pStarts[2] = {};
    mp::MenuItemSprite* m_pStop = nullptr;
    mp::MenuItemSprite* m_pReceive = nullptr;
    mp::Sprite* m_pPointer = nullptr;
    mp::Sprite* m_pNoTicket = nullptr;
    mp::Sprite* m_pPrize = nullptr;
    mp::Sprite* m_pSparkle = nullptr;
    mp::Label* m_pTickets = nullptr;
    mp::Label* m_pGold = nullptr;
};
