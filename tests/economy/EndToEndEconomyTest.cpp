// The economy end to end: the development server on a clock the test moves, and this process's
// client logged in with the demo account. The attendance board of the first entry, the bank
// through its buttons, the free charge, a roulette spin, a lucky dip and the rankings, checked
// against the database.
#include <atomic>

#include "app/MainScene.h"
#include "app/ServerRequests.h"
#include "lobby/Bank.h"
#include "lobby/Charge.h"
#include "lobby/Heart.h"
#include "lobby/LobbyScreens.h"
#include "lobby/LuckyDip.h"
#include "lobby/MainMenu.h"
#include "lobby/Presence.h"
#include "lobby/Ranking.h"
#include "lobby/Roulette.h"
#include "server/EconomyStore.h"
#include "server/SqliteStatement.h"
#include "tests/lobby/LobbyEndToEndFixture.h"

namespace economytest {
namespace {

class EndToEndEconomyTest : public lobbytest::LobbyEndToEndTest {
protected:
    void adjustServer(devserver::ServerSettings& settings) override {
        settings.epochClock = [this] { return m_now.load(); };
    }
    void grant(const char* what, int64_t amount) {
        ASSERT_TRUE(server->accounts().transact(
            [&](devserver::SqliteDatabase& db) { return devserver::GrantForTrying(db, demo(), what, amount, m_now); }));
    }
    // The program again on another phone (a fresh settings folder: the log-in is typed again).
    void restartClient() {
        stopClient();
        startClient(true);
        InstallLobbyScreens();
    }

