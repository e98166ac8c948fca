// The result popup on its own, on the table's headless screen, stepped on the virtual clock:
// the win, all-in and loss animations (frames played once, then looped, at their places),
// the count-up from the amount to the amount less the dealer's share plus the bonuses and the
// pop that follows, the two panels taking turns, the own side's labels, rank frames and
// photo, the countdown picture and its shake, and the roulette gauge under the board.
#include <cmath>
#include <string>

#include "app/NodeHelpers.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "table/PopupGameResult.h"
#include "table/ResultRoulettePanel.h"
#include "tests/table/ResultSheets.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

// A win of 3 points x 4 at stake 1000: 12000, the dealer's 5 % (600), bonuses of 3600.
CPopupGameResult::Shown winOf12000() {
    CPopupGameResult::Shown shown;
    shown.win = true;
    shown.points = 3;
    shown.multiplier = 4;
    shown.stake = 1000;
    shown.amount = 12000;
    shown.figures.full = 12000;
    shown.figures.amount = 12000;
    shown.figures.fee = 600;
    shown.figures.bonus = 3600;
    shown.figures.newMoney = kLocalMoney + 12000 - 600 + 3600;
    shown.breakdown = "광 3점 / 고(4배)";
    shown.buttons = ResultButtons::PushContinueOut;
    shown.pushButtonMulti = 2;
    shown.dealRate = 5;
    shown.expGain = 20;
    shown.level = 3;
    shown.expFill = 0.456f;
    shown.rank = 4;
    shown.nickname = "달빛";
    shown.userId = kLocalId;
    return shown;
}

class TableResultPopup : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        loadResultSheets();
    }
    void TearDown() override {
        unloadResultSheets();
        TableTest::TearDown();
    }
    CPopupGameResult* open(const CPopupGameResult::Shown& shown, const CPopupGameResult::Gauge& gauge = {}) {
        CGamePlay* t = table() ? table() : enterTable(1);
        if (!t || !t->resultPopup()) return nullptr;
        CPopupGameResult* popup = t->resultPopup();
        popup->setUserData(shown);
        popup->openPopup(gauge);
        elapsed = 0;
        return popup;
    }
    // Steps the clock to `seconds` after the popup opened.
    void at(double seconds) {
        harness::stepSeconds(seconds - elapsed);
        elapsed = seconds;
    }
    static bool shows(const mp::Sprite* sprite, const std::string& frame) {
        const mp::SpriteFrame* wanted = mp::SpriteFrameCache::instance().getSpriteFrameByName(frame);
        return wanted && sprite->getSpriteFrame() == wanted;
    }
    static bool labelShown(const std::string& text, mp::Node* under) {
        for (mp::Label* label : harness::findByLabelText(text, under))
            if (harness::isVisibleOnScreen(label)) return true;
        return false;
    }
    double elapsed = 0;
};

struct AnimationCase {
    const char* name;
    bool win, allIn;
    const char* pattern;
    int onceLast, loopLast;  // frames 0..onceLast once, then onceLast + 1..loopLast repeated
    float x, y;              // on the board
};

class TableResultAnimation : public TableResultPopup, public ::testing::WithParamInterface<AnimationCase> {};

