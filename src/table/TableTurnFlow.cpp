// One game on the table: the start record, the first-turn pick, the deal, and every turn from
// the play record to the change of turn. The card state changes as each record is handled
// (through the rules core's play-out functions); the animations then bring the sprites from
// one resting layout to the next: the played and flipped cards laid on the field, the capture,
// the steal.
#include <algorithm>
#include <cstdio>

#include "account/MatgoPosition.h"
#include "app/ChannelTables.h"
#include "app/HeartCounter.h"
#include "app/Notify.h"
#include "app/RoomRecords.h"
#include "app/UserRecord.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "net/PacketReader.h"
#include "rules/Scoring.h"
#include "table/GamePlay.h"
#include "table/PopupGameResult.h"
#include "table/SaturatingMoney.h"
#include "table/TableText.h"

namespace {

constexpr uint8_t kSeatPlaying = 3;
constexpr int kFlipTag = 7002;

// Fills out from the packet body and returns true. A body shorter than the record is logged and
// gives false, on which the handlers here return at once, so a short message changes nothing on
// the table.
template <class Record>
bool readBody(const _TPacket& packet, Record& out) {
    if (readRecord(packet.m_pBody, packet.m_nBodySize, out)) return true;
    mp::log("table: message %d with a body of %u bytes, shorter than its record of %u; dropped",
            static_cast<int>(packet.m_nMsgID), packet.m_nBodySize, static_cast<unsigned>(sizeof(Record)));
    return false;
}

// Counts the filled entries. A result above one makes animatePlayedCards stagger the landings and
// run BombAni before the flip.
int playedCount(const _tagRetPlayCard& r) {
    int n = 0;
    for (int32_t c : r.playedCards) n += c != CARD_NONE;
    return n;
}

// A small generator for the shuffle's scatter, apart from the engine's, so that what the
// table shows never changes the deal.
uint32_t scatter(uint32_t& state) {
    // Unsigned arithmetic wraps modulo 2^32, so the overflow here is well defined. The low eight
    // bits are dropped because in a generator of this form they repeat after short periods, and
    // callers reduce the result with %.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start

void CGamePlay::FN_GC_BROADCAST_START_GAME(_TPacket* packet) {
    _tagShuffleCard record;
    if (!readBody(*packet, record)) return;
    // Kinds 1 and 2 both start a game, and startGame tells them apart: 1 counts as a continued
    // game and is dealt at once, 2 resets that count and goes through the first-turn pick. Any
    // kind not listed is ignored without a log line.
    switch (record.startKind) {
        case 1:
        case 2: startGame(record); break;
        case 7:
        case 8: cannotStart(); break;
        default: break;
    }
}

void CGamePlay::cannotStart() {
    FN_CG_REQ_EXIT_ROOM();
    CNotify::openMsgPopup(13);
}

// Readies the table for a new game, then either deals or opens the first-turn pick. Everything the
// deal reads later (m_tDeal, the president ids, the push multiplier) is set before that fork,
// because beginDeal may run long after this call has returned.
void CGamePlay::startGame(const _tagShuffleCard& record) {
    if (isResultShown()) {
        m_pResultPopup->closePopup();
        SetFirstMode();
        setTouchEnabled(true);
    }
    if (m_bSingleMode) {
        // The engine seated the computer for this deal.
        _STR_UserInRoom& seat = g_STR_UserInRoom[1];
        // The seat is reset as a whole before it is filled, so no field of an earlier occupant
        // survives. Its status of 2 holds while setYourInfo runs; both seats are raised to
        // kSeatPlaying further down.
        seat = _STR_UserInRoom{};
        seat.userId = COMPUTER_USER_ID;
        std::snprintf(seat.nickname, sizeof seat.nickname, "%s", COMPUTER_NICKNAME);
        seat.money = m_cards.seatMoney[1];
        seat.status = 2;
        setYourInfo();
    } else if (IHeartCounter* hearts = GetHeartCounter()) {
        hearts->UseHeart(288, 512);
    } else {
        mp::log("table: no heart counter installed; no heart spent for this game");
    }
    if (record.startKind == 1) {
        ++m_nContinueCount;
    } else {
        m_nContinueCount = 0;
    }
    g_STR_UserInRoom[0].status = kSeatPlaying;
    g_STR_UserInRoom[1].status = kSeatPlaying;
    // The push flag works once: it is cleared here and the multiplier kept in m_cards stays for
    // this game. Without a push the multiplier goes back to 1, or an earlier game's value would
    // carry over.
    if (m_bPush) {
        m_bPush = false;
        const int multiplier = m_cards.m_nPushMulti;
        const mp::RefPtr<mp::Sprite> photo = pushPhoto();  // the pusher's second photo, else the first
        CNotify::openMsgPopup(3, photo.get(), &multiplier);
    } else {
        m_cards.m_nPushMulti = 1;
    }
    // Kept as a copy because the record is a local of the message handler, while beginDeal,
    // dealEnded and showFieldPresident read it from later timers.
    m_tDeal = record;
    for (int i = 0; i < 5; ++i) m_nWinBonus[i] = m_bSingleMode ? 0 : record.resultExtra[i];
    fillMission(record);
    m_nPresidentUserId[0] = record.presidentUserId[0];
    m_nPresidentUserId[1] = record.presidentUserId[1];
    m_bClickLock = true;
    // Raises the countdown's serial, so a START_GAME_TIMER still waiting finds its number out of
    // date and does not ask for another game during this one.
    stopStartTimer();
    if (!m_bSingleMode) setLeaveButtonForm(true);
    m_pWaitStartOverlay->setVisible(false);
    m_pWaitPlayerOverlay->setVisible(false);
    CheckGoCnt();
    CheckPoint();
    startBadgePoll();
    // Kind 2 stops here with no turn user set and no cards dealt. Kind 1 goes on at once, taking
    // the first player already held in m_cards.
    if (record.startKind == 2) {
        setGameState(E_GAME_STATE_SELECT_FIRST);
        showFirstTurnCards();
        return;
    }
    setGameState(E_GAME_STATE_SETTING);
    m_cards.m_nTurnUserId = m_cards.m_nFirstUserId;
    beginDeal();
}

// ---------------------------------------------------------------------------
// The deal

void CGamePlay::beginDeal() {
    PlayEffectSound(40);
    const int leader = seatOf(m_cards.m_nFirstUserId);
    // The field cards as dealt, one per position, before they are regrouped.
    std::vector<CardId> dealtField;
    // Empty entries are skipped, so the list closes up, and a card's index in it is the field
    // position it is dealt to below. It has to be collected from the record, since the played-out
    // state holds the field already grouped.
    for (const auto& group : m_tDeal.field)
        for (CardId c : group)
            if (c != CARD_NONE) dealtField.push_back(c);
    std::string error;
    // m_cards takes its state after the deal here, before a single card has moved; the timers
    // below only bring the sprites to it. An error is logged and the animation still runs, so the
    // flow cannot stall at this point.
    if (!playOutDeal(m_cards, m_tDeal, leader, &error)) mp::log("table: deal: %s", error.c_str());

    // The shuffle: 51 face-down cards scatter from the deck and gather again.
    const mp::Vec2 deck = g_STR_MatgoBackCard;
    // The seed comes from the first hand card, so the same first card gives the same scatter.
    uint32_t seed = static_cast<uint32_t>(m_cards.m_nMyHandCard[0] + 7919);
    for (int i = 0; i < kDeckCardCount; ++i) {
        auto back = mp::Sprite::create(CardFrameName(FACE_DOWN_CARD));
        back->setScale(FIELD_SCALE);
        back->setPosition(deck);
        addChild(back.get(), Z_NEW_CARD);
        // The remainder is made signed before 150 is subtracted: 20 becomes -130, where unsigned
        // arithmetic would wrap to a huge positive number. The offsets run from -150 to 149 and
        // the turn from -180 to 179 degrees.
        const float dx = static_cast<float>(static_cast<int>(scatter(seed) % 300) - 150);
        const float dy = static_cast<float>(static_cast<int>(scatter(seed) % 300) - 150);
        const float turn = static_cast<float>(static_cast<int>(scatter(seed) % 360) - 180);
        back->runAction(
            mp::Sequence::create(
                {mp::Spawn::create({mp::MoveTo::create(0.3, deck + mp::Vec2(dx, dy)), mp::RotateTo::create(0.3, turn)}),
                 mp::Spawn::create({mp::MoveTo::create(0.3, deck), mp::RotateTo::create(0.3, 0)})})
                .get());
        // The back of this list is the top of the deck. Deals and flips take sprites from the
        // back, and DealSettle trims surplus ones from the front.
        m_vDeckSprites.push_back(back.get());
    }
    // The riffle, four times once the deck is gathered: the upper half of the stack drops by a
    // card and a quarter and comes back (0.15 s each way) with a small swell, then a pause.
    for (int r = 0; r < 4; ++r) {
        // The gathering ends at 0.6 s. The rounds begin at 0.7, 1.1, 1.5 and 1.9 s and last 0.3 s
        // each, so the last is over at 2.2 s, just before the first card is dealt at 2.3 s.
        after("Riffle", 0.7f + 0.4f * static_cast<float>(r), [this] {
            PlayEffectSound(5);
            // Integer halving puts the odd card in the moving half: of 51 cards, indices 25 to 50
            // move, which is 26 cards.
            for (size_t n = m_vDeckSprites.size() / 2; n < m_vDeckSprites.size(); ++n) {
                mp::Sprite* back = m_vDeckSprites[n];
                const float drop = 1.25f * back->getContentSize().height * FIELD_SCALE;
                back->runAction(mp::Spawn::create({mp::Sequence::create({mp::MoveBy::create(0.15, mp::Vec2(0, -drop)),
                                                                         mp::MoveBy::create(0.15, mp::Vec2(0, drop))}),
                                                   mp::Sequence::create({mp::ScaleTo::create(0.15, FIELD_SCALE * 1.05f),
                                                                         mp::ScaleTo::create(0.15, FIELD_SCALE)})})
                                    .get());
            }
        });
    }

    // The deal in four waves, from the top of the deck.
    const float start = 2.3f;
    // Schedules one flight off the deck. The sprite is taken when the timer fires, not when it is
    // scheduled, so the firing times decide which back goes where. landed runs on arrival 0.25 s
    // later; if the deck is already empty, neither the flight nor landed happens.
    auto fly = [this, start](float at, mp::Vec2 to, float scale, std::function<void(mp::Sprite*)> landed) {
        after("DealCard", start + at, [this, to, scale, landed = std::move(landed)] {
            if (m_vDeckSprites.empty()) return;
            mp::Sprite* back = m_vDeckSprites.back();
            m_vDeckSprites.pop_back();
            back->runAction(
                mp::Sequence::create(
                    {mp::Spawn::create({mp::MoveTo::create(0.25, to), mp::ScaleTo::create(0.25, scale),
                                        mp::RotateBy::create(0.25, 180)}),
                     mp::CallFuncN::create([landed](mp::Node* node) { landed(static_cast<mp::Sprite*>(node)); })})
                    .get());
        });
    };
    // Builds the landing step that swaps the face-down back for the card's own sprite. It captures
    // by value because it runs after beginDeal has returned. A z of Z_HAND or more marks a hand
    // card, which is kept face down until dealEnded turns the hand over.
    auto layCard = [this](CardId card, mp::Vec2 to, float scale, int z) {
        return [this, card, to, scale, z](mp::Sprite* back) {
            back->removeFromParent();
            if (mp::Sprite* sprite = SetCardSprite(card)) {
                sprite->setPosition(to);
                sprite->setScale(scale);
                reorderChild(sprite, z);
                if (z >= Z_HAND) sprite->setSpriteFrame(CardFrameName(FACE_DOWN_CARD));
            }
        };
    };
    const bool localLeads = leader == 0;
    // Field cards 0 to 3 leave at 0 to 0.15 s and cards 4 to 7 at 1.25 to 1.40 s, which leaves
    // room between them for the first wave of hand cards. Each lands alone on its position, hence
    // slot 0 of a depth of 1.
    for (size_t k = 0; k < dealtField.size() && k < 8; ++k) {
        const float at = k < 4 ? 0.05f * static_cast<float>(k) : 1.25f + 0.05f * static_cast<float>(k - 4);
        const mp::Vec2 to = fieldSlotPosition(static_cast<int>(k), 0, 1);
        fly(at, to, FIELD_SCALE, layCard(dealtField[k], to, FIELD_SCALE, Z_FIELD));
    }
    for (int wave = 0; wave < 2; ++wave) {
        // In each wave the leader's five cards go before the other seat's five. If the local
        // player follows, wave 1 with j = 2 is slot 7: the local card leaves at 1.55 + 0.35 = 1.90
        // s, the other seat's at 1.65 s. The last launch is at 2.0 s and lands at 2.25 s, ahead of
        // DealSettle at 2.5 s.
        const float base = wave == 0 ? 0.3f : 1.55f;
        for (int j = 0; j < 5; ++j) {
            const int slot = wave * 5 + j;
            const float localAt = base + 0.05f * static_cast<float>(localLeads ? j : j + 5);
            const float otherAt = base + 0.05f * static_cast<float>(localLeads ? j + 5 : j);
            const CardId card = m_cards.m_nMyHandCard[slot];
            const mp::Vec2 to = handSlotPosition(slot, false);
            // An empty hand slot launches no flight and so takes no back from the deck. The z
            // rises with the slot, so each card overlaps the one before it.
            if (card != CARD_NONE) fly(localAt, to, HAND_SCALE, layCard(card, to, HAND_SCALE, Z_HAND + slot));
            // The other seat's cards are not shown: the back is simply removed when it reaches
            // that hand's board.
            fly(otherAt, m_pOtherHandBoard->getPosition(), FIELD_SCALE,
                [](mp::Sprite* back) { back->removeFromParent(); });
        }
    }
    after("DealSettle", start + 2.5f, [this] {
        // The bonus cards turned up and a four-of-a-month field left the deck during the deal
        // (they lie in the leader's pile): the deck keeps only what is left to flip.
        const size_t left = static_cast<size_t>(std::max(0, m_cards.m_nDeckCount));
        // The count was clamped at zero before the cast, as a negative one would turn into a huge
        // unsigned value and nothing would be trimmed. After 8 field and 20 hand flights, 51 backs
        // leave 23; a deck count of 21 then removes two from the bottom.
        while (m_vDeckSprites.size() > left) {
            m_vDeckSprites.front()->removeFromParent();
            m_vDeckSprites.erase(m_vDeckSprites.begin());
        }
        const mp::Vec2 deckAt = g_STR_MatgoBackCard;
        for (size_t n = 0; n < m_vDeckSprites.size(); ++n) {
            mp::Sprite* back = m_vDeckSprites[n];
            const float fn = static_cast<float>(n);
            // Each card sits a quarter point left of and half a point above the one under it, so
            // card 20 is at (-5, 10) from the deck's spot. The z below cycles through four values,
            // which keeps a tall deck from climbing into higher layers.
            back->runAction(mp::MoveTo::create(0.1, deckAt + mp::Vec2(-0.25f * fn, 0.5f * fn)).get());
            back->setScale(FIELD_SCALE);
            reorderChild(back, Z_FIELD + static_cast<int>(n) % 4);
        }
    });
    after("DealEnd", start + 2.7f, [this] { dealEnded(); });
}

void CGamePlay::dealEnded() {
    // The local hand turns face up; the field is regrouped.
    for (int i = 0; i < kHandSize; ++i) {
        const CardId card = m_cards.m_nMyHandCard[i];
        mp::Sprite* sprite = cardSprite(card);
        if (!sprite) continue;
        // The turn-over is faked by width: the card narrows to nothing in 0.075 s, changes its
        // picture while it cannot be seen, and widens again.
        sprite->runAction(mp::Sequence::create({mp::ScaleTo::create(0.075, 0.0f, HAND_SCALE),
                                                mp::CallFuncN::create([card](mp::Node* node) {
                                                    static_cast<mp::Sprite*>(node)->setSpriteFrame(CardFrameName(card));
                                                }),
                                                mp::ScaleTo::create(0.075, HAND_SCALE, HAND_SCALE)})
                              .get());
    }
    m_bHandFaceUp = true;
    // The wait of 0.16 s lets the 0.15 s turn-over finish before placeAllCards moves the same
    // sprites. From here one of three paths runs, and each of them leads on to SetStartGame or to
    // a president question.
    after("DealRegroup", 0.16f, [this] {
        placeAllCards(0.2f);
        refreshOtherHand();
        CheckPoint();
        bool fieldPresident = false;
        for (CardId c : m_tDeal.fieldPresident) fieldPresident |= c != CARD_NONE;
        if (fieldPresident) {
            showFieldPresident();
        } else if (m_nPresidentUserId[0] != 0 || m_nPresidentUserId[1] != 0) {
            openPresidentQuestion();
        } else {
            SetStartGame();
        }
    });
}

// Shows the four field cards and the animation as children of one banner, so removing the banner
// clears them together. The game then goes on to the president question if a player holds one,
// otherwise to the first turn.
void CGamePlay::showFieldPresident() {
    auto banner = mp::Sprite::create();
    banner->setPosition(0, 0);
    addChild(banner.get(), Z_SPECIAL);
    for (int i = 0; i < 4; ++i) {
        const CardId card = m_tDeal.fieldPresident[i];
        if (card == CARD_NONE) continue;
        auto face = mp::Sprite::create(CardFrameName(card));
        face->setScale(0.2833f);
        face->setPosition(100.0f + 37.0f * static_cast<float>(i), 192);
        face->setOpacity(0);
        banner->addChild(face.get());
        face->runAction(mp::Sequence::create(
                            {mp::DelayTime::create(0.1 * i),
                             mp::Spawn::create({mp::MoveBy::create(0.1, mp::Vec2(0, -20)), mp::FadeIn::create(0.1)})})
                            .get());
    }
    auto ani = mp::Sprite::create();
    banner->addChild(ani.get());
    ani->runAction(MakeFrameAnimation("President_Ani%02d.pvr.ccz", 0, 9, 0.1f).get());
    PlayAnnounceSound(27);
    // The banner may be removed from the table during the two seconds, so the timer holds it
    // weakly and checks it. The game goes on in either case.
    mp::WeakRef<mp::Node> weak(banner.get());
    after("FieldPresident", 2.0f, [this, weak] {
        if (mp::Node* node = weak.get()) node->removeFromParent();
        if (m_nPresidentUserId[0] != 0 || m_nPresidentUserId[1] != 0)
            openPresidentQuestion();
        else
            SetStartGame();
    });
}

// Asks only the first holder with a non-zero id and returns, leaving the game in the president
// state. The local player gets the popup and the engine answers for the computer; for another
// player this table just waits. With no holder the game starts.
void CGamePlay::openPresidentQuestion() {
    for (int64_t holder : m_nPresidentUserId) {
        if (holder == 0) continue;
        setGameState(E_GAME_STATE_SELECT_PRESIDENT);
        if (holder == localId()) {
            m_nPresidentMonth = firstFourOfAMonth(m_cards.m_nMyHandCard, kHandSize);
            SetPopupLayer(POPUP_PRESIDENT);
        } else if (m_bSingleMode) {
            m_pEngine->computerPresident();
        }
        return;
    }
    SetStartGame();
}

// The state is set before openTurn because TurnTimeOut and computerMove both do nothing outside
// E_GAME_STATE_SELECT_HANDS.
void CGamePlay::SetStartGame() {
    Set_Sprite_Point_Number(0, 0);
    Set_Sprite_Point_Number(1, 0);
    setGameState(E_GAME_STATE_SELECT_HANDS);
    openTurn();
}

// Hands the move to whoever m_nTurnUserId names, so callers set that and the game state first. On
// the local turn the click lock is released, as TurnTimeOut returns early while it is set; on the
// other seat's turn it is taken. Once both seats have finished a first turn, openMission is called
// at every opening of a turn.
void CGamePlay::openTurn() {
    if (m_bFirstTurnDone[0] && m_bFirstTurnDone[1]) openMission();
    if (isLocalTurn()) {
        m_bClickLock = false;
        SetMyCardBoard(true);
        setTurnTimer();
        return;
    }
    m_bClickLock = true;
    if (m_bHandRaised) SetMyCardBoard(false);
    m_pTurnMarker[0]->setVisible(false);
    m_pTurnMarker[1]->setVisible(true);
    m_pOtherHandTurn->setVisible(true);
    if (m_bSingleMode) after("ComputerMove", COMPUTER_DELAY, [this] { computerMove(); });
}

void CGamePlay::computerMove() {
    // The call comes from a delayed timer, so the state and the turn are checked again in case
    // either changed during the wait.
    if (m_eGameState != E_GAME_STATE_SELECT_HANDS || isLocalTurn()) return;
    m_pEngine->SingleModeAISelectCard();
    if (m_cards.m_bShakeAniPending) {
        // The computer shakes: the engine counted the shake and holds the card to play after
        // the shake is shown.
        m_cards.m_bShakeAniPending = false;
        m_bComputerShakeCounted = true;
        m_nShakeHeldCard = m_cards.m_nShakePlayCard;
        // The computer's shake goes through the same handler as a broadcast one. The record starts
        // zeroed, and only the user and the three shaken cards are filled in.
        _tagRetShakeCard record{};
        record.userId = COMPUTER_USER_ID;
        for (int i = 0; i < 3; ++i) record.cards[i] = m_cards.m_nShakeCards[i];
        FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE(record);
    }
}

// ---------------------------------------------------------------------------
// A play

void CGamePlay::BroadcastPlayCard(_TPacket* packet) {
    _tagRetPlayCard record;
    if (!readBody(*packet, record)) return;
    // Checked before anything is stored, because the seat number is used further on to index
    // two-element arrays.
    if (seatOf(record.userId) < 0) {
        mp::log("table: a play of %lld, who sits at neither seat; dropped", static_cast<long long>(record.userId));
        return;
    }
    m_tLastPlay = record;
    if (record.userId == localId()) m_nMyScore = record.score;
    // A bonus card does not end the turn, so it takes its own path, which returns to the choice of
    // a hand card instead of passing through the capture steps and ChangeTurn.
    if (record.playState == _ePlayStateBonus) {
        playBonusRecord(record);
        return;
    }
    playRecord(record);
}

// Plays the record out on three copies of the state, so the animation can stop between them:
// m_tLaid has the cards on the field, m_tCaptured has the capture without the steal, and m_cards
// holds the final result at once. The timers started by animatePlayedCards then bring the sprites
// to each in turn.
void CGamePlay::playRecord(const _tagRetPlayCard& r) {
    setGameState(E_GAME_STATE_MOVE_CARD);
    m_bClickLock = true;
    m_tPlay = r;
    m_nPlayedCard = r.playedCards[0];
    // The depth has to be read before the play changes the field. More than two cards waiting
    // there means that the play takes a stack, which GetCardCallback announces with a voice of its
    // own. A card without a position counts as depth 0.
    const int position = m_cards.checkUserToBadak(m_nPlayedCard);
    m_nPlayedBefore = position >= 0 ? m_cards.checkBadakDepth(position) : 0;
    m_bStackedCapture = m_nPlayedBefore > 2;

    const GameCardState before = m_cards;
    // The field with the played and flipped cards laid, nothing captured yet.
    m_tLaid = before;
    _tagRetPlayCard laidRecord = r;
    // With the taken, stolen and choice entries emptied, the rules core puts the cards on the
    // field and moves none of them on. flipNext and the landing code look up their target slots in
    // this state.
    std::fill(std::begin(laidRecord.takenCards), std::end(laidRecord.takenCards), CARD_NONE);
    std::fill(std::begin(laidRecord.stolenPi), std::end(laidRecord.stolenPi), CARD_NONE);
    std::fill(std::begin(laidRecord.handChoice), std::end(laidRecord.handChoice), CARD_NONE);
    std::fill(std::begin(laidRecord.flipChoice), std::end(laidRecord.flipChoice), CARD_NONE);
    playOutPlay(m_tLaid, laidRecord);

    std::string error;
    // Only this run receives m_tEvents. The other two replay parts of the same play for their
    // layout, and their outcome is not reported.
    if (!playOutPlay(m_cards, r, &error, &m_tEvents)) mp::log("table: play: %s", error.c_str());
    // While a same-card choice is open the capture is not settled, so the captured layout is just
    // the current state, and neither the capture nor registerEnd is handled here. resolveSameCard
    // does both when the answer arrives.
    const bool choice = r.handChoice[0] != CARD_NONE || r.flipChoice[0] != CARD_NONE;
    if (choice) {
        std::copy(std::begin(r.handChoice), std::end(r.handChoice), m_nHandChoice);
        std::copy(std::begin(r.flipChoice), std::end(r.flipChoice), m_nFlipChoice);
        m_bHandChoiceOpen = m_nHandChoice[0] != CARD_NONE;
        m_bFlipChoiceOpen = m_nFlipChoice[0] != CARD_NONE;
        m_bChoicesDone = false;
        m_tCaptured = m_cards;
    } else {
        // Starts again from the state before the play, since m_cards already includes the steal.
        // Clearing stolenPi leaves the capture alone, and CheckLostCard moves the stolen cards
        // afterwards.
        m_tCaptured = before;
        _tagRetPlayCard capturedRecord = r;
        std::fill(std::begin(capturedRecord.stolenPi), std::end(capturedRecord.stolenPi), CARD_NONE);
        playOutPlay(m_tCaptured, capturedRecord);
        registerEnd(r.playState, r.userId);
    }
    animatePlayedCards();
}

// Notes how the play ends without acting on it. The flag waits until the animations are over and
// ChangeTurn picks it up; a play state not named here is an ordinary end of turn.
void CGamePlay::registerEnd(int32_t playState, int64_t userId) {
    switch (playState) {
        case _ePlayStateSelectNine: m_nNineUserId = userId; break;
        case _ePlayStateWin: m_nGoStopUserId = userId; break;
        case _ePlayStateNagari: m_bNagari = true; break;
        case _ePlayStateWinEnd: m_nWinEndUserId = userId; break;
        case _ePlayStateWinThreeBBuck: m_nThreeBbuckUserId = userId; break;
        default: m_bTurnEnd = true; break;
    }
}

// Moves the played cards to their slots in the laid field and starts the flip chain when the last
// has landed. Each path out of here schedules flipNext once, either directly or through BombAni's
// callback.
void CGamePlay::animatePlayedCards() {
    const int seat = seatOf(m_tPlay.userId);
    const int count = playedCount(m_tPlay);
    m_nFlipIndex = 0;
    if (m_nPlayedCard == DUMMY_CARD) {
        // Nothing moves from the hand: the flip follows at once.
        placeAllCards(0.1f);
        after("DummyFlip", 0.1f, [this] { flipNext(); });
        return;
    }
    float landing = 0;
    for (int i = 0; i < 3; ++i) {
        const CardId card = m_tPlay.playedCards[i];
        if (card == CARD_NONE) continue;
        mp::Sprite* sprite = cardSprite(card);
        // A card from the other seat's hand has no sprite yet, because only its back was shown. It
        // is created at that hand's board so that it appears to come from there.
        if (!sprite) {
            sprite = SetCardSprite(card);
            sprite->setPosition(m_pOtherHandBoard->getPosition());
            sprite->setScale(1.333f);
        }
        clearHandMarks(card);
        int slot = 0;
        const int position = m_tLaid.findOnField(card, &slot);
        if (position < 0) continue;
        const mp::Vec2 to = fieldSlotPosition(position, slot, m_tLaid.checkBadakDepth(position));
        // Several cards go 0.4 s apart: three start at 0, 0.4 and 0.8 s, the last lands at 0.9 s
        // and BombAni follows at 0.95 s. A single card lands at 0.1 s and the flip starts at 0.25
        // s.
        const float delay = count > 1 ? 0.4f * static_cast<float>(i) : 0.0f;
        reorderChild(sprite, Z_NEW_CARD + i);
        mp::Vec2 beside = to + mp::Vec2(seat == 0 ? 40.0f : -40.0f, -15.0f);
        sprite->runAction(
            mp::Sequence::create({mp::DelayTime::create(delay), mp::MoveTo::create(0.05, beside),
                                  mp::Spawn::create({mp::MoveTo::create(0.05, to),
                                                     mp::Sequence::create({mp::ScaleTo::create(0.05, 1.333f),
                                                                           mp::ScaleTo::create(0.05, FIELD_SCALE)})})})
                .get());
        // The timer looks the sprite up again by its card, so one removed in the meantime is
        // skipped. Until then the card keeps a raised z to pass over the field, and on landing it
        // drops to the z of its slot.
        const CardId landed = card;
        after("PlayedLands", delay + 0.1f, [this, landed, slot] {
            if (mp::Sprite* s = cardSprite(landed)) {
                reorderChild(s, Z_FIELD + slot);
                Hit_Effect(s, landed);
            }
        });
        landing = std::max(landing, delay + 0.1f);
    }
    // The rest of the hand closes up around the gap it left.
    if (seat == 0) {
        GameCardState keep = m_cards;
        m_cards = m_tLaid;
        for (int i = 0; i < kHandSize; ++i)
            if (mp::Sprite* s = handSprite(i)) reorderChild(s, Z_HAND + i);
        m_cards = keep;
    }
    if (seat == 1) refreshOtherHand();
    if (count > 1) {
        after("BombAni", landing + 0.05f, [this] { BombAni([this] { flipNext(); }); });
        return;
    }
    after("FlipStart", landing + 0.15f, [this] { flipNext(); });
}

void CGamePlay::flipNext() {
    const int k = m_nFlipIndex;
    // Each flipped card schedules the next call when it lands, so this is a loop spread over
    // timers that ends at the first empty entry or after four cards. The bound is tested first to
    // keep nextCards[k] in range.
    if (k >= 4 || m_tPlay.nextCards[k] == CARD_NONE) {
        showEvents();
        return;
    }
    ++m_nFlipIndex;
    const CardId card = m_tPlay.nextCards[k];
    mp::Vec2 from = g_STR_MatgoBackCard;
    if (!m_vDeckSprites.empty()) {
        mp::Sprite* back = m_vDeckSprites.back();
        m_vDeckSprites.pop_back();
        // The position is read before the back is removed, since removal may free the sprite.
        from = back->getPosition();
        back->removeFromParent();
    }
    mp::Sprite* sprite = SetCardSprite(card);
    sprite->setSpriteFrame(CardFrameName(card));
    sprite->setVisible(true);
    sprite->setPosition(from);
    sprite->setScale(FIELD_SCALE);
    reorderChild(sprite, Z_NEW_CARD);
    int slot = 0;
    const int position = m_tLaid.findOnField(card, &slot);
    const mp::Vec2 to =
        position >= 0 ? fieldSlotPosition(position, slot, m_tLaid.checkBadakDepth(position)) : g_STR_MatgoBackCard;
    // A flip onto a free position while the played card found nothing either: both missed.
    const int playedAt = m_tLaid.findOnField(m_nPlayedCard);
    // slot 0 means that the flipped card opened its position, and a depth of at most 1 means that
    // the played card lies alone. A played card that is not on the field counts as a miss as well.
    if (position >= 0 && slot == 0 && position != playedAt && isRegularCard(card) &&
        (playedAt < 0 || m_tLaid.checkBadakDepth(playedAt) <= 1))
        flashSeatPhoto(seatOf(m_tPlay.userId), 3, 1.0f);
    auto flip = mp::Sequence::create(
        {mp::RotateTo::create(0.05, -90, mp::RotationAxis::Y), mp::RotateTo::create(0.05, 0, mp::RotationAxis::Y)});
    flip->setTag(kFlipTag);
    // The turn takes 0.1 s and the move waits just as long before its own 0.05 s, so the card
    // arrives at 0.15 s. FlipLands follows at 0.16 s, once the sprite is at rest.
    sprite->runAction(flip.get());
    sprite->runAction(mp::Sequence::create({mp::DelayTime::create(0.1), mp::MoveTo::create(0.05, to)}).get());
    PlayEffectSound(6);
    after("FlipLands", 0.16f, [this, card, slot] {
        if (mp::Sprite* s = cardSprite(card)) {
            reorderChild(s, Z_FIELD + slot);
            Hit_Effect(s, card);
        }
        after("FlipNext", 0.1f, [this] { flipNext(); });
    });
}

void CGamePlay::showEvents() {
    const int seat = seatOf(m_tPlay.userId);
    // findOnField gives a negative number for a card not on the field, such as after a dummy play.
    // Clamping to 0 keeps the index into the position table valid.
    const int position = std::max(0, m_tLaid.findOnField(m_nPlayedCard));
    const mp::Vec2 at = g_STR_MatgoPosition[position];
    float wait = 0.3f;
    // At most one event is shown, in this order of precedence. A jjok with fewer than two cards
    // left in the deck is passed over, and the tests below it still apply.
    if (m_tEvents.jjok && m_cards.m_nDeckCount >= 2) {
        playFrames("Jjok%02d.pvr.ccz", 0, 5, at, 1.0f, nullptr);
        after("JjokVoice", 0.1f, [this] { PlayAnnounceSound(31); });
        wait = 0.7f;
    } else if (m_tEvents.ppuk) {
        playFrames("Bbuck%02d.pvr.ccz", 0, 5, at, 1.0f, nullptr);
        PlayEffectSound(12);
        // m_bFirstTurnDone is set only when the turn passes on, so it is still false here during a
        // seat's first turn.
        PlayAnnounceSound(m_bFirstTurnDone[seat < 0 ? 0 : seat] ? 20 : 23);
        flashSeatPhoto(seat, 3, 0.5f);
        if (seat >= 0 && !m_bFirstTurnDone[seat]) {
            // The first ppuk of a seat's first turn: ten times the stake from the other seat,
            // never more than that seat holds. It moves between the seats and their labels
            // only; the user record's money is the server's to change.
            const int64_t stake = ChannelStakeOf(g_STR_MyInfo.m_nChannel);
            const int payer = 1 - seat;
            // With a stake of 100 and a payer holding 700, the amount is min(1000, 700) = 700. A
            // payer at or below zero pays nothing, because the inner max turns a negative holding
            // into 0.
            const int64_t amount = std::min<int64_t>(10 * stake, std::max<int64_t>(0, m_cards.seatMoney[payer]));
            m_cards.seatMoney[seat] = SaturatingAdd(m_cards.seatMoney[seat], amount);
            m_cards.seatMoney[payer] -= amount;  // 0 <= amount <= what the payer holds
            // The room total is a running gain or loss that may go below zero, so both directions
            // saturate at the limits of the type instead of wrapping.
            m_llRoomTotal[seat] = SaturatingAdd(m_llRoomTotal[seat], amount);
            m_llRoomTotal[payer] = SaturatingSub(m_llRoomTotal[payer], amount);
            if (!m_bSingleMode) {
                g_STR_UserInRoom[seat].money = m_cards.seatMoney[seat];
                g_STR_UserInRoom[payer].money = m_cards.seatMoney[payer];
                g_STR_MyInfo.m_llMoney = m_cards.seatMoney[0];
            }
            refreshMoneyLabels();
            auto title = mp::Label::createWithTTF("첫뻑!", kTableFontExtraBold, 16);
            title->setColor(mp::Color3B{240, 255, 0});
            title->setAnchorPoint(mp::Vec2(0.5f, 0));
            title->setPosition(at);
            addChild(title.get(), Z_SPECIAL);
            auto money = mp::Label::createWithTTF(CPopupGameResult::amountText(amount), kTableFontExtraBold, 24);
            money->setAnchorPoint(mp::Vec2(0.5f, 1));
            money->setPosition(at);
            addChild(money.get(), Z_SPECIAL);
            // Both labels rise for 3 s, stay opaque for 1.75 s and fade for 1.25 s, so they remove
            // themselves just as the rise ends.
            for (mp::Node* node : {static_cast<mp::Node*>(title.get()), static_cast<mp::Node*>(money.get())}) {
                node->runAction(
                    mp::Spawn::create({mp::MoveBy::create(3.0, mp::Vec2(0, 75)),
                                       mp::Sequence::create({mp::DelayTime::create(1.75), mp::FadeOut::create(1.25),
                                                             mp::RemoveSelf::create()})})
                        .get());
            }
        }
        wait = 0.7f;
    } else if (m_tEvents.ttadak) {
        playFrames("Ddadak%02d.pvr.ccz", 0, 2, at, 1.0f, nullptr);
        PlayEffectSound(16);
        after("DdadakVoice", 0.2f, [this] { PlayAnnounceSound(28); });
        wait = 0.4f;
    }
    // With no choice left to make and no event on show there is nothing to wait for, so the gate
    // runs without delay.
    if (m_bChoicesDone && !m_tEvents.jjok && !m_tEvents.ppuk && !m_tEvents.ttadak) wait = 0.0f;
    after("SameCardGate", wait, [this] { SelectSameCardCallback(); });
}

// ---------------------------------------------------------------------------
// The same-card gate

void CGamePlay::SelectSameCardCallback() {
    // The gate is entered again after each pick and handles one thing per call: the hand card's
    // pair, then the flipped card's pair, then the answer. When the choices are already done it
    // goes straight on to the capture.
    if (m_bChoicesDone) {
        closeDecisionPopup();
        removeChoiceSprites();
        GetCardCallback();
        return;
    }
    if (m_bHandChoiceOpen) {
        autoTakeOrAsk(true);
        return;
    }
    if (m_bFlipChoiceOpen) {
        autoTakeOrAsk(false);
        return;
    }
    // Both picks are made: answer them.
    m_bChoicesDone = true;
    // Only the table of the player whose turn it is sends the picks. The capture does not start
    // here but when the answering record reaches resolveSameCard.
    if (isLocalTurn()) FN_CG_REQ_USER_SAME_CARD_CHOICE_SEND();
}

// Settles one open pair, either by itself when the choice makes no difference or by showing both
// cards to the player. hand selects the played card's pair, otherwise the flipped card's.
void CGamePlay::autoTakeOrAsk(bool hand) {
    setGameState(E_GAME_STATE_SELECT_GET);
    int32_t* pair = hand ? m_nHandChoice : m_nFlipChoice;
    const bool sameMonth = cardMonth(pair[0]) == cardMonth(pair[1]);
    // Both cards must share a month other than 11 and have a remainder of at least 2. Cards 6 and
    // 7 give 2 and 3 and pass the remainder test; cards 5 and 6 give 1 and 2, so the player is
    // asked.
    const bool twoPi = sameMonth && cardMonth(pair[0]) != 11 && pair[0] % 4 >= 2 && pair[1] % 4 >= 2;
    if (twoPi) {
        if (!isLocalTurn()) return;  // the other player's table takes it; the answer comes
        // The picks gather in m_nHandChoice: the hand's in entry 0, the flip's in entry 1. That is
        // why the hand branch empties entry 1 and the flip branch moves its first card there
        // before clearing its own pair.
        if (hand) {
            m_bHandChoiceOpen = false;
            m_nHandChoice[1] = CARD_NONE;
        } else {
            m_bFlipChoiceOpen = false;
            m_nHandChoice[1] = m_nFlipChoice[0];
            m_nFlipChoice[0] = m_nFlipChoice[1] = CARD_NONE;
        }
        m_bChoosing = false;
        after("SameCardAgain", 1.0f / 60.0f, [this] { SelectSameCardCallback(); });
        return;
    }
    // The popup opens on both tables, but the two cards to pick from are laid out only for the
    // player whose turn it is.
    SetPopupLayer(POPUP_SAME_CARD);
    if (!isLocalTurn()) return;
    const mp::Vec2 board = m_pPopupBoard->getPosition();
    for (int i = 0; i < 2; ++i) {
        auto card = mp::Sprite::create(CardFrameName(pair[i]));
        card->setScale(0.6667f);
        card->setPosition(board + mp::Vec2(i == 0 ? -66.0f : 66.0f, -9.5f));
        addChild(card.get(), Z_CHOICE);
        m_pChoiceSprite[i] = card.get();
    }
    m_bChoosing = true;
}

void CGamePlay::FN_GC_BROADCAST_USER_SAME_CARD_CHOICE(_TPacket* packet) {
    _tagRetPlayCard record;
    if (!readBody(*packet, record)) return;
    closeDecisionPopup();
    removeChoiceSprites();
    m_bChoosing = false;
    resolveSameCard(record);
}

// Finishes a play that was held up by a same-card choice: it applies the answer to the state,
// notes the ending that playRecord left open, and joins the usual chain at the capture.
void CGamePlay::resolveSameCard(const _tagRetPlayCard& r) {
    setGameState(E_GAME_STATE_MOVE_CARD);
    m_bChoicesDone = true;
    m_bHandChoiceOpen = m_bFlipChoiceOpen = false;
    m_tLastPlay = r;
    if (r.userId == localId()) m_nMyScore = r.score;
    // The capture without the steal, then with it.
    m_tCaptured = m_cards;
    // The pending steal is cleared in the copy alone, so the same rules function yields the
    // capture without the steal there and the full result in m_cards.
    m_tCaptured.m_nPendingStealUserId = 0;
    playOutSameCardChoice(m_tCaptured, r);
    std::string error;
    PlayEvents events;
    if (!playOutSameCardChoice(m_cards, r, &error, &events)) mp::log("table: same-card choice: %s", error.c_str());
    // Only the sweep is taken over. The other events of this play were shown before the choice,
    // while a sweep can be known only once the capture is settled.
    m_tEvents.sweep = events.sweep;
    // GetCardCallback and CheckLostCard read the taken and stolen cards from m_tPlay, so the
    // answer must replace the first record before the chain goes on.
    m_tPlay = r;
    registerEnd(r.playState, r.userId);
    GetCardCallback();
}

// ---------------------------------------------------------------------------
// Capture, sweep, steal

void CGamePlay::GetCardCallback() {
    setGameState(E_GAME_STATE_MOVE_CARD);
    bool captured = false;
    for (int32_t c : m_tPlay.takenCards) captured |= c != CARD_NONE;
    if (captured) {
        after("CaptureSound", 0.1f, [this] { PlayEffectSound(9); });
        if (m_bStackedCapture) {
            m_bStackedCapture = false;
            after("StackedVoice", 0.2f, [this] { PlayAnnounceSound(21); });
        }
    }
    // A play that captures nothing still passes through every step, with the waits cut to zero, so
    // the chain always reaches the sweep and steal checks.
    after("Capture", captured ? 0.25f : 0.0f, [this, captured] {
        animateToLayout(m_tCaptured, captured ? 0.1f : 0.0f);
        CheckPoint();
        after("Sweep", captured ? 0.1f : 0.0f, [this] { SweepAni(); });
    });
}

// placeAllCards lays the sprites out from m_cards, so the wanted layout is swapped in for that
// call and the real state restored before returning. Later callbacks therefore see the real state.
void CGamePlay::animateToLayout(const GameCardState& layout, float seconds) {
    GameCardState keep = m_cards;
    m_cards = layout;
    placeAllCards(seconds);
    m_cards = keep;
}

void CGamePlay::SweepAni() {
    if (!m_tEvents.sweep) {
        CheckLostCard();
        return;
    }
    // Cleared before the animation so that it is shown once. The frames run 0 to 5 and then 3 to 5
    // again, and only the end of the second run goes on to CheckLostCard; the sounds have timers
    // of their own and do not hold up the chain.
    m_tEvents.sweep = false;
    after("SweepShow", 0.3f, [this] {
        playFrames("Sweep%02d.pvr.ccz", 0, 5, mp::Vec2(-91, 92), 1.0f, [this] {
            playFrames("Sweep%02d.pvr.ccz", 3, 5, mp::Vec2(-91, 92), 1.0f, [this] { CheckLostCard(); });
        });
    });
    after("SweepSound", 0.6f, [this] { PlayEffectSound(13); });
    after("SweepVoice", 0.7f, [this] { PlayAnnounceSound(18); });
}

// Lays out the final m_cards, which differs from the captured layout by the stolen cards, so these
// are what visibly moves. LightAni follows even when nothing was stolen.
void CGamePlay::CheckLostCard() {
    bool stolen = false;
    for (int32_t c : m_tPlay.stolenPi) stolen |= c != CARD_NONE;
    after("Steal", stolen ? 0.25f : 0.0f, [this, stolen] {
        placeAllCards(stolen ? 0.1f : 0.0f);
        if (stolen) PlayEffectSound(10);
        CheckPoint();
        after("SetAnimations", stolen ? 0.35f : 0.0f, [this] { LightAni(); });
    });
}

// ---------------------------------------------------------------------------
// A bonus card from the hand

void CGamePlay::playBonusRecord(const _tagRetPlayCard& r) {
    // Plays a bonus card and draws its replacement within the same turn. No ending is registered,
    // so the turn stays with the player, who chooses again once the drawn card has arrived.
    setGameState(E_GAME_STATE_MOVE_CARD);
    m_bClickLock = true;
    m_tPlay = r;
    const int seat = seatOf(r.userId);
    if (seat == 1 && !cardSprite(r.playedCards[0])) {
        mp::Sprite* sprite = SetCardSprite(r.playedCards[0]);
        sprite->setPosition(m_pOtherHandBoard->getPosition());
    }
    clearHandMarks(r.playedCards[0]);
    std::string error;
    if (!playOutPlay(m_cards, r, &error)) mp::log("table: bonus play: %s", error.c_str());
    // The drawn card leaves the deck.
    if (!m_vDeckSprites.empty()) {
        mp::Sprite* back = m_vDeckSprites.back();
        m_vDeckSprites.pop_back();
        // A card drawn by the local player gets its own sprite at the deck's spot, and
        // placeAllCards below carries it to its place. Otherwise only the back flies to the other
        // hand's board and removes itself, without showing the card.
        if (seat == 0 && isRegularCard(r.nextCards[0])) {
            mp::Sprite* drawn = SetCardSprite(r.nextCards[0]);
            drawn->setPosition(back->getPosition());
            drawn->setScale(FIELD_SCALE);
            back->removeFromParent();
        } else if (seat == 0 && isBonusCard(r.nextCards[0])) {
            mp::Sprite* drawn = SetCardSprite(r.nextCards[0]);
            drawn->setPosition(back->getPosition());
            back->removeFromParent();
        } else {
            back->runAction(mp::Sequence::create(
                                {mp::MoveTo::create(0.2, m_pOtherHandBoard->getPosition()), mp::RemoveSelf::create()})
                                .get());
        }
    }
    placeAllCards(0.2f);
    after("BonusDrawn", 0.3f, [this, seat] {
        CheckPoint();
        setGameState(E_GAME_STATE_SELECT_HANDS);
        if (seat == 0) {
            m_bClickLock = false;
            m_pTurnBoard->setVisible(true);
            m_pTurnMarker[0]->setVisible(true);
        } else if (m_bSingleMode) {
            after("ComputerMove", COMPUTER_DELAY, [this] { computerMove(); });
        }
    });
}

// ---------------------------------------------------------------------------
// The change of turn

void CGamePlay::ChangeTurn() {
    // Acts on what registerEnd noted, one ending per call and in this order. Each flag is cleared
    // before it is handled and the branch returns, so the same ending cannot run twice. A nine
    // choice comes first, ahead of every form of game end.
    if (m_nNineUserId != 0) {
        const int64_t asked = m_nNineUserId;
        m_nNineUserId = 0;
        setGameState(E_GAME_STATE_SELECT_NINE);
        m_nNineAskedUserId = asked;
        SetPopupLayer(POPUP_NINE);
        if (m_bSingleMode && asked != localId()) m_pEngine->computerNineChoice();
        return;
    }
    if (m_bNagari) {
        m_bNagari = false;
        PlayAnnounceSound(33);
        playFrames("Nagari%02d.pvr.ccz", 0, 10, mp::Vec2(0, 0), 1.6f, [this] { SetNagari(); });
        return;
    }
    if (m_nThreeBbuckUserId != 0) {
        const int64_t winner = m_nThreeBbuckUserId;
        m_nThreeBbuckUserId = 0;
        setGameState(E_GAME_STATE_WINEND);
        m_bThreeBbuckMark = true;
        if (winner == localId()) m_nMyScore = 10;
        SetWinEnd(winner);
        return;
    }
    if (m_nWinEndUserId != 0) {
        const int64_t winner = m_nWinEndUserId;
        m_nWinEndUserId = 0;
        setGameState(E_GAME_STATE_WINEND);
        SetWinEnd(winner);
        return;
    }
    if (m_nGoStopUserId != 0) {
        const int64_t chooser = m_nGoStopUserId;
        m_nGoStopUserId = 0;
        m_nGoStopChooser = chooser;
        setGameState(E_GAME_STATE_SELECT_GOSTOP);
        SetPopupLayer(POPUP_GOSTOP);
        if (m_bSingleMode && chooser != localId()) m_pEngine->computerGoStop();
        return;
    }
    // With no ending noted the turn stays where it is.
    if (!m_bTurnEnd) return;
    m_bTurnEnd = false;
    const int finished = seatOf(m_cards.m_nTurnUserId);
    if (finished >= 0) {
        // The score is stored before the turn moves on, while finished still names the seat that
        // played. Despite its name, the function is used here in both modes. Seat 1 - finished is
        // the other of the two seats.
        m_cards.m_nLastScore[finished] = SingleModeScoreCalc(m_cards.pilesOf(finished));
        m_bFirstTurnDone[finished] = true;
        m_cards.m_nTurnUserId = m_cards.seatUserId[1 - finished];
    }
    setGameState(E_GAME_STATE_SELECT_HANDS);
    CheckPoint();
    if (m_pObserver) m_pObserver->turnChanged();
    openTurn();
}

// Only the winner's side acts: the local player's win goes to the engine or is sent as a choice of
// 2, and the computer's win goes to the engine. When another player wins, this table sends
// nothing.
void CGamePlay::SetWinEnd(int64_t winner) {
    if (winner == localId()) {
        if (m_bSingleMode)
            m_pEngine->localWinEnd();
        else
            FN_CG_REQ_USER_GO_STOP_CHOICE(2);
        return;
    }
    if (m_bSingleMode) m_pEngine->computerWinEnd();
}

void CGamePlay::SetNagari() {
    // A take-over game's draw is reported as not won; the table then waits alone.
    const bool takeOverGame = m_bSoloPlaying;
    if (takeOverGame) sendSoloResult(false);
    SetResult();
    setGameState(E_GAME_STATE_READY);
    if (m_pObserver) m_pObserver->gameEnded();
    // Between two players only the table of the first player schedules the next start, so the
    // request is not made twice. Single mode has no second table and always schedules it.
    if (!takeOverGame && (m_cards.m_nFirstUserId == localId() || m_bSingleMode)) scheduleStartTimer(1.0f);
}

// Passes the turn to the other seat after a go, storing the score and the finished first turn as
// ChangeTurn does. It does so directly, because a go/stop record leaves m_bTurnEnd unset.
void CGamePlay::SetGo(const _tagRetGoSTOP& record) {
    const int seat = seatOf(record.userId);
    if (seat >= 0) {
        m_cards.m_nLastScore[seat] = SingleModeScoreCalc(m_cards.pilesOf(seat));
        m_bFirstTurnDone[seat] = true;
        m_cards.m_nTurnUserId = m_cards.seatUserId[1 - seat];
    }
    setGameState(E_GAME_STATE_SELECT_HANDS);
    if (m_pObserver) m_pObserver->turnChanged();
    openTurn();
}

// ---------------------------------------------------------------------------
// Single mode's start

void CGamePlay::SingleModeCallback() {
    // The comparison relies on the order of the state values: anything above E_GAME_STATE_READY
    // means that a game is under way, and the switch to single mode is then refused.
    if (m_bSingleMode || m_eGameState > E_GAME_STATE_READY) return;
    m_bSingleMode = true;
    m_pWaitPlayerOverlay->setVisible(false);
    m_pWaitStartOverlay->setVisible(false);
    SetFirstMode();
    setGameState(E_GAME_STATE_READY);
    FN_CG_REQ_GAME_READY();
}

void CGamePlay::START_GAME_TIMER(float) {
    setGameState(E_GAME_STATE_READY);
    // Single mode clears the table here, before the request. Between two players that is left to
    // startGame, which does it while closing a result still on show.
    if (m_bSingleMode) SetFirstMode();
    FN_CG_REQ_GAME_READY();
}
