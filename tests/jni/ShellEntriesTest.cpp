// The shell's entry points on the headless root scene: each one's work waits for the main
// thread's next frame and then does what the shell asked.
#include "app/shell/ShellEntries.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/GameMode.h"
#include "app/shell/Contact.h"
#include "app/shell/OfferWall.h"
#include "app/shell/PictureRequest.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/nodes/Label.h"
#include "engine/storage/Settings.h"
#include "net/MessageCatalogue.h"
#include "tests/app/RootSceneFixture.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/harness/common/TempDir.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace apptest {
namespace {

using harness::Body;

// Entries are called on a second thread, which only queues their work, and step() then runs it in
// a frame of the main thread. The observer notes the name of each entry as its work runs and
// checks the thread, so ran shows both what has run and in which order.
class ShellEntriesTest : public RootSceneTest {
protected:
    void SetUp() override {
        RootSceneTest::SetUp();
        ResetOfferWall();
        mp::Settings::instance().reopen(folder.file("settings.dat"));
        // The observer holds this pointer, so TearDown has to remove it before the fixture goes
        // away.
        SetShellEntryObserver([this](const char* entry) {
            ran.push_back(entry);
            EXPECT_EQ(std::this_thread::get_id(), mainThread) << entry << " ran off the main thread";
        });
    }
    void TearDown() override {
        // The observer and the invitation handler go first, since both may refer to objects of the
        // test that has just ended. The scene is taken down last.
        SetShellEntryObserver(nullptr);
        SetInviteGameHandler(nullptr);
        ResetOfferWall();
        CContact::m_vecContact.clear();
        RootSceneTest::TearDown();
    }

    // Calls `entries` on another thread, as the shell does, and checks nothing ran there.
    void fromShellThread(const std::function<void()>& entries) {
        ran.clear();
        std::thread shell(entries);
        // Joining makes sure that every entry has been called before ran is read, so anything
        // found there would have run on the wrong thread.
        shell.join();
        EXPECT_TRUE(ran.empty()) << "work ran before the main thread stepped";
    }

    bool popupShows(const std::string& text) { return harness::findLabel(text, &g_MainScene) != nullptr; }
    // The texts of every offer-wall popup on screen.
    std::vector<std::string> rewardTexts() {
        // Searches for the part of the text that does not depend on the amount, so a popup with a
        // wrong figure is found too and shows up in the comparison.
        std::vector<std::string> texts;
        for (mp::Node* node : harness::findAll(
                 [](mp::Node* n) {
                     auto* label = dynamic_cast<mp::Label*>(n);
                     return label && label->getString().find("만냥이 충전되었습니다!") != std::string::npos;
                 },
                 &g_MainScene))
            texts.push_back(static_cast<mp::Label*>(node)->getString());
        return texts;
    }

