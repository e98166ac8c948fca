/*
 * Runs a prize wheel whose result is fixed by the server before the wheel stops. CRouletteWheel
 * does only the motion, while CPopupRoulette owns the nodes, the requests and the shown balances.
 * A round goes from CallBackType to CallBackStart, which sends the request, then RecvPrize, which
 * takes the price and starts the spin, CallBackStop, spin, getPrize and CallBackReceive. m_nSector
 * ties the steps together: it is -1 when no prize is pending and holds the winning sector from
 * RecvPrize until the prize is received. The ticket count lives in the settings, the gold in
 * m_nGold as a working copy of the user record.
 */
#include "lobby/Roulette.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "account/LoginState.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/Options.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/option/LocalSettings.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/Settings.h"
#include "net/MessageCatalogue.h"

namespace {

// Names of the two timers, the frame-by-frame spin and the pause before the prize, so that
// openPopup can cancel each of them.
constexpr const char* kSpin = "RouletteSpin";
constexpr const char* kShowPrize = "RoulettePrize";
constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";
// Indexed by the wheel kind and built into the picture names, so the order has to match
// kRouletteNormal and kRouletteGold.
constexpr const char* kKindNames[2] = {"normal", "gold"};
constexpr int kPrizePictureTag = 7;
constexpr mp::Vec2 kWheelCentre(288, 540);

// Folds an angle into one turn. std::fmod keeps the sign of its input, hence the correction: 725
// gives 5, and -30 gives 330.
float Mod360(float angle) {
    const float rest = std::fmod(angle, 360.0f);
    return rest < 0 ? rest + 360.0f : rest;
}

void PlaySound(const char* file) {
    if (g_STR_Option.m_nSound) mp::Audio::instance().playEffect(file);
}

// The key contains the user id, so accounts used on the same device keep separate ticket counts.
std::string TicketKey() {
    char key[64];
    std::snprintf(key, sizeof key, SETTING_ROULETTE_TICKET, static_cast<long long>(g_STR_MyInfo.m_llUserID));
    return key;
}

}  // namespace

// --- the wheel --------------------------------------------------------------------------------

void CRouletteWheel::reset() { *this = CRouletteWheel{}; }

// Plans the slowdown so that it ends in the given sector. The offset, 0 to 44, chooses the resting
// point inside the sector and can't change the sector.
void CRouletteWheel::stop(int sector, int offset) {
    m_bStopping = true;
    m_bFinished = false;
    m_fStart = rotation() + 360.0f;
    // While spinning this counts turns, while stopping it counts seconds, so it has to start again
    // from zero.
    m_fElapsed = 0;
    // Update adds m_fStart back and takes off 24.5, so the wheel rests at sector * 45 + offset -
    // 14.5 plus whole turns. Sector 3 with offset 20 rests at 140.5, and SectorAt gives (140.5 +
    // 15) / 45 = 3.4, thus 3.
    m_fDistance = static_cast<float>(sector * 45 + offset + 10 + 360) - m_fStart;
}

