#pragma once
// The Go-Stop table screen (modes 5 and 6). It shows the local player as seat 0 (bottom) and
// the other player or the computer as seat 1 (top), takes the game server's table messages
// (or, in single mode, the single-mode engine's records, which reach the very same handlers
// through the table's action queue a frame later), keeps its cards in one GameCardState with
// the rules core's play-out functions, and animates every step from one resting layout to
// the next.
//
// The screen's files: GamePlay.cpp (state, build, frame step), TableLayout.cpp (placement,
// hand marks, point displays), TableProtocol.cpp (dispatch, deferral, requests, money),
// TableTurnFlow.cpp (deal and turns), TableDecisions.cpp (panels and answers),
// TableEffects.cpp (sounds and effect animations), TableResult.cpp (stop, result),
// TableTimers.cpp (turn timer, start countdown), TableReconnect.cpp (lost connections),
// TableRoom.cpp (arrivals, departures, invitations, take-over), TableEmoticon.cpp.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ParentLayer.h"
#include "app/RoomRecords.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "rules/CardState.h"
#include "rules/GameRecords.h"
#include "rules/Mission.h"
#include "rules/PlayOut.h"
#include "rules/Random.h"
#include "rules/SingleModeEngine.h"
#include "rules/SingleModeSink.h"
#include "table/PopupGameResult.h"

struct _TPacket;
class CPopupEmoticon;

namespace mp {
class Label;
class Layer;
class LayerColor;
class MenuItemSprite;
class Menu;
class Node;
class ProgressTimer;
class Sprite;
class Texture;
}  // namespace mp

enum E_GAME_STATE : int32_t {
    E_GAME_STATE_NONE = 0,
    E_GAME_STATE_PLAYER_WAIT = 1,
    E_GAME_STATE_READY = 2,
    E_GAME_STATE_SELECT_FIRST = 3,
    E_GAME_STATE_SETTING = 4,
    E_GAME_STATE_MOVE_CARD = 5,
    E_GAME_STATE_SELECT_HANDS = 6,
    E_GAME_STATE_SELECT_GET = 7,
    E_GAME_STATE_SELECT_NINE = 8,
    E_GAME_STATE_SELECT_GOSTOP = 9,
    E_GAME_STATE_SELECT_PRESIDENT = 10,
    E_GAME_STATE_GOSTOP = 11,
    E_GAME_STATE_WINEND = 12,
    E_GAME_STATE_RESULT = 13,
};
const char* GameStateName(E_GAME_STATE state);

// Where single-mode games draw their randomness from: the wall clock and an unseeded
// generator, unless a seed is set (moonpine --seed N, tests): then a generator seeded with N
// and a clock that counts N, N + 1, ... so that every deal of a run is reproducible.
void SetTableRandomSeed(int64_t seed);
void ClearTableRandomSeed();

// The decision panels.
enum ePopupKind : uint8_t {
    POPUP_SAME_CARD = 0,
    POPUP_PRESIDENT = 1,
    POPUP_SHAKE = 2,
    POPUP_SHAKE_SHOW = 3,
    POPUP_GOSTOP = 4,
    POPUP_NINE = 5,
};

// What a test or a tool may watch: every table record handled, in order, with its id and
// body as handled (the same bytes the server or the engine sent), and every change of turn.
class ITableObserver {
public:
    virtual ~ITableObserver() = default;
    virtual void recordHandled(int32_t msgId, const void* body, size_t size) = 0;
    virtual void turnChanged() {}
    virtual void gameEnded() {}
};

