// The lobby screen: the entry, the channel confirmation, user data, quick start, Back and exit.
#include "app/ChannelTables.h"
#include "app/Options.h"
#include "engine/resources/TextureCache.h"
#include "items/EmoticonCatalogue.h"
#include "items/GiftBox.h"
#include "lobby/ChannelSelect.h"
#include "lobby/Charge.h"
#include "lobby/LobbyPopups.h"
#include "lobby/UserListPage.h"
#include "net/http/NetUtil.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {

namespace {

// These fixtures add nothing to LobbyTest. They group the tests by subject in the test names, and
// each test still gets the full set-up with 1000000 money, 30 hearts, no channel and last channel
// index 1.
class LobbyScreenEntry : public LobbyTest {};
class LobbyScreenChannel : public LobbyTest {};
class LobbyScreenUserData : public LobbyTest {};
class LobbyScreenQuickStart : public LobbyTest {};
class LobbyScreenBack : public LobbyTest {};
class LobbyScreenAnswers : public LobbyTest {};

}  // namespace

TEST_F(LobbyScreenEntry, TheEntryAsksInOrderAndJoinsTheLastChannel) {
    g_MainScene.m_bFirstEnterLobby = true;  // no notices: the attendance check goes at once
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    // Both waits are for the last message of their connection's entry sequence, so the earlier
    // ones have arrived by the time the order is compared.
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_ROULETTE_TICKET_COUNT));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_CHECK_ATTEND));
    EXPECT_EQ(idsOf(game), (std::vector<int32_t>{FN_CG_REQ_JOIN_CHANNEL, FN_CG_REQ_USER_DATA, FN_CG_REQ_EMOTICON_LIST,
                                                 FN_CG_REQ_ROULETTE_TICKET_COUNT}));
    EXPECT_EQ(bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL)[0], harness::Bytes(harness::Body().i32(2)));  // index 1
    const std::vector<int32_t> socialIds = idsOf(social);
    ASSERT_GE(socialIds.size(), 3u);
    // Just the first three are compared, because the friend list request repeats and may already
    // have been sent again. The game connection has no such repeat here and is compared whole.
    EXPECT_EQ(std::vector<int32_t>(socialIds.begin(), socialIds.begin() + 3),
              (std::vector<int32_t>{FN_CS_REQ_FRIEND_LIST, FN_CS_REQ_GIFT_LIST, FN_CS_REQ_CHECK_ATTEND}));
    EXPECT_FALSE(g_MainScene.m_bFirstEnterLobby);
    // The join has been sent but not answered, and the lobby holds no channel until the server
    // confirms one.
    EXPECT_EQ(menu->currentChannel(), -1);
    // The summary shows the money and the hearts.
    EXPECT_NE(harness::findLabel("100만 0000냥"), nullptr);
    EXPECT_NE(harness::findLabel("30"), nullptr);
    EXPECT_NE(harness::findLabel("FULL"), nullptr);
    // The friend list is asked again every 3 s until it arrives.
    stepSeconds(3.1);
    // 3.1 s is 186 frames at 60 a second, just past one repeat period. The 6.5 s after the answer
    // would hold two more, so an unchanged count shows that the repeat has stopped.
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_FRIEND_LIST, 2));
    deliver(social, FN_SC_ACK_FRIEND_LIST, harness::Body().i32(0));
    const size_t asked = bodiesOf(social, FN_CS_REQ_FRIEND_LIST).size();
    stepSeconds(6.5);
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_FRIEND_LIST).size(), asked);
}

