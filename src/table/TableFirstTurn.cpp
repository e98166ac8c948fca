// The first-turn selection of a room's first game: the board, three face-down cards, the
// local pick by touch or by the timer, both picks moved aside, turned over with their month
// written beside them, the leader marker, and three seconds later the deal.
#include <algorithm>
#include <cstdio>

#include "account/MatgoPosition.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "table/GamePlay.h"
#include "table/TableText.h"

namespace {

// Runs the choice of who starts. The board animates, its callback lays out three face-down cards,
// and the pick timer starts along with the animation. A pick from a received packet or from
// computerSunPick ends in sunPick, which stores its index and value by seat. A record of kind 2
// completes the choice and starts a chain of delayed steps: the cards turn, sunLeaderStep marks
// the leader, and onFirstTurnDone clears up and calls beginDeal. m_bSunBoardOpen ties the steps
// together, being true from the moment the cards appear until the leader is marked.
constexpr int Z_SUN_BOARD = 232;
constexpr int Z_SUN_CARD = 233;
constexpr float kPickMoveSeconds = 0.25f;
constexpr float kRetryMissingCardSeconds = 2.0f;
constexpr float kLeaderWaitSeconds = 3.0f;

}  // namespace

// CARD_NONE and the index -1 are what the later steps read as "not picked yet", so they are set
// before anything can arrive. The four frames last 0.1 s each, so the cards exist only about 0.4 s
// later and a record can come in before them.
void CGamePlay::showFirstTurnCards() {
    m_nOtherSunIndex = -1;
    m_nOtherSunValue = CARD_NONE;
    m_nSunValue = CARD_NONE;
    m_bSunBoardOpen = false;
    auto board = mp::Sprite::create("sunboard1.pvr.ccz");
    board->setPosition(0, 0);
    addChild(board.get(), Z_SUN_BOARD);
    m_pSunBoard = board.get();
    std::vector<std::string> frames = {"sunboard1.pvr.ccz", "sunboard2.pvr.ccz", "sunboard3.pvr.ccz",
                                       "sunboard.pvr.ccz"};
    board->runAction(mp::Sequence::create({mp::Animate::create(mp::Animation::createWithFrameNames(frames, 0.1f).get()),
                                           mp::CallFunc::create([this] { AniFinSunBoardCallback(); })})
                         .get());
    runTimerSequence([this] { sunTimeOut(); });
}

void CGamePlay::AniFinSunBoardCallback() {
    auto title = mp::Sprite::create("suntext.pvr.ccz");
    title->setPosition(5, 120);
    addChild(title.get(), Z_SUN_CARD);
    auto bottom = mp::Sprite::create("text_bottom.pvr.ccz");
    bottom->setPosition(11, -113.5f);
    addChild(bottom.get(), Z_SUN_CARD);
    // clearSunBoard removes what is listed here. The three cards are kept apart in m_pSunCard and
    // go in onFirstTurnDone.
    m_vSunDecor = {title.get(), bottom.get()};
    for (size_t i = 0; i < m_pSunCard.size(); ++i) {
        auto card = mp::Sprite::create(CardFrameName(FACE_DOWN_CARD));
        card->setScale(HAND_SCALE);
        card->setPosition(g_STR_SunCard[i]);
        addChild(card.get(), Z_SUN_CARD);
        m_pSunCard[i] = card.get();
    }
    m_bSunBoardOpen = true;
    CheckGoCnt();
    CheckPoint();
}

void CGamePlay::sunTimeOut() {
    stopTimerSound();
    // The timer has no say once the local value is known, a request is already out or the
    // selection state is over.
    if (m_nSunValue != CARD_NONE || m_bSunPickSent || m_eGameState != E_GAME_STATE_SELECT_FIRST) return;
    // The draw is repeated while it hits the other player's card. With no pick there the index is
    // -1 and the first draw stands; otherwise two cards remain to be hit.
    int index = static_cast<int>(m_pRandom->lrand48() % 3);
    while (index == m_nOtherSunIndex) index = static_cast<int>(m_pRandom->lrand48() % 3);
    mp::log("table: the first-turn pick timed out; card %d is picked", index);
    // Only the request goes out here. The card moves when a record for seat 0 reaches sunPick.
    m_bSunPickSent = true;
    FN_CG_REQ_SUN_SELECT_CARD_CHOICE(index);
}

