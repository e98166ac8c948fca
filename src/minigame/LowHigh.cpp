/*
 * Runs a high-or-low card game as a layer whose steps wait for the server's answers. StartGame
 * picks a bet and enters MODE_REQUEST; the card answer leads to MODE_WAIT, where the bet is
 * chosen, and the start answer to MODE_PLAY, where guesses are made. Requests pass through send,
 * which notes the one answer awaited and starts a timeout, and OnRecvPacket hands on that answer
 * alone. Settling a round returns to MODE_REQUEST while the player can still afford a bet, and
 * otherwise CloseGame ends the game. The popups and buttons only call back into this layer, which
 * holds the bet and the number of wins.
 */
#include "minigame/LowHigh.h"

#include <random>

#include "app/MoneyUtil.h"
#include "app/Notify.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/popup/PopupFrame.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/Settings.h"
#include "minigame/LowHighHelp.h"
#include "minigame/LowHighPopups.h"
#include "minigame/LowHighSound.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "net/Packet.h"
#include "net/PacketReader.h"

namespace {

constexpr const char* kFont = "fonts/NanumGothicExtraBold.ttf";
constexpr const char* kAnswerTimer = "lowhigh-answer";

// One row of the bet table: the button's tag, the stake it stands for, its three frames and its x
// position. `chosen` becomes the normal frame while this bet is selected.
struct BetButton {
    int tag;
    long long bet;
    const char* off;
    const char* chosen;
    const char* pressed;
    float x;
};
// The row order is also the index into m_pBetButtons and the argument of chooseBet, so the three
// must stay in step when a row is moved.
constexpr BetButton kBetButtons[3] = {
    {CLowHigh::TAG_BET_100, 1000000, "100off.pvr.ccz", "100on_1.pvr.ccz", "100on_2.pvr.ccz", 108},
    {CLowHigh::TAG_BET_500, 5000000, "500off.pvr.ccz", "500on_1.pvr.ccz", "500on_2.pvr.ccz", 288},
    {CLowHigh::TAG_BET_1000, 10000000, "1000off.pvr.ccz", "1000_1.pvr.ccz", "1000_2.pvr.ccz", 468},
};

// Gives 0 when no button has exactly this stake; SetBaseMoney changes nothing for a tag that it
// cannot find.
int TagOfBet(long long bet) {
    for (const BetButton& b : kBetButtons)
        if (b.bet == bet) return b.tag;
    return 0;
}

// The returned pointer does not own the label. It stays usable after the local reference ends
// because the parent holds the label as its child.
mp::Label* AddLabel(mp::Node* parent, float size, mp::Size box, mp::TextHAlign align, mp::Vec2 position) {
    mp::RefPtr<mp::Label> label = mp::Label::createWithTTF("", kFont, size, box, align, mp::TextVAlign::Center);
    label->setPosition(position);
    parent->addChild(label.get(), 40);
    return label.get();
}

}  // namespace

mp::RefPtr<CLowHigh> CLowHigh::create(ExitCallback exitCallback) {
    return mp::createNode<CLowHigh>(std::move(exitCallback));
}

CLowHigh::CLowHigh(ExitCallback exitCallback) : m_fnExit(std::move(exitCallback)) {
    // The masks differ from run to run, so the bet and the wins are never the plain values.
    std::random_device device;
    // Two 32-bit draws are joined to cover all 64 bits of the bet.
    m_llBetMask = static_cast<long long>((static_cast<uint64_t>(device()) << 32) | device());
    // Dropping the top bit keeps the mask within the positive range of int.
    m_nTurnMask = static_cast<int>(device() & 0x7FFFFFFF);
    // Comes after the masks are drawn, since a value stored under one mask cannot be read with
    // another. The argument matters too: SetMoney() without one refreshes the money label instead.
    SetMoney(0LL);
    SetTurn(0);
}

CLowHigh::~CLowHigh() = default;