TEST_P(TableResultAnimation, PlaysItsFramesOnceThenLoopsAtItsPlace) {
    const AnimationCase& c = GetParam();
    CPopupGameResult::Shown shown = winOf12000();
    shown.win = c.win;
    shown.allIn = c.allIn;
    if (!c.win) shown.amount = shown.figures.amount = -12000;
    CPopupGameResult* popup = open(shown);
    ASSERT_NE(popup, nullptr);
    mp::Sprite* animation = popup->animationSprite();
    EXPECT_EQ(animation->getPosition(), mp::Vec2(c.x, c.y)) << c.name;
    auto frame = [&](int n) { return NumberedFrameNames(c.pattern, n, n).front(); };
    // Sampled in the middle of each frame's 0.1 s.
    at(0.05);
    EXPECT_TRUE(shows(animation, frame(0))) << c.name;
    at(0.1 * c.onceLast + 0.05);
    EXPECT_TRUE(shows(animation, frame(c.onceLast))) << c.name;
    at(0.1 * (c.onceLast + 1) + 0.05);
    EXPECT_TRUE(shows(animation, frame(c.onceLast + 1))) << c.name;
    at(0.1 * c.loopLast + 0.05);
    EXPECT_TRUE(shows(animation, frame(c.loopLast))) << c.name;
    // The loop starts again, never the frames played once.
    at(0.1 * (c.loopLast + 1) + 0.05);
    EXPECT_TRUE(shows(animation, frame(c.onceLast + 1))) << c.name;
    // Only a win shows the dealer's panel and counts up.
    at(3.0);
    EXPECT_EQ(harness::isVisibleOnScreen(popup->dealerPanel()) || harness::isVisibleOnScreen(popup->bonusPanel()),
              c.win)
        << c.name;
    EXPECT_EQ(popup->amountLabelText(), c.win ? "+1D 5000E" : "-1D 2000E") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableResultAnimation,
    ::testing::Values(AnimationCase{"Win", true, false, "Result_WinAni%02d.pvr.ccz", 6, 10, 104, 537},
                      AnimationCase{"AllIn", false, true, "Result_AllInAni%02d.pvr.ccz", 4, 6, 137, 588},
                      AnimationCase{"Loss", false, false, "Result_LoseAni%02d.pvr.ccz", 5, 9, 106, 571}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(TableResultPopup, AWinCountsUpThenPopsWhileTheDealerAndBonusPanelsTakeTurns) {
    CPopupGameResult* popup = open(winOf12000());
    ASSERT_NE(popup, nullptr);
    mp::Node* dealer = popup->dealerPanel();
    mp::Node* bonus = popup->bonusPanel();
    // The own side, the formula, the new money.
    for (const char* text : {"달빛", "3", "45%", "20", "3점 x 4배 x 1000냥", "광 3점 / 고(4배)", "101만 5000냥"})
        EXPECT_TRUE(labelShown(text, popup)) << text;
    EXPECT_TRUE(harness::findSprite("user_level_ico04.pvr.ccz", popup));
    EXPECT_TRUE(harness::findSprite("user_level_txt04.pvr.ccz", popup));

    at(0.5);
    EXPECT_EQ(popup->amountLabelText(), "+1D 2000E");
    EXPECT_TRUE(harness::isVisibleOnScreen(dealer));
    EXPECT_FALSE(harness::isVisibleOnScreen(bonus));
    EXPECT_TRUE(labelShown("5", dealer));
    EXPECT_TRUE(labelShown("-600냥 적립", dealer));
    at(1.4);
    EXPECT_EQ(popup->shownAmount(), 12000) << "the count-up starts at 1.5 s";
    // From 1.5 s the bonus panel flips in (0.25 s) and the amount moves toward 15000.
    at(1.6);
    EXPECT_TRUE(harness::isVisibleOnScreen(bonus));
    EXPECT_FALSE(harness::isVisibleOnScreen(dealer));
    EXPECT_LT(bonus->getScaleY(), 1.0f) << "flipping in";
    at(2.0);
    EXPECT_GT(popup->shownAmount(), 12000);
    EXPECT_LT(popup->shownAmount(), 15000);
    EXPECT_FLOAT_EQ(bonus->getScaleY(), 1.0f);
    EXPECT_TRUE(labelShown("3600냥", bonus));
    at(2.6);
    EXPECT_EQ(popup->shownAmount(), 15000);
    EXPECT_EQ(popup->amountLabelText(), "+1D 5000E");
    // The pop: 0.2 s after the count-up, up to 1.25 in 0.15 s and back in 0.15 s.
    float largest = 1.0f;
    for (int frame = 0; frame < 30; ++frame) {
        harness::stepFrames(1);
        largest = std::max(largest, popup->amountLabel()->getScale());
    }
    elapsed += 30.0 / 60.0;
    EXPECT_NEAR(largest, 1.25f, 0.02f);
    at(3.4);
    EXPECT_FLOAT_EQ(popup->amountLabel()->getScale(), 1.0f);
    // 3.25 s: the dealer panel's turn again, and at 5 s the bonus panel's.
    at(3.6);
    EXPECT_TRUE(harness::isVisibleOnScreen(dealer));
    EXPECT_FALSE(harness::isVisibleOnScreen(bonus));
    at(5.2);
    EXPECT_TRUE(harness::isVisibleOnScreen(bonus));
    EXPECT_FALSE(harness::isVisibleOnScreen(dealer));
}

TEST_F(TableResultPopup, TheCountdownShowsFromFiveSecondsAndShakesFromSevenPointSeven) {
    CPopupGameResult* popup = open(winOf12000());
    ASSERT_NE(popup, nullptr);
    mp::Sprite* timer = popup->timerSprite();
    at(4.9);
    EXPECT_FALSE(harness::isVisibleOnScreen(timer));
    at(5.05);
    EXPECT_TRUE(harness::isVisibleOnScreen(timer));
    EXPECT_TRUE(shows(timer, "Popup_Timer00.pvr.ccz"));
    EXPECT_EQ(timer->getPosition(), mp::Vec2(405, 614));
    at(7.65);
    EXPECT_EQ(timer->getPosition(), mp::Vec2(405, 614)) << "still before the shake";
    float farthest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        harness::stepFrames(1);
        farthest = std::max(farthest, std::fabs(timer->getPositionX() - 405));
    }
    EXPECT_GT(farthest, 2.0f) << "it shakes sideways";
    EXPECT_FLOAT_EQ(timer->getPositionY(), 614);
    EXPECT_LE(farthest, 3.01f) << "by 3 points in its first second";
}

TEST_F(TableResultPopup, RankFramesAreSetOnlyWhenTheyExistAndACachedPhotoIsShown) {
    CPopupGameResult* popup = open(winOf12000());
    ASSERT_NE(popup, nullptr);
    mp::Sprite* defaultPhoto = nullptr;
    for (mp::Node* node : harness::findBySpriteFrame("userphoto_default.pvr.ccz", popup))
        defaultPhoto = dynamic_cast<mp::Sprite*>(node);
    ASSERT_NE(defaultPhoto, nullptr) << "no photo in the cache: the default picture";
    const mp::Rect box = harness::worldBox(defaultPhoto);
    EXPECT_NEAR(std::max(box.size.width, box.size.height), 106.0f, 0.5f);

    // A photo in the texture cache under the own id's key (any texture other than the
    // default picture's), and a rank without frames.
    mp::Texture* photo = mp::SpriteFrameCache::instance().getSpriteFrameByName("user_level_ico04.pvr.ccz")->texture();
    ASSERT_NE(photo, defaultPhoto->getTexture());
    mp::TextureCache::instance().addTexture(photo, "p_7_1.png");
    CPopupGameResult::Shown shown = winOf12000();
    shown.rank = 99;
    popup->setUserData(shown);
    EXPECT_TRUE(harness::findSprite("user_level_ico04.pvr.ccz", popup)) << "the frames stay";
    EXPECT_TRUE(harness::findSprite("user_level_txt04.pvr.ccz", popup));
    EXPECT_EQ(defaultPhoto->getTexture(), photo);
    const mp::Rect photoBox = harness::worldBox(defaultPhoto);
    EXPECT_NEAR(std::max(photoBox.size.width, photoBox.size.height), 106.0f, 0.5f);
    mp::TextureCache::instance().removeTextureForKey("p_7_1.png");
}

struct RouletteCase {
    const char* name;
    RouletteGauge before;
    float percentBefore, percentAfter;
    const char* tickets;
    const char* games;
};

class TableResultRoulette : public TableResultPopup, public ::testing::WithParamInterface<RouletteCase> {};

TEST_P(TableResultRoulette, ThePanelRisesAndTheGaugeFills) {
    const RouletteCase& c = GetParam();
    CPopupGameResult::Gauge gauge;
    gauge.on = true;
    gauge.before = c.before;
    gauge.step = advanceRouletteGauge(c.before);
    CPopupGameResult* popup = open(winOf12000(), gauge);
    ASSERT_NE(popup, nullptr);
    CResultRoulettePanel* panel = popup->roulettePanel();
    EXPECT_EQ(panel->ticketText(), c.tickets) << c.name;
    EXPECT_EQ(panel->gamesText(), c.games) << c.name;
    // It rises from 228 points below its place (under the board, off the screen) in one second.
    at(0.05);
    EXPECT_LT(panel->getPositionY(), -75 - 150) << c.name;
    EXPECT_FALSE(harness::isVisibleOnScreen(panel)) << c.name;
    at(0.9);
    EXPECT_FLOAT_EQ(panel->gaugePercent(), c.percentBefore) << c.name;
    at(1.1);
    EXPECT_FLOAT_EQ(panel->getPositionY(), -75) << c.name;
    EXPECT_TRUE(harness::isVisibleOnScreen(panel)) << c.name;
    EXPECT_FALSE(labelShown("다음판부터 룰렛게이지가 발동합니다.", popup));
    EXPECT_TRUE(labelShown("룰렛게이지 발동!!\n연속으로 다음판을 진행시 게이지가 상승합니다.", panel));
    EXPECT_TRUE(labelShown(c.tickets, panel)) << c.name;
    EXPECT_TRUE(labelShown(c.games, panel)) << c.name;
    float largest = 0;
    for (int frame = 0; frame < 36; ++frame) {
        harness::stepFrames(1);
        largest = std::max(largest, panel->gaugePercent());
    }
    elapsed += 36.0 / 60.0;
    EXPECT_FLOAT_EQ(panel->gaugePercent(), c.percentAfter) << c.name;
    EXPECT_NEAR(largest, gauge.step.earned ? 100.0f : c.percentAfter, 1.0f) << c.name;
    // An earned ticket turns the icon four times (from 1.25 s, for 3 s).
    at(2.5);
    const float turning = panel->icon()->getRotation();
    at(4.4);
    if (gauge.step.earned) {
        EXPECT_GT(turning, 0.0f) << c.name;
        EXPECT_LT(turning, 1440.0f) << c.name;
        EXPECT_FLOAT_EQ(panel->icon()->getRotation(), 1440.0f) << c.name;
    } else {
        EXPECT_FLOAT_EQ(panel->icon()->getRotation(), 0.0f) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TableResultRoulette,
                         ::testing::Values(RouletteCase{"OneGameMore", RouletteGauge{1, 2, 0}, 10, 20, "0", "8판"},
                                           RouletteCase{"ATicketEarned", RouletteGauge{4, 0, 2}, 80, 0, "3", "5판"},
                                           RouletteCase{"TheSecondTicketOfTheDay", RouletteGauge{4, 1, 5}, 80, 0, "6",
                                                        "10판"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TableResultPopup, WithoutTheGaugeOnlyOnlineGamesShowTheNotice) {
    for (const bool online : {true, false}) {
        CPopupGameResult::Gauge gauge;
        gauge.notice = online;
        CPopupGameResult* popup = open(winOf12000(), gauge);
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(harness::isVisibleOnScreen(popup->roulettePanel())) << online;
        EXPECT_EQ(labelShown("다음판부터 룰렛게이지가 발동합니다.", popup), online) << online;
        popup->closePopup();
    }
}

}  // namespace
}  // namespace tabletest
