// The heart counter: its countdown text, the generation request and its answers, full at 30,
// and spending a heart.
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {

namespace {

class HeartCounter : public LobbyTest {
protected:
    // A fresh counter with `count` hearts and `seconds` to the next, and its two labels.
    CHeart& restart(unsigned count, float seconds) {
        CHeart::Release();
        CHeart::Init(count, seconds);
        CHeart& hearts = *CHeart::getInstance();
        countLabel = mp::Label::createWithTTF("", "fonts/NanumGothic.ttf", 12);
        timerLabel = mp::Label::createWithTTF("", "fonts/NanumGothic.ttf", 12);
        hearts.AddCount(countLabel.get());
        hearts.AddTimer(timerLabel.get());
        return hearts;
    }
    size_t generationRequests() { return bodiesOf(social, FN_CS_REQ_GEN_HEART).size(); }
    mp::RefPtr<mp::Label> countLabel;
    mp::RefPtr<mp::Label> timerLabel;
};

}  // namespace

TEST_F(HeartCounter, TheCountdownShowsWholeMinutesAndSecondsAndFullAtThirty) {
    enterLobby();
    struct Case {
        unsigned count;
        float seconds;
        const char* timer;
    };
    for (const Case& c : {Case{29, 59.5f, "0:59"}, Case{29, 600, "10:00"}, Case{30, 0, "FULL"}, Case{45, 0, "FULL"}}) {
        restart(c.count, c.seconds);
        EXPECT_EQ(timerLabel->getString(), c.timer) << c.count << " " << c.seconds;
        EXPECT_EQ(countLabel->getString(), std::to_string(c.count));
    }
    CHeart& hearts = restart(29, 600);
    stepSeconds(2.05);  // two ticks of the root scene
    EXPECT_EQ(timerLabel->getString(), "9:58");
    hearts.setHeart(0);  // a running countdown is kept
    stepSeconds(1.0);
    EXPECT_EQ(timerLabel->getString(), "9:57");
    EXPECT_FALSE(hearts.UseHeart(mp::Vec2(288, 512), nullptr));
    EXPECT_EQ(hearts.getHeart(), 0u);
}

TEST_F(HeartCounter, TheGenerationAsksWhenDueAndAFailedAnswerIsAskedAgainInFiveSeconds) {
    enterLobby();
    CHeart& hearts = restart(28, 2);
    const size_t before = generationRequests();
    stepSeconds(2.2);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_GEN_HEART, before + 1));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_GEN_HEART).back(), harness::Bytes(harness::Body().i64(kOwnId)));
    deliver(social, FN_SC_ACK_GEN_HEART, harness::Body().i32(0).i32(29));
    EXPECT_EQ(countLabel->getString(), "28");  // nothing changes
    stepSeconds(4.8);
    EXPECT_EQ(generationRequests(), before + 1);
    stepSeconds(0.4);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_GEN_HEART, before + 2));
    deliver(social, FN_SC_ACK_GEN_HEART, harness::Body().i32(1).i32(29));
    EXPECT_EQ(hearts.getHeart(), 29u);
    // A full quarter of an hour to the next heart; the frames stepped while the answer
    // travelled may already have counted its first second.
    const std::string left = timerLabel->getString();
    EXPECT_TRUE(left == "15:00" || left == "14:59") << left;
    EXPECT_TRUE(g_MainScene.IsGenHeartScheduled());
    // The last heart: full, and nothing more is asked.
    stepSeconds(900.2);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_GEN_HEART, before + 3));
    deliver(social, FN_SC_ACK_GEN_HEART, harness::Body().i32(1).i32(30));
    EXPECT_EQ(timerLabel->getString(), "FULL");
    EXPECT_FALSE(g_MainScene.IsGenHeartScheduled());
}

TEST_F(HeartCounter, SpendingAtThirtyStartsAFreshPeriodAndASecondSpendDoesNotRestartIt) {
    enterLobby();
    CHeart& hearts = restart(30, 0);
    EXPECT_FALSE(g_MainScene.IsGenHeartScheduled());
    bool done = false;
    EXPECT_TRUE(hearts.UseHeart(mp::Vec2(288, 512), [&done] { done = true; }));
    EXPECT_EQ(countLabel->getString(), "29");
    EXPECT_EQ(timerLabel->getString(), "15:00");
    EXPECT_TRUE(g_MainScene.IsGenHeartScheduled());
    stepSeconds(10);
    EXPECT_TRUE(done);
    hearts.UseHeart(288, 512);
    EXPECT_EQ(countLabel->getString(), "28");
    stepSeconds(1.0);
    EXPECT_EQ(timerLabel->getString(), "14:49");  // the running period goes on
    // The animation's cover removes itself.
    stepSeconds(2);
    EXPECT_TRUE(harness::findBySpriteFrame("heart_use00.pvr.ccz").empty());
}

}  // namespace lobbytest