bool CLowHigh::init() {
    if (!mp::Layer::init()) return false;
    mp::SpriteFrameCache::instance().addSpriteFramesWithFile("lowHigh/lowhigh.plist");
    mp::SpriteFrameCache::instance().addSpriteFramesWithFile("lowHigh/lowhighcards.plist");

    mp::RefPtr<mp::Sprite> background = mp::Sprite::create("lowhighBG.pvr.ccz");
    background->setAnchorPoint(mp::Vec2(0.5f, 0.5f));
    addChild(background.get(), 0);
    m_pBackground = background.get();

    m_pLabelMessage = AddLabel(m_pBackground, 22, mp::Size(mp::Director::kDesignSize.width, 48), mp::TextHAlign::Center,
                               mp::Vec2(288, 157));
    m_pLabelMessage->setVisible(false);
    m_pLabelGold = AddLabel(m_pBackground, 20, mp::Size(75, 24), mp::TextHAlign::Right, mp::Vec2(510, 930));
    m_pLabelMoney = AddLabel(m_pBackground, 26, mp::Size(240, 32), mp::TextHAlign::Left, mp::Vec2(490, 864));
    m_pLabelPot = AddLabel(m_pBackground, 20, mp::Size(200, 70), mp::TextHAlign::Center, mp::Vec2(448, 240));
    m_pLabelPot->setVisible(false);

    buildMenus();
    buildLogos();

    // The popups share a few endings: giving up after either kind of defeat reports outcome 0, and
    // both the stop popup and the eight-wins popup collect through CallBackStopYes.
    mp::RefPtr<CPopupLowHighDefeat> defeat = CPopupLowHighDefeat::create([this](CLowHighPopup*) { CallBackGiveUp(); },
                                                                         [this](CLowHighPopup*) { CallBackRetry(); });
    mp::RefPtr<CPopupLowHighStop> stop = CPopupLowHighStop::create([this](CLowHighPopup*) { CallBackStopYes(); },
                                                                   [this](CLowHighPopup*) { CallBackStopNo(); });
    mp::RefPtr<CPopupLowHighDefeatAfterFifthWin> fifth =
        CPopupLowHighDefeatAfterFifthWin::create([this](CLowHighPopup*) { CallBackGiveUp(); });
    mp::RefPtr<CPopupLowHighWinEightTimes> eight =
        CPopupLowHighWinEightTimes::create([this](CLowHighPopup*) { CallBackStopYes(); });
    mp::RefPtr<CLowHighHelp> help = CLowHighHelp::create([this] { CallBackExitHelp(); });
    // Checked while the local references still own the popups; the members below are plain
    // pointers, kept valid by addChild.
    if (!defeat || !stop || !fifth || !eight || !help) return false;
    m_pPopupDefeat = defeat.get();
    m_pPopupStop = stop.get();
    m_pPopupDefeatFifth = fifth.get();
    m_pPopupWinEight = eight.get();
    m_pHelp = help.get();
    for (mp::Node* popup :
         std::initializer_list<mp::Node*>{m_pPopupDefeat, m_pPopupStop, m_pPopupDefeatFifth, m_pPopupWinEight, m_pHelp})
        addChild(popup, 128);

    // Gives SetCards a full set of slots to work with before any deal has come; onCards replaces
    // them with the server's cards.
    const int first[kLowHighSlots] = {0, 1, 2, 3, 4, 5, 6, 7};
    SetCards(first);
    // The layer is built closed: it stays hidden and ignores answers until StartGame opens it.
    setVisible(false);
    setTouchEnabled(false);
    m_bOpen = false;
    return true;
}