void CGamePlay::FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(_TPacket* packet) {
    _tagSelectFirstTurn record;
    if (!readRecord(packet->m_pBody, packet->m_nBodySize, record)) {
        mp::log("table: first-turn record of %u bytes is too short; dropped", packet->m_nBodySize);
        return;
    }
    sunPick(record);
}

// Handles one pick, and for kind 2 also the end of the selection. Seat 0 is the local player and
// seat 1 the other; a bad index skips the move but not the kind 2 part.
void CGamePlay::sunPick(const _tagSelectFirstTurn& record) {
    if (record.kind != 1 && record.kind != 2) return;
    const int seat = seatOf(record.userId);
    const bool validIndex = record.cardIndex >= 0 && record.cardIndex < 3;
    // Keeps the value among the regular cards, because both the frame name and the month are
    // computed from it.
    const CardId value = std::clamp(record.cardValue, 0, kRegularCardCount - 1);
    if (seat == 0 && validIndex) {
        stopTimerSequence();
        m_nSunValue = value;
        m_nSunPick = record.cardIndex;
        if (mp::Sprite* card = m_pSunCard[static_cast<size_t>(record.cardIndex)])
            card->runAction(mp::MoveTo::create(kPickMoveSeconds, g_STR_SunGetCardPos[0]).get());
    } else if (seat == 1 && validIndex) {
        m_nOtherSunValue = value;
        m_nOtherSunIndex = record.cardIndex;
        mp::Sprite* card = m_pSunCard[static_cast<size_t>(record.cardIndex)];
        // Returning here also holds back the kind 2 part below, so the turning and the leader step
        // wait for the retry. The lambda captures the record by value because the reference does
        // not outlive this call.
        if (!card) {
            // The board is still animating: the record is handled again 2 s later.
            after("SunRetry", kRetryMissingCardSeconds, [this, record] { sunPick(record); });
            return;
        }
        card->runAction(mp::MoveTo::create(kPickMoveSeconds, g_STR_SunGetCardPos[1]).get());
    }
    if (record.kind != 2) return;
    m_cards.m_nTurnUserId = record.firstUserId;
    m_cards.m_nFirstUserId = record.firstUserId;
    // The delay of 0.25 s lets the move aside finish. The card then turns edge-on, changes its
    // frame while it cannot be seen, and turns back from the other side, 0.55 s in all. An index
    // of -1 or a missing value leaves the card alone.
    auto turnOver = [this](int index, CardId face, bool local) {
        if (index < 0 || index > 2) return;
        mp::Sprite* card = m_pSunCard[static_cast<size_t>(index)];
        if (!card || face == CARD_NONE) return;
        card->runAction(mp::Sequence::create({mp::DelayTime::create(0.25), mp::OrbitTurn::create(0.15, 0, -90),
                                              mp::CallFuncN::create([face](mp::Node* n) {
                                                  static_cast<mp::Sprite*>(n)->setSpriteFrame(CardFrameName(face));
                                              }),
                                              mp::OrbitTurn::create(0.15, 90, -90),
                                              mp::CallFuncN::create(
                                                  [this, face, local](mp::Node* n) { addMonthLabel(n, face, local); })})
                            .get());
    };
    turnOver(m_nOtherSunIndex, m_nOtherSunValue, false);
    turnOver(m_nSunPick, m_nSunValue, true);
    // 0.4 s is the delay plus the first half turn, 0.25 + 0.15, so the marker appears as the faces
    // do.
    after("SunLeader", 0.4f, [this] { sunLeaderStep(); });
}