class CGamePlay : public CParentLayer, public ISingleModeSink {
public:
    // Drawing order.
    static constexpr int Z_FIELD = 6;
    static constexpr int Z_PILE = 151;
    static constexpr int Z_RIBBON = 161;
    static constexpr int Z_COUNT_BADGE = 200;
    static constexpr int Z_HAND_BOARD = 202;
    static constexpr int Z_HAND = 203;
    static constexpr int Z_NEW_CARD = 220;
    static constexpr int Z_SPECIAL = 230;
    static constexpr int Z_POPUP = 231;
    static constexpr int Z_CHOICE = 232;
    static constexpr int Z_RESULT = 234;
    static constexpr int Z_TOP = 255;
    static constexpr float FIELD_SCALE = 0.5667f;
    static constexpr float HAND_SCALE = 0.8667f;
    static constexpr float COMPUTER_DELAY = 0.25f;
    static constexpr float RETRY_SECONDS = 1.0f;

    explicit CGamePlay(bool inviteWait);
    ~CGamePlay() override;

    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    void OnRecvPacket(_TPacket* packet) override;
    bool onTouchBegan(const mp::Touch& touch) override;
    void onTouchEnded(const mp::Touch& touch) override;

    // ---- state -------------------------------------------------------------------------
    void setGameState(E_GAME_STATE state);
    E_GAME_STATE gameState() const { return m_eGameState; }
    // The per-game reset.
    void SetFirstMode();
    const GameCardState& cards() const { return m_cards; }
    bool singleMode() const { return m_bSingleMode; }
    // The level of the single-mode computer (ai.level).
    OpponentLevel computerLevel() const { return m_pEngine->computerOpponent().level(); }
    bool isClickLocked() const { return m_bClickLock; }
    bool isLocalTurn() const { return m_cards.m_nTurnUserId != 0 && m_cards.m_nTurnUserId == localId(); }
    bool isResultShown() const;
    bool isPopupOpen() const;
    // The records waiting until the table can take them, the one being offered again included.
    int deferredCount() const { return static_cast<int>(m_deferred.size()) + m_nDeferredOffered; }
    // The face-down cards shown on the deck.
    int deckSpriteCount() const { return static_cast<int>(m_vDeckSprites.size()); }
    // True when nothing moves and no step is scheduled: the table waits for a player or a
    // message. Tests and tools step until then.
    bool isSettled() const;
    void setObserver(ITableObserver* observer) { m_pObserver = observer; }
    CPopupGameResult* resultPopup() const { return m_pResultPopup; }
    // The cards the table holds outside hands, field, piles and deck (a card waiting for its
    // shake to be shown), for the card-conservation check.
    std::vector<CardId> cardsHeldAside() const;

    // ---- layout (TableLayout.cpp) ------------------------------------------------------
    mp::Sprite* SetCardSprite(CardId card);
    mp::Sprite* cardSprite(CardId card) const;
    // Where a card of the current card state rests: position, scale and depth. False for a
    // card the table does not show (the other hand, the deck, the dummy card).
    struct RestPlace {
        mp::Vec2 position;
        float scale = 1.0f;
        int z = 0;
    };
    bool restPlaceOf(CardId card, RestPlace& out) const;
    // The sprite of a card sitting in the local hand slot (a dummy card's own sprite).
    mp::Sprite* handSprite(int slot) const;
    mp::Vec2 fieldSlotPosition(int position, int slot, int depth) const;
    mp::Vec2 pileSlotPosition(int seat, int row, int index) const;
    mp::Vec2 handSlotPosition(int slot, bool raised) const;
    // Moves every shown card to its resting place in `seconds` (0: at once).
    void placeAllCards(float seconds);
    // The dummy-card sprites follow the dummy cards of the local hand, in hand order.
    void syncDummySprites();
    void clearHandMarks(CardId card);
    void SetBadakCardArrange(float seconds = 0.15f);
    void SetMyCardArrange();
    void SetMyCardBoard(bool raise);
    void refreshHandsCardState();
    void refreshOtherHand();
    // Point displays.
    void Check_Draw_MyPoint();
    void Check_Draw_YourPoint();
    void Set_Sprite_Point_Number(int side, int points);
    void CheckGoCnt();
    void CheckPickCard();
    void CheckPoint();
    // The mission check hook (the missions come with Table II; single mode has none).
    std::function<void()> m_fnMissionCheck;
    int displayedPoints(int side) const { return m_nDisplayedPoints[side]; }
    const PointDisplayCounts& displayCounts(int side) const { return m_tDisplayCounts[side]; }

