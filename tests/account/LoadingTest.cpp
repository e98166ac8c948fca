// The loading screen: the 2-s minimum and exactly-once completion, the release of the previous
// set, and the room answers it takes while it is current.
#include "account/Loading.h"

#include "app/LoadingCompletion.h"
#include "app/PlatformBridge.h"
#include "engine/nodes/Label.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "net/MessageCatalogue.h"
#include "shell/desktop/bridge/DesktopBridge.h"
#include "tests/account/AccountFixture.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace {

using accounttest::AccountTest;

// Holds texture requests until the test answers them, so a test decides when each texture
// "arrives" on the main thread.
class HeldTextures {
public:
    // The installed loader captures this object, so it must not be called after the object is
    // gone. Each request adds one entry to both lists, so answers[i] belongs to requested[i].
    HeldTextures() {
        CLoading::SetTextureLoader([this](const std::string& file, std::function<void(mp::Texture*)> done) {
            requested.push_back(file);
            answers.push_back(std::move(done));
        });
    }
    ~HeldTextures() { CLoading::SetTextureLoader(nullptr); }
    // The answers are moved out before they run: one that requests another texture would otherwise
    // grow the vector during the loop. A null texture stands for one that could not be loaded.
    void answerAll() {
        auto pending = std::move(answers);
        answers.clear();
        for (auto& done : pending) done(nullptr);
    }
    std::vector<std::string> requested;
    std::vector<std::function<void(mp::Texture*)>> answers;
};

// Each test shows a loading screen, moves the virtual clock and the texture answers separately,
// and reads from completions when and how often the screen finished.
class LoadingScreenTest : public AccountTest {
protected:
    // The base runs first because it creates the folder that is added here. The search paths
    // belong to a singleton and would leak into later tests if they were not saved.
    void SetUp() override {
        AccountTest::SetUp();
        savedPaths_ = mp::FileUtils::instance().searchPaths();
        mp::FileUtils::instance().addSearchPath(folder, true);
    }
    void TearDown() override {
        mp::FileUtils::instance().setSearchPaths(savedPaths_);
        AccountTest::TearDown();
    }

    // Shows a loading screen of mode 7 with this list; every completion records its time.
    CLoading* showLoading(std::vector<std::string> list) {
        // The builder runs later, when the scene switches screens, so it holds its own copy of the
        // list. It stays registered and builds a fresh screen each time this mode is entered
        // again.
        SetScreenBuilder(GAME_MODE_LOADING_LOBBY, [this, list](ENUM_CLIENT_GAME_MODE) {
            return mp::RefPtr<CParentLayer>(mp::makeRef<CLoading>(list, [this] { completions.push_back(now()); }));
        });
        // This only requests the change; the next frame makes the switch. The entry time is
        // therefore read after that frame and may differ from the screen's own start by a frame,
        // which kFrameTolerance allows for.
        g_MainScene.ChangeGameMode(GAME_MODE_LOADING_LOBBY);
        step();
        entered = now();
        return dynamic_cast<CLoading*>(g_MainScene.GetCurLayer());
    }
    // Waits (bounded, real time) until the loader thread has answered every request, then
    // delivers the answers with one frame.
    // Waits (bounded, real time) until the loader thread has answered every request and runs
    // the answers on this, the main, thread without moving the virtual clock.
    bool deliverLoads() {
        // False means that the wait ran out with loads still pending, so callers assert the
        // result.
        return apptest::WaitUntil([] {
            mp::MainThreadQueue::instance().drain();
            return mp::TextureCache::instance().pendingAsyncLoads() == 0;
        });
    }

    // Virtual times in seconds, one for each completion, so the size tells how often the screen
    // completed.
    std::vector<double> completions;
    double entered = 0;
    std::vector<std::string> savedPaths_;
};

// Two and a half frames at 60 per second, about 0.042 s, since time moves only in whole frames
// here.
constexpr double kFrameTolerance = 2.5 / 60.0;