void CLowHigh::buildMenus() {
    mp::RefPtr<mp::Menu> bet = mp::Menu::create();
    m_pBackground->addChild(bet.get(), 50);
    m_pBetMenu = bet.get();
    popup::AddButton(m_pBetMenu, "popup_btn_close_off.pvr.ccz", "popup_btn_close_on.pvr.ccz", mp::Vec2(0.5f, 0.5f),
                     mp::Vec2(536, 984), [this](mp::MenuItem*) { CloseGame(); });
    mp::MenuItemSprite* start =
        popup::AddButton(m_pBetMenu, "hi_start_btn_01.pvr.ccz", "hi_start_btn_02on.pvr.ccz", mp::Vec2(0.5f, 0.5f),
                         mp::Vec2(354, 60), [this](mp::MenuItem*) { CallBackStart(); });
    const mp::Size startSize = start->getContentSize();
    popup::AddSprite(start, "hi_start_btn_text.pvr.ccz", mp::Vec2(startSize.width / 2, startSize.height / 2), 2);
    mp::Sprite* shine = popup::AddSprite(start, "hi_start_btn_ef.pvr.ccz", mp::Vec2(0, 0), 1, mp::Vec2(0, 0));
    shine->setVisible(false);
    // The shine is hidden at x 0 for 2.5 s, then sweeps to the button's width less 112 in 0.15 s,
    // so the loop takes 2.65 s.
    shine->runAction(
        mp::RepeatForever::create(
            mp::Sequence::create({mp::Hide::create(), mp::Place::create(mp::Vec2(0, 0)), mp::DelayTime::create(2.5),
                                  mp::Show::create(), mp::MoveTo::create(0.15, mp::Vec2(startSize.width - 112, 0))})
                .get())
            .get());
    mp::MenuItemSprite* info =
        popup::AddButton(m_pBetMenu, "hi_info_btn_01.pvr.ccz", "hi_info_btn_02on.pvr.ccz", mp::Vec2(0.5f, 0.5f),
                         mp::Vec2(75, 60), [this](mp::MenuItem*) { CallBackHelp(); });
    popup::AddSprite(info, "hi_info_btn_text.pvr.ccz",
                     mp::Vec2(info->getContentSize().width / 2, info->getContentSize().height / 2), 2);
    for (size_t i = 0; i < 3; ++i) {
        const BetButton& b = kBetButtons[i];
        // The index is captured by value because the callback runs long after the loop has ended.
        mp::MenuItemSprite* button = popup::AddButton(
            m_pBetMenu, b.off, b.pressed, mp::Vec2(0.5f, 0.5f), mp::Vec2(b.x, 160), [this, i](mp::MenuItem*) {
                i == 0 ? CallBack100() : i == 1 ? CallBack500() : CallBack1000();
            });
        button->setTag(b.tag);
        m_pBetButtons[i] = button;
    }

    mp::RefPtr<mp::Menu> play = mp::Menu::create();
    m_pBackground->addChild(play.get(), 50);
    m_pPlayMenu = play.get();
    // Kept in a member, unlike the other two play buttons, because MODE_PLAY shows or hides it by
    // the number of wins.
    m_pStopButton = popup::AddButton(m_pPlayMenu, "stop_off.pvr.ccz", "stop_on.pvr.ccz", mp::Vec2(0.5f, 0.5f),
                                     mp::Vec2(77, 60), [this](mp::MenuItem*) { CallBackStop(); });
    m_pStopButton->setTag(TAG_STOP);
    popup::AddButton(m_pPlayMenu, "high_off.pvr.ccz", "high_on.pvr.ccz", mp::Vec2(0.5f, 0.5f), mp::Vec2(248, 60),
                     [this](mp::MenuItem*) { CallBackSelHigh(); });
    popup::AddButton(m_pPlayMenu, "low_off.pvr.ccz", "low_on.pvr.ccz", mp::Vec2(0.5f, 0.5f), mp::Vec2(462, 60),
                     [this](mp::MenuItem*) { CallBackSelLow(); });
}

void CLowHigh::buildLogos() {
    // Makes each sign and logo once, invisible, so that later steps need only show and move them.
    const auto hidden = [this](const char* frame, mp::Vec2 position, int z) {
        mp::Sprite* sprite = popup::AddSprite(m_pBackground, frame, position, z);
        sprite->setVisible(false);
        return sprite;
    };
    m_pHighSign = hidden("highSign.pvr.ccz", mp::Vec2(442, 500), 30);
    m_pLowSign = hidden("lowSign.pvr.ccz", mp::Vec2(442, 500), 30);
    m_pMultiplier = hidden("win.pvr.ccz", mp::Vec2(475, 355), 30);
    m_pWinGlow = hidden("hi_win_logo_ef.pvr.ccz", mp::Vec2(288, 580), 31);
    m_pWinLogo = hidden("hi_win_logo_ani04.pvr.ccz", mp::Vec2(288, 580), 32);
    m_pLoseGlow = hidden("hi_lose_logo_ef.pvr.ccz", mp::Vec2(288, 580), 31);
    m_pLoseLogo = hidden("hi_lose_logo_ani04.pvr.ccz", mp::Vec2(288, 580), 32);
    m_pLoseLogo2 = hidden("hi_lose_logo_ani05.pvr.ccz", mp::Vec2(288, 580), 32);
}