    // ---- protocol (TableProtocol.cpp) --------------------------------------------------
    void PacketRetry(float dt);
    void FN_CG_REQ_GAME_READY();
    void FN_CG_REQ_USER_CARD_SELECT(CardId card);
    void FN_CG_REQ_SUN_SELECT_CARD_CHOICE(int32_t index);
    void FN_CG_REQ_9_SSANG_PI_CHOICE(int32_t choice);
    void FN_CG_REQ_USER_GO_STOP_CHOICE(int32_t choice);
    void FN_CG_REQ_USER_PRESIDENT_CHOICE(int32_t choice);
    void FN_CG_REQ_SHAKE_CHOICE(const int32_t cards[3]);
    void FN_CG_REQ_USER_SAME_CARD_CHOICE_SEND();
    // Leaves now (alone, or withdrawing an invitation) or asks the server (10015); nothing
    // while a decision panel is open.
    void FN_CG_REQ_EXIT_ROOM();
    void FN_CG_REQ_CHANNEL_DEAL();
    void FN_CG_REQ_SCORE_REPORT();
    // Sends the stored requests that fit the current state (the rejoin calls it).
    void SendPendingRequests();
    bool m_bWaitReconnect = false;

    // ---- single mode -------------------------------------------------------------------
    void SingleModeCallback();
    void START_GAME_TIMER(float dt);
    // ISingleModeSink: each record is copied into the action queue and handled next frame.
    void FN_GC_BROADCAST_START_GAME(const _tagShuffleCard& record) override;
    void FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(const _tagSelectFirstTurn& record) override;
    void BroadcastPlayCard(const _tagRetPlayCard& record) override;
    void BroadcastSelectCard(const _tagRetPlayCard& record) override;
    void FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE(const _tagRetShakeCard& record) override;
    void BroadcastUserPresident(const _tagRetSelectChongtong& record) override;
    void FN_GC_BROADCAST_9_SSANG_PI_CHOICE(const _tagRetSelectNine& record) override;
    void FN_GC_BROADCAST_USER_GO_STOP_CHOICE(const _tagRetGoSTOP& record) override;

    // ---- decisions (TableDecisions.cpp) ------------------------------------------------
    void SetPopupLayer(uint8_t kind);
    void closeDecisionPopup();
    int openPanelKind() const { return m_nPanelKind; }
    void SelectGo();
    void SelectStop();
    void Shake_Card();
    void Not_Shake_Card();
    void UserPresidentGo();
    void UserPresidentStop();
    void Change9Ssangpi();
    void NotChange9Ssangpi();
    void onClickSameCard(bool hit, uint8_t index);
    void onClickMyCard(bool hit, CardId card);
    bool isChoosing() const { return m_bChoosing; }
    mp::Sprite* choiceSprite(int index) const { return m_pChoiceSprite[index]; }

    // ---- result and leaving (TableResult.cpp) ------------------------------------------
    void ResultPushCallBack();
    void ResultOKCallBack();
    void ResultExitCallBack();
    void GoMainMenuCallback();

    // ---- effects (TableEffects.cpp) ----------------------------------------------------
    void PlayEffectSound(int number);
    void PlayAnnounceSound(int number);

    // ---- seat photos (TableSeatPhotos.cpp) ---------------------------------------------
    // Photo n (1..3) of a seat once downloaded; null while missing.
    mp::Texture* seatPhoto(int seat, int n) const;
    mp::Sprite* seatPanelPhoto(int seat) const { return m_pSeatPhoto[seat]; }
    mp::Sprite* bannerPhoto() const { return m_pBannerPhoto; }

    // ---- clocks (TableTimers.cpp) ------------------------------------------------------
    // The turn timer: 11.7 s from the start of a local turn to the card played for the player.
    void setTurnTimer();
    void unsetTurnTimer();
    void TurnTimeOut();
    // START_GAME_TIMER once after `seconds` (a later call or stopStartTimer replaces it).
    void scheduleStartTimer(float seconds);
    void stopStartTimer();