TEST_F(LoadingScreenTest, EmptyListCompletesTwoSecondsAfterEntering) {
    CLoading* loading = showLoading({});
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetCurrentGameMode(), GAME_MODE_LOADING_LOBBY);
    // 1.9 s is 114 frames and the 0.2 s below adds 12, so the two checks stand on either side of
    // the 2-s mark at frame 120.
    stepSeconds(1.9);
    EXPECT_TRUE(completions.empty());
    stepSeconds(0.2);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_NEAR(completions[0] - entered, 2.0, kFrameTolerance);
    // Well past the minimum, a timer that fired again would show up as a second entry.
    stepSeconds(5);
    EXPECT_EQ(completions.size(), 1u) << "completion never runs twice";
}

TEST_F(LoadingScreenTest, TexturesArrivingEarlyCompleteAtTwoSecondsAndAddTheirSheets) {
    CLoading* loading = showLoading({"MainMenu_Top", "MainMenu_Bottom", "Badge"});
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->LoadingCount(), 3);
    ASSERT_TRUE(deliverLoads());
    // Draining the queue steps no frame, so every texture has arrived while the virtual clock
    // still stands near the entry. From here only the minimum time holds completion back.
    EXPECT_LT(now() - entered, 0.5);
    EXPECT_EQ(loading->LoadingCount(), 0);
    EXPECT_TRUE(completions.empty()) << "the tip stays up for 2 s";
    EXPECT_FALSE(mp::SpriteFrameCache::instance().hasSpriteFrame("btn_topmenu01_off.pvr.ccz"))
        << "the sheets are cut only at completion";
    stepSeconds(2.0);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_NEAR(completions[0] - entered, 2.0, kFrameTolerance);
    EXPECT_TRUE(mp::SpriteFrameCache::instance().hasSpriteFrame("btn_topmenu01_off.pvr.ccz"));
    // The list keeps the names without the .pvr.ccz ending, in the order they were given; the next
    // loading screen releases the set by it.
    EXPECT_EQ(CLoading::m_vecReleaseList, (std::vector<std::string>{"MainMenu_Top", "MainMenu_Bottom", "Badge"}));
}

TEST_F(LoadingScreenTest, LateTextureCompletesAtItsArrivalOnce) {
    HeldTextures held;
    CLoading* loading = showLoading({"MainMenu_Top", "no_such_sheet", "late_sheet"});
    ASSERT_NE(loading, nullptr);
    // Because of the reversed order, answers[0] belongs to late_sheet and answers[2] to
    // MainMenu_Top.
    EXPECT_EQ(held.requested,
              (std::vector<std::string>{"late_sheet.pvr.ccz", "no_such_sheet.pvr.ccz", "MainMenu_Top.pvr.ccz"}))
        << "requested from the last name to the first";
    // The minimum passed long ago, but three textures are still open: elapsed time alone must not
    // complete the screen.
    stepSeconds(5.5);
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(loading->IsMinTimeElapsed());
    EXPECT_EQ(loading->LoadingCount(), 3);

    // Two of three answers leave one open, so there is still no completion.
    held.answers[0](nullptr);
    held.answers[1](nullptr);
    EXPECT_TRUE(completions.empty());
    const double last = now();
    held.answers[2](nullptr);  // a texture that could not be loaded still counts
    // The last answer completes the screen inside its own call, with no frame between. That is why
    // the time below is compared exactly and not within the frame tolerance.
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_DOUBLE_EQ(completions[0], last) << "at the last arrival";
    stepSeconds(3.0);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(LoadingScreenTest, AnswersForALoadingScreenThatIsGoneAreDropped) {
    HeldTextures held;
    ASSERT_NE(showLoading({"MainMenu_Top"}), nullptr);
    // The screen leaves while its only request is still unanswered.
    g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
    step();
    ASSERT_EQ(dynamic_cast<CLoading*>(g_MainScene.GetCurLayer()), nullptr);
    held.answerAll();  // would reach a destroyed screen
    // Three seconds also pass the 2-s minimum, so a timer left behind by the old screen would be
    // noticed too.
    stepSeconds(3.0);
    EXPECT_TRUE(completions.empty());
}

TEST_F(LoadingScreenTest, ShowsOneOfTheTipsAndIgnoresTheBackKey) {
    CLoading* loading = showLoading({});
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->TipLabel(), nullptr);
    const std::string tip = loading->TipLabel()->getString();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(tip.rfind("Tip.", 0), 0u) << tip;
    EXPECT_EQ(loading->TipLabel()->getFont().size, 18);
    mp::Director::instance().keyReleased(mp::KeyCode::Back);
    // A mode change requested by the key would take effect in this frame, so both the request and
    // the current screen are checked after it.
    step();
    EXPECT_EQ(loading->GetChangeGameMode(), GAME_MODE_NONE);
    EXPECT_EQ(g_MainScene.GetCurLayer(), loading);
}