TEST_F(LobbyScreenChannel, AConfirmationSetsTheChannelEverywhereAndAsksForBothLists) {
    CMainMenu* menu = enterLobby();
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_JOIN_CHANNEL));
    // The body is a result (1 for success) and a channel id. Id 2 is index 1, and the lobby, the
    // user record and the options all keep the index.
    deliver(game, FN_GC_ACK_JOIN_CHANNEL, harness::Body().i32(1).i32(2));
    EXPECT_EQ(menu->currentChannel(), 1);
    EXPECT_EQ(g_STR_MyInfo.m_nChannel, 1);
    EXPECT_EQ(g_STR_Option.m_nLastChannel, 1);
    EXPECT_TRUE(harness::isVisibleOnScreen(harness::findSprite("betting01.pvr.ccz")));
    EXPECT_FALSE(harness::isVisibleOnScreen(harness::findSprite("betting00.pvr.ccz")));
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_USER_LIST));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_CHANNEL_USER_LIST));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_CHANNEL_USER_LIST)[0],
              harness::Bytes(harness::Body().i64(kOwnId).i32(1)));  // the channel INDEX
    // 1051 is asked again every 3 s until 2051 arrives.
    stepSeconds(3.1);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_CHANNEL_USER_LIST, 2));
    // The empty list still has its full size of 100 zero entries of 68 bytes, and its arrival is
    // enough to end the repeat.
    deliver(social, FN_SC_ACK_CHANNEL_USER_LIST, Suggested({}));
    const size_t asked = bodiesOf(social, FN_CS_REQ_CHANNEL_USER_LIST).size();
    stepSeconds(6.5);
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_CHANNEL_USER_LIST).size(), asked);
    // A join for the channel already held sends nothing.
    const size_t joins = bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL).size();
    menu->FN_CG_REQ_JOIN_CHANNEL(1);
    step(5);
    // Nothing is expected here, so there is no message to wait for. The five frames give an
    // unwanted join the chance to go out before the count is compared.
    EXPECT_EQ(bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL).size(), joins);
}

TEST_F(LobbyScreenChannel, ARefusalKeepsTheChannelAndTwoJoinsInFlightConfirmTheNamedOne) {
    CMainMenu* menu = enterLobby();
    // Result 0 refuses the join, and the id beside it must not be taken as the new channel.
    deliver(game, FN_GC_ACK_JOIN_CHANNEL, harness::Body().i32(0).i32(2));
    EXPECT_EQ(menu->currentChannel(), -1);
    EXPECT_EQ(g_STR_MyInfo.m_nChannel, -1);

    menu->FN_CG_REQ_JOIN_CHANNEL(2);  // a second join while the first (index 1) is unanswered
    EXPECT_EQ(menu->requestedChannel(), 2);
    // The latest request is for index 2, but this answer names id 2, which is index 1. The lobby
    // must follow the id in the answer and not requestedChannel(), and the next answer's id 4 then
    // moves it to index 2.
    deliver(game, FN_GC_ACK_JOIN_CHANNEL, harness::Body().i32(1).i32(2));  // the answer to the first
    EXPECT_EQ(menu->currentChannel(), 1);
    deliver(game, FN_GC_ACK_JOIN_CHANNEL, harness::Body().i32(1).i32(4));
    EXPECT_EQ(menu->currentChannel(), 2);
    // An index above 7 is replaced by 0; a negative one is never sent.
    const size_t joins = bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL).size();
    menu->FN_CG_REQ_JOIN_CHANNEL(-1);
    menu->FN_CG_REQ_JOIN_CHANNEL(9);
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_JOIN_CHANNEL, joins + 1));
    // Index 0 also has channel id 0, so the replaced request for 9 goes out as a plain zero.
    EXPECT_EQ(bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL).back(), harness::Bytes(harness::Body().i32(0)));
}