    // ---- reconnection (TableReconnect.cpp) ---------------------------------------------
    void Disconnect() override;
    void expirewait(float dt);
    int rejoinRetryCount() const { return m_nRejoinRetry; }
    bool spinnerShown() const;

    // ---- room (TableRoom.cpp) ----------------------------------------------------------
    void ReserveGoMainMenuCallback();
    void CancleGoMainMenuCallback();
    void InviteCount(float dt);
    bool reservedExit() const { return m_bReservedExit; }
    bool soloPlaying() const { return m_bSoloPlaying; }
    bool inviteWaiting() const { return m_bInviteWait; }
    bool pushInForce() const { return m_bPush; }
    uint8_t pushMultiplier() const { return m_cards.m_nPushMulti; }

    // ---- emoticons (TableEmoticon.cpp) -------------------------------------------------
    void EmoticonCallback();

    // ---- mission (TableMission.cpp) ----------------------------------------------------
    bool missionOpen() const { return m_bMissionOpen; }
    const MissionSlots& missionSlots() const { return m_tMission; }

private:
    friend class CTableTestAccess;

    int64_t localId() const { return m_cards.seatUserId[0]; }
    int64_t otherId() const { return m_cards.seatUserId[1]; }
    int seatOf(int64_t userId) const { return m_cards.seatOf(userId); }
    int64_t otherSeatId(int64_t userId) const;
    // A one-shot step of the turn flow; the scheduler key names it in the log of a stuck table.
    void after(const std::string& key, float seconds, std::function<void()> step);

    // ---- build (GamePlay.cpp) ----------------------------------------------------------
    void buildScreen();
    void buildSeatPanels();
    void buildOverlays();
    void setMyInfo();
    void setYourInfo();
    void refreshMoneyLabels();
    void refreshWaitingOverlays();
    mp::Label* makeLabel(const std::string& text, float size, mp::Vec2 anchor, mp::Vec2 position, mp::Color3B color,
                         mp::Size box = mp::Size());

    // ---- protocol (TableProtocol.cpp) --------------------------------------------------
    bool acceptsInState(int32_t msgId) const;
    void dispatch(_TPacket* packet);
    void defer(const _TPacket& packet);
    void sendRequest(int32_t msgId, const void* body, uint32_t size);
    void handleMoneyChange(int64_t money);
    void handleOtherMoney(const _TPacket& packet);
    void handleBadgeList(const _TPacket& packet);
    void handleLevelUp(const _TPacket& packet);
    void startBadgePoll();
    void BadgePoll(float dt);
    void routeCardPlay(const _tagReqPlayCard& body);
    void enqueueRecord(int32_t msgId, const void* body, uint32_t size);
    void runActionQueue();

    // ---- turn flow (TableTurnFlow.cpp) -------------------------------------------------
    void FN_GC_BROADCAST_START_GAME(_TPacket* packet);
    void startGame(const _tagShuffleCard& record);
    void cannotStart();
    void FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(_TPacket* packet);
    void showFirstTurnCards();
    void onFirstTurnDone(float dt);
    void AniFinSunBoardCallback();
    void sunTimeOut();
    void sunPick(const _tagSelectFirstTurn& record);
    void addMonthLabel(mp::Node* card, CardId value, bool local);
    void sunLeaderStep();
    void clearSunBoard();
    void computerSunPick();
    void beginDeal();
    void dealEnded();
    void showFieldPresident();
    void openPresidentQuestion();
    void SetStartGame();
    void openTurn();
    void computerMove();
    void BroadcastPlayCard(_TPacket* packet);
    void playRecord(const _tagRetPlayCard& record);
    void playBonusRecord(const _tagRetPlayCard& record);
    void registerEnd(int32_t playState, int64_t userId);
    void animatePlayedCards();
    void flipNext();
    void showEvents();
    void SelectSameCardCallback();
    void autoTakeOrAsk(bool hand);
    void FN_GC_BROADCAST_USER_SAME_CARD_CHOICE(_TPacket* packet);
    void resolveSameCard(const _tagRetPlayCard& record);
    void GetCardCallback();
    void SweepAni();
    void CheckLostCard();
    void ChangeTurn();
    void SetWinEnd(int64_t winner);
    void SetNagari();
    void SetGo(const _tagRetGoSTOP& record);
    // The go animation of `seat` for its `goCount`-th go (sounds, frames, photos); `then` at its end.
    void playGoAnimation(int seat, int32_t goCount, std::function<void()> then);
    void animateToLayout(const GameCardState& layout, float seconds);