// Moves the wheel on by dt seconds and returns true in one call only, the one that completes the
// stop. Later calls do nothing until reset or stop.
bool CRouletteWheel::update(float dt) {
    if (m_bFinished) return false;
    // The old angle is kept to detect a crossed sector edge further down.
    const float before = m_fAngle;
    bool ended = false;
    if (!m_bStopping) {
        // Two turns per second, or 720 degrees, at a constant speed until stop is called.
        m_fElapsed += 2.0f * dt;
        m_fAngle = m_fElapsed * 360.0f;
    } else {
        // Capped, so a long last frame can't carry the wheel past its target.
        m_fElapsed = std::min(m_fElapsed + dt, STOP_SECONDS);
        const float rest = (STOP_SECONDS - m_fElapsed) / STOP_SECONDS;
        // The fourth power makes a fast start and a long, slow end: at half time 1 - 1/16, about
        // 94 percent of the way, is done. The extra 1800 degrees are five whole turns. They don't
        // alter the resting place but keep the motion forward, since m_fDistance alone lies
        // between -350 and 369.
        m_fAngle = (m_fStart - 24.5f) + (m_fDistance + 1800.0f) * (1.0f - rest * rest * rest * rest);
        ended = m_fElapsed >= STOP_SECONDS;
        m_bFinished = ended;
    }
    // The pointer falls back and is kicked at every sector edge.
    m_fPointer = std::max(0.0f, m_fPointer - dt * POINTER_KICK * 5.0f);
    // The same shift of 15 degrees as in SectorAt, so the clicks fall on the edges that decide the
    // sector.
    const float a = m_fAngle + 15.0f;
    const float within = Mod360(a) - 45.0f * std::floor(Mod360(a) / 45.0f);
    // Over the last 10 degrees of a sector the edge lifts the pointer gradually: at 40 degrees it
    // stands at half a kick, and crossing the edge gives it the full one.
    if (within >= 35.0f) m_fPointer = std::max(m_fPointer, (within - 35.0f) / 10.0f * POINTER_KICK);
    // Compares the sector numbers before and after the step. Several edges crossed in one long
    // frame still count as a single click.
    m_bClicked = std::floor((before + 15.0f) / 45.0f) != std::floor(a / 45.0f);
    if (m_bClicked) m_fPointer = POINTER_KICK;
    return ended;
}

float CRouletteWheel::rotation() const { return Mod360(m_fAngle); }

// Adding 15 before dividing moves the edges: sector 0 starts at 345 and runs through 0 up to 30,
// so a rotation of 350 gives 365, folded to 5, and sector 0.
int CRouletteWheel::SectorAt(float rotation) {
    // A sector spans from 15 degrees before its multiple of 45 to 30 after it (the pointer clicks
    // at its edges); a stop rests 0.5 to 44.5 degrees into it.
    return static_cast<int>(std::floor(Mod360(rotation + 15.0f) / 45.0f)) % kRouletteSectors;
}

// --- the popup --------------------------------------------------------------------------------

CPopupRoulette::CPopupRoulette(CloseCallback onClose, ShopCallback onShop)
    : m_fnClose(std::move(onClose)), m_fnShop(std::move(onShop)) {}

mp::RefPtr<CPopupRoulette> CPopupRoulette::create(CloseCallback onClose, ShopCallback onShop) {
    return mp::createNode<CPopupRoulette>(std::move(onClose), std::move(onShop));
}

// An account with nothing stored yet has 0 tickets.
int32_t CPopupRoulette::StoredTickets() { return mp::Settings::instance().getInt(TicketKey(), 0); }

