// Badges and presents end to end: the development server on a clock the test sets, this
// process's client logged in with the demo account, and a neighbour speaking through the wire
// client. The demo buys the neighbour two badges from its home page; the neighbour gives the
// demo two of one kind; the demo uses one from the gift box (its effect, its badge page entry),
// is refused the second, takes the attendance money; an emoticon set given on the server is
// equipped in the bag and still equipped after a new log-in.
#include <atomic>
#include <cstring>

#include "app/MainScene.h"
#include "app/Options.h"
#include "engine/nodes/Label.h"
#include "home/PopupHomePage.h"
#include "items/BadgePage.h"
#include "items/BadgeShop.h"
#include "items/Bag.h"
#include "items/GiftBox.h"
#include "lobby/Heart.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenu.h"
#include "net/MessageCatalogue.h"
#include "server/ItemStore.h"
#include "server/SqliteStatement.h"
#include "tests/lobby/LobbyEndToEndFixture.h"
#include "tests/server/WireClient.h"

namespace itemstest {
namespace {

using servertest::WireClient;
using namespace std::chrono_literals;

class EndToEndItemsTest : public lobbytest::LobbyEndToEndTest {
protected:
    void adjustServer(devserver::ServerSettings& settings) override {
        settings.epochClock = [this] { return m_now.load(); };
    }
    void exec(const std::string& sql, int64_t userId) {
        ASSERT_TRUE(server->accounts().transact([&](devserver::SqliteDatabase& db) {
            devserver::SqliteStatement statement(db, sql.c_str());
            return statement.bind(1, userId).run();
        }));
    }
    void closeHome(CPopupHomePage* page) {
        lobby()->onKeyReleased(mp::KeyCode::Back);
        ASSERT_TRUE(stepUntil([&] { return !page->isVisible(); }, 5));
    }
    bool toastGone(const char* text) {
        return stepUntil([&] { return harness::findLabel(text) == nullptr; }, 10);
    }