TEST_F(LobbyScreenUserData, TheChannelScanJoinsTheHighestAdmittingChannel) {
    struct Case {
        int64_t money;
        int channel;         // the user record's channel before
        int32_t expectedId;  // the join sent, -1 none
    };
    // The rows sit on the edges of the channel limits. From index 1, 3000000 moves up to id 4
    // (index 2) while 2999999 stays, and 299999 is too little for index 1 and drops to index 0.
    // The largest sum reaches id 11, the highest index, 7.
    const Case cases[] = {
        {10000000000, -1, 11}, {3000000, 1, 4}, {2999999, 1, -1}, {299999, 1, 0}, {500000000, 3, 9},
    };
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        // The scan compares with the user record's channel, so that is set directly. The joins
        // sent here are never confirmed, and no case depends on the one before.
        g_STR_MyInfo.m_nChannel = c.channel;
        const size_t joins = bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL).size();
        deliver(game, FN_GC_ACK_USER_DATA, UserData(c.money, 30));
        if (c.expectedId >= 0) {
            EXPECT_TRUE(waitForMessage(game, FN_CG_REQ_JOIN_CHANNEL, joins + 1));
        } else {
            // No join is expected, so a few frames are stepped to let a mistaken one appear before
            // counting.
            step(10);
        }
        const std::vector<harness::Bytes> sent = bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL);
        if (c.expectedId < 0) {
            EXPECT_EQ(sent.size(), joins);
        } else {
            // Exactly one more join is allowed: the scan must pick its channel first and not join
            // every channel it passes on the way up.
            ASSERT_EQ(sent.size(), joins + 1);
            EXPECT_EQ(harness::I32At(sent.back(), 0), c.expectedId);
        }
        // Answers with user data can open either popup, so both are closed to give the next case
        // the same starting point.
        menu->shopPopup()->closePopup();
        menu->chargePopup()->closePopup();
    }
}

TEST_F(LobbyScreenUserData, LittleMoneyOpensTheFreeChargeAndNoHeartOpensTheHeartShopEachTime) {
    CMainMenu* menu = enterLobby();
    // 7000 is the lowest sum that does not open the free charge, and 6999 just below it does.
    // Three hearts keep the heart shop out of both checks.
    deliver(game, FN_GC_ACK_USER_DATA, UserData(7000, 3));
    EXPECT_FALSE(menu->chargePopup()->isVisible());
    EXPECT_FALSE(menu->shopPopup()->isVisible());
    EXPECT_EQ(CHeart::getInstance()->getHeart(), 3u);
    deliver(game, FN_GC_ACK_USER_DATA, UserData(6999, 3));
    EXPECT_TRUE(menu->chargePopup()->isVisible());
    menu->chargePopup()->closePopup();
    // Run twice with the popup closed in between, because the heart shop has to open on every
    // answer without hearts and not just on the first.
    for (int i = 0; i < 2; ++i) {
        deliver(game, FN_GC_ACK_USER_DATA, UserData(500000, 0));
        EXPECT_TRUE(menu->shopPopup()->isVisible());
        EXPECT_EQ(menu->shopPopup()->tab(), CPopupShop::TAB_HEART);
        menu->shopPopup()->closePopup();
    }
}