bool CPopupRoulette::init() {
    if (!CPopupLayer::init()) return false;
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, 576, 1024);
    addChild(shade.get());
    std::vector<mp::MenuItem*> items;
    std::vector<mp::RefPtr<mp::MenuItemSprite>> held;
    // The menu is created only after all buttons exist, and items holds plain pointers. The
    // references in held keep the buttons alive until then, as those made in the loop would
    // otherwise be released at the end of each pass.
    auto keep = [&](const mp::RefPtr<mp::MenuItemSprite>& item, float x, float y) {
        item->setPosition(x, y);
        items.push_back(item.get());
        held.push_back(item);
    };

    // The kind choice.
    auto choice = mp::Node::create();
    addChild(choice.get(), 1);
    m_pChoice = choice.get();
    auto normal =
        MenuItemImage_createWithSpriteFrameName("roulette_btn_normal_off.pvr.ccz", "roulette_btn_normal_on.pvr.ccz",
                                                [this](mp::MenuItem* sender) { CallBackType(sender, 0); });
    auto gold = MenuItemImage_createWithSpriteFrameName("roulette_btn_gold_off.pvr.ccz", "roulette_btn_gold_on.pvr.ccz",
                                                        [this](mp::MenuItem* sender) { CallBackType(sender, 1); });
    normal->setPosition(288, 600);
    gold->setPosition(288, 440);
    auto choiceMenu = mp::Menu::create({normal.get(), gold.get()});
    choiceMenu->setPosition(0, 0);
    m_pChoice->addChild(choiceMenu.get());

    // The two wheels with their centre, title, remaining-count caption and start button.
    for (int kind = 0; kind < 2; ++kind) {
        // Parent of the circle, centre, title and caption of one kind, so a single setVisible
        // switches them together.
        auto wheel = mp::Node::create();
        wheel->setVisible(false);
        addChild(wheel.get(), 1);
        m_pWheels[kind] = wheel.get();
        char name[64];
        std::snprintf(name, sizeof name, "roulette_%s_circle.pvr.ccz", kKindNames[kind]);
        auto circle = mp::Sprite::create(name);
        circle->setPosition(kWheelCentre);
        wheel->addChild(circle.get());
        m_pCircles[kind] = circle.get();
        std::snprintf(name, sizeof name, "roulette_%s_center.pvr.ccz", kKindNames[kind]);
        auto centre = mp::Sprite::create(name);
        centre->setPosition(kWheelCentre);
        wheel->addChild(centre.get(), 1);
        std::snprintf(name, sizeof name, "roulette_%s_title.pvr.ccz", kKindNames[kind]);
        auto title = mp::Sprite::create(name);
        title->setPosition(288, 860);
        wheel->addChild(title.get(), 1);
        std::snprintf(name, sizeof name, "roulette_%s_residual.pvr.ccz", kKindNames[kind]);
        auto residual = mp::Sprite::create(name);
        residual->setPosition(200, 270);
        wheel->addChild(residual.get(), 1);
        char off[64];
        char on[64];
        std::snprintf(off, sizeof off, "roulette_%s_btn_start_off.pvr.ccz", kKindNames[kind]);
        std::snprintf(on, sizeof on, "roulette_%s_btn_start_on.pvr.ccz", kKindNames[kind]);
        auto start =
            MenuItemImage_createWithSpriteFrameName(off, on, [this](mp::MenuItem* sender) { CallBackStart(sender); });
        // The start button belongs to the common menu, not to the wheel node, so it has to be
        // shown and hidden on its own.
        start->setVisible(false);
        keep(start, 288, 180);
        m_pStarts[kind] = start.get();
    }
    auto stop = MenuItemImage_createWithSpriteFrameName("roulette_btn_stop_off.pvr.ccz", "roulette_btn_stop_on.pvr.ccz",
                                                        [this](mp::MenuItem* sender) { CallBackStop(sender); });
    stop->setVisible(false);
    // Start, stop and receive share this spot, and the handlers swap them as the round moves on.
    keep(stop, 288, 180);
    m_pStop = stop.get();
    auto receive =
        MenuItemImage_createWithSpriteFrameName("roulette_btn_recive_off.pvr.ccz", "roulette_btn_recive_on.pvr.ccz",
                                                [this](mp::MenuItem* sender) { CallBackReceive(sender); });
    receive->setVisible(false);
    keep(receive, 288, 180);
    m_pReceive = receive.get();
    auto close = MenuItemImage_createWithSpriteFrameName("hompy_btn_close_off.pvr.ccz", "hompy_btn_close_on.pvr.ccz",
                                                         [this](mp::MenuItem*) {
                                                             // Closes at any point of a round; openPopup clears
                                                             // what an unfinished one leaves behind.
                                                             if (m_fnClose) m_fnClose();
                                                         });
    keep(close, 520, 920);
    auto menu = mp::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    // Above the pointer (3) and the labels (4), below the prize picture (6) and the sparkle (7).
    addChild(menu.get(), 5);

    auto pointer = mp::Sprite::create("roulette_pointer.pvr.ccz");
    // The pointer turns around its anchor, here a fifth of its height from the bottom.
    pointer->setAnchorPoint(mp::Vec2(0.5f, 0.2f));
    pointer->setPosition(kWheelCentre.x, kWheelCentre.y + 200);
    pointer->setVisible(false);
    addChild(pointer.get(), 3);
    m_pPointer = pointer.get();
    auto noTicket = mp::Sprite::create("roulette_disable.pvr.ccz");
    noTicket->setPosition(kWheelCentre);
    noTicket->setVisible(false);
    addChild(noTicket.get(), 4);
    m_pNoTicket = noTicket.get();
    auto tickets = mp::Label::createWithTTF("", kFontBold, 22);
    tickets->setPosition(300, 270);
    tickets->setVisible(false);
    addChild(tickets.get(), 4);
    m_pTickets = tickets.get();
    auto goldLabel = mp::Label::createWithTTF("", kFontBold, 22);
    goldLabel->setPosition(420, 270);
    goldLabel->setVisible(false);
    addChild(goldLabel.get(), 4);
    m_pGold = goldLabel.get();
    return true;
}