// ---- masked values -----------------------------------------------------------------------

long long CLowHigh::GetMoney() const { return m_llMaskedBet ^ m_llBetMask; }
// XOR with the same mask undoes itself: with mask 5, a value of 6 is stored as 6 ^ 5 = 3 and read
// back as 3 ^ 5 = 6.
void CLowHigh::SetMoney(long long bet) { m_llMaskedBet = bet ^ m_llBetMask; }
int CLowHigh::GetTurn() const { return m_nMaskedTurn ^ m_nTurnMask; }
void CLowHigh::SetTurn(int turn) { m_nMaskedTurn = turn ^ m_nTurnMask; }

// OnRecvPacket uses this to leave other messages alone without logging them as unexpected.
bool CLowHigh::IsLowHighAnswer(int32_t msgId) {
    return msgId == FN_GC_ACK_LOWHIGH_CARDS || msgId == FN_GC_ACK_LOWHIGH_START || msgId == FN_GC_ACK_LOWHIGH_RETRY ||
           msgId == FN_GC_ACK_LOWHIGH_RESULT;
}

// ---- opening and closing -----------------------------------------------------------------

void CLowHigh::StartGame() {
    setVisible(true);
    setTouchEnabled(true);
    setGameTouch(true);
    m_bOpen = true;
    // A result of 0 means that no bet can be afforded. The game then closes before any request is
    // sent, and the exit callback runs inside StartGame.
    const long long bet = LowHighLargestBet(g_STR_MyInfo.m_llMoney);
    if (bet == 0) {
        CloseGame();
        return;
    }
    // The stake is stored first and then set again by SetBaseMoney, which also marks the matching
    // button.
    SetMoney(bet);
    SetBaseMoney(TagOfBet(bet));
    SetMode(MODE_REQUEST);
    mp::Settings& settings = mp::Settings::instance();
    // The help opens by itself just once per settings store; the flag is flushed at once so that
    // it is not lost if the app ends early.
    if (!settings.getBool(EVER_PLAYED_KEY, false)) {
        CallBackHelp();
        settings.setBool(EVER_PLAYED_KEY, true);
        settings.flush();
    }
}

void CLowHigh::CloseGame() {
    // With the game marked closed and no answer awaited, OnRecvPacket drops an answer that arrives
    // late. Stopping the timer keeps onAnswerMissing from closing the game a second time.
    m_bOpen = false;
    m_nAwaited = 0;
    unschedule(kAnswerTimer);
    stopAllActions();  // a judgement under way
    // Whatever was on the way is dropped: nothing of a closed game may act later.
    for (mp::Node* node : std::initializer_list<mp::Node*>{m_pPopupDefeat, m_pPopupStop, m_pPopupDefeatFifth,
                                                           m_pPopupWinEight, m_pHelp}) {
        node->setVisible(false);
        node->setTouchEnabled(false);
    }
    // Called last, so the owner hears of the end only after timers, actions and popups have been
    // put away.
    if (m_fnExit) m_fnExit(this);
}

// ---- modes -------------------------------------------------------------------------------