    // ---- decisions (TableDecisions.cpp) ------------------------------------------------
    void FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE(_TPacket* packet);
    void ShakeBtn();
    void SetShakinAni();
    void ShakingCardCallback();
    void FN_GC_BROADCAST_9_SSANG_PI_CHOICE(_TPacket* packet);
    void AfterChange9SsangpiCallback();
    void FN_GC_BROADCAST_USER_GO_STOP_CHOICE(_TPacket* packet);
    void BroadcastUserPresident(_TPacket* packet);
    void BroadcastSelectPush(_TPacket* packet);
    void openPanelTimer(mp::Node* board, mp::Vec2 at, float seconds, std::function<void()> onTimeout);
    mp::MenuItemSprite* addPanelButton(mp::Node* board, const char* off, const char* on, mp::Vec2 at,
                                       std::function<void()> action);
    void addPanelCard(mp::Node* board, CardId card, mp::Vec2 at, float scale);
    void hangDetail(mp::Node* board, mp::Node* under);
    void removeChoiceSprites();

    // ---- result (TableResult.cpp) ------------------------------------------------------
    void SetStop(const _tagRetGoSTOP& record);
    void FN_GC_BROADCAST_GAME_RESULT(const _tagRetGoSTOP& record);
    void openResult();
    void closeResult();
    // The experience the game adds to the user record (1048 on a level up), into `shown`.
    void countResultExperience(CPopupGameResult::Shown* shown);
    // The stored roulette gauge, and the gauge of this result (one game counted from the
    // second game in a row; 10032 when it earns a ticket).
    RouletteGauge storedRouletteGauge() const;
    CPopupGameResult::Gauge advanceRoulette();
    void SetResult();
    void GoMainMenu();
    void FN_GC_BROADCAST_EXIT_ROOM_USER(_TPacket* packet);

    // ---- seat photos (TableSeatPhotos.cpp) ---------------------------------------------
    void requestSeatPhotos(int seat);
    void CallBackSeatPhoto(int seat, int n, int64_t userId, mp::Texture* texture);
    // Photo n of the seat over its panel photo for `seconds`; a missing photo is skipped.
    void flashSeatPhoto(int seat, int n, float seconds);
    // The seat's photo `preferred` (photo 1 when missing) in a photo frame of a waiting view.
    void framedSeatPhoto(mp::Node* frame, int seat, int preferred);
    mp::RefPtr<mp::Sprite> pushPhoto() const;
    // The invitee's photo 1 on the invitation overlay (CallBackInviteProfile), 106 px on its longer side.
    void requestInviteePhoto();