void CPopupRoulette::openPopup() {
    // A spin left unfinished when the popup closed was credited by the server already.
    unschedule(kSpin);
    unschedule(kShowPrize);
    // Both are null unless the popup was closed with a prize on display.
    if (m_pPrize) m_pPrize->removeFromParent();
    if (m_pSparkle) m_pSparkle->removeFromParent();
    m_pPrize = nullptr;
    m_pSparkle = nullptr;
    m_nSector = -1;
    m_wheel.reset();
    setWheelRotation(0);
    // Undoes the darkening that getPrize leaves on a circle when the prize wasn't received.
    for (mp::Sprite* circle : m_pCircles) circle->setColor(mp::Color3B{255, 255, 255});
    for (mp::Node* wheel : m_pWheels) wheel->setVisible(false);
    for (mp::MenuItemSprite* start : m_pStarts) start->setVisible(false);
    m_pStop->setVisible(false);
    m_pReceive->setVisible(false);
    m_pPointer->setVisible(false);
    m_pNoTicket->setVisible(false);
    m_pTickets->setVisible(false);
    m_pGold->setVisible(false);
    m_pChoice->setVisible(true);
    m_nGold = g_STR_MyInfo.m_iUserCash;
    CPopupLayer::openPopup();
    // With the gold wheel switched off there is nothing to choose, so the normal wheel opens
    // directly. This has to follow the reset above, which hides the wheels and shows the choice.
    if (g_bGoldRouletteEnable == 0) CallBackType(nullptr, kRouletteNormal);
}

void CPopupRoulette::CallBackType(mp::Node*, int kind) {
    // The kind indexes the wheel and button arrays below, so any other value is refused.
    if (kind != kRouletteNormal && kind != kRouletteGold) return;
    m_nKind = kind;
    m_pChoice->setVisible(false);
    m_pWheels[kind]->setVisible(true);
    m_pStarts[kind]->setVisible(true);
    m_pPointer->setVisible(true);
    m_pTickets->setVisible(kind == kRouletteNormal);
    m_pGold->setVisible(kind == kRouletteGold);
    m_nGold = g_STR_MyInfo.m_iUserCash;
    refreshLabels();
}

// Rewrites both balances and decides on the no-ticket picture. That one needs the normal wheel in
// view, so a count arriving while the choice is shown doesn't put it on top.
void CPopupRoulette::refreshLabels() {
    const int32_t tickets = StoredTickets();
    m_pTickets->setString(std::to_string(tickets));
    m_pGold->setString(std::to_string(m_nGold));
    m_pNoTicket->setVisible(m_nKind == kRouletteNormal && tickets <= 0 && m_pWheels[kRouletteNormal]->isVisible());
}

// Takes a new count. It is stored first, because refreshLabels reads it back from the settings.
void CPopupRoulette::setTickets(int32_t tickets) {
    mp::Settings::instance().setInt(TicketKey(), tickets);
    refreshLabels();
}