TEST_F(LoadingScreenTest, LobbyTableLobbyReleasesThePreviousSetAndKeepsTheSharedSheets) {
    // Puts the real screen builders in place, so the loading screens below use the program's own
    // resource lists and completions.
    InstallAccountScreens();
    auto& frames = mp::SpriteFrameCache::instance();
    auto& textures = mp::TextureCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("Popup.plist"));  // a shared sheet of the logo

    g_MainScene.ChangeGameMode(GAME_MODE_LOADING_LOBBY);
    step();
    ASSERT_NE(dynamic_cast<CLoading*>(g_MainScene.GetCurLayer()), nullptr);
    ASSERT_TRUE(deliverLoads());
    // 126 frames pass the 2-s minimum with all textures delivered, so completion has cut the lobby
    // sheets.
    stepSeconds(2.1);
    EXPECT_TRUE(frames.hasSpriteFrame("btn_topmenu01_off.pvr.ccz"));
    EXPECT_NE(textures.getTextureForKey("MainMenu_Top.pvr.ccz"), nullptr);
    step();  // the lobby (a stand-in here) replaces the loading screen
    EXPECT_EQ(g_MainScene.GetCurLayer()->GetCurrentGameMode(), GAME_MODE_LOBBY);

    // Lobby -> table: the lobby set goes when the table loading starts.
    g_STR_MyInfo.m_llUserID = 77;
    // Expected before the table loading starts, so the request cannot come ahead of the
    // expectation. Its body is the user id alone, as 64 bits.
    game.expect(FN_CG_REQ_JOIN_ROOM, harness::BodyIs(harness::Body().i64(77)));
    g_MainScene.ChangeGameMode(GAME_MODE_LOADING_QUICK_JOIN);
    step();
    // One frame after the request the lobby set is already gone, before any answer for the table's
    // textures was run: the release belongs to entering the screen, not to its completion.
    EXPECT_FALSE(frames.hasSpriteFrame("btn_topmenu01_off.pvr.ccz"));
    EXPECT_EQ(textures.getTextureForKey("MainMenu_Top.pvr.ccz"), nullptr);
    EXPECT_TRUE(frames.hasSpriteFrame("Popup_Board_S.pvr.ccz"));
    ASSERT_TRUE(deliverLoads());
    stepSeconds(2.1);
    EXPECT_TRUE(frames.hasSpriteFrame("InGame_Hands_Card.pvr.ccz"));
    // The wait steps frames as it goes, so the client keeps running while the request travels.
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); })) << "the quick join was sent";
    EXPECT_EQ(CLoading::m_vecReleaseList, TableResourceList());

    // Table -> lobby: the table set goes.
    g_MainScene.ChangeGameMode(GAME_MODE_LOADING_LOBBY);
    step();
    EXPECT_FALSE(frames.hasSpriteFrame("InGame_Hands_Card.pvr.ccz"));
    EXPECT_EQ(textures.getTextureForKey("InGame.pvr.ccz"), nullptr);
    EXPECT_TRUE(frames.hasSpriteFrame("Popup_Board_S.pvr.ccz"));
    // No texture of the new set has been delivered yet, so the list is replaced on entry. A
    // loading screen left halfway can thus still have its set released by the next one.
    EXPECT_EQ(CLoading::m_vecReleaseList, LobbyResourceList());
    ASSERT_TRUE(deliverLoads());
}

// ---- room answers ----------------------------------------------------------------------------