    mp::test::TempDir folder;
    std::vector<std::string> ran;
    std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(ShellEntriesTest, ExitQuestionAnswers) {
    // Button 0 ends the app only when the question was shown; without the question the same button
    // does nothing. Ending is not undone between rows, so that row has to be last.
    const struct {
        bool questionShown;
        int button;
        bool ends;
    } cases[] = {{false, 0, false}, {true, 1, false}, {true, 0, true}};  // the app ends last
    for (const auto& c : cases) {
        g_bQuitGame = false;
        fromShellThread([&] {
            // The question and its answer are queued together and both run, in this order, in the
            // single step below.
            if (c.questionShown) PostMessageBoxEnd();
            PostMessageBoxResult(c.button);
        });
        step();
        EXPECT_FALSE(g_bQuitGame);
        EXPECT_EQ(mp::Director::instance().isEnding(), c.ends)
            << "question " << c.questionShown << ", button " << c.button;
        ran.clear();
    }
}

TEST_F(ShellEntriesTest, CloseGameConnectionOnlyAtTheTable) {
    // In the lobby the call shows only the toast. The same call at the table really closes the
    // connection, which the second half checks.
    showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
    fromShellThread(PostCloseGameServerSocket);
    step();
    EXPECT_TRUE(popupShows(CLOSE_GAME_CONNECTION_TOAST));
    EXPECT_EQ(g_GameServerSocket.GetState(), CClientSocket::STATE_CONNECTED) << "the lobby keeps its connection";

    showScreen(GAME_MODE_TABLE, GAME_MODE_TABLE, "table");
    // The fake server is told to expect the close before the call that causes it.
    game.expectClientClose();
    ran.clear();
    fromShellThread(PostCloseGameServerSocket);
    step();
    EXPECT_EQ(ran, std::vector<std::string>{"CloseGameServerSocket"});
    EXPECT_TRUE(game.waitFor());
    // Once the close has gone through, one more frame lets the screen react to the lost
    // connection.
    step();
    auto* table = dynamic_cast<RecordingScreen*>(g_MainScene.GetCurLayer());
    ASSERT_NE(table, nullptr);
    EXPECT_GE(table->disconnects, 1) << "the table's disconnect handling follows";
}

TEST_F(ShellEntriesTest, KakaoTalkMissingShowsItsToast) {
    fromShellThread(PostNotInstallationKakaoTalk);
    EXPECT_FALSE(popupShows(NO_KAKAOTALK_TOAST));
    step();
    EXPECT_TRUE(popupShows(NO_KAKAOTALK_TOAST));
}

TEST_F(ShellEntriesTest, OfferWallPointsAreClaimedAndShownOnlyAsCredited) {
    showScreen(GAME_MODE_TABLE, GAME_MODE_TABLE, "table");
    // An answer holds a result and the credited amount. With result 1 the popup shows the server's
    // amount, so 7 asked and 3 credited reads 3. With result 0 there is no popup, and an answer
    // without an amount falls back to the points asked for.
    const struct {
        int points;
        bool claimed;
        harness::Bytes answer;  // 2047 from the server
        bool popup;
        const char* text;
    } cases[] = {
        {0, false, {}, false, nullptr},
        {-3, false, {}, false, nullptr},
        {5, true, Body().i32(1).i32(5), true, "5만냥이 충전되었습니다!"},
        {5, true, Body().i32(0).i32(0), false, nullptr},
        {7, true, Body().i32(1).i32(3), true, "3만냥이 충전되었습니다!"},  // the server's figure counts
        {9, true, Body().i32(1), true, "9만냥이 충전되었습니다!"},         // result only: the points asked
    };
    g_STR_MyInfo.m_llUserID = 4242;
    bool connected = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        // The server answers only once the test has looked at the screen before the answer.
        std::promise<void> answer;
        // A shared future can be copied into the server's script, which a plain future cannot.
        std::shared_future<void> answerNow = answer.get_future().share();
        if (c.claimed) {
            // The social connection stays open from one case to the next, so it is expected only
            // for the first claim.
            if (!connected) social.expectConnection();
            connected = true;
            social.expect(FN_CS_REQ_OFFERWALL_REWARD, Body().i64(4242).i64(c.points))
                .run([answerNow] { answerNow.wait(); })
                .send(FN_SC_ACK_REFRESH, c.answer);
            // Not the lobby: the process-wide handler asks for the user data itself.
            game.expect(FN_CG_REQ_USER_DATA, Body().i64(4242));
        }
        fromShellThread([&] { PostOfferWallPoints(c.points); });
        // The server is still held back here, so a popup in these frames could only come from the
        // client trusting its own figure.
        step(3);
        EXPECT_TRUE(rewardTexts().empty()) << "no popup before the server credited the points";
        answer.set_value();
        if (!c.claimed) {
            EXPECT_EQ(g_SocialSendQueue.Size(), 0u) << "nothing is queued for 0 points or less";
            continue;
        }
        // The frames must go on while waiting, since the client sends its queue and reads answers
        // in them.
        ASSERT_TRUE(social.waitFor(std::chrono::seconds(5), [&] { step(); }));
        // The answer may already have been taken by one of those frames.
        ASSERT_TRUE(WaitUntil([&] {
            step();
            return UnansweredOfferWallClaims() == 0;
        }));
        EXPECT_TRUE(game.waitFor());
        EXPECT_EQ(rewardTexts(), c.popup ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        // Close what opened, so the next case starts from nothing on screen.
        for (mp::Node* board : harness::findBySpriteFrame("Popup_Board_S.pvr.ccz", &g_MainScene))
            board->removeFromParent(true);
        step();
    }
}

TEST_F(ShellEntriesTest, OfferWallPointsBeforeTheLogInWaitForIt) {
    // A user id of 0 stands for not being logged in. The reward is kept aside rather than queued,
    // as the request has to carry the id.
    g_STR_MyInfo.m_llUserID = 0;
    fromShellThread([] { PostOfferWallPoints(4); });
    step(3);
    EXPECT_EQ(WaitingOfferWallRewards(), 1u);
    EXPECT_EQ(g_SocialSendQueue.Size(), 0u);

    social.expectConnection().expect(FN_CS_REQ_OFFERWALL_REWARD, Body().i64(77).i64(4));
    // Setting the id is enough: the next frame finds the waiting reward and sends it with 77,
    // which the script above expects.
    g_STR_MyInfo.m_llUserID = 77;
    step();
    EXPECT_EQ(WaitingOfferWallRewards(), 0u);
    EXPECT_EQ(ShellUserIdText(), "77");
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [&] { step(); }));
}