TEST_F(LobbyScreenQuickStart, TheChecksComeInOrderAndOnlyThenTheTable) {
    game.ignore(FN_CG_REQ_JOIN_ROOM);  // the table's loading asks for the room
    struct Case {
        const char* name;
        int64_t money;
        int channel;
        unsigned hearts;
        const char* toast;
        bool heartPopup;
        bool toTable;
    };
    // Each row passes the checks before the one it fails. 6999 is under the general minimum; 7000
    // passes it but has no channel; 299999 has a channel but is too little for index 1; the fourth
    // row lacks only a heart. The last row has the smallest values that pass them all.
    const Case cases[] = {
        {"6 999", 6999, 0, 30, CMainMenu::TOAST_NO_MONEY, false, false},
        {"no channel", 7000, -1, 30, CMainMenu::TOAST_NO_CHANNEL, false, false},
        {"below the channel", 299999, 1, 30, CMainMenu::TOAST_NO_MONEY, false, false},
        {"no heart", 7000, 0, 0, nullptr, true, false},
        {"7 000 with a heart", 7000, 0, 1, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMainMenu* menu = enterLobby();
        const mp::WeakRef<CMainMenu> asked(menu);
        ASSERT_NE(menu, nullptr);
        // Set after the entry and just before the call, so that the start is judged by these
        // values and not by the ones from the set-up.
        g_STR_MyInfo.m_llMoney = c.money;
        g_STR_MyInfo.m_nChannel = c.channel;
        CHeart::getInstance()->setHeart(static_cast<int>(c.hearts));
        menu->CallBackStart();
        step(2);
        // Rows without a toast skip this check; the heart popup and the requested mode below
        // decide them.
        if (c.toast) { EXPECT_TRUE(toastShown(c.toast)); }
        EXPECT_EQ(harness::findLabel("하트가 부족하여\n게임에 참여할 수 없습니다.") != nullptr, c.heartPopup);
        EXPECT_EQ(askedMode(asked) == GAME_MODE_LOADING_QUICK_JOIN, c.toTable);
        // The toast or popup of this case is a child of the root scene and would outlive the
        // lobby, so it is removed before the next case looks for its own.
        removeRootPopups();
        g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
        step(2);
    }
}

TEST_F(LobbyScreenQuickStart, TheQuickStartButtonOfTheMainPageLeavesForTheTable) {
    CMainMenu* menu = enterLobby();
    const mp::WeakRef<CMainMenu> asked(menu);
    // The channel is the one condition for a quick start that the set-up leaves unmet; its money
    // and hearts already suffice.
    g_STR_MyInfo.m_nChannel = 0;
    ASSERT_TRUE(harness::pressButton("btn_start_off.pvr.ccz"));
    step(1);
    EXPECT_EQ(askedMode(asked), GAME_MODE_LOADING_QUICK_JOIN);
}

TEST_F(LobbyScreenBack, BackShowsTheFriendPageThenAsksToExit) {
    CMainMenu* menu = enterLobby();
    menu->onKeyReleased(mp::KeyCode::Back);
    EXPECT_TRUE(menu->friendPageShown());
    // The second Back both closes the friend page and puts up the exit question, so it takes two
    // presses from the main page to be asked.
    menu->onKeyReleased(mp::KeyCode::Back);
    step(2);
    EXPECT_FALSE(menu->friendPageShown());
    EXPECT_TRUE(menu->exitAsked());
    EXPECT_NE(harness::findSprite("Exit_Title.pvr.ccz"), nullptr);
    menu->onKeyReleased(mp::KeyCode::Back);  // ignored while the question is up
    // From the main page a Back shows the friend page, as the first press did, so its absence
    // shows that the press was swallowed.
    EXPECT_FALSE(menu->friendPageShown());
    // No.
    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz"));
    stepSeconds(0.5);
    EXPECT_FALSE(menu->exitAsked());
    // An open popup closes first.
    menu->openChannelSelect();
    menu->onKeyReleased(mp::KeyCode::Back);
    EXPECT_FALSE(menu->channelPopup()->isVisible());
    EXPECT_FALSE(menu->friendPageShown());
}

TEST_F(LobbyScreenBack, ExitWithoutAnAdvertisementEndsAtOnce) {
    // The texture cache is shared by the whole process, and a picture left under this key by
    // another test would bring up the advertisement. It is removed before the lobby is entered.
    mp::TextureCache::instance().removeTextureForKey(CMainMenu::ADVERTISE_KEY);
    CMainMenu* menu = enterLobby();
    menu->onKeyReleased(mp::KeyCode::Back);
    menu->onKeyReleased(mp::KeyCode::Back);
    step(2);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    stepSeconds(0.5);
    EXPECT_TRUE(mp::Director::instance().isEnding());
    EXPECT_EQ(g_MainScene.getChildByName("ExitAdvertisement"), nullptr);
}

TEST_F(LobbyScreenBack, ExitWithAnAdvertisementShowsItAndItsCloseButtonEnds) {
    // Puts a picture in the texture cache under the key the exit looks up. Its presence there
    // decides between the advertisement and ending at once.
    ASSERT_NE(NetUtil::CacheFileImageAs(CMainMenu::ADVERTISE_KEY), nullptr);
    CMainMenu* menu = enterLobby();
    menu->onKeyReleased(mp::KeyCode::Back);
    menu->onKeyReleased(mp::KeyCode::Back);
    step(2);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    stepSeconds(0.5);
    // Yes does not end the program yet: the advertisement stands in between and keeps the lobby
    // untouchable until its close button is pressed.
    EXPECT_FALSE(mp::Director::instance().isEnding());
    EXPECT_NE(g_MainScene.getChildByName("ExitAdvertisement"), nullptr);
    EXPECT_FALSE(menu->isScreenTouchable());
    ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz"));
    EXPECT_TRUE(mp::Director::instance().isEnding());
    // Later tests in this process would otherwise find the advertisement still cached.
    mp::TextureCache::instance().removeTextureForKey(CMainMenu::ADVERTISE_KEY);
}

}  // namespace lobbytest

