#pragma once
// CLowHigh, the high-low card game: a full-screen layer over the lobby. The server deals 48
// cards; the player stakes one of three bets and guesses, card by card, whether the presented
// card is high (July to December) or low. Every right guess doubles the pot, up to eight; after
// a win the player may stop and collect; a wrong guess loses the pot, and while the player had
// at most four wins a retry with a fresh card can be bought with gold. The client shows the
// cards in the order received, judges each guess for display and reports the end of every
// game; the server answers with the money.
//
// The lobby creates the layer once (hidden), opens it with StartGame when the money covers
// the smallest bet, passes 20037..20040 to OnRecvPacket and ignores the Back key while IsOpen.
// CloseGame calls the exit callback given at creation. Every request waits at most 5 s for its
// answer; a missing, short or malformed answer closes the game.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Layer.h"
#include "rules/LowHigh.h"

struct _TPacket;
namespace mp {
class Label;
class Menu;
class MenuItemSprite;
class Node;
class Sprite;
}  // namespace mp
class CLowHighHelp;
class CPopupLowHighDefeat;
class CPopupLowHighDefeatAfterFifthWin;
class CPopupLowHighStop;
class CPopupLowHighWinEightTimes;

class CLowHigh : public mp::Layer {
public:
    enum { MODE_REQUEST = 0, MODE_WAIT = 1, MODE_PLAY = 2 };
    // Button tags.
    static constexpr int TAG_BET_100 = 20000;
    static constexpr int TAG_BET_500 = 20001;
    static constexpr int TAG_BET_1000 = 20002;
    static constexpr int TAG_STOP = 20003;
    static constexpr int TAG_FACE_DOWN = 21000;  // + slot
    static constexpr int TAG_CHILD_MARKER = 1;   // the marker on a back, the arrow on a face
    static constexpr int TAG_CHILD_MONTH = 100;
    static constexpr float ANSWER_SECONDS = 5.0f;
    static constexpr const char* EVER_PLAYED_KEY = "LowHighEverPlayed";
    static constexpr const char* TEXT_CHOOSE = "제시패가 하이 또는 로우인지 선택해주세요!";
    static constexpr const char* TEXT_CHOOSE_OR_STOP =
        "제시패가 하이 또는 로우인지 선택해주세요!\n스톱시 현재까지 획득한 머니를 수령합니다.";

    using ExitCallback = std::function<void(CLowHigh*)>;
    static mp::RefPtr<CLowHigh> create(ExitCallback exitCallback);
    explicit CLowHigh(ExitCallback exitCallback);
    ~CLowHigh() override;
    bool init() override;

    void StartGame();
    void OnRecvPacket(_TPacket* packet);
    void CloseGame();
    void SetMode(int mode);
    void SetBaseMoney(int tag);
    long long CheckBaseMoney();
    void SetCards(const int* cards);
    void SetCard(int slot, int card);
    void NextAnimation();
    void ReverseAnimation();
    void JudgeAnimation();
    void ReplaceCard();
    int GetRetryGold() const;
    void SetGold();
    void SetMoney();
    void SendLowHighStart();
    void SendReqLowHighCards();
    void SendReqLowHighRetry();
    void SendLowHighResult(long long amount);

    void CallBackStart();
    void CallBackHelp();
    void CallBackExitHelp();
    void CallBack100();
    void CallBack500();
    void CallBack1000();
    void CallBackStop();
    void CallBackSelHigh();
    void CallBackSelLow();
    void CallBackStopYes();
    void CallBackStopNo();
    void CallBackGiveUp();
    void CallBackRetry();

    // The bet and the wins, kept masked in memory.
    long long GetMoney() const;
    void SetMoney(long long bet);
    int GetTurn() const;
    void SetTurn(int turn);
    static long long GetPowerOfTwo(int t) { return LowHighPowerOfTwo(t); }

    bool IsOpen() const { return m_bOpen; }
    int GetMode() const { return m_nMode; }
    int GetNextCardIndex() const { return m_nNextCard; }
    int GetPresentedCard(int slot) const { return m_nPresented[static_cast<size_t>(slot)]; }
    // The answer the layer waits for (0 when none).
    int32_t AwaitedAnswer() const { return m_nAwaited; }
    static bool IsLowHighAnswer(int32_t msgId);