TEST_F(ShellEntriesTest, PushInvitationGoesToTheLobbyHandlerOrIsDropped) {
    mp::test::LogCapture captured;
    // No handler is set yet, so the invitation is dropped with a log line. The halves 1 and 2 join
    // to 1 x 4294967296 + 2 = 4294967298.
    fromShellThread([] { PostInviteGame({JoinIdHalves(1, 2), JoinIdHalves(0, -1), 9, "홍길동"}); });
    step();
    EXPECT_TRUE(captured.contains("push invitation from user 4294967298 dropped"));

    std::vector<ShellInvitation> seen;
    SetInviteGameHandler([&](const ShellInvitation& invitation) { seen.push_back(invitation); });
    fromShellThread([] { PostInviteGame({JoinIdHalves(-1, -2), 5, 9, "홍길동"}); });
    EXPECT_TRUE(seen.empty());
    step();
    ASSERT_EQ(seen.size(), 1u);
    // The halves -1 and -2 are the upper and lower 32 bits of the 64-bit number -2, so negative
    // ids survive the split.
    EXPECT_EQ(seen[0].inviterId, -2);
    EXPECT_EQ(seen[0].invitedId, 5);
    EXPECT_EQ(seen[0].channelId, 9);
    EXPECT_EQ(seen[0].nickname, "홍길동");
    EXPECT_EQ(JoinIdHalves(0, -1), 4294967295LL) << "the low half is unsigned";
    EXPECT_EQ(JoinIdHalves(0x7FFFFFFF, -1), INT64_MAX);
}

TEST_F(ShellEntriesTest, PhoneBookPicturesAndTheRestRunOnTheMainThread) {
    mp::test::LogCapture captured;
    std::vector<std::vector<uint8_t>> pictures;
    // The fixture itself serves as the owner of the request, in place of a page.
    const int handle = RequestPicture(this, [&](const std::vector<uint8_t>& picture) { pictures.push_back(picture); });
    g_STR_MyInfo.m_llUserID = 31;
    // Expected because of PostUserDataRefresh at the end of the batch, which asks the game server
    // for this user's data.
    game.expect(FN_CG_REQ_USER_DATA, Body().i64(31));
    fromShellThread([&] {
        PostContact("01098765432", "김철수");
        PostContact("0311234567", "land line");
        PostContactsComplete();
        std::vector<uint8_t> bytes = {9, 8, 7};
        PostPhotoData(handle, bytes);
        bytes.assign(3, 0);  // the shell's array is released: the client kept its own copy
        PostPhotoData(handle, {1});
        PostCertifyNum("123456");
        PostUserDataRefresh();
    });
    // Two contacts, the completion, two pictures, the certificate number and the refresh make
    // seven. None has run yet, and one step runs them all in the order they were posted.
    EXPECT_EQ(mp::MainThreadQueue::instance().pending(), 7u);
    EXPECT_TRUE(CContact::m_vecContact.empty());
    step();
    EXPECT_EQ(ran,
              (std::vector<std::string>{"ContactCallBack", "ContactCallBack", "CompleteCallBack", "PhotoDataCallBack",
                                        "PhotoDataCallBack", "setCertifyNum", "UserDataRefresh"}));
    // The land line was posted as well, but it is dropped when its work runs.
    ASSERT_EQ(CContact::m_vecContact.size(), 1u);
    EXPECT_STREQ(CContact::m_vecContact[0].m_szName, "김철수");
    EXPECT_EQ(pictures, (std::vector<std::vector<uint8_t>>{{9, 8, 7}})) << "one answer, copied";
    EXPECT_TRUE(game.waitFor());
    // The certificate number, the phone number and the contact's name must not appear in any line
    // logged during the whole batch.
    for (const std::string& line : captured.lines()) {
        EXPECT_EQ(line.find("123456"), std::string::npos) << line;
        EXPECT_EQ(line.find("98765432"), std::string::npos) << line;
        EXPECT_EQ(line.find("김철수"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace apptest
