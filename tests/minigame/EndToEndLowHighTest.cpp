// The high-low game against the development server in one process, with scripted deals: from
// the log-in through the lobby's high-low banner, a round collected after three wins, one lost
// after a bought retry, and one of eight wins; then the database, the ledger and what the
// client shows agree.
#include "app/MoneyUtil.h"
#include "engine/nodes/Label.h"
#include "lobby/LobbyScreens.h"
#include "minigame/LowHighHelp.h"
#include "server/LowHighDealer.h"
#include "server/MoneyLedger.h"
#include "tests/account/EndToEndFixture.h"
#include "tests/minigame/LowHighFixture.h"

namespace minigametest {
namespace {

std::vector<int32_t> IdsOf(const std::vector<int32_t>& shown, const std::vector<int32_t>& retries = {}) {
    return MakeDeal(shown, retries);
}

devserver::LowHighDeal ToDeal(const std::vector<int32_t>& ids) {
    devserver::LowHighDeal deal{};
    std::copy(ids.begin(), ids.end(), deal.begin());
    return deal;
}

class EndToEndLowHighTest : public accounttest::EndToEndTest {
protected:
    void SetUp() override {
        // The server's deals: three highs to collect, two lows to lose with a retry, eight highs.
        dealer = std::make_shared<devserver::ScriptedDealer>(std::vector<devserver::LowHighDeal>{
            ToDeal(IdsOf({24, 25, 26})), ToDeal(IdsOf({0}, {1})), ToDeal(IdsOf({24, 25, 26, 27, 28, 29, 30, 31}))});
        accounttest::EndToEndTest::SetUp();
        InstallLobbyScreens();
    }
    // The server of the fixture, started again with the scripted deals over the same database.
    void useScriptedDeals() {
        devserver::ServerSettings settings = server->settings();
        server->stop();
        settings.lowHighDealer = dealer;
        server = std::make_unique<devserver::DevServer>(settings);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
        stopClient();
        startClient();
        InstallLobbyScreens();
    }
    CLowHigh* game() const {
        CParentLayer* screen = g_MainScene.GetCurLayer();
        if (!screen) return nullptr;
        for (const auto& child : screen->getChildren())
            if (auto* layer = dynamic_cast<CLowHigh*>(child.get())) return layer;
        return nullptr;
    }
    void guessHigh(int times) {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(harness::pressButton("high_off.pvr.ccz")) << i;
            harness::stepSeconds(3.1);
        }
    }
    void popupButton(const char* button, mp::Node* popup) {
        ASSERT_TRUE(harness::pressButton(button, popup)) << button;
        harness::stepSeconds(0.2);
    }
    std::shared_ptr<devserver::ScriptedDealer> dealer;
};

TEST_F(EndToEndLowHighTest, ThreeRoundsFromTheLogInAgreeWithTheDatabase) {
    useScriptedDeals();
    const int64_t userId = server->demoAccount().userId;
    ASSERT_NE(typeLogIn(accounttest::kPassword), nullptr);
    ASSERT_TRUE(stepUntil([] { return !harness::findButtons(kLowHighButton).empty(); }, 30)) << "no lobby";
    ASSERT_TRUE(stepUntil([] { return g_STR_MyInfo.m_llMoney == 1000000; }, 5));
    // The day's first entry shows the attendance board before the lobby takes a touch.
    ASSERT_TRUE(stepUntil([] { return harness::buttonOnScreen("popup_btn_confirm_off.pvr.ccz"); }, 30))
        << "no attendance board";
    stepUntil([] { return false; }, 0.5);
    ASSERT_TRUE(harness::pressButton("popup_btn_confirm_off.pvr.ccz"));
    stepUntil([] { return false; }, 0.3);
    ASSERT_TRUE(harness::pressButton(kLowHighButton));
    ASSERT_TRUE(stepUntil([this] { return game() && game()->GetMode() == CLowHigh::MODE_WAIT; }, 10));
    CLowHigh* g = game();
    ASSERT_TRUE(g->help()->isVisible()) << "the first opening shows the help";
    popupButton("popup_btn_close_off.pvr.ccz", g->help());

    // 1: 1,000,000, three wins, collected: 8,000,000.
    ASSERT_TRUE(harness::pressButton("hi_start_btn_01.pvr.ccz"));
    ASSERT_TRUE(stepUntil([g] { return g->GetMode() == CLowHigh::MODE_PLAY; }, 5));
    harness::stepSeconds(0.3);
    guessHigh(3);
    ASSERT_EQ(g->GetTurn(), 3);
    ASSERT_TRUE(harness::pressButton("stop_off.pvr.ccz"));
    harness::stepSeconds(0.2);
    popupButton("lowHighYesOffBtn.pvr.ccz", g->stopPopup());
    ASSERT_TRUE(stepUntil([g] { return g->GetMode() == CLowHigh::MODE_WAIT; }, 5));
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 8000000);