    mp::Sprite* background() const { return m_pBackground; }
    mp::Menu* betMenu() const { return m_pBetMenu; }
    mp::Menu* playMenu() const { return m_pPlayMenu; }
    mp::Label* messageLabel() const { return m_pLabelMessage; }
    mp::Label* potLabel() const { return m_pLabelPot; }
    mp::Label* goldLabel() const { return m_pLabelGold; }
    mp::Label* moneyLabel() const { return m_pLabelMoney; }
    mp::Sprite* multiplier() const { return m_pMultiplier; }
    mp::Sprite* faceUp(int slot) const { return m_pFaceUp[static_cast<size_t>(slot)]; }
    CPopupLowHighDefeat* defeatPopup() const { return m_pPopupDefeat; }
    CPopupLowHighStop* stopPopup() const { return m_pPopupStop; }
    CPopupLowHighDefeatAfterFifthWin* defeatAfterFifthPopup() const { return m_pPopupDefeatFifth; }
    CPopupLowHighWinEightTimes* winEightPopup() const { return m_pPopupWinEight; }
    CLowHighHelp* help() const { return m_pHelp; }

private:
    void buildMenus();
    void buildLogos();
    void layBack(int slot, mp::Vec2 position, int z);
    mp::Node* presentedBack() const;
    void showRightGuess(int32_t card);
    void showWrongGuess();
    void afterRightGuess(mp::Sprite* card);
    void afterWrongGuess();
    void guess(bool high);
    void chooseBet(size_t index);
    void showSign(int32_t card);
    // The layer's own touch: every game element hangs on the background, so its touch is the
    // game's; the popups and the help are the layer's other children and keep theirs.
    void setGameTouch(bool enabled);
    void send(int32_t msgId, const void* body, uint32_t size);
    void awaitAnswer(int32_t answerId);
    void onAnswerMissing();
    void refuseAnswer(const _TPacket& packet, const char* why);
    void onCards(const _TPacket& packet);
    void onStart(const _TPacket& packet);
    void onRetry(const _TPacket& packet);
    void onResult(const _TPacket& packet);
    void afterSettlement();

    // In the order of the game's data model.
    mp::Label* m_pLabelMessage = nullptr;
    mp::Label* m_pLabelGold = nullptr;
    mp::Label* m_pLabelMoney = nullptr;
    mp::Label* m_pLabelPot = nullptr;
    CPopupLowHighDefeat* m_pPopupDefeat = nullptr;
    CPopupLowHighStop* m_pPopupStop = nullptr;
    CPopupLowHighDefeatAfterFifthWin* m_pPopupDefeatFifth = nullptr;
    CPopupLowHighWinEightTimes* m_pPopupWinEight = nullptr;
    CLowHighHelp* m_pHelp = nullptr;
    mp::Sprite* m_pBackground = nullptr;
    ExitCallback m_fnExit;
    mp::Menu* m_pBetMenu = nullptr;
    mp::Menu* m_pPlayMenu = nullptr;
    long long m_llMaskedBet = 0;
    int m_nNextCard = kLowHighSlots;
    std::array<int32_t, kLowHighCardCount> m_nCards{};
    std::array<int32_t, kLowHighSlots> m_nPresented{};
    std::array<mp::Node*, kLowHighSlots> m_pFaceDown{};
    std::array<mp::Sprite*, kLowHighSlots> m_pFaceUp{};
    mp::Sprite* m_pHighSign = nullptr;
    mp::Sprite* m_pLowSign = nullptr;
    mp::Sprite* m_pMultiplier = nullptr;
    mp::Sprite* m_pWinLogo = nullptr;
    mp::Sprite* m_pWinGlow = nullptr;
    mp::Sprite* m_pLoseLogo = nullptr;
    mp::Sprite* m_pLoseLogo2 = nullptr;
    mp::Sprite* m_pLoseGlow = nullptr;
    uint8_t m_byOutcome = 0;
    int m_nMaskedTurn = 0;
    uint8_t m_byChoseHigh = 0;
    bool m_bOpen = false;

    // Beside the data model: the masks, the mode, the buttons and the answer awaited.
    long long m_llBetMask = 0;
    int m_nTurnMask = 0;
    int m_nMode = MODE_REQUEST;
    std::array<mp::MenuItemSprite*, 3> m_pBetButtons{};
    mp::MenuItemSprite* m_pStopButton = nullptr;
    int32_t m_nAwaited = 0;
};