namespace lobbytest {

TEST_F(LobbyScreenAnswers, PresentsAndRefreshNoticesAskForFreshUserDataUnlessTheyFailed) {
    struct Case {
        int32_t id;
        int32_t result;
        bool giftBox;       // the gift box opens again
        const char* toast;  // or null
        bool refreshes;     // 10023 is sent
    };
    const char* sent = "선물을 발송하였습니다!";
    // The sent toast is looked for in every row, including those that must not show it. A row
    // added after the last one would find that row's toast still on screen and fail.
    const Case cases[] = {
        {FN_SC_ACK_RECV_GIFT, 1, true, nullptr, true},
        {FN_SC_ACK_USE_GIFT, 1, true, nullptr, true},
        {FN_SC_ACK_USE_GIFT, 3, true, nullptr, true},
        {FN_SC_ACK_RECV_GIFT, 2, false, nullptr, false},
        {FN_SC_ACK_USE_GIFT, 2, false, nullptr, false},
        {FN_SC_ACK_SEND_GIFT, 2, false, nullptr, true},  // refused: says so, the balances follow
        {FN_SC_ACK_REFRESH, 0, false, nullptr, true},
        {FN_SC_ACK_SEND_GIFT, 1, false, sent, true},  // last: its toast stays
    };
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    // The entry sends a user data request of its own. Waiting for it here keeps it out of the
    // first row's count.
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_USER_DATA));
    // Runs from 2 to 9 over the eight rows. Indexes 8 and 9 are sent as 0, which still makes one
    // message each, because no join is confirmed and the lobby therefore holds no channel that
    // would suppress one.
    int channel = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " result " << c.result);
        menu->giftBox()->closePopup();
        const size_t refreshes = bodiesOf(game, FN_CG_REQ_USER_DATA).size();
        const size_t joins = bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL).size();
        deliver(social, c.id, harness::Body().i32(c.result));
        EXPECT_EQ(menu->giftBox()->isVisible(), c.giftBox);
        // The gift box blocks the lobby's touch when it opens, so the two states are opposites in
        // every row.
        EXPECT_EQ(menu->isScreenTouchable(), !c.giftBox);
        EXPECT_EQ(toastShown(sent), c.toast != nullptr);
        if (c.id == FN_SC_ACK_SEND_GIFT && c.result != 1) { EXPECT_TRUE(toastShown("구입에 실패하였습니다.")); }
        // A join sent after it marks the place: whatever the answer sent came before it.
        menu->FN_CG_REQ_JOIN_CHANNEL(channel++);
        // Both requests use the game connection, which keeps their order. Once the join has
        // arrived, a user data request sent before it has arrived too, so its absence can be
        // checked without waiting out a fixed time.
        ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_JOIN_CHANNEL, joins + 1));
        EXPECT_EQ(bodiesOf(game, FN_CG_REQ_USER_DATA).size(), refreshes + (c.refreshes ? 1 : 0));
        menu->TimeOut();  // the gift list's time-out gives the touch back
    }
}