    // 2: 5,000,000 on a low card called high, a retry bought (3 gold), lost again, given up.
    ASSERT_TRUE(harness::pressButton("500off.pvr.ccz"));
    ASSERT_TRUE(harness::pressButton("hi_start_btn_01.pvr.ccz"));
    ASSERT_TRUE(stepUntil([g] { return g->GetMode() == CLowHigh::MODE_PLAY; }, 5));
    harness::stepSeconds(0.3);
    guessHigh(1);
    ASSERT_TRUE(g->defeatPopup()->isVisible());
    EXPECT_EQ(g->defeatPopup()->retryGold(), 3);
    popupButton("re_off.pvr.ccz", g->defeatPopup());
    ASSERT_TRUE(stepUntil([] { return g_STR_MyInfo.m_iUserCash == 7; }, 5));
    harness::stepSeconds(0.3);
    EXPECT_EQ(g->GetPresentedCard(7), 1);
    guessHigh(1);
    ASSERT_TRUE(g->defeatPopup()->isVisible());
    popupButton("lowHighGiveUpOffBtn.pvr.ccz", g->defeatPopup());
    ASSERT_TRUE(stepUntil([g] { return g->GetMode() == CLowHigh::MODE_WAIT; }, 5));
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 3000000);
    EXPECT_EQ(g->GetMoney(), 1000000) << "the bet is lowered to what the money covers";

    // 3: 1,000,000, eight wins: 256,000,000.
    ASSERT_TRUE(harness::pressButton("hi_start_btn_01.pvr.ccz"));
    ASSERT_TRUE(stepUntil([g] { return g->GetMode() == CLowHigh::MODE_PLAY; }, 5));
    harness::stepSeconds(0.3);
    guessHigh(8);
    ASSERT_TRUE(g->winEightPopup()->isVisible());
    popupButton("ok_off.pvr.ccz", g->winEightPopup());
    ASSERT_TRUE(stepUntil([g] { return g->GetMode() == CLowHigh::MODE_WAIT; }, 5));
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 258000000);

    // Leaving: the lobby asks for the user data, which is the database's.
    ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", g->background()));
    const std::optional<devserver::Account> account = server->accounts().findById(userId);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->money, 258000000);
    EXPECT_EQ(account->gold, 7);
    ASSERT_TRUE(stepUntil([&] { return g_STR_MyInfo.m_iUserCash == account->gold; }, 5));
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, account->money);
    EXPECT_EQ(g->moneyLabel()->getString(), GetMoneyString(258000000));
    EXPECT_EQ(g->goldLabel()->getString(), "7");
    // The ledger holds every move: three stakes, one retry, three settlements.
    std::vector<devserver::LedgerRow> rows;
    server->accounts().transact([&](devserver::SqliteDatabase& db) {
        rows = devserver::MoneyLedger::Rows(db, userId);
        return true;
    });
    std::vector<std::string> reasons;
    for (const auto& row : rows) reasons.push_back(row.reason);
    EXPECT_EQ(reasons, (std::vector<std::string>{"lowhigh.stake", "lowhigh.collected", "lowhigh.stake", "lowhigh.retry",
                                                 "lowhigh.given-up", "lowhigh.stake", "lowhigh.collected"}));
}

}  // namespace
}  // namespace minigametest