class LoadingAnswersTest : public LoadingScreenTest {
protected:
    // The user record is filled before any answer arrives, since the screen takes the player's own
    // id and nickname from it. The 3,000,000 differs from the money in the join record below, so a
    // test can tell which source was used.
    void SetUp() override {
        LoadingScreenTest::SetUp();
        g_STR_MyInfo.m_llUserID = 501;
        g_STR_MyInfo.m_llMoney = 3'000'000;
        std::strcpy(g_STR_MyInfo.m_szNickName, "나는야");
        SetPlatformBridge(&bridge);
        loading = showLoading({});
        ASSERT_NE(loading, nullptr);
    }
    // The bridge is a member of this fixture, so the global pointer to it is cleared before the
    // fixture goes.
    void TearDown() override {
        SetPlatformBridge(nullptr);
        LoadingScreenTest::TearDown();
    }
    // Hands the packet straight to the screen without a socket, so its effect can be checked on
    // the next line. No frame runs in between, and a mode change is seen as a request only.
    void deliver(int32_t id, const harness::Bytes& body) {
        _TPacket packet(id, body.data(), static_cast<uint32_t>(body.size()));
        loading->OnRecvPacket(&packet);
    }
    // One entry of the join record takes 56 bytes: 8 for the id, 8 zeros, 8 for the money and 32
    // for the nickname.
    static harness::Bytes seat(int64_t id, int64_t money, const std::string& euckrNick) {
        return harness::Body().i64(id).zeros(8).i64(money).text(euckrNick, 32);
    }

    CDesktopBridge bridge{DesktopBridgeSettings{}};
    // A plain pointer to the current screen; it has to be fetched again whenever the scene
    // replaces that screen.
    CLoading* loading = nullptr;
};

