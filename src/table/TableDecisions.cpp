// The decision panels (same card, president, shake, the shake shown, go/stop, double pi), the
// answers with their time-outs, the broadcasts that come back, and the table's touches.
#include <algorithm>
#include <cstdio>

#include "app/ChannelTables.h"
#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "app/RoomRecords.h"
#include "app/UserRecord.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "net/Packet.h"
#include "rules/Scoring.h"
#include "table/GamePlay.h"
#include "table/PopupGameResult.h"
#include "table/SaturatingMoney.h"
#include "table/TableText.h"

namespace {

// Time for an answer on the local player's panels; when it runs out, the panel answers by itself.
constexpr float kPanelSeconds = 10.0f;
// Only the length of the bar shown while the other player picks between two cards; nothing is
// answered when it ends.
constexpr float kWaitingChoiceSeconds = 20.0f;
constexpr int kPanelTimerTag = 7101;

// Copies a packet body into a record. A body that is too short is logged and refused, and the
// handlers here call this before they change the table, so such a message leaves the state as it
// was.
template <class Record>
bool readBody(const _TPacket& packet, Record& out) {
    if (readRecord(packet.m_pBody, packet.m_nBodySize, out)) return true;
    mp::log("table: message %d with a body of %u bytes, shorter than its record of %u; dropped",
            static_cast<int>(packet.m_nMsgID), packet.m_nBodySize, static_cast<unsigned>(sizeof(Record)));
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Panels

void CGamePlay::closeDecisionPopup() {
    // Ends the open panel. Its children are removed, and stopping the board's actions cancels the
    // pending time-out, so a panel already answered does not answer again. A kind of -1 means that
    // no panel is open.
    m_pPopupLayer->setVisible(false);
    m_pPopupBoard->removeAllChildren();
    m_pPopupBoard->stopAllActions();
    m_nPanelKind = -1;
}

// The two cards to choose from are handled apart from the panel board, so closing the panel does
// not remove them. The pointers are set to null because the touch handlers test them before use.
void CGamePlay::removeChoiceSprites() {
    for (auto& sprite : m_pChoiceSprite) {
        if (sprite) sprite->removeFromParent();
        sprite = nullptr;
    }
}

// Draws a bar that runs empty in `seconds` and, if a callback is given, answers when the time is
// up. Without a callback the bar is only a display and the panel stays until something else closes
// it.
void CGamePlay::openPanelTimer(mp::Node* board, mp::Vec2 at, float seconds, std::function<void()> onTimeout) {
    auto bg = mp::Sprite::create("InGame_Popup_TimerBg.pvr.ccz");
    bg->setAnchorPoint(mp::Vec2(0, 0));
    bg->setPosition(at);
    board->addChild(bg.get(), 1);
    auto bar = mp::ProgressTimer::create(mp::Sprite::create("InGame_Popup_Timer.pvr.ccz").get());
    bar->setType(mp::ProgressTimer::Type::Bar);
    // The midpoint at the left and a change in x only make the bar shrink toward its left end.
    bar->setMidpoint(mp::Vec2(0, 0));
    bar->setBarChangeRate(mp::Vec2(1, 0));
    bar->setAnchorPoint(mp::Vec2(0, 0));
    bar->setPosition(at + mp::Vec2(2, 2));
    bar->setPercentage(100);
    board->addChild(bar.get(), 2);
    bar->runAction(mp::ProgressFromTo::create(seconds, 100, 0).get());
    if (!onTimeout) return;
    // The panel's own time-out: it runs on the board, so closing the panel cancels it.
    auto timeout = mp::Sequence::create({mp::DelayTime::create(seconds), mp::CallFunc::create(std::move(onTimeout))});
    timeout->setTag(kPanelTimerTag);
    m_pPopupBoard->runAction(timeout.get());
}

// The button's menu sits at 0, 0, so `at` is a place on the board. The action is called without a
// test and must not be empty. The item is returned so that the caller can hang a picture on it.
mp::MenuItemSprite* CGamePlay::addPanelButton(mp::Node* board, const char* off, const char* on, mp::Vec2 at,
                                              std::function<void()> action) {
    auto item =
        MenuItemImage_createWithSpriteFrameName(off, on, [action = std::move(action)](mp::MenuItem*) { action(); });
    item->setPosition(at);
    auto menu = mp::Menu::create({item.get()});
    menu->setPosition(0, 0);
    board->addChild(menu.get(), 3);
    return item.get();
}

void CGamePlay::addPanelCard(mp::Node* board, CardId card, mp::Vec2 at, float scale) {
    auto sprite = mp::Sprite::create(CardFrameName(card));
    sprite->setScale(scale);
    sprite->setPosition(at);
    board->addChild(sprite.get(), 2);
}

// Hangs the picture by its top edge, 10 below the board or below `under`. A given node must be
// anchored at its top, since its height is taken off its y: with y -10 and height 70 the picture
// starts at -90.
void CGamePlay::hangDetail(mp::Node* board, mp::Node* under) {
    auto detail = mp::Sprite::create("btn_detail_off.pvr.ccz");
    detail->setAnchorPoint(mp::Vec2(0.5f, 1));
    if (under) {
        detail->setPosition(under->getPosition().x, under->getPosition().y - under->getContentSize().height - 10);
    } else {
        detail->setPosition(board->getContentSize().width / 2, -10);
    }
    board->addChild(detail.get(), 1);
}

// Builds the panel of one kind from members that must already be filled: the choice pairs, the
// shake cards, the president month and the ids of the players asked. The one who decides gets the
// time-out that answers; for the other side's decision the bar only runs down.
void CGamePlay::SetPopupLayer(uint8_t kind) {
    // Comes first because it clears the old panel with its time-out and sets the kind to -1, which
    // the next line then replaces.
    closeDecisionPopup();
    m_nPanelKind = kind;
    mp::Node* board = m_pPopupBoard;
    m_pPopupLayer->setVisible(true);
    PlayEffectSound(22);
    auto title = [board](const char* frame, mp::Vec2 at) {
        auto sprite = mp::Sprite::create(frame);
        sprite->setPosition(at);
        board->addChild(sprite.get(), 1);
    };
    const bool localTurn = isLocalTurn();
    switch (kind) {
        case POPUP_SAME_CARD: {
            if (localTurn) {
                title("InGame_Popup_CardSelect_Title0.pvr.ccz", mp::Vec2(200, 304));
                // This panel has no buttons: the player touches one of the two cards on the table,
                // which onTouchEnded passes to onClickSameCard. When the time is up, the first
                // card is taken.
                openPanelTimer(board, mp::Vec2(39, 55), kPanelSeconds, [this] { onClickSameCard(true, 0); });
            } else {
                title("InGame_Popup_CardSelect_Title1.pvr.ccz", mp::Vec2(200, 304));
                openPanelTimer(board, mp::Vec2(39, 55), kWaitingChoiceSeconds, nullptr);
                // The hand pair goes first; the pair of the flipped card is used only if the hand
                // pair is not complete. If neither is complete, the panel shows no cards.
                const int32_t* pair =
                    m_nHandChoice[0] != CARD_NONE && m_nHandChoice[1] != CARD_NONE ? m_nHandChoice : m_nFlipChoice;
                if (pair[0] != CARD_NONE && pair[1] != CARD_NONE) {
                    addPanelCard(board, pair[0], mp::Vec2(134, 170), 0.6667f);
                    addPanelCard(board, pair[1], mp::Vec2(266, 170), 0.6667f);
                }
            }
            hangDetail(board, nullptr);
            break;
        }
        case POPUP_PRESIDENT:
            title("InGame_Popup_GoStop_Title0.pvr.ccz", mp::Vec2(200, 304));
            // A month's four cards have consecutive ids from month x 4, so month 2 gives 8..11. A
            // negative month is taken as month 0 to keep the ids valid.
            for (int i = 0; i < 4; ++i)
                addPanelCard(board, std::max(0, m_nPresidentMonth) * 4 + i,
                             mp::Vec2(102.0f + 65.0f * static_cast<float>(i), 207), 0.5f);
            addPanelButton(board, "Popup_Btn_Yes_Off.pvr.ccz", "Popup_Btn_Yes_On.pvr.ccz", mp::Vec2(116, 69),
                           [this] { UserPresidentGo(); });
            addPanelButton(board, "Popup_Btn_No_Off.pvr.ccz", "Popup_Btn_No_On.pvr.ccz", mp::Vec2(284, 69),
                           [this] { UserPresidentStop(); });
            // Silence counts as the Yes button.
            openPanelTimer(board, mp::Vec2(39, 117), kPanelSeconds, [this] { UserPresidentGo(); });
            hangDetail(board, nullptr);
            break;
        case POPUP_SHAKE:
            title("InGame_Popup_Shake_Title0.pvr.ccz", mp::Vec2(200, 304));
            for (int i = 0; i < 3; ++i)
                addPanelCard(board, m_nShakeQuestionCards[i], mp::Vec2(135.0f + 65.0f * static_cast<float>(i), 207),
                             0.5f);
            addPanelButton(board, "Popup_Btn_Yes_Off.pvr.ccz", "Popup_Btn_Yes_On.pvr.ccz", mp::Vec2(116, 69),
                           [this] { Shake_Card(); });
            addPanelButton(board, "Popup_Btn_No_Off.pvr.ccz", "Popup_Btn_No_On.pvr.ccz", mp::Vec2(284, 69),
                           [this] { Not_Shake_Card(); });
            // As with the president question, silence counts as Yes: the cards are shaken.
            openPanelTimer(board, mp::Vec2(39, 117), kPanelSeconds, [this] { Shake_Card(); });
            break;
        case POPUP_SHAKE_SHOW:
            title("InGame_Popup_Shake_Title1.pvr.ccz", mp::Vec2(200, 304));
            for (int i = 0; i < 3; ++i) {
                auto sprite = mp::Sprite::create(CardFrameName(m_nShakeShowCards[i]));
                sprite->setScale(0.5f);
                sprite->setPosition(135.0f + 65.0f * static_cast<float>(i), 187);
                board->addChild(sprite.get(), 2);
                auto wobble = mp::Sequence::create({mp::RotateBy::create(0.08, 10), mp::RotateBy::create(0.08, -10)});
                // Three wobbles of 0.16 s and the pause make 0.48 + 0.25 = 0.73 s, the time after
                // which SetShakinAni goes on. Change both together.
                sprite->runAction(
                    mp::Sequence::create({mp::Repeat::create(wobble.get(), 3), mp::DelayTime::create(0.25)}).get());
            }
            break;
        case POPUP_GOSTOP: {
            const ScoreContext ctx = m_cards.scoreContext();
            const int64_t stake = ChannelStakeOf(g_STR_MyInfo.m_nChannel);
            // Goes by the player who was asked, not by whose turn it is. Seat 0 is the local
            // player and seat 1 the other.
            if (m_nGoStopChooser == localId()) {
                title("InGame_Popup_GoStop_Title0.pvr.ccz", mp::Vec2(200, 304));
                mp::MenuItemSprite* go =
                    addPanelButton(board, "InGame_Popup_GoStop_Btn_Go_Off.pvr.ccz",
                                   "InGame_Popup_GoStop_Btn_Go_On.pvr.ccz", mp::Vec2(116, 69), [this] { SelectGo(); });
                char goCount[64];
                // Shows the number of the go about to be called: after two goes the picture is
                // Go3. The limit keeps the number within 1..10.
                std::snprintf(goCount, sizeof goCount, "InGame_Popup_GoStop_Btn_Go%d.pvr.ccz",
                              std::clamp(m_cards.m_nGoCount[0] + 1, 1, 10));
                auto count = mp::Sprite::create(goCount);
                count->setPosition(76, 38);
                go->addChild(count.get(), 1);
                addPanelButton(board, "InGame_Popup_GoStop_Btn_Stop_Off.pvr.ccz",
                               "InGame_Popup_GoStop_Btn_Stop_On.pvr.ccz", mp::Vec2(284, 69), [this] { SelectStop(); });
                // Silence means go, so the game is not ended by a time-out on this panel.
                openPanelTimer(board, mp::Vec2(39, 117), kPanelSeconds, [this] { SelectGo(); });
                // What seat 0 would take from seat 1 by stopping now.
                const int64_t money = scoreMoney(ctx, 0, 1, stake);
                auto income = mp::Sprite::create("InGame_Popup_GoStop_IncomeBg.pvr.ccz");
                income->setPosition(198, 203);
                board->addChild(income.get(), 1);
                auto text = mp::Label::createWithTTF(CPopupGameResult::amountText(money), kTableFontExtraBold, 32,
                                                     mp::Size(242, 44), mp::TextHAlign::Center, mp::TextVAlign::Center);
                text->setAnchorPoint(mp::Vec2(0, 0));
                text->setPosition(83, 0);
                text->setColor(mp::Color3B{240, 255, 0});
                income->addChild(text.get());
                // The win reaches or passes what the other seat holds, so the panel tells the
                // player that a stop takes it all in. The frame is sized from its text, and the
                // detail picture hangs under that frame instead of the board.
                if (money >= m_cards.seatMoney[1]) {
                    auto notice = mp::Label::createWithTTF(
                        "지금 스톱시 상대방이 올인됩니다.\n(올인시 상대방 보유머니만큼 획득가능)", kTableFontBold, 24);
                    auto frame = mp::Scale9Sprite::create("Toast_Rect.pvr.ccz");
                    frame->setContentSize(
                        mp::Size(notice->getContentSize().width + 20, notice->getContentSize().height + 10));
                    frame->setAnchorPoint(mp::Vec2(0.5f, 1));
                    frame->setPosition(board->getContentSize().width / 2, -10);
                    notice->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2);
                    frame->addChild(notice.get());
                    board->addChild(frame.get(), 1);
                    hangDetail(board, frame.get());
                } else {
                    hangDetail(board, nullptr);
                }
            } else {
                title("InGame_Popup_GoStop_Title1.pvr.ccz", mp::Vec2(200, 63));
                auto frame = mp::Sprite::create("InGame_Popup_PhotoFrame.pvr.ccz");
                frame->setPosition(197, 265);
                board->addChild(frame.get(), 2);
                framedSeatPhoto(frame.get(), 1, 2);
                openPanelTimer(board, mp::Vec2(39, 88), kPanelSeconds, nullptr);
                auto income = mp::Sprite::create("InGame_Popup_GoStop_IncomeBg.pvr.ccz");
                income->setPosition(200, 152);
                board->addChild(income.get(), 1);
                // The same sum seen from the losing side: seat 1 is the winner, and the minus sign
                // makes it the local player's loss.
                auto text = mp::Label::createWithTTF(CPopupGameResult::amountText(-scoreMoney(ctx, 1, 0, stake)),
                                                     kTableFontExtraBold, 32, mp::Size(242, 44), mp::TextHAlign::Center,
                                                     mp::TextVAlign::Center);
                text->setAnchorPoint(mp::Vec2(0, 0));
                text->setPosition(83, 0);
                text->setColor(mp::Color3B{240, 255, 0});
                income->addChild(text.get());
                hangDetail(board, nullptr);
            }
            break;
        }
        case POPUP_NINE:
            // Decided by the user who was asked, as with go/stop. Only that player gets the
            // buttons and the answering time-out, which chooses the change.
            if (m_nNineAskedUserId == localId()) {
                title("InGame_Popup_NineSelect_Title0.pvr.ccz", mp::Vec2(200, 304));
                addPanelCard(board, CARD_SEPTEMBER_ANIMAL, mp::Vec2(200, 207), 0.6667f);
                addPanelButton(board, "Popup_Btn_Yes_Off.pvr.ccz", "Popup_Btn_Yes_On.pvr.ccz", mp::Vec2(116, 69),
                               [this] { Change9Ssangpi(); });
                addPanelButton(board, "Popup_Btn_No_Off.pvr.ccz", "Popup_Btn_No_On.pvr.ccz", mp::Vec2(284, 69),
                               [this] { NotChange9Ssangpi(); });
                openPanelTimer(board, mp::Vec2(39, 117), kPanelSeconds, [this] { Change9Ssangpi(); });
            } else {
                title("InGame_Popup_NineSelect_Title1.pvr.ccz", mp::Vec2(201, 72));
                auto frame = mp::Sprite::create("InGame_Popup_PhotoFrame.pvr.ccz");
                frame->setPosition(197, 227);
                board->addChild(frame.get(), 2);
                framedSeatPhoto(frame.get(), 1, 1);
                openPanelTimer(board, mp::Vec2(39, 88), kPanelSeconds, nullptr);
            }
            hangDetail(board, nullptr);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Answers

void CGamePlay::SelectGo() {
    // Closing before sending cancels the time-out, so one panel gives one answer. The other
    // answers below keep the same order.
    closeDecisionPopup();
    FN_CG_REQ_USER_GO_STOP_CHOICE(1);
}

void CGamePlay::SelectStop() {
    closeDecisionPopup();
    FN_CG_REQ_USER_GO_STOP_CHOICE(2);
}

void CGamePlay::Shake_Card() {
    closeDecisionPopup();
    FN_CG_REQ_SHAKE_CHOICE(m_nShakeQuestionCards);
}

void CGamePlay::Not_Shake_Card() {
    closeDecisionPopup();
    // The single-mode engine is told of the refusal together with the card. Otherwise there is no
    // refusal to send: the chosen card is simply played as an ordinary single card.
    if (m_bSingleMode) {
        m_pEngine->requestShakeChoice(false, m_nShakeQuestionCards, m_nShakeSelected);
        return;
    }
    _tagReqPlayCard body{};
    // Unused places need CARD_NONE, since the zeros left by the initialisation would name card 0,
    // which is a real card.
    std::fill(std::begin(body.cards), std::end(body.cards), CARD_NONE);
    body.count = 1;
    body.cards[0] = m_nShakeSelected;
    routeCardPlay(body);
}

void CGamePlay::UserPresidentGo() {
    closeDecisionPopup();
    // The numbers run the other way round from go/stop: here 2 is go and 1 is stop.
    FN_CG_REQ_USER_PRESIDENT_CHOICE(2);
}

void CGamePlay::UserPresidentStop() {
    closeDecisionPopup();
    FN_CG_REQ_USER_PRESIDENT_CHOICE(1);
}

void CGamePlay::Change9Ssangpi() {
    closeDecisionPopup();
    // 1 changes the card and 2 keeps it; AfterChange9SsangpiCallback reads the same numbers.
    FN_CG_REQ_9_SSANG_PI_CHOICE(1);
}

void CGamePlay::NotChange9Ssangpi() {
    closeDecisionPopup();
    FN_CG_REQ_9_SSANG_PI_CHOICE(2);
}

// Settles the open choice, from a touch or from the time-out. Both results end up in
// m_nHandChoice: slot 0 for the card played from the hand, slot 1 for the flipped one. An index
// above 1 is refused because a choice has two cards.
void CGamePlay::onClickSameCard(bool hit, uint8_t index) {
    if (!hit || index > 1) return;
    if (m_bHandChoiceOpen) {
        m_bHandChoiceOpen = false;
        // The picked card is copied before slot 1 is cleared. With the pair 12, 14 and index 1 the
        // slots become 14 and CARD_NONE, which leaves slot 1 free for the flip choice.
        m_nHandChoice[0] = m_nHandChoice[index];
        m_nHandChoice[1] = CARD_NONE;
    } else if (m_bFlipChoiceOpen) {
        m_bFlipChoiceOpen = false;
        m_nHandChoice[1] = m_nFlipChoice[index];
        m_nFlipChoice[0] = m_nFlipChoice[1] = CARD_NONE;
    } else {
        // With no choice open, a late call changes nothing and leaves the panel alone.
        return;
    }
    closeDecisionPopup();
    removeChoiceSprites();
    // The flag, the panel and the cards are cleared before the callback, so whatever the callback
    // sets up next is not wiped here.
    m_bChoosing = false;
    SelectSameCardCallback();
}

void CGamePlay::onClickMyCard(bool hit, CardId card) {
    if (!hit || m_bClickLock) return;
    if (m_eGameState != E_GAME_STATE_SELECT_HANDS || !isLocalTurn()) return;
    // Set before the request goes out, so a quick second touch cannot play a second card.
    m_bClickLock = true;
    unsetTurnTimer();
    FN_CG_REQ_USER_CARD_SELECT(card);
}

// ---------------------------------------------------------------------------
// Shake

void CGamePlay::ShakeBtn() {
    m_bShakeQuestion = false;
    SetPopupLayer(POPUP_SHAKE);
}

// Takes in a shake that was announced: keeps the cards and the user for the panel, counts the
// shake and marks the show as due. The panel itself is opened by SetShakinAni.
void CGamePlay::FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE(_TPacket* packet) {
    _tagRetShakeCard record;
    if (!readBody(*packet, record)) return;
    const int seat = seatOf(record.userId);
    // A user who has no seat at this table is ignored; the other broadcast handlers here that need
    // a seat do the same.
    if (seat < 0) return;
    std::copy(std::begin(record.cards), std::end(record.cards), m_nShakeShowCards);
    m_nShakeShowUserId = record.userId;
    // The flag holds for one message and is used up here. Playing the record out as well would
    // count the computer's shake twice.
    if (m_bComputerShakeCounted && record.userId == COMPUTER_USER_ID) {
        m_bComputerShakeCounted = false;  // the engine counted the computer's shake itself
    } else {
        playOutShake(m_cards, record);
    }
    m_bShakeShowDue = true;
}

void CGamePlay::SetShakinAni() {
    m_bShakeShowDue = false;
    SetPopupLayer(POPUP_SHAKE_SHOW);
    PlayEffectSound(17);
    after("ShakeVoice", 0.1f, [this] { PlayAnnounceSound(30); });
    // Waits as long as the cards wobble and rest, then closes the panel and plays the card.
    after("ShakeShown", 0.73f, [this] { ShakingCardCallback(); });
}

// Goes on after the show by playing the card for which the shake was declared.
void CGamePlay::ShakingCardCallback() {
    closeDecisionPopup();
    // The local player's card stayed in the hand; the computer's is held aside by the engine.
    const bool local = m_nShakeShowUserId == localId();
    const CardId held = local ? m_nShakeSelected : m_nShakeHeldCard;
    // Cleared once it has been read, so a later shake cannot pick up an old card.
    m_nShakeHeldCard = CARD_NONE;
    // In single mode the engine plays the card for either seat. Otherwise only the local player's
    // card is sent, and for the other player nothing is sent from here.
    if (m_bSingleMode) {
        const int32_t cards[3] = {held, CARD_NONE, CARD_NONE};
        m_pEngine->SingleModePlayGame(m_nShakeShowUserId, cards);
        return;
    }
    if (local) {
        _tagReqPlayCard body{};
        std::fill(std::begin(body.cards), std::end(body.cards), CARD_NONE);
        body.count = 1;
        body.cards[0] = held;
        routeCardPlay(body);
    }
}

// ---------------------------------------------------------------------------
// Double pi

void CGamePlay::FN_GC_BROADCAST_9_SSANG_PI_CHOICE(_TPacket* packet) {
    // Stores the answer in members and then lets AfterChange9SsangpiCallback apply it. A message
    // that is too short or names an unknown user leaves the open panel as it is.
    _tagRetSelectNine record;
    if (!readBody(*packet, record)) return;
    if (seatOf(record.userId) < 0) return;
    closeDecisionPopup();
    m_bNinePending = true;
    m_nNineChoice = record.choice;
    m_nNineAnswerUserId = record.userId;
    if (record.userId == localId()) m_nMyScore = record.score;
    // Notes how the game goes on: a win to decide on, a finished win, a draw or an ordinary end of
    // turn. This has to be set before the call below, which leads to ChangeTurn.
    switch (record.playState) {
        case _ePlayStateWin: m_nGoStopUserId = record.userId; break;
        case _ePlayStateWinEnd: m_nWinEndUserId = record.userId; break;
        case _ePlayStateNagari: m_bNagari = true; break;
        default: m_bTurnEnd = true; break;
    }
    AfterChange9SsangpiCallback();
}

void CGamePlay::AfterChange9SsangpiCallback() {
    // The pending mark lets an answer be applied once; a second call without a new broadcast
    // returns here.
    if (!m_bNinePending) return;
    m_bNinePending = false;
    _tagRetSelectNine record{};
    record.userId = m_nNineAnswerUserId;
    record.choice = m_nNineChoice;
    std::string error;
    // A choice that cannot be played out is only logged, and the game goes on, so the table does
    // not stop at this point.
    if (!playOutNineChoice(m_cards, record, &error)) mp::log("table: double pi: %s", error.c_str());
    setGameState(E_GAME_STATE_MOVE_CARD);
    // Only a change moves a card, so only then are the cards laid out again, with the turn
    // following at 0.12 s, just after the 0.1 s given to the layout. In that case CheckPoint runs
    // before ChangeTurn, otherwise after it.
    if (m_nNineChoice == 1) {
        placeAllCards(0.1f);
        after("NineMoved", 0.12f, [this] { ChangeTurn(); });
    } else {
        ChangeTurn();
    }
    CheckPoint();
}

// ---------------------------------------------------------------------------
// President and push

void CGamePlay::BroadcastUserPresident(_TPacket* packet) {
    _tagRetSelectChongtong record;
    if (!readBody(*packet, record)) return;
    const int seat = seatOf(record.userId);
    if (seat < 0) return;
    closeDecisionPopup();
    // Kind 13 ends the game with the president win. Any other kind settles this user's question
    // and goes on to the next one.
    if (record.kind == 13) {
        setGameState(E_GAME_STATE_WINEND);
        m_bPresidentWin[seat] = true;
        // Limited because the month is later multiplied by 4 to name the cards on the panel and
        // the banner.
        m_nPresidentMonth = std::clamp(record.month, 0, kMonthCount - 1);
        if (seat == 0) m_nMyScore = 10;
        if (m_bSingleMode) {
            // In single mode the engine is told of either seat's win. Otherwise only the winner's
            // own table sends the stop, so the loser's table does not send it as well.
            m_pEngine->presidentWin(record.userId);
        } else if (seat == 0) {
            FN_CG_REQ_USER_GO_STOP_CHOICE(2);
        }
        return;
    }
    // A 0 marks a free place. The user's first entry is cleared before openPresidentQuestion runs,
    // so that entry is not asked about again.
    for (int64_t& holder : m_nPresidentUserId) {
        if (holder == record.userId) {
            holder = 0;
            break;
        }
    }
    openPresidentQuestion();
}

void CGamePlay::BroadcastSelectPush(_TPacket* packet) {
    _tagRetGoSTOP record;
    if (!readBody(*packet, record)) return;
    const int chooser = seatOf(record.userId);
    // A multiplier of 1 is not a push: the message then only brings the new money of both seats.
    if (record.pushMultiplier == 1) {
        if (chooser < 0) return;
        // Turns the chooser's and the other's money into seat order, with the local player at 0.
        const int64_t money[2] = {chooser == 0 ? record.chooserMoney : record.otherMoney,
                                  chooser == 0 ? record.otherMoney : record.chooserMoney};
        for (int seat = 0; seat < 2; ++seat) {
            // Adds the change to the room total and must run before seatMoney is overwritten: from
            // 1000 to 1500 the total grows by 500. The sums stop at the ends of the range because
            // the amounts come from the server.
            m_llRoomTotal[seat] =
                SaturatingAdd(m_llRoomTotal[seat], SaturatingSub(money[seat], m_cards.seatMoney[seat]));
            m_cards.seatMoney[seat] = money[seat];
            g_STR_UserInRoom[seat].money = money[seat];
        }
        g_STR_MyInfo.m_llMoney = money[0];
        refreshMoneyLabels();
        return;
    }
    m_bPush = true;
    // Limited to 1..128 before the cast: 200 becomes 128, while an uncut 256 would turn into 0 in
    // a uint8_t.
    m_cards.m_nPushMulti = static_cast<uint8_t>(std::clamp(record.pushMultiplier, 1, 128));
    m_nPushUserId = record.userId;
}

// ---------------------------------------------------------------------------
// Go or stop

void CGamePlay::playGoAnimation(int seat, int32_t goCount, std::function<void()> then) {
    // There are pictures for eight goes, so a ninth shows the eighth. The limit also keeps the
    // index into kGoFrames valid for a count of 0.
    const int count = std::clamp(goCount, 1, 8);
    PlayEffectSound(count < 3 ? 23 : 24);
    PlayAnnounceSound(count);
    static const char* const kGoFrames[8] = {"1Go%02d.pvr.ccz", "2Go%02d.pvr.ccz", "3Go%02d.pvr.ccz",
                                             "4Go%02d.pvr.ccz", "5Go%02d.pvr.ccz", "6Go%02d.pvr.ccz",
                                             "7Go%02d.pvr.ccz", "8Go%02d.pvr.ccz"};
    // The chooser's second photo and the other seat's third while the go shows.
    flashSeatPhoto(seat, 2, 0.9f);
    // 1 - seat is the other seat, so the seat must be 0 or 1.
    flashSeatPhoto(1 - seat, 3, 0.9f);
    playFrames(kGoFrames[count - 1], 0, 8, mp::Vec2(0, 0), 1.25f, std::move(then));
}

// Applies the go or stop to the cards at once, then plays the animation. SetGo or SetStop comes
// only at the animation's end, so the game goes on after the player has seen it.
void CGamePlay::FN_GC_BROADCAST_USER_GO_STOP_CHOICE(_TPacket* packet) {
    _tagRetGoSTOP record;
    if (!readBody(*packet, record)) return;
    const int seat = seatOf(record.userId);
    if (seat < 0) return;
    closeDecisionPopup();
    setGameState(E_GAME_STATE_GOSTOP);
    playOutGoStop(m_cards, record);
    m_bGoFlag = record.choice == _ePlayStateGo;
    CheckGoCnt();
    if (m_bGoFlag) {
        // The record is copied into the callback, which runs after this method has returned and
        // its local variables are gone.
        playGoAnimation(seat, record.goCount, [this, record] { SetGo(record); });
        return;
    }
    if (seat == 0 && !m_bSingleMode) {
        const ScoreContext ctx = m_cards.scoreContext();
        // The player who stopped compares the score and multiplier received with those worked out
        // from the table's own cards, and sends a score report if either differs. It runs after
        // playOutGoStop, so the cards already include this choice.
        if (record.score != scorePoints(ctx, 0) ||
            static_cast<uint32_t>(record.multiplier) != scoreMultiplier(ctx, 0, 1))
            FN_CG_REQ_SCORE_REPORT();
    }
    m_cards.m_nFirstUserId = record.userId;
    // A president win replaces the stop animation with a banner showing the month's four cards;
    // SetStop follows after 2 s.
    if (m_bPresidentWin[seat]) {
        auto banner = mp::Sprite::create("President_Ani.pvr.ccz");
        addChild(banner.get(), Z_SPECIAL);
        for (int i = 0; i < 4; ++i) {
            auto face = mp::Sprite::create(CardFrameName(std::max(0, m_nPresidentMonth) * 4 + i));
            face->setScale(0.2833f);
            face->setPosition(100.0f + 37.0f * static_cast<float>(i), 172);
            banner->addChild(face.get());
        }
        playFrames("President_Ani%02d.pvr.ccz", 0, 9, mp::Vec2(0, 0), 1.0f, nullptr);
        PlayAnnounceSound(27);
        // The banner may already be gone when the 2 s are over. The weak reference then gives null
        // and only SetStop runs.
        mp::WeakRef<mp::Node> weak(banner.get());
        after("PresidentBanner", 2.0f, [this, weak, record] {
            if (mp::Node* node = weak.get()) node->removeFromParent();
            SetStop(record);
        });
        return;
    }
    PlayEffectSound(18);
    PlayAnnounceSound(m_bThreeBbuckMark ? 10 : 35);
    // SetStop comes 1 s after the last frame, so the stop picture and its voice have time to end.
    playFrames("Stop%02d.pvr.ccz", 0, 10, mp::Vec2(0, 0), 1.0f,
               [this, record] { after("StopPause", 1.0f, [this, record] { SetStop(record); }); });
}

// ---------------------------------------------------------------------------
// Touches

bool CGamePlay::onTouchBegan(const mp::Touch& touch) {
    // The touch is compared in the table's own coordinates. The area is 210 wide and 220 high,
    // around 0, -205, and counts only while a panel is open.
    const mp::Vec2 at = convertToNodeSpace(touch.getLocation());
    if (at.x >= -105 && at.x <= 105 && at.y >= -315 && at.y <= -95 && isPopupOpen()) {
        // A peek at the field under the panel.
        m_pPopupBoard->setVisible(false);
        // The two choice cards are hidden along with the board, as they are not part of it. Hiding
        // does not stop the panel's time-out.
        for (mp::Sprite* card : m_pChoiceSprite)
            if (card) card->setVisible(false);
    }
    return true;
}

void CGamePlay::onTouchEnded(const mp::Touch& touch) {
    // Comes before any early return, so a peek ends with the touch wherever the finger is lifted.
    m_pPopupBoard->setVisible(true);
    for (mp::Sprite* card : m_pChoiceSprite)
        if (card) card->setVisible(true);
    const mp::Vec2 at = convertToNodeSpace(touch.getLocation());
    // Tested before the turn check below, because at this stage the touch does not depend on whose
    // turn it is.
    if (m_eGameState == E_GAME_STATE_SELECT_FIRST && !m_bSunPickSent) {
        for (size_t i = 0; i < m_pSunCard.size(); ++i) {
            if (m_pSunCard[i] && m_pSunCard[i]->getBoundingBox().contains(at)) {
                // Set before sending, so further touches cannot pick a second card. What is sent
                // is the place of the card, not its id.
                m_bSunPickSent = true;
                FN_CG_REQ_SUN_SELECT_CARD_CHOICE(static_cast<int32_t>(i));
                return;
            }
        }
    }
    if (isResultShown() || !isLocalTurn()) return;
    // While a choice is open only its two cards react. A touch elsewhere ends here, so it cannot
    // play a card from the hand.
    if (m_bChoosing) {
        for (uint8_t i = 0; i < 2; ++i) {
            if (m_pChoiceSprite[i] && m_pChoiceSprite[i]->getBoundingBox().contains(at)) {
                onClickSameCard(true, i);
                return;
            }
        }
        return;
    }
    if (m_bBonusPlaying) return;
    // Goes from the last card to the first, so where two cards overlap the one with the higher
    // index is taken. Empty places and hidden cards are passed over.
    for (int i = kHandSize - 1; i >= 0; --i) {
        mp::Sprite* sprite = handSprite(i);
        if (!sprite || !sprite->isVisible()) continue;
        if (sprite->getBoundingBox().contains(at)) {
            // Hands over the card held at this index; onClickMyCard still checks the game state
            // and the click lock.
            onClickMyCard(true, m_cards.m_nMyHandCard[i]);
            return;
        }
    }
}