    // ---- clocks, reconnection, room, emoticons (TableTimers.cpp, TableReconnect.cpp,
    // TableRoom.cpp, TableEmoticon.cpp) ---------------------------------------------------
    void runTimerSequence(std::function<void()> onTimeout);
    void stopTimerSequence();
    void stopTimerSound();
    void RecvLogin(const _TPacket& packet);
    void RecvRejoin(const _TPacket& packet);
    void sendRejoin(int64_t userId);
    void Reconnect(const _tagRetRejoinGame& record);
    void adoptMissedTurn(const _tagRetRejoinGame& record);
    void waitForOtherConnection();
    void FN_GC_BROADCAST_JOIN_ROOM_USER(_TPacket* packet);
    void setSoloPlaying(_TPacket* packet);
    void RecvEmoticon(const _TPacket& packet);
    void RecvInviteResult(const _TPacket& packet);
    void showBanner(const std::string& text);
    void clearOtherSeat();
    void setLeaveButtonForm(bool reserveForm);
    void sendInviteCancel();
    // True for an online game record this game has applied already (it is then dropped with
    // one log line), checked as it comes, before it may wait; rememberAppliedRecord keeps one
    // as it is applied (a deal starts the list afresh).
    bool isRecordAppliedAgain(const _TPacket& packet) const;
    void rememberAppliedRecord(const _TPacket& packet);
    // The computer's picks of a same-card choice the leaver left open (a take-over).
    void computerSameCardChoice();
    // The stop of the game is being shown (its result comes next).
    bool stopBeingShown() const { return m_eGameState == E_GAME_STATE_GOSTOP && !m_bGoFlag; }
    // A 20015 naming the local player (false for a short one).
    bool isOwnExit(const _TPacket& packet) const;
    // At an online result with no heart left: the no-heart notice, 10021 with 0, and the
    // room left as the result shows.
    void leaveIfOutOfHearts();
    void sendSoloResult(bool won);
    void startInviteCountdown();
    void stopInviteCountdown();
    void buildEmoticonPopup();
    void buildMissionBoard();
    void fillMission(const _tagShuffleCard& record);
    void clearMissionBoard();
    void setMission();
    void openMission();
    void closeMission();
    void checkMissonCardOwn();
    void missionAnimation(const char* pattern, int sound, int announce);
    void MissionFail(int mission);
    void MissionSuccess(int mission, int64_t userId);
    void refresMissionCardState();
    void showEmoticon(int seat, int32_t value);

    // ---- effects (TableEffects.cpp) ----------------------------------------------------
    void Hit_Effect(mp::Sprite* card, CardId id);
    void BombAni(std::function<void()> then);
    void playFrames(const char* pattern, int first, int last, mp::Vec2 at, float scale, std::function<void()> then);
    void LightAni();
    void KotoriAni();
    void BlueAni();
    void RedAni();
    void GrassAni();
    bool setAnimation(int group, int seat, std::function<void()> next);

    // ---- members -----------------------------------------------------------------------
    GameCardState m_cards;
    std::unique_ptr<IRandomSource> m_pRandom;
    std::unique_ptr<IOpponent> m_pOpponent;  // the computer's, from ai.level; outlives the engine
    std::unique_ptr<CSingleModeEngine> m_pEngine;
    E_GAME_STATE m_eGameState = E_GAME_STATE_NONE;
    bool m_bInviteWait = false;
    bool m_bSingleMode = false;
    bool m_bSoloPlaying = false;
    bool m_bClickLock = true;
    ITableObserver* m_pObserver = nullptr;

    // Queues between messages and animations.
    std::deque<std::unique_ptr<_TPacket>> m_deferred;
    int m_nDeferredOffered = 0;  // taken off m_deferred by the re-offering tick, not yet offered
    // The game records this game has applied, as they came (TableReconnect.cpp): after a
    // rejoin the server sends the player's own records since its last request again, and one
    // the table already took must not be played a second time.
    std::vector<std::pair<int32_t, std::string>> m_vAppliedRecords;
    std::deque<std::unique_ptr<_TPacket>> m_actionQueue;  // engine records, handled next frame
    int m_nPendingSteps = 0;                              // one-shot steps scheduled and not yet run