    std::atomic<int64_t> m_now{1800000000};
};

}  // namespace

TEST_F(EndToEndItemsTest, BadgesGoFromOneHomePageToTheOtherGiftBoxAndIntoUse) {
    int64_t neighbourId = 0;
    ASSERT_EQ(server->accounts().addAccount({"neighbour@moonpine.local", "pw-other-1", "이웃사촌", 0}, &neighbourId),
              devserver::AddAccountResult::Added);
    exec("UPDATE account SET gold = 40, money = 3000000, hearts = 20 WHERE user_id = ?1", demo());
    ASSERT_TRUE(reachLobby());
    // The first entry's attendance board writes a money present; the player closes the board.
    ASSERT_TRUE(press("popup_btn_confirm_off.pvr.ccz")) << "no attendance board";

    // --- the demo buys the neighbour a premium and a common badge from its page ------------------
    CPopupHomePage* page = visit(neighbourId);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(press("hompy_btn_present_off.pvr.ccz", page));
    CPopupBadgeShop* shop = page->badgeShop();
    ASSERT_TRUE(shop->isVisible());
    CBadgeShopPremium* premium = shop->premiumPage();
    for (size_t i = 0; i < premium->itemCount(); ++i)
        if (premium->item(i)->data().m_nBadgeID == 7002) premium->item(i)->CallBackClick(nullptr);
    ASSERT_TRUE(press("cash_gift_off.pvr.ccz", shop));
    ASSERT_TRUE(press("Popup_Btn_Yes_Off.pvr.ccz"));
    ASSERT_TRUE(stepUntil([&] { return scalar("SELECT gold FROM account WHERE user_id = ?1", demo()) == 15; }, 30));
    ASSERT_TRUE(toastGone("선물을 발송하였습니다!"));
    shop->tabs()->SelectCallback(nullptr, CPopupBadgeShop::TAB_COMMON);
    CBadgeShopCommon* common = shop->commonPage();
    for (size_t i = 0; i < common->itemCount(); ++i)
        if (common->item(i)->data().m_nBadgeID == 7109) common->item(i)->CallBackClick(nullptr);
    ASSERT_TRUE(press("money_gift_off.pvr.ccz", shop));
    ASSERT_TRUE(press("Popup_Btn_Yes_Off.pvr.ccz"));
    ASSERT_TRUE(stepUntil(
        [&] { return scalar("SELECT money FROM account WHERE user_id = ?1", demo()) == 3000000 - 500000; }, 30));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM money_ledger WHERE user_id = ?1 AND reason = 'items.badge-buy'", demo()), 2);
    // The balances on the page follow the user data.
    ASSERT_TRUE(stepUntil([&] { return premium->balanceLabel()->getString() == "15"; }, 30));
    ASSERT_TRUE(lobby()->homePage()->clickBackButton());
    closeHome(page);

    // The neighbour finds both presents from the demo in its list.
    WireClient game;
    WireClient social;
    ASSERT_TRUE(game.connect(server->ports().game));
    ASSERT_TRUE(
        game.send(FN_CG_REQ_LOGIN, harness::Body().text("neighbour@moonpine.local", 64).text("pw-other-1", 32).i32(1)));
    ASSERT_TRUE(game.receive(30s));
    ASSERT_TRUE(social.connect(server->ports().social));
    const std::optional<harness::WireFrame> gifts =
        social.request(FN_CS_REQ_GIFT_LIST, harness::Body().i64(neighbourId), FN_SC_ACK_GIFT_LIST, 30s);
    ASSERT_TRUE(gifts);
    ASSERT_EQ(harness::I32At(gifts->body, 0), 2);
    EXPECT_EQ(harness::I32At(gifts->body, 4 + 8), 7109);  // newest first
    EXPECT_EQ(harness::I64At(gifts->body, 4 + 16), demo());
    EXPECT_EQ(harness::I32At(gifts->body, 4 + 76 + 8), 7002);

    // --- the neighbour gives the demo two hearts badges; the demo uses one --------------------
    exec("UPDATE account SET money = 200000000 WHERE user_id = ?1", neighbourId);
    for (int32_t badgeId : {7101, 7102}) {
        const std::optional<harness::WireFrame> sent = social.request(
            FN_CS_REQ_GIFT_BADGE, harness::Body().i64(neighbourId).i64(demo()).i32(badgeId), FN_SC_ACK_SEND_GIFT, 30s);
        ASSERT_TRUE(sent);
        ASSERT_EQ(harness::I32At(sent->body, 0), 1);
    }
    ASSERT_TRUE(press("btn_topmenu02_off.pvr.ccz"));
    CPopupGiftBox* box = lobby()->giftBox();
    ASSERT_TRUE(stepUntil([&] { return box->isVisible() && box->giftCount() == 3; }, 30));
    EXPECT_EQ(box->gift(0)->text(), "명품 초코 뱃지 도착");
    EXPECT_EQ(box->gift(1)->text(), "황금돼지 뱃지 도착");
    const int64_t hearts = scalar("SELECT hearts FROM account WHERE user_id = ?1", demo());
    ASSERT_TRUE(press("gift_recive_off.pvr.ccz", box->gift(1)));
    ASSERT_TRUE(press("Popup_Btn_Yes_Off.pvr.ccz"));
    ASSERT_TRUE(stepUntil([&] { return box->giftCount() == 2; }, 30));
    EXPECT_EQ(scalar("SELECT hearts FROM account WHERE user_id = ?1", demo()), hearts + 10);
    // The second of the same kind is refused on the client before anything is sent.
    ASSERT_EQ(box->gift(0)->info().m_nItemID, 7102);
    ASSERT_TRUE(press("gift_recive_off.pvr.ccz", box->gift(0)));
    ASSERT_TRUE(press("Popup_Btn_Yes_Off.pvr.ccz"));
    EXPECT_TRUE(stepUntil([] { return harness::findLabel("같은 종류의 뱃지를 사용중입니다.") != nullptr; }, 5));
    ASSERT_TRUE(toastGone("같은 종류의 뱃지를 사용중입니다."));
    // Nothing went to the server: one badge row, the present still waiting.
    const int32_t secondKey = box->gift(0)->info().m_nKey;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM badge WHERE owner_id = ?1", demo()), 1);
    // The attendance money: taken once, credited through the ledger.
    ASSERT_EQ(box->gift(1)->info().m_nItemID, GIFT_ITEM_MONEY);
    const int64_t money = scalar("SELECT money FROM account WHERE user_id = ?1", demo());
    const int64_t present = int64_t{box->gift(1)->info().m_nAmount} * 1000;
    ASSERT_TRUE(press("gift_recive_off.pvr.ccz", box->gift(1)));
    ASSERT_TRUE(stepUntil([&] { return box->giftCount() == 1; }, 30));
    EXPECT_EQ(scalar("SELECT money FROM account WHERE user_id = ?1", demo()), money + present);
    EXPECT_EQ(box->gift(0)->info().m_nKey, secondKey);
    box->onBackButton();

    // --- the badge page shows the badge in use with its time ----------------------------------
    m_now += 30 * 60;
    page = visit(demo());
    ASSERT_NE(page, nullptr);
    page->tabs()->SelectCallback(nullptr, CPopupHomePage::TAB_BADGE);
    CBadgePage* badges = page->badgePage();
    ASSERT_TRUE(stepUntil([&] { return badges->usingCount() == 1; }, 30));
    EXPECT_EQ(badges->usingPage()->item(0)->info().m_nBadgeID, 7101);
    EXPECT_EQ(int64_t{badges->usingPage()->item(0)->info().m_llGiverID}, neighbourId);  // a copy: packed
    EXPECT_EQ(badges->usingPage()->item(0)->timerLabel()->getString(), "02:00");
    EXPECT_EQ(badges->expiredCount(), 0);

    // --- an emoticon set given on the server: in the bag, equipped, kept over a new log-in ------
    ASSERT_TRUE(server->accounts().transact(
        [&](devserver::SqliteDatabase& db) { return devserver::GiveEmoticonSet(db, demo(), 3002, 7, m_now); }));
    closeHome(page);
    page = visit(demo());  // the own page asks for the owned sets again
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(stepUntil([] { return g_vecHaveEmoticon.size() == 2; }, 30));
    ASSERT_TRUE(press("hompy_btn_mybag_off.pvr.ccz", page));
    CEmoticonBag* bag = page->bag()->emoticonBag();
    ASSERT_EQ(bag->itemCount(), 2u);
    EXPECT_EQ(bag->item(1)->data().m_nID, 3002);
    bag->item(1)->CallBackClick(nullptr);
    EXPECT_EQ(bag->daysLabel()->getString(), "남은시간:7일");
    ASSERT_TRUE(press("btn_use_off.pvr.ccz", bag));
    EXPECT_EQ(g_STR_Option.m_nEmoticonSet, 3002);
    // The saved options reach the server (their record holds the set).
    ASSERT_TRUE(stepUntil(
        [&] {
            const devserver::OptionsRecord stored = server->accounts().loadOptions(demo());
            _STR_Option options{};
            std::memcpy(&options, stored.data(), std::min(sizeof options, stored.size()));
            return options.m_nEmoticonSet == 3002;
        },
        30));
    stopClient();
    g_STR_Option = _STR_Option{};
    SetHaveEmoticons({});
    startClient(true);
    InstallLobbyScreens();
    ASSERT_TRUE(reachLobby());
    ASSERT_TRUE(stepUntil([] { return g_vecHaveEmoticon.size() == 2 && g_STR_Option.m_nEmoticonSet == 3002; }, 30));
}

}  // namespace itemstest