TEST_F(LobbyScreenAnswers, TheOwnEmoticonListRebuildsTheOwnedSetsAfterTheBasicOne) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> listed;  // set id, days left
        int32_t equippedBefore;
        std::vector<std::pair<int32_t, int32_t>> owned;
        int32_t equippedAfter;
    };
    // The basic set, id 0 with 0 days, comes first whatever the list holds. In the second row 9999
    // is unknown, 0 repeats the basic set and the second 3002 is dropped, so the first one's 7
    // days stay. An equipped set missing from the rebuilt list becomes 0.
    const Case cases[] = {
        {"sets with their days", {{3001, 5}, {3003, 2}}, 3003, {{0, 0}, {3001, 5}, {3003, 2}}, 3003},
        {"an unknown or repeated set adds nothing",
         {{9999, 1}, {0, 3}, {3002, 7}, {3002, 1}},
         3002,
         {{0, 0}, {3002, 7}},
         3002},
        {"an equipped set no longer owned falls back", {{3001, 5}}, 3004, {{0, 0}, {3001, 5}}, 0},
        {"none", {}, 3001, {{0, 0}}, 0},
    };
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the answer is delivered, because rebuilding the list is also what checks the
        // equipped set.
        g_STR_Option.m_nEmoticonSet = c.equippedBefore;
        harness::Body body;
        body.i32(static_cast<int32_t>(c.listed.size()));
        for (const auto& [id, days] : c.listed) body.i32(id).i32(days);
        deliver(game, FN_GC_ACK_EMOTICON_LIST, body);
        std::vector<std::pair<int32_t, int32_t>> owned;
        for (const stEmoticonData& set : g_vecHaveEmoticon) owned.emplace_back(set.m_nID, set.m_nDays);
        EXPECT_EQ(owned, c.owned);
        EXPECT_EQ(g_STR_Option.m_nEmoticonSet, c.equippedAfter);
    }
    // A list longer than its body is dropped whole: the sets stay as they were.
    deliver(game, FN_GC_ACK_EMOTICON_LIST, harness::Body().i32(3).i32(3001).i32(1));
    // The body announces three sets, which takes 4 + 3 * 8 = 28 bytes, but holds 12. The case
    // before left just the basic set, so a size of 1 shows that even the one complete entry, 3001,
    // was not taken.
    ASSERT_EQ(g_vecHaveEmoticon.size(), 1u);
    EXPECT_STREQ(g_vecHaveEmoticon[0].m_szName, "기본콘");
}

TEST_F(LobbyScreenEntry, TheFirstEntrysNoticesComeFirstAndTheAttendanceCheckAfterTheLastCloses) {
    g_MainScene.m_bFirstEnterLobby = true;
    // The count and the two lists go together: each notice needs an entry in both, with an empty
    // link for a notice that leads nowhere.
    g_NoticeData.m_nCount = 2;
    g_NoticeData.m_vecImageUrl = {"notice_a.png", "notice_b.png"};
    g_NoticeData.m_vecLinkUrl = {"", ""};
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    stepSeconds(0.6);  // the notices drop in
    auto notices = [] {
        size_t count = 0;
        for (const auto& child : g_MainScene.getChildren()) count += child->getTag() == CNotify::TAG_NOTICE;
        return count;
    };
    ASSERT_EQ(notices(), 2u);
    // A home page asked for now marks the place: no attendance check may come before it.
    _tagNewUserListInfo someone{};
    someone.m_llUserID = 5;
    menu->openHomePage(someone);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_VISIT_USER));
    // The fake server records the visit but never answers it. Ending the wait here gives the touch
    // back, so that the notices' close buttons can be pressed.
    menu->TimeOut();
    // Counts down from two so that each press is shown to close exactly one notice.
    for (int open = 2; open > 0; --open) {
        ASSERT_EQ(notices(), static_cast<size_t>(open));
        ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz"));
        step(2);
    }
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_CHECK_ATTEND));
    const std::vector<int32_t> ids = idsOf(social);
    const auto visit = std::find(ids.begin(), ids.end(), FN_CS_REQ_VISIT_USER);
    const auto attend = std::find(ids.begin(), ids.end(), FN_CS_REQ_CHECK_ATTEND);
    // An attendance check sent while a notice was still open would stand before the visit in the
    // list. The count below also rules out one check per closed notice.
    EXPECT_LT(visit - ids.begin(), attend - ids.begin());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), FN_CS_REQ_CHECK_ATTEND), 1);
    EXPECT_FALSE(g_MainScene.m_bFirstEnterLobby);
    // The answer decides: nothing to show, and the lobby takes touches again.
    EXPECT_FALSE(menu->isScreenTouchable());
    // This answer brings nothing to show, so the touch that was held back during the check returns
    // at once.
    deliver(social, FN_SC_ACK_CHECK_ATTEND, harness::Body().i32(1000).i32(0));
    EXPECT_TRUE(menu->isScreenTouchable());
}