    // Sprites.
    std::array<mp::Sprite*, kDeckCardCount> m_pCardSprite{};
    std::array<mp::Sprite*, kHandSize> m_pDummySprite{};  // by local hand slot
    std::vector<mp::Sprite*> m_vDeckSprites;              // face-down cards on the deck, top last
    mp::Sprite* m_pHandBoard = nullptr;
    mp::Sprite* m_pTurnBoard = nullptr;
    mp::Sprite* m_pTurnMarker[2] = {nullptr, nullptr};
    mp::Sprite* m_pSeatPanel[2] = {nullptr, nullptr};
    mp::Sprite* m_pSeatPhoto[2] = {nullptr, nullptr};
    mp::Sprite* m_pOtherHandBoard = nullptr;
    mp::Sprite* m_pOtherHandTurn = nullptr;
    std::array<mp::Sprite*, kHandSize> m_pOtherHandImage{};
    mp::Sprite* m_pCountBadge[2][4] = {};
    mp::Label* m_pCountLabel[2][4] = {};
    std::vector<mp::Sprite*> m_vPointDigits[2];
    mp::Sprite* m_pGoSprite[2] = {nullptr, nullptr};
    mp::Label* m_pNickLabel[2] = {nullptr, nullptr};
    mp::Label* m_pMoneyLabel[2] = {nullptr, nullptr};
    mp::Label* m_pTotalLabel[2] = {nullptr, nullptr};
    mp::Menu* m_pTableMenu = nullptr;
    mp::MenuItemSprite* m_pLeaveButton = nullptr;
    mp::Node* m_pPopupLayer = nullptr;
    mp::Sprite* m_pPopupBoard = nullptr;
    mp::LayerColor* m_pWaitPlayerOverlay = nullptr;
    mp::LayerColor* m_pWaitStartOverlay = nullptr;
    mp::LayerColor* m_pInviteOverlay = nullptr;
    std::array<mp::Sprite*, 3> m_pSunCard{};
    mp::Sprite* m_pChoiceSprite[2] = {nullptr, nullptr};
    mp::Sprite* m_pTimerSprite = nullptr;
    mp::Sprite* m_pBanner = nullptr;
    mp::Label* m_pBannerLabel = nullptr;
    mp::Sprite* m_pBannerPhoto = nullptr;
    mp::Sprite* m_pInvitePhoto = nullptr;  // the invitee's photo on the invitation overlay
    mp::Sprite* m_pSpinner = nullptr;
    CPopupGameResult* m_pResultPopup = nullptr;

    // Point displays.
    int m_nDisplayedPoints[2] = {0, 0};
    PointDisplayCounts m_tDisplayCounts[2];
    uint8_t m_nAnnounced[5][2] = {};  // the last announced count per set and seat

    // Seats and money.
    int64_t m_llRoomTotal[2] = {0, 0};