// Four consecutive cards share a month: value 39 gives 39 / 4 + 1 = 10, drawn as "1" and "0"
// followed by the wall picture. For the other player two digits start at -100 and one digit at
// -60, so the wall picture stands at -20 either way. The parts are children of the card and are
// removed with it.
void CGamePlay::addMonthLabel(mp::Node* card, CardId value, bool local) {
    const int month = value / 4 + 1;
    const float y = local ? 20.0f : 85.0f;
    float x = local ? 90.0f : (month >= 10 ? -100.0f : -60.0f);
    std::vector<std::pair<std::string, float>> parts;
    char digit[32];
    if (month >= 10) {
        std::snprintf(digit, sizeof digit, "mission%d.pvr.ccz", month / 10);
        parts.emplace_back(digit, x);
        x += 40;
    }
    std::snprintf(digit, sizeof digit, "mission%d.pvr.ccz", month % 10);
    parts.emplace_back(digit, x);
    parts.emplace_back("wall.pvr.ccz", x + 40);
    for (const auto& [frame, at] : parts) {
        auto sprite = mp::Sprite::create(frame);
        sprite->setScale(1.5f);
        sprite->setPosition(at * 1.5f, y * 1.5f);
        sprite->setName("SunMonth");
        card->addChild(sprite.get(), 1);
    }
}

void CGamePlay::sunLeaderStep() {
    // The flag is false if the board was cleared during the wait or the leader is already marked.
    if (!m_bSunBoardOpen) return;
    auto marker = mp::Sprite::create("sun.pvr.ccz");
    // The higher card value leads.
    const bool localLeads = m_nOtherSunValue < m_nSunValue;
    marker->setPosition(localLeads ? mp::Vec2(139.5f, -347) : mp::Vec2(139.5f, 397));
    addChild(marker.get(), Z_SUN_BOARD);
    m_vSunDecor.push_back(marker.get());
    if (localLeads) {
        PlayEffectSound(28);
        PlayAnnounceSound(17);
    } else {
        PlayEffectSound(29);
        PlayAnnounceSound(16);
    }
    // Leaving the selection state also makes a late sunTimeOut return without picking.
    setGameState(E_GAME_STATE_SETTING);
    m_bClickLock = true;
    m_bSunBoardOpen = false;
    after("FirstTurnDone", kLeaderWaitSeconds, [this] { onFirstTurnDone(0); });
}

void CGamePlay::onFirstTurnDone(float) {
    for (auto& card : m_pSunCard) {
        if (card) card->removeFromParent();
        card = nullptr;
    }
    clearSunBoard();
    beginDeal();
}

// Can be called repeatedly, since the list and the board pointer are emptied after the removal.
void CGamePlay::clearSunBoard() {
    for (mp::Sprite* sprite : m_vSunDecor) sprite->removeFromParent();
    m_vSunDecor.clear();
    if (m_pSunBoard) m_pSunBoard->removeFromParent();
    m_pSunBoard = nullptr;
    m_bSunBoardOpen = false;
}

void CGamePlay::computerSunPick() {
    // The other player left during the selection: the computer picks at once when the local
    // pick is known; otherwise the engine makes both picks when the local player picks.
    if (m_nSunValue == CARD_NONE || m_nSunPick < 0) return;
    _tagSelectFirstTurn record{};
    record.kind = 2;
    record.userId = COMPUTER_USER_ID;
    // Adds 1 or 2 modulo 3, so the result is never the local pick: from 2 it gives 0 or 1.
    record.cardIndex = (m_nSunPick + 1 + static_cast<int>(m_pRandom->lrand48() % 2)) % 3;
    // An equal value is drawn again, so one side is strictly higher and firstUserId agrees with
    // the comparison in sunLeaderStep.
    CardId value = static_cast<CardId>(m_pRandom->lrand48() % kRegularCardCount);
    while (value == m_nSunValue) value = static_cast<CardId>(m_pRandom->lrand48() % kRegularCardCount);
    record.cardValue = value;
    record.firstUserId = value < m_nSunValue ? localId() : COMPUTER_USER_ID;
    sunPick(record);
}