TEST_F(LobbyScreenEntry, ANoticeLeftThroughItsLinkLetsTheAttendanceCheckGoToo) {
    g_MainScene.m_bFirstEnterLobby = true;
    g_NoticeData.m_nCount = 1;
    g_NoticeData.m_vecImageUrl = {"notice_a.png"};
    // Unlike the empty links in the test above, this one makes a tap on the picture leave the
    // notice, a second way of closing it that must also release the attendance check.
    g_NoticeData.m_vecLinkUrl = {"http://notice.example/1"};
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    stepSeconds(0.6);  // the notice drops in
    ASSERT_NE(g_MainScene.getChildByTag(CNotify::TAG_NOTICE), nullptr);
    harness::tap(mp::Vec2(288, 512));  // the picture, away from its close button
    stepSeconds(0.6);
    EXPECT_EQ(g_MainScene.getChildByTag(CNotify::TAG_NOTICE), nullptr);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_CHECK_ATTEND));
    deliver(social, FN_SC_ACK_CHECK_ATTEND, harness::Body().i32(1000).i32(0));
    EXPECT_TRUE(menu->isScreenTouchable());
}

TEST_F(LobbyScreenEntry, ALaterEntryAsksForAReviewOnlyAfterADaysFirstLogInAndAWin) {
    struct Case {
        int32_t reviewDone;
        bool firstToday;
        bool recentWin;
        bool asks;
    };
    // The first row meets all three conditions and each of the others breaks exactly one, so every
    // condition is shown to be needed by itself.
    const Case cases[] = {
        {0, true, true, true}, {1, true, true, false}, {0, false, true, false}, {0, true, false, false}};
    social.ignore(FN_CS_REQ_REVIEW_DONE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reviewDone << c.firstToday << c.recentWin);
        // The entry reads these globals, so they are set before enterLobby(). Each case sets them
        // all again because a case that asks changes some of them.
        g_MainScene.m_bFirstEnterLobby = false;
        g_STR_Option.m_nReviewDone = c.reviewDone;
        g_MainScene.m_bFirstLoginToday = c.firstToday;
        g_bRecentGameWin = c.recentWin;
        // Cleared so that the true expected after the button is pressed can come from that press
        // alone.
        g_bSleepThrough = false;
        CMainMenu* menu = enterLobby();
        ASSERT_NE(menu, nullptr);
        stepSeconds(0.4);
        const bool asked = !harness::findButtons("popup_btn_review_off.pvr.ccz").empty();
        EXPECT_EQ(asked, c.asks);
        if (asked) {
            EXPECT_FALSE(g_MainScene.m_bFirstLoginToday);  // used once
            ASSERT_TRUE(harness::pressButton("popup_btn_review_off.pvr.ccz"));
            ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_REVIEW_DONE));
            EXPECT_EQ(bodiesOf(social, FN_CS_REQ_REVIEW_DONE)[0], harness::Bytes(harness::Body().i64(kOwnId)));
            EXPECT_EQ(g_STR_Option.m_nReviewDone, 1);
            EXPECT_TRUE(g_bSleepThrough);  // going to the store does not start the background watch
        }
        removeRootPopups();
        g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
        step(2);
    }
}

TEST_F(LobbyScreenBack, ALostConnectionReturnsToTheLogInWithItsPopup) {
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    menu->Disconnect();
    // Read before any frame is stepped: Disconnect() just requests the mode, and the lobby is
    // still there to be asked. The next frames replace it with the log-in, after which `menu` must
    // not be used.
    EXPECT_EQ(menu->GetChangeGameMode(), GAME_MODE_LOGIN);
    step(2);
    EXPECT_NE(harness::findLabel("서버와의 연결이 끊겼습니다.\n다시 접속해 주세요."), nullptr);
}

}  // namespace lobbytest
