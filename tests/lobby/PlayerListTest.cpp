// The lists of the lobby: the channel's players and the suggested ones, their pages, the
// 20-s refresh, and the friends.
#include "app/PlatformBridge.h"
#include "engine/nodes/ScrollView.h"
#include "lobby/FriendListPage.h"
#include "lobby/ItemUserIcon.h"
#include "lobby/UserListPage.h"
#include "net/http/BuildConfig.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {

namespace {

// Drives a running lobby with server messages, scrolls, setter calls and button presses, then
// reads back the icons, records and requests that result. The channel's players arrive over the
// game connection, the suggested ones and the friends over the social connection, and the user
// list page joins the first two into one row of icons. Each test enters the lobby before it
// touches a page. The invitation test also swaps the platform bridge first and puts the old one
// back at its end.
class PlayerList : public LobbyTest {};

size_t IconCount(const CUserListPage& page) { return page.icons().size(); }

// Keeps what the lobby hands the shell's KakaoTalk invitation (texts pass through unconverted).
class KakaoBridge : public CNoPlatformBridge {
public:
    // Returning true reports a successful conversion; the unchanged bytes let the invitation test
    // compare with plain UTF-8 literals.
    bool UTF8ToEUCKR(std::string_view utf8, std::string& out) override {
        out = utf8;
        return true;
    }
    // Builds an owned string, because the view need not stay valid after the call.
    void kakaolink(std::string_view text) override { sent.emplace_back(text); }
    std::vector<std::string> sent;
};

}  // namespace

TEST_F(PlayerList, ASuggestedPlayerAlsoInTheChannelIsDrawnOnceAndTheListEndsAtTheFirstZero) {
    CMainMenu* menu = enterLobby();
    deliver(game, FN_GC_ACK_USER_LIST, UserList(100, 3));
    EXPECT_NE(harness::findLabel("3명 플레이 중"), nullptr);
    // 2051 with 101 (in the channel), 200, 201, then a zero id at the fourth entry and more after it.
    harness::Body suggested;
    for (int64_t id : {101, 200, 201}) suggested.raw(ListEntry(id, 600000, "s").data(), 68);
    suggested.zeros(68);
    suggested.raw(ListEntry(300, 600000, "after the end").data(), 68);
    // Fills the body up to 100 records of 68 bytes: 3 players, 1 zero, 1 after the end and 95
    // zeros.
    suggested.zeros(68 * 95);
    deliver(social, FN_SC_ACK_CHANNEL_USER_LIST, suggested);
    CUserListPage* page = menu->userListPage();
    const std::vector<_tagNewUserListInfo> extra = page->extraUsers();
    // Of the ids sent, 101 drops out as a channel player and 300 because it follows the zero id,
    // which leaves 200 and 201.
    ASSERT_EQ(extra.size(), 2u);
    EXPECT_EQ(int64_t{extra[0].m_llUserID}, 200);
    EXPECT_EQ(int64_t{extra[1].m_llUserID}, 201);
    EXPECT_EQ(extra[0].m_nInChannel, 0);  // cleared for suggested players
    // Three channel players, 100 to 102, plus the two suggested ones that were kept.
    ASSERT_EQ(IconCount(*page), 5u);
    int drawnOnce = 0;
    for (CItemUserIcon* icon : page->icons()) drawnOnce += icon->record().m_llUserID == 101 ? 1 : 0;
    EXPECT_EQ(drawnOnce, 1);
    EXPECT_EQ(page->icons()[1]->record().m_nInChannel, 1);  // drawn from the channel list
}

TEST_F(PlayerList, PagesOfTwentyWithTheSuggestedAfterTheLastChannelPage) {
    CMainMenu* menu = enterLobby();
    deliver(game, FN_GC_ACK_USER_LIST, UserList(1000, 45));
    std::vector<int64_t> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(5000 + i);
    deliver(social, FN_SC_ACK_CHANNEL_USER_LIST, Suggested(ids));
    CUserListPage* page = menu->userListPage();
    // The arriving list loads page 0 by itself; the calls below add pages 1 and 2.
    EXPECT_EQ(page->loadedPages(), 1);
    EXPECT_EQ(IconCount(*page), 20u);
    page->LoadPage(1);
    EXPECT_EQ(IconCount(*page), 40u);
    page->LoadPage(2);
    EXPECT_EQ(IconCount(*page), 55u);  // the last 5 of the channel and the 10 suggested
    EXPECT_EQ(page->icons()[44]->record().m_llUserID, 1044);
    // Index 45 is the first after the 45 channel players (0 to 44), so the suggested ones follow
    // with no gap.
    EXPECT_EQ(page->icons()[45]->record().m_llUserID, 5000);
    // A page past the last one adds no icons and leaves the existing ones in place.
    page->LoadPage(3);
    EXPECT_EQ(IconCount(*page), 55u);
}