void CLowHigh::SetMode(int mode) {
    m_nMode = mode;
    switch (mode) {
        // Both menus are off while the deal is fetched, so no bet or guess can be made on the old
        // cards. MODE_WAIT turns the bet menu on again once onCards has accepted the new list.
        case MODE_REQUEST:
            m_pLabelMessage->setVisible(false);
            m_pBetMenu->setVisible(false);
            m_pBetMenu->setTouchEnabled(false);
            m_pPlayMenu->setVisible(false);
            m_pPlayMenu->setTouchEnabled(false);
            SendReqLowHighCards();
            break;
        case MODE_WAIT:
            m_pPlayMenu->setVisible(false);
            m_pPlayMenu->setTouchEnabled(false);
            m_pBetMenu->setVisible(true);
            m_pBetMenu->setTouchEnabled(true);
            setGameTouch(true);
            // The text is set while the label is still hidden from MODE_REQUEST; MODE_PLAY makes
            // it visible.
            m_pLabelMessage->setString(TEXT_CHOOSE);
            for (int i = 0; i < kLowHighSlots; ++i) {
                // The cards form an overlapping pile, each 10 further right and one step higher in
                // z: slot 0 is at x 134 with z 10, slot 7 at x 204 with z 17.
                const mp::Vec2 place(134.0f + 10.0f * static_cast<float>(i), 672);
                layBack(i, place, 10 + i);
                mp::log("MODE_WAIT %d", i);
                m_pFaceUp[static_cast<size_t>(i)]->setPosition(place);
            }
            SetGold();
            SetMoney();
            // A new deal starts with no wins, which also keeps the stop button hidden on the next
            // entry to MODE_PLAY.
            SetTurn(0);
            m_pLabelPot->setVisible(false);
            m_pMultiplier->setVisible(false);
            break;
        case MODE_PLAY:
            PlayLowHighSound("Effect/lowHigh/lhstartmusic.ogg");
            m_pBetMenu->setVisible(false);
            m_pPlayMenu->setVisible(true);
            m_pPlayMenu->setTouchEnabled(true);
            m_pLabelMessage->setVisible(true);
            // Stopping is offered only after at least one win; with none there are no winnings to
            // collect.
            m_pStopButton->setVisible(GetTurn() != 0);
            break;
        default: break;
    }
}

// Replaces the back of one slot with a fresh sprite. The old one is removed first, so a slot has
// one back at a time, and the tag TAG_FACE_DOWN + slot identifies it among the background's
// children.
void CLowHigh::layBack(int slot, mp::Vec2 position, int z) {
    // A reference to the array element, so the assignment at the end updates the slot itself and
    // not a local copy.
    mp::Node*& back = m_pFaceDown[static_cast<size_t>(slot)];
    if (back) back->removeFromParent();
    mp::RefPtr<mp::Sprite> sprite = mp::Sprite::create("lowhighcard49.pvr.ccz");
    sprite->setPosition(position);
    m_pBackground->addChild(sprite.get(), z, TAG_FACE_DOWN + slot);
    mp::Sprite* marker = popup::AddSprite(sprite.get(), "lowhighcard48.pvr.ccz", mp::Vec2(0, 0), 1, mp::Vec2(0, 0));
    marker->setTag(TAG_CHILD_MARKER);
    marker->setVisible(false);
    back = sprite.get();
}

// ---- bets --------------------------------------------------------------------------------

void CLowHigh::SetBaseMoney(int tag) {
    // The row is looked up before anything is changed, so an unknown tag leaves both the buttons
    // and the bet untouched.
    const BetButton* chosen = nullptr;
    for (const BetButton& b : kBetButtons)
        if (b.tag == tag) chosen = &b;
    if (!chosen) return;
    // All three go back to their plain frame first, whichever was marked before, so that just one
    // ends up marked.
    for (size_t i = 0; i < 3; ++i)
        static_cast<mp::MenuItemImage*>(m_pBetButtons[i])->setNormalSpriteFrame(kBetButtons[i].off);
    for (size_t i = 0; i < 3; ++i)
        if (kBetButtons[i].tag == tag)
            static_cast<mp::MenuItemImage*>(m_pBetButtons[i])->setNormalSpriteFrame(chosen->chosen);
    SetMoney(chosen->bet);
}

// Lowers the bet to what the player can still pay and never raises it. If 10000000 is selected and
// the largest affordable bet is 5000000, the middle button becomes the choice. On 0 the bet is
// left alone and the callers close the game.
long long CLowHigh::CheckBaseMoney() {
    const long long affordable = LowHighLargestBet(g_STR_MyInfo.m_llMoney);
    if (affordable != 0 && GetMoney() > affordable) SetBaseMoney(TagOfBet(affordable));
    return affordable;
}

void CLowHigh::CallBack100() { chooseBet(0); }
void CLowHigh::CallBack500() { chooseBet(1); }
void CLowHigh::CallBack1000() { chooseBet(2); }