// Checks the balance and sends the request. Nothing is deducted here; RecvPrize does that once the
// server has accepted.
void CPopupRoulette::CallBackStart(mp::Node*) {
    if (m_nKind == kRouletteGold && m_nGold <= kRouletteGoldPrice - 1) {
        // The popup takes no touches while the message is open. Both answers switch them on again,
        // or the popup would stay dead.
        setTouchEnabled(false);
        CNotify::RequestPopup(
            2,
            [this] {
                setTouchEnabled(true);
                if (m_fnClose) m_fnClose();
                if (m_fnShop) m_fnShop();
            },
            [this] { setTouchEnabled(true); });
        return;
    }
    if (m_nKind == kRouletteNormal && StoredTickets() <= 0) {
        setTouchEnabled(false);
        CNotify::openMsgPopup(27, nullptr, nullptr, nullptr, [this] { setTouchEnabled(true); });
        return;
    }
    // Hidden until the reply has been dealt with, so a second tap can't send another request.
    m_pStarts[m_nKind]->setVisible(false);
    // The message is the 8-byte user id followed directly by the 4-byte kind. Copying the fields
    // one by one avoids the padding a struct could add.
    uint8_t body[12];
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    // The message counts kinds from 1: normal 0 is sent as 1, gold 1 as 2.
    const int32_t wireKind = m_nKind + 1;
    std::memcpy(body, &ownId, 8);
    std::memcpy(body + 8, &wireKind, 4);
    SendToGameServer(FN_CG_REQ_ROULETTE, body, sizeof body);
}

// Ends a failed request: the start button returns for another try, and no price has been taken.
void CPopupRoulette::ErrorPrize() {
    m_pStarts[m_nKind]->setVisible(true);
    // The shown tickets follow the server's count.
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    SendToGameServer(FN_CG_REQ_ROULETTE_TICKET_COUNT, &ownId, sizeof ownId);
}

// Handles the server's answer. Result and sector are both checked before any state changes, so a
// refused or unknown prize leaves balances and wheel as they were.
void CPopupRoulette::RecvPrize(const _tagRetDoRoulette* prize) {
    if (!prize || prize->m_nResult != 1) {
        ErrorPrize();
        return;
    }
    // Finds the sector of this wheel that carries the prize; a negative value means there is none.
    const int sector = RouletteSectorOf(m_nKind, prize->m_nKind, prize->m_llAmount);
    if (sector < 0) {
        ErrorPrize();
        return;
    }
    m_nSector = sector;
    m_tPrize = RoulettePrize{prize->m_nKind, prize->m_llAmount};
    // The price is taken now, but a gold prize is added only in CallBackReceive, so the balance
    // doesn't give away the result during the spin.
    if (m_nKind == kRouletteNormal) {
        mp::Settings::instance().setInt(TicketKey(), StoredTickets() - 1);
    } else {
        m_nGold -= kRouletteGoldPrice;
    }
    refreshLabels();
    // Has to come after refreshLabels, which shows this picture when the last ticket has just been
    // spent.
    m_pNoTicket->setVisible(false);  // shown again once the prize is received
    m_pStarts[m_nKind]->setVisible(false);
    m_pStop->setVisible(true);
    m_wheel.reset();
    setWheelRotation(0);
    schedule(
        kSpin, [this](float dt) { spin(dt); }, 0);
    PlaySound("Effect/Effect_OK.ogg");
}

void CPopupRoulette::CallBackStop(mp::Node*) {
    // Ignores a second tap during the slowdown, and a tap with no prize to stop on.
    if (m_wheel.stopping() || m_nSector < 0) return;
    m_pStop->setVisible(false);
    // Varies the resting point within the sector, from edge to edge, while the prize stays the
    // same.
    std::uniform_int_distribution<int> offset(0, 44);
    m_wheel.stop(m_nSector, offset(m_random));
}

void CPopupRoulette::setWheelRotation(float rotation) {
    // Turns the hidden wheel as well, so callers needn't care about the kind.
    for (mp::Sprite* circle : m_pCircles) circle->setRotation(rotation);
}