TEST_F(PlayerList, ScrollingToTheEndLoadsTheNextPage) {
    CMainMenu* menu = enterLobby();
    deliver(game, FN_GC_ACK_USER_LIST, UserList(1000, 45));
    CUserListPage* page = menu->userListPage();
    mp::ScrollView* scroll = page->scrollView();
    // LoadPage is not called here: the change of offset alone has to bring in the second page.
    scroll->setContentOffset(mp::Vec2(0, -100));  // near the end
    EXPECT_EQ(page->loadedPages(), 2);
}

TEST_F(PlayerList, TheChannelListIsAskedAgainTwentySecondsAfterItArrivedOrAfterAScroll) {
    CMainMenu* menu = enterLobby();
    deliver(game, FN_GC_ACK_USER_LIST, UserList(1, 30));
    // Counts the requests already made, so the checks below see only those the timer adds.
    const size_t asked = bodiesOf(game, FN_CG_REQ_USER_LIST).size();
    stepSeconds(15);
    menu->userListPage()->scrollView()->setContentOffset(mp::Vec2(0, -300));  // restarts the 20 s
    stepSeconds(15);
    // 30 s have passed since the list arrived but only 15 s since the scroll, so no request may be
    // out yet.
    EXPECT_EQ(bodiesOf(game, FN_CG_REQ_USER_LIST).size(), asked);
    // Brings the time since the scroll to 20.5 s, just past the limit.
    stepSeconds(5.5);
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_USER_LIST, asked + 1));
    EXPECT_EQ(bodiesOf(game, FN_CG_REQ_USER_LIST).back(), harness::Bytes(harness::Body().i64(kOwnId)));
}

TEST_F(PlayerList, FriendsBecomeListEntriesWithTheirMoneySignExtended) {
    CMainMenu* menu = enterLobby();
    harness::Body friends;
    friends.i32(2);
    // An entry takes 56 bytes: a 64-bit id, four 32-bit numbers (the second is the money, the
    // fourth the photo) and a 32-byte name. The money widens to 64 bits, so -5 must not turn into
    // 4294967295 - 4.
    friends.i64(77).i32(1).i32(-5).i32(0).i32(2).text("친구", 32);
    friends.i64(78).i32(0).i32(2147483647).i32(0).i32(0).text("둘", 32);
    deliver(social, FN_SC_ACK_FRIEND_LIST, friends);
    const std::vector<_tagNewUserListInfo>& list = menu->friendListPage()->friends();
    ASSERT_EQ(list.size(), 2u);
    // Packed records: fields are compared as copies, never bound by reference (misaligned).
    EXPECT_EQ(int64_t{list[0].m_llMoney}, -5);
    EXPECT_EQ(int32_t{list[0].m_nNewPhoto}, 2);
    EXPECT_STREQ(list[0].m_szNickName, "친구");
    EXPECT_EQ(int64_t{list[1].m_llMoney}, 2147483647);
    // A count beyond the entries present is refused whole.
    deliver(social, FN_SC_ACK_FRIEND_LIST, harness::Body().i32(3).raw(friends.bytes().data() + 4, 56));
    // Two, not one or three: the earlier list survives the refused message.
    EXPECT_EQ(menu->friendListPage()->friends().size(), 2u);
}

TEST_F(PlayerList, TheLuckyDipGaugeIsCutToItsFiveSteps) {
    CMainMenu* menu = enterLobby();
    // The fraction is points / 5 held between 0 and 1: 3 gives 0.6, -2 gives 0 and 9 gives 1. The
    // first element names std::pair so that the braced ones after it take its type.
    for (auto [points, fraction] : {std::pair{-2, 0.0f}, {3, 0.6f}, {5, 1.0f}, {9, 1.0f}}) {
        menu->friendListPage()->setLuckyDipGauge(points);
        EXPECT_FLOAT_EQ(menu->friendListPage()->gaugeFraction(), fraction) << points;
    }
}

TEST_F(PlayerList, TheKakaoTalkInvitationTakesItsTextAndLinkFromTheSettings) {
    KakaoBridge bridge;
    CPlatformBridge* before = SetPlatformBridge(&bridge);
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(harness::pressButton("btn_topmenu01_off.pvr.ccz"));  // the friend page
    step(2);
    ASSERT_TRUE(harness::pressButton("Friend_Banner_KakaoLink.pvr.ccz"));
    // Loaded between two presses on the same open page, so the second message shows that the
    // settings are read at the press, not when the page is built.
    CBuildConfig::instance().loadText("invite.kakao_text = 한판 해요\ninvite.store_url = http://store.example/m\n");
    ASSERT_TRUE(harness::pressButton("Friend_Banner_KakaoLink.pvr.ccz"));
    CBuildConfig::instance().reset();
    // The bridge is a local object, so the previous one must be back before this test returns.
    SetPlatformBridge(before);
    EXPECT_EQ(bridge.sent, (std::vector<std::string>{"달빛: 맞고 한판 어때요? 같이 해요! https://moonpine.local/store",
                                                     "달빛: 한판 해요 http://store.example/m"}));
}

}  // namespace lobbytest