void CLowHigh::chooseBet(size_t index) {
    const BetButton& button = kBetButtons[index];
    // Holding exactly the stake is enough: 5000000 allows the middle bet.
    if (g_STR_MyInfo.m_llMoney >= button.bet) {
        PlayLowHighSound("Effect/lowHigh/lhselectmoney.ogg");
        SetBaseMoney(button.tag);
        return;
    }
    m_pBetMenu->setTouchEnabled(false);
    // The message may still be open when this layer is gone, so its callback holds a weak
    // reference and does nothing if the layer no longer exists.
    mp::WeakRef<mp::Node> self(this);
    CNotify::openMsgPopup(0, "베팅머니가 부족하여 이용하실 수 없습니다.", nullptr, nullptr, [self] {
        if (auto* layer = static_cast<CLowHigh*>(self.get())) layer->m_pBetMenu->setTouchEnabled(true);
    });
}

int CLowHigh::GetRetryGold() const { return LowHighRetryGold(GetMoney(), GetTurn()); }

// ---- labels ------------------------------------------------------------------------------

void CLowHigh::SetGold() { m_pLabelGold->setString(popup::Format("%d", g_STR_MyInfo.m_iUserCash)); }

void CLowHigh::SetMoney() { m_pLabelMoney->setString(GetMoneyString(g_STR_MyInfo.m_llMoney)); }

// ---- buttons -----------------------------------------------------------------------------

void CLowHigh::CallBackStart() {
    PlayLowHighSound("Effect/lowHigh/lhbetbtn.ogg");
    SendLowHighStart();
    // Blocks a second start while the first is unanswered; onStart turns the menu on again.
    m_pBetMenu->setTouchEnabled(false);
}

void CLowHigh::CallBackHelp() {
    m_pHelp->Show();
    m_pBetMenu->setTouchEnabled(false);
}

void CLowHigh::CallBackExitHelp() { m_pBetMenu->setTouchEnabled(true); }

// Touch on the game is held off while the question is open. Answering no restores it directly, and
// answering yes restores it through the next MODE_WAIT.
void CLowHigh::CallBackStop() {
    setGameTouch(false);
    m_pPopupStop->SetBaseMoney(GetMoney());
    m_pPopupStop->SetRate(GetPowerOfTwo(GetTurn()));
    m_pPopupStop->Show();
}

void CLowHigh::CallBackSelHigh() { guess(true); }
void CLowHigh::CallBackSelLow() { guess(false); }

// Stores the guess before the card is turned, and switches the play menu off so that one card
// cannot be guessed twice.
void CLowHigh::guess(bool high) {
    m_byChoseHigh = high ? 1 : 0;
    m_pPlayMenu->setTouchEnabled(false);
    ReverseAnimation();
}

void CLowHigh::CallBackStopYes() {
    // Must be set before the send, because SendLowHighResult reads it to choose between collecting
    // and giving up.
    m_byOutcome = 1;
    SendLowHighResult(LowHighPot(GetMoney(), GetTurn()));
}

void CLowHigh::CallBackStopNo() { setGameTouch(true); }

void CLowHigh::CallBackGiveUp() {
    // A lost round is reported as well, with an amount of 0, and its answer leads to the next deal
    // in the same way as a win's.
    m_byOutcome = 0;
    SendLowHighResult(0);
}

void CLowHigh::CallBackRetry() {
    SendReqLowHighRetry();
    // The buttons stay off until onRetry has put the replacement card in place.
    m_pPlayMenu->setTouchEnabled(false);
}

void CLowHigh::setGameTouch(bool enabled) { m_pBackground->setTouchEnabled(enabled); }

// ---- requests ----------------------------------------------------------------------------

void CLowHigh::send(int32_t msgId, const void* body, uint32_t size) {
    g_GameServerSocket.Open();
    SendToGameServer(msgId, body, size);
    // An answer's id is its request's plus 10000: request 10038 is answered by 20038. A new
    // message pair has to keep that distance to work with send.
    awaitAnswer(msgId + 10000);
}

// There is room for one awaited answer. A further request overwrites the id, after which the
// answer to the earlier one is ignored.
void CLowHigh::awaitAnswer(int32_t answerId) {
    m_nAwaited = answerId;
    scheduleOnce(
        kAnswerTimer, [this](float) { onAnswerMissing(); }, ANSWER_SECONDS);
}