TEST_F(LoadingAnswersTest, JoinRecordSeatsEachEntryByItsIdWhateverItsOrder) {
    const std::string otherNick = "\xBB\xF3\xB4\xEB";  // "상대" in EUC-KR
    // The opponent comes first in the record, yet the player must land in seat 0: seats follow
    // from comparing ids with the user record, not from the position. The whole body is 4 + 4 + 56
    // + 56 + 8 = 128 bytes.
    deliver(FN_GC_BROADCAST_JOIN_ROOM_USER, harness::Body()
                                                .i32(10)
                                                .i32(2)
                                                .raw(seat(900, 12'345, otherNick).data(), 56)
                                                .raw(seat(501, 2'500'000, "ignored").data(), 56)
                                                .zeros(8));
    EXPECT_EQ(loading->GetChangeGameMode(), GAME_MODE_TABLE);
    EXPECT_EQ(g_STR_UserInRoom[0].userId, 501);
    EXPECT_EQ(g_STR_UserInRoom[0].money, 2'500'000) << "own money as the room has it";
    EXPECT_STREQ(g_STR_UserInRoom[0].nickname, "나는야") << "own nickname from the user record";
    EXPECT_EQ(g_STR_UserInRoom[0].status, 2);
    EXPECT_EQ(g_STR_UserInRoom[1].userId, 900);
    EXPECT_EQ(g_STR_UserInRoom[1].money, 12'345);
    EXPECT_STREQ(g_STR_UserInRoom[1].nickname, "상대");
    EXPECT_EQ(g_STR_UserInRoom[1].status, 2);
}

TEST_F(LoadingAnswersTest, JoinRecordOfOtherKindsOrTooShortChangesNothing) {
    // A marker in the other seat shows whether a refused record wrote anything.
    g_STR_UserInRoom[1].userId = 4444;
    // These bodies have the full 128 bytes, so the kind alone makes the screen drop them. 11 lies
    // between the two accepted kinds, 10 and 12, which rules out a range check.
    for (int32_t kind : {0, 11, 13, -1}) {
        deliver(FN_GC_BROADCAST_JOIN_ROOM_USER,
                harness::Body().i32(kind).i32(1).raw(seat(900, 1, "x").data(), 56).zeros(56 + 8));
        EXPECT_EQ(loading->GetChangeGameMode(), GAME_MODE_NONE) << "kind " << kind;
    }
    // The kind is accepted and the count of 1 matches the single entry, but the body has 64 bytes
    // instead of 128. The record has a fixed size whatever its count says.
    deliver(FN_GC_BROADCAST_JOIN_ROOM_USER, harness::Body().i32(10).i32(1).raw(seat(900, 1, "x").data(), 56));
    EXPECT_EQ(loading->GetChangeGameMode(), GAME_MODE_NONE) << "a body shorter than the record";
    EXPECT_EQ(g_STR_UserInRoom[1].userId, 4444);
}

TEST_F(LoadingAnswersTest, JoinRecordAloneInANewRoomAndAnOversizedCount) {
    deliver(FN_GC_BROADCAST_JOIN_ROOM_USER, harness::Body()
                                                .i32(12)
                                                .i32(99)  // at most the two entries are read
                                                .raw(seat(501, 100, "").data(), 56)
                                                .raw(seat(0, 0, "").data(), 56)
                                                .zeros(8));
    EXPECT_EQ(loading->GetChangeGameMode(), GAME_MODE_TABLE);
    EXPECT_EQ(g_STR_UserInRoom[0].userId, 501);
    // An entry with id 0 is an empty place and leaves the other seat free.
    EXPECT_EQ(g_STR_UserInRoom[1].userId, 0);
}

TEST_F(LoadingAnswersTest, OwnInvitationAcceptedSeatsThePlayerAndOpensTheWaitingTable) {
    // The body is all zeros, so the id, money and nickname checked below can come only from the
    // user record.
    deliver(FN_GC_ACK_INVITE_GAME, harness::Body().zeros(60));
    EXPECT_EQ(loading->GetChangeGameMode(), GAME_MODE_TABLE_INVITE_WAIT);
    EXPECT_EQ(g_STR_UserInRoom[0].userId, 501);
    EXPECT_EQ(g_STR_UserInRoom[0].money, 3'000'000);
    EXPECT_STREQ(g_STR_UserInRoom[0].nickname, "나는야");
    EXPECT_EQ(g_STR_UserInRoom[0].status, 2);
}

TEST_F(LoadingAnswersTest, InvitationResultsOtherThanOneLeadBackToTheLobbyThroughAPopup) {
    struct Case {
        int32_t result;
        const char* text;
    };
    // Results 2 and 5 share one text; 3 and 0 share the other.
    const Case cases[] = {
        {2, "해당 채널에 입장할 수 없습니다.\n메뉴로 돌아갑니다."},
        {5, "해당 채널에 입장할 수 없습니다.\n메뉴로 돌아갑니다."},
        {3, "초대 정보를 확인할 수 없습니다.\n메뉴로 돌아갑니다."},
        {0, "초대 정보를 확인할 수 없습니다.\n메뉴로 돌아갑니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The result is a 32-bit number after 16 other bytes, so the shortest usable body has 20
        // bytes.
        deliver(FN_GC_BROADCAST_INVITE_RESULT, harness::Body().zeros(16).i32(c.result));
        // 18 frames give the popup time to open before its text and button are looked up.
        stepSeconds(0.3);
        ASSERT_NE(harness::findLabel(c.text), nullptr);
        EXPECT_EQ(loading->GetChangeGameMode(), GAME_MODE_NONE) << "nothing happens before the button";
        ASSERT_TRUE(harness::pressButton("Popup_Btn_Confirm_Off.pvr.ccz"));
        // Checked before another frame runs, while the old screen still exists and holds the
        // request.
        EXPECT_EQ(loading->GetChangeGameMode(), GAME_MODE_LOADING_LOBBY);
        stepSeconds(0.2);
        EXPECT_EQ(harness::findLabel(c.text), nullptr);
        // The lobby loading (a fresh loading screen here) replaced this one.
        loading = dynamic_cast<CLoading*>(g_MainScene.GetCurLayer());
        // The next case delivers to this new screen; the earlier pointer must not be used once its
        // screen was replaced.
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->GetChangeGameMode(), GAME_MODE_NONE);
    }
}

TEST_F(LoadingAnswersTest, InvitationResultOneChangesNothingOnScreen) {
    // Counting all nodes catches any popup or toast, whatever its text.
    const size_t before = harness::findAll([](mp::Node*) { return true; }).size();
    deliver(FN_GC_BROADCAST_INVITE_RESULT, harness::Body().zeros(16).i32(1));
    deliver(FN_GC_BROADCAST_INVITE_RESULT, harness::Body().zeros(12));  // too short: dropped
    // 18 frames are enough for a popup to appear and far too few for the 2-s completion to
    // interfere.
    stepSeconds(0.3);
    EXPECT_EQ(harness::findAll([](mp::Node*) { return true; }).size(), before);
    EXPECT_EQ(loading->GetChangeGameMode(), GAME_MODE_NONE);
}

}  // namespace