    std::atomic<int64_t> m_now{1800000000};
};

TEST_F(EndToEndEconomyTest, AttendanceBankAndFreeChargeMoveTheDatabase) {
    ASSERT_TRUE(reachLobby());
    // The first entry shows the board with day 1 and writes the present.
    ASSERT_TRUE(stepUntil([this] { return lobby()->attendanceBoard()->isVisible(); }, 10));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM gift WHERE owner_id = ?1", demo()), 1);
    stepUntil([] { return false; }, 1.3);
    EXPECT_TRUE(lobby()->attendanceBoard()->stampShown(0));
    ASSERT_TRUE(press("popup_btn_confirm_off.pvr.ccz", lobby()->attendanceBoard()));

    // A deposit of 1 000 000 is cut to the limit, 300 000, for 3 gold.
    lobby()->CallBackOpenBank();
    ASSERT_TRUE(stepUntil([this] { return lobby()->bankPopup()->isVisible(); }, 10));
    CPopupBank* bank = lobby()->bankPopup();
    ASSERT_TRUE(press("btn_money01_off.pvr.ccz", bank));
    EXPECT_EQ(bank->depositPage()->amount(), 300000);
    ASSERT_TRUE(press("btn_in_off.pvr.ccz", bank));
    ASSERT_TRUE(stepUntil([&] { return scalar("SELECT balance FROM bank WHERE user_id = ?1", demo()) == 300000; }, 10));
    EXPECT_EQ(scalar("SELECT money FROM account WHERE user_id = ?1", demo()), 700000);
    EXPECT_EQ(scalar("SELECT gold FROM account WHERE user_id = ?1", demo()), 7);
    ASSERT_TRUE(stepUntil([&] { return !bank->depositPage()->waiting() && g_STR_MyInfo.m_llMoney == 700000; }, 10));
    // The fresh bank state (1023 after the confirmation) shows the balance.
    ASSERT_TRUE(stepUntil([&] { return bank->state().m_llBalance == 300000; }, 10));
    EXPECT_EQ(bank->state().m_llRoom, 0);
    // Withdrawn all of it for 1 gold.
    bank->tabs()->SelectCallback(nullptr, 1);
    ASSERT_TRUE(press("btn_money01_off.pvr.ccz", bank));
    EXPECT_EQ(bank->withdrawalPage()->amount(), 300000);
    ASSERT_TRUE(press("btn_out_off.pvr.ccz", bank));
    ASSERT_TRUE(stepUntil([&] { return scalar("SELECT balance FROM bank WHERE user_id = ?1", demo()) == 0; }, 10));
    EXPECT_EQ(scalar("SELECT money FROM account WHERE user_id = ?1", demo()), 1000000);
    EXPECT_EQ(scalar("SELECT gold FROM account WHERE user_id = ?1", demo()), 6);
    ASSERT_TRUE(stepUntil([&] { return !bank->withdrawalPage()->waiting(); }, 10));
    bank->onBackButton();

    // Below 7 000 the user data opens the free charge, whose button charges 100 000.
    grant("money", 5000 - 1000000);
    UserDataRefresh();
    ASSERT_TRUE(stepUntil([this] { return lobby()->chargePopup()->isVisible(); }, 10));
    ASSERT_TRUE(press("btn_charge_normal_off.pvr.ccz", lobby()->chargePopup()));
    ASSERT_TRUE(
        stepUntil([&] { return scalar("SELECT money FROM account WHERE user_id = ?1", demo()) == 105000; }, 10));
    ASSERT_TRUE(stepUntil([&] { return lobby()->chargePopup()->chargesLeftShown() == 2; }, 10));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM money_ledger WHERE user_id = ?1 AND reason = 'charge'", demo()), 1);

    // A second log-in the same day shows no board and writes nothing.
    restartClient();
    ASSERT_TRUE(reachLobby());
    ASSERT_TRUE(stepUntil([] { return !g_MainScene.m_bFirstEnterLobby; }, 10));
    // Social answers come in order: once the bank's answer is here, 2071 was handled before.
    lobby()->CallBackOpenBank();
    ASSERT_TRUE(stepUntil([this] { return lobby()->bankPopup()->isVisible(); }, 10));
    EXPECT_FALSE(lobby()->attendanceBoard()->isVisible());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM gift WHERE owner_id = ?1", demo()), 1);

    // The next server day: one stamp more.
    m_now += 24 * 3600;
    restartClient();
    ASSERT_TRUE(reachLobby());
    ASSERT_TRUE(stepUntil([this] { return lobby()->attendanceBoard()->isVisible(); }, 10));
    EXPECT_TRUE(lobby()->attendanceBoard()->stampShown(0));
    EXPECT_FALSE(lobby()->attendanceBoard()->stampShown(1));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM gift WHERE owner_id = ?1", demo()), 2);
}

TEST_F(EndToEndEconomyTest, ASpinALuckyDipAndTheRankingsFollowTheServer) {
    grant("tickets", 1);
    grant("points", 5);
    int64_t rich = 0;
    int64_t richer = 0;
    devserver::AccountDefaults defaults;
    defaults.money = 1000000000000;  // above any prize the demo account may win here
    ASSERT_EQ(server->accounts().addAccount({"rich@moonpine.local", "pw-rich", "부자", 0}, &rich, defaults),
              devserver::AddAccountResult::Added);
    defaults.money = 2000000000000;
    ASSERT_EQ(server->accounts().addAccount({"richer@moonpine.local", "pw-richer", "큰부자", 0}, &richer, defaults),
              devserver::AddAccountResult::Added);
    ASSERT_TRUE(reachLobby());
    ASSERT_TRUE(stepUntil([] { return CPopupRoulette::StoredTickets() == 1; }, 10));
    if (lobby()->attendanceBoard()->isVisible()) {
        ASSERT_TRUE(press("popup_btn_confirm_off.pvr.ccz", lobby()->attendanceBoard()));
    }

    // The spin lands on the sector the server recorded, and its prize is credited.
    lobby()->CallBackOpenRoulette();
    CPopupRoulette* roulette = lobby()->roulettePopup();
    ASSERT_TRUE(press("roulette_normal_btn_start_off.pvr.ccz", roulette));
    ASSERT_TRUE(stepUntil([&] { return roulette->stopShown(); }, 10));
    const int64_t sector = scalar("SELECT sector FROM roulette_spin WHERE user_id = ?1", demo());
    EXPECT_EQ(roulette->prizeSector(), sector);
    ASSERT_TRUE(press("roulette_btn_stop_off.pvr.ccz", roulette));
    ASSERT_TRUE(stepUntil([&] { return roulette->receiveShown(); }, 15));
    EXPECT_EQ(CRouletteWheel::SectorAt(roulette->wheel().rotation()), sector);
    EXPECT_EQ(scalar("SELECT tickets FROM roulette WHERE user_id = ?1", demo()), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM money_ledger WHERE user_id = ?1 AND reason = 'roulette' "
                     "AND delta_tickets = -1",
                     demo()),
              1);
    if (g_tRoulettePrizes[sector].kind == kPrizeMoney) {
        EXPECT_EQ(
            scalar("SELECT SUM(delta_money) FROM money_ledger WHERE user_id = ?1 AND reason = 'roulette'", demo()),
            g_tRoulettePrizes[sector].amount);
    }
    ASSERT_TRUE(press("roulette_btn_recive_off.pvr.ccz", roulette));
    lobby()->CallBackCloseRoulette();