// Timer step: advances the model, then copies its angles to the nodes. When the stop completes it
// cancels itself and leaves the wheel at rest for 0.75 seconds before getPrize.
void CPopupRoulette::spin(float dt) {
    const bool ended = m_wheel.update(dt);
    setWheelRotation(m_wheel.rotation());
    m_pPointer->setRotation(-m_wheel.pointer());
    if (m_wheel.clicked()) PlaySound("Effect/Effect_Roulette_Spin.ogg");
    if (!ended) return;
    unschedule(kSpin);
    scheduleOnce(
        kShowPrize, [this](float t) { getPrize(t); }, 0.75f);
}

void CPopupRoulette::getPrize(float) {
    char name[64];
    // The picture depends on kind and sector: gold with sector 3 loads
    // "roulette_gold_prize03.pvr.ccz".
    std::snprintf(name, sizeof name, "roulette_%s_prize%02d.pvr.ccz", kKindNames[m_nKind], m_nSector);
    auto picture = mp::Sprite::create(name);
    picture->setPosition(kWheelCentre);
    picture->setScale(0);
    picture->setTag(kPrizePictureTag);
    picture->runAction(mp::EaseBounceOut(mp::ScaleTo::create(1.0, 1.0f).get()));
    addChild(picture.get(), 6);
    m_pPrize = picture.get();
    auto sparkle = mp::Sprite::create("roulette_prize_ani00.pvr.ccz");
    sparkle->setPosition(kWheelCentre);
    sparkle->setVisible(false);
    // Waits one second, as long as the prize picture takes to bounce to full size, and then loops
    // its two frames.
    sparkle->runAction(
        mp::Sequence::create({mp::DelayTime::create(1.0), mp::Show::create(),
                              MakeRepeatingFrameAnimation("roulette_prize_ani%02d.pvr.ccz", 0, 1, 0.1f)}));
    addChild(sparkle.get(), 7);
    m_pSparkle = sparkle.get();
    m_pReceive->setVisible(true);
    m_pCircles[m_nKind]->runAction(mp::TintTo::create(0.5, 127, 127, 127));
    PlaySound("Effect/Effect_Roulette_Recv.ogg");
}

// Finishes the round: removes the prize, brings the start button back, brightens the circle and
// settles the balance.
void CPopupRoulette::CallBackReceive(mp::Node*) {
    if (m_pPrize) m_pPrize->removeFromParent();
    if (m_pSparkle) m_pSparkle->removeFromParent();
    m_pPrize = nullptr;
    m_pSparkle = nullptr;
    m_pReceive->setVisible(false);
    UserDataRefresh();
    m_pStarts[m_nKind]->setVisible(true);
    m_pCircles[m_nKind]->runAction(mp::TintTo::create(0.5, 255, 255, 255));
    // Applies to both wheels, as a normal spin can win gold too. It has to precede refreshLabels,
    // which also brings back the no-ticket picture after the last ticket.
    if (m_tPrize.kind == kPrizeGold) m_nGold += static_cast<int32_t>(m_tPrize.amount);
    refreshLabels();
    if (m_tPrize.kind == kPrizeDelivered) CNotify::openMsgPopup(28);
    if (m_tPrize.kind == kPrizeEmoticon) CNotify::openMsgPopup(24);
    // Marks the round as over, which lets the back button close the popup again.
    m_nSector = -1;
}

bool CPopupRoulette::startShown() const { return m_pStarts[m_nKind]->isVisible(); }
bool CPopupRoulette::stopShown() const { return m_pStop->isVisible(); }
bool CPopupRoulette::receiveShown() const { return m_pReceive->isVisible(); }
bool CPopupRoulette::noTicketShown() const { return m_pNoTicket->isVisible(); }

bool CPopupRoulette::onBackButton() {
    if (!isVisible()) return false;
    // A spin in progress finishes first: its prize is the server's already.
    if (m_nSector >= 0) return true;
    if (m_fnClose) m_fnClose();
    return true;
}