void CLowHigh::onAnswerMissing() {
    mp::log("high-low: no answer %d within 5 s; the game closes", m_nAwaited);
    CloseGame();
}

void CLowHigh::SendReqLowHighCards() {
    mp::log("SendReqLowHighCards");
    const _tagReqLowHighCards request{g_STR_MyInfo.m_llUserID};
    send(FN_CG_REQ_LOWHIGH_CARDS, &request, sizeof request);
}

void CLowHigh::SendLowHighStart() {
    // The bet is narrowed to 32 bits for the record; the largest stake, 10000000, fits well below
    // the limit of 2147483647.
    const _tagReqLowHighStart request{g_STR_MyInfo.m_llUserID, static_cast<int32_t>(GetMoney())};
    mp::log("SendLowHighStart - %lld %d %lld", static_cast<long long>(request.m_llUserID), request.m_nBet,
            static_cast<long long>(g_STR_MyInfo.m_llMoney));
    send(FN_CG_REQ_LOWHIGH_START, &request, sizeof request);
}

void CLowHigh::SendReqLowHighRetry() {
    const _tagReqLowHighRetry request{g_STR_MyInfo.m_llUserID, GetRetryGold()};
    mp::log("SendReqLowHighRetry - %d", request.m_nGold);
    send(FN_CG_REQ_LOWHIGH_RETRY, &request, sizeof request);
}

void CLowHigh::SendLowHighResult(long long amount) {
    // Any outcome other than 1 is reported as giving up. The record carries the stake and the
    // number of wins next to the amount.
    const _tagReqLowHighResult request{g_STR_MyInfo.m_llUserID, static_cast<int32_t>(GetMoney()), GetTurn(),
                                       m_byOutcome == 1 ? kLowHighCollect : kLowHighGiveUp, amount};
    mp::log("SendLowHighResult - %lld", amount);
    send(FN_CG_REQ_LOWHIGH_RESULT, &request, sizeof request);
}

// ---- answers -----------------------------------------------------------------------------

void CLowHigh::OnRecvPacket(_TPacket* packet) {
    if (!packet || !IsLowHighAnswer(packet->m_nMsgID)) return;
    // An answer counts only while the game is open and it is the very one awaited, so a duplicate
    // or late packet cannot move the game on twice.
    if (!m_bOpen || packet->m_nMsgID != m_nAwaited) {
        mp::log("high-low: %d arrived while %s; ignored", packet->m_nMsgID,
                m_bOpen ? "another answer is awaited" : "the game is closed");
        return;
    }
    // Cleared before the handler runs, because a handler may send the next request: onResult can
    // lead to MODE_REQUEST, and clearing afterwards would wipe out that new wait and its timer.
    m_nAwaited = 0;
    unschedule(kAnswerTimer);
    switch (packet->m_nMsgID) {
        case FN_GC_ACK_LOWHIGH_CARDS: onCards(*packet); break;
        case FN_GC_ACK_LOWHIGH_START: onStart(*packet); break;
        case FN_GC_ACK_LOWHIGH_RETRY: onRetry(*packet); break;
        case FN_GC_ACK_LOWHIGH_RESULT: onResult(*packet); break;
        default: break;
    }
}

// An answer that cannot be used ends the game, since the wait for it is already over and nothing
// else would move the game on.
void CLowHigh::refuseAnswer(const _TPacket& packet, const char* why) {
    mp::log("high-low: %d refused (%s); the game closes", packet.m_nMsgID, why);
    CloseGame();
}

void CLowHigh::onCards(const _TPacket& packet) {
    _tagRetLowHighCards cards{};
    if (!ReadPacketRecord(packet, cards)) {
        refuseAnswer(packet, "a body shorter than 48 cards");
        return;
    }
    // The whole list is checked before any card is copied, so m_nCards never holds part of a
    // refused deal.
    if (!IsLowHighDeal(cards.m_nCards, kLowHighCardCount)) {
        refuseAnswer(packet, "the list is not each card 0..47 once");
        return;
    }
    for (int i = 0; i < kLowHighCardCount; ++i) {
        m_nCards[static_cast<size_t>(i)] = cards.m_nCards[i];
        mp::log("RcvCard[%d] = %d", i, cards.m_nCards[i]);
    }
    SetCards(m_nCards.data());
    // The first kLowHighSlots cards are laid out already, so drawing goes on from the card after
    // them.
    m_nNextCard = kLowHighSlots;
    SetMode(MODE_WAIT);
}