    // Per game.
    _tagShuffleCard m_tDeal{};
    int64_t m_nPresidentUserId[2] = {0, 0};
    int32_t m_nPresidentMonth = -1;
    bool m_bPresidentWin[2] = {false, false};
    bool m_bFirstTurnDone[2] = {false, false};
    int32_t m_nMyScore = 0;
    int32_t m_nContinueCount = 0;
    int32_t m_nSunPick = -1;  // the local first-turn pick, once its 20008 came
    bool m_bSunPickSent = false;
    _tagRetPlayCard m_tLastPlay{};
    _tagRetPlayCard m_tPlay{};  // the play being animated
    GameCardState m_tLaid;      // the field with the played and flipped cards laid, before the capture
    GameCardState m_tCaptured;  // after the capture, before the steal
    PlayEvents m_tEvents;
    CardId m_nPlayedCard = CARD_NONE;
    int m_nPlayedBefore = 0;  // cards at the played card's position before the play
    int m_nFlipIndex = 0;
    bool m_bStackedCapture = false;
    bool m_bBonusPlaying = false;
    bool m_bTurnEnd = false;
    bool m_bGoFlag = false;
    int64_t m_nNineUserId = 0;
    int64_t m_nGoStopUserId = 0;
    int64_t m_nWinEndUserId = 0;
    int64_t m_nThreeBbuckUserId = 0;
    bool m_bNagari = false;
    bool m_bThreeBbuckMark = false;
    bool m_bNinePending = false;
    int32_t m_nNineChoice = 0;
    int64_t m_nNineAnswerUserId = 0;
    // Same-card choice.
    int32_t m_nHandChoice[2] = {CARD_NONE, CARD_NONE};
    int32_t m_nFlipChoice[2] = {CARD_NONE, CARD_NONE};
    bool m_bHandChoiceOpen = false;
    bool m_bFlipChoiceOpen = false;
    bool m_bChoicesDone = true;
    bool m_bChoosing = false;
    // Shake.
    bool m_bShakeQuestion = false;
    int32_t m_nShakeQuestionCards[3] = {CARD_NONE, CARD_NONE, CARD_NONE};
    CardId m_nShakeSelected = CARD_NONE;
    bool m_bShakeShowDue = false;
    int32_t m_nShakeShowCards[3] = {CARD_NONE, CARD_NONE, CARD_NONE};
    int64_t m_nShakeShowUserId = 0;
    CardId m_nShakeHeldCard = CARD_NONE;  // the card the shaker plays after the shake
    // Push.
    bool m_bPush = false;
    int64_t m_nPushUserId = 0;
    // Result.
    char m_cResultWin = 'N';
    bool m_bResultReady = false;
    _tagRetGoSTOP m_tStop{};
    int m_nPanelKind = -1;
    int64_t m_llResultBonus = 0;
    // Pending requests while the connection is restored.
    struct PendingRequests {
        bool card = false, sameCard = false, nine = false, goStop = false, shake = false;
        _tagReqPlayCard cardBody{};
        _tagReqSameCardChoice sameCardBody{};
        int32_t nineBody = 0;
        int32_t goStopBody = 0;
        int32_t shakeBody[3] = {CARD_NONE, CARD_NONE, CARD_NONE};
    } m_tPending;
    bool m_bBadgePolling = false;
    bool m_bHandRaised = false;
    bool m_bHandFaceUp = false;
    bool m_bComputerShakeCounted = false;
    int64_t m_nNineAskedUserId = 0;
    int64_t m_nGoStopChooser = 0;
    unsigned m_nTimerSoundHandle = 0;
    // Clocks, reconnection and the room.
    uint64_t m_nStartTimerSerial = 0;
    int m_nRejoinRetry = 0;
    bool m_bReconnecting = false;  // the local connection is being restored
    bool m_bReservedExit = false;
    bool m_bLackOfHearts = false;
    bool m_bExitAfterResult = false;
    bool m_bInviteCounting = false;
    float m_fInviteSeconds = 180.0f;
    mp::Label* m_pInviteCountdown = nullptr;
    mp::Sprite* m_pReserveMark[2] = {nullptr, nullptr};
    _STR_UserInRoom m_tSavedSeat{};  // the human player whose seat the computer took
    CPopupEmoticon* m_pEmoticonPopup = nullptr;
    int32_t m_nWinBonus[5] = {0, 0, 0, 0, 0};  // the game's result switches (resultExtra)
    bool m_bTakeOverResult = false;            // the result shown is a take-over game's
    // First-turn selection.
    mp::Sprite* m_pSunBoard = nullptr;
    std::vector<mp::Sprite*> m_vSunDecor;  // title, bottom text, leader marker
    bool m_bSunBoardOpen = false;
    CardId m_nSunValue = CARD_NONE;       // the card under the local pick, once its 20008 came
    CardId m_nOtherSunValue = CARD_NONE;  // the card under the other pick
    int m_nOtherSunIndex = -1;
    // Mission.
    MissionSlots m_tMission;
    int32_t m_nMissionKind = MISSION_KIND_NONE;
    bool m_bMissionOpen = false;
    mp::Sprite* m_pMissionBoard = nullptr;
    mp::Sprite* m_pMissionCard[kMissionRows][kMissionColumns] = {};
    mp::Sprite* m_pMissionMark[kMissionRows][kMissionColumns][2] = {};
};

// Installs the table for modes 5 and 6 in the root scene's screen factory.
void InstallTableScreens();