    // The lucky dip: the prize the server credited shows in the chosen box.
    const int64_t moneyBefore = scalar("SELECT money FROM account WHERE user_id = ?1", demo());
    const int64_t goldBefore = scalar("SELECT gold FROM account WHERE user_id = ?1", demo());
    const int64_t heartsBefore = scalar("SELECT hearts FROM account WHERE user_id = ?1", demo());
    lobby()->CallBackOpenLuckyDip();
    ASSERT_TRUE(stepUntil([this] { return lobby()->luckyDipPopup()->isVisible(); }, 10));
    EXPECT_EQ(scalar("SELECT lucky_dip_points FROM account WHERE user_id = ?1", demo()), 0);
    ASSERT_TRUE(press("LuckyDip_Box00_off.pvr.ccz", lobby()->luckyDipPopup()));
    stepUntil([] { return false; }, 0.1);
    const std::string shown = lobby()->luckyDipPopup()->boxText(0);
    const int64_t money = scalar("SELECT money FROM account WHERE user_id = ?1", demo()) - moneyBefore;
    const int64_t gold = scalar("SELECT gold FROM account WHERE user_id = ?1", demo()) - goldBefore;
    const int64_t hearts = scalar("SELECT hearts FROM account WHERE user_id = ?1", demo()) - heartsBefore;
    const std::string expected = money > 0  ? LuckyDipText(kPrizeMoney, static_cast<int32_t>(money / 10000))
                                 : gold > 0 ? LuckyDipText(kPrizeGold, static_cast<int32_t>(gold))
                                            : LuckyDipText(kPrizeHearts, static_cast<int32_t>(hearts));
    EXPECT_EQ(shown, expected);
    ASSERT_TRUE(stepUntil([this] { return !lobby()->luckyDipPopup()->isVisible(); }, 5));

    // The rankings: the two richer accounts first, the demo account third.
    ASSERT_TRUE(press("btn_topmenu03_off.pvr.ccz", lobby()));
    ASSERT_TRUE(stepUntil([this] { return lobby()->rankingPopup() && lobby()->rankingPopup()->isVisible(); }, 15));
    CRankingTypePage* total = lobby()->rankingPopup()->page(RANKING_MONEY)->total();
    ASSERT_GE(total->shownRows(), 3);
    EXPECT_EQ(total->row(0)->userId(), richer);
    EXPECT_EQ(total->row(1)->userId(), rich);
    EXPECT_EQ(total->row(2)->userId(), demo());
    EXPECT_EQ(total->row(0)->nickname(), "큰부자");
    EXPECT_EQ(total->ownPlaceText(), "3A");
}

}  // namespace
}  // namespace economytest