void CLowHigh::onStart(const _TPacket& packet) {
    _tagRetLowHighStart answer{};
    if (!ReadPacketRecord(packet, answer)) {
        refuseAnswer(packet, "a body shorter than 12 bytes");
        return;
    }
    mp::log("_eSCHighLowStart - %d", answer.m_nResult);
    // Undoes the block set by CallBackStart before the result is looked at, so the menu is not
    // left dead when the game closes here.
    m_pBetMenu->setTouchEnabled(true);
    if (answer.m_nResult != 1) {
        CloseGame();
        return;
    }
    SetCards(m_nPresented.data());
    // The server's balance replaces the local one; the stake is not subtracted here.
    g_STR_MyInfo.m_llMoney = answer.m_llMoney;
    mp::log("Recved Money = %lld", static_cast<long long>(answer.m_llMoney));
    SetMoney();
    // The play mode has to be set up first, so that its menu and message are in place when the
    // animation begins.
    SetMode(MODE_PLAY);
    NextAnimation();
}

void CLowHigh::onRetry(const _TPacket& packet) {
    _tagRetLowHighRetry answer{};
    if (!ReadPacketRecord(packet, answer)) {
        refuseAnswer(packet, "a body shorter than 8 bytes");
        return;
    }
    if (answer.m_nResult == 1) {
        PlayLowHighSound("Effect/lowHigh/lhretry.ogg");
        ReplaceCard();
        // The answer carries the gold left, not the price paid, so it is assigned and not
        // subtracted.
        g_STR_MyInfo.m_iUserCash = answer.m_nGold;
        mp::log("g_STR_MyInfo.m_iUserCash = %d", answer.m_nGold);
        SetGold();
        m_pPlayMenu->setTouchEnabled(true);
        setGameTouch(true);
        return;
    }
    m_pBetMenu->setTouchEnabled(false);
    m_pPlayMenu->setTouchEnabled(false);
    mp::WeakRef<mp::Node> self(this);
    CNotify::openMsgPopup(0, "황금이 부족합니다.", nullptr, nullptr, [self] {
        auto* layer = static_cast<CLowHigh*>(self.get());
        // The game may have been closed while the message was open; starting a new deal then would
        // send a request for a closed game.
        if (!layer || !layer->m_bOpen) return;
        // CheckBaseMoney also lowers the bet where needed, so it has to run before the next deal
        // is requested.
        if (layer->CheckBaseMoney() >= kLowHighSmallestBet)
            layer->SetMode(MODE_REQUEST);
        else
            layer->CloseGame();
    });
}

void CLowHigh::onResult(const _TPacket& packet) {
    _tagRetLowHighResult answer{};
    if (!ReadPacketRecord(packet, answer)) {
        refuseAnswer(packet, "a body shorter than 12 bytes");
        return;
    }
    if (answer.m_nResult == 1) {
        g_STR_MyInfo.m_llMoney = answer.m_llMoney;
        mp::log("Recved Money = %lld", static_cast<long long>(answer.m_llMoney));
    } else {
        // The server did not settle this report: keep the money held and ask for the truth.
        mp::log("high-low: 20038 result %d; the money held stays and the user data is asked for", answer.m_nResult);
        // Play goes on without waiting for this refresh; the bet check that follows uses the money
        // held at that moment.
        UserDataRefresh();
    }
    afterSettlement();
}

void CLowHigh::afterSettlement() {
    // The check may already have moved the selection to a smaller bet by the time the new deal is
    // asked for.
    if (CheckBaseMoney() >= kLowHighSmallestBet) {
        SetMode(MODE_REQUEST);
        // MODE_REQUEST leaves these labels alone, so they are refreshed here and show the settled
        // amounts while the cards are on their way.
        SetMoney();
        SetGold();
    } else {
        CloseGame();
    }
}
