// The guestbook tab: the secret mask, repeated messages, paging and its retry, writing with and
// without gold, ages, and deleting on the own wall.
#include <algorithm>

#include "app/popup/TabView.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ScrollView.h"
#include "home/HomeText.h"
#include "tests/home/HomeFixture.h"

namespace hometest {

namespace {

// A player who is neither the viewer nor the owner of the page shown.
constexpr int64_t kThirdId = 99;

// Opens a page on its guestbook tab and reads back what the wall displays. The tests play the
// server themselves: they wait for a request on the social connection, check its bytes and deliver
// the answer by hand.
class GuestbookTest : public HomeTest {
protected:
    // Gives nullptr when the page did not open.
    CBoardPage* openWall(const Profile& profile) {
        CPopupHomePage* page = open(profile);
        if (!page) return nullptr;
        page->tabs()->SelectCallback(nullptr, CPopupHomePage::TAB_BOARD);
        return page->boardPage();
    }
    // Reads the labels rather than the stored messages, so a masked secret appears here as its
    // notice.
    std::vector<std::string> texts(CBoardPage* wall) {
        std::vector<std::string> out;
        for (CBoardPageItem* item : wall->items()) out.push_back(item->textLabel()->getString());
        return out;
    }
};

}  // namespace

TEST_F(GuestbookTest, ASecretTextShowsOnlyToItsWriterAndThePageOwner) {
    struct Case {
        const char* what;
        bool ownPage;
        int64_t writer;
        bool readable;
    };
    // Being the page's owner or the writer is each enough to read the secret; the last case is
    // neither.
    const Case cases[] = {
        {"own page, a visitor's secret", true, kThirdId, true},
        {"another's page, written by me", false, kOwnId, true},
        {"another's page, a third player's", false, kThirdId, false},
    };
    for (const Case& c : cases) {
        CBoardPage* wall = openWall(c.ownPage ? own() : Profile{});
        ASSERT_NE(wall, nullptr);
        // Message 5 is the secret one (kind 2) and changes its writer with the case; message 4 is
        // a normal one (kind 1) that has to stay readable throughout.
        deliverAtOnce(social, FN_SC_ACK_MEMO_LIST,
                      MemoPage({Memo(5, c.writer, 1, 2, "숨긴 이야기"), Memo(4, kThirdId, 1, 1, "보통 이야기")}));
        const std::vector<std::string> shownTexts = texts(wall);
        ASSERT_EQ(shownTexts.size(), 2u) << c.what;
        EXPECT_EQ(shownTexts[0], c.readable ? "숨긴 이야기" : CBoardPage::SECRET_NOTICE) << c.what;
        EXPECT_EQ(shownTexts[1], "보통 이야기") << c.what;
        // The secret background is expected in every case, so the owner and the writer can also
        // tell that the message is secret.
        EXPECT_NE(harness::findSprite("board_secret_txt_bg.pvr.ccz", wall), nullptr) << c.what;
        // Each case starts from a newly opened page.
        closeHome();
    }
}

TEST_F(GuestbookTest, TwentyMessagesMakeOnePageAndTheEmptyNextPageChangesNothing) {
    CBoardPage* wall = openWall(Profile{});
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_MEMO_LIST));
    // The request is the page owner's id followed by the page number, counted from 0.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_MEMO_LIST)[0], harness::Bytes(harness::Body().i64(kOtherId).i32(0)));
    std::vector<harness::Bytes> twenty;
    // The indices run down from 100 to 81, so the last message, i = 19, is number 81. The repeated
    // page further down relies on that.
    for (int i = 0; i < 20; ++i) twenty.push_back(Memo(100 - i, kThirdId, i, 1, "글" + std::to_string(i)));
    deliverAtOnce(social, FN_SC_ACK_MEMO_LIST, MemoPage(twenty));
    EXPECT_EQ(wall->items().size(), 20u);
    // Scrolled to the end: page 1 is asked for, once while it is outstanding.
    mp::ScrollView* scroll = wall->scrollView();
    scroll->setContentOffset(mp::Vec2(0, 0));
    wall->onScroll();
    // The second call comes while the first one's request is unanswered and must not send another.
    wall->onScroll();
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_MEMO_LIST, 2));
    // Long enough for a surplus request to arrive, yet well below the three seconds after which an
    // unanswered one is repeated.
    stepSeconds(0.5);
    ASSERT_EQ(bodiesOf(social, FN_CS_REQ_MEMO_LIST).size(), 2u);
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_MEMO_LIST)[1], harness::Bytes(harness::Body().i64(kOtherId).i32(1)));
    // An empty page still counts as an answer: it ends the outstanding request, which lets the
    // next scroll ask again.
    deliverAtOnce(social, FN_SC_ACK_MEMO_LIST, MemoPage({}));
    EXPECT_EQ(wall->items().size(), 20u);
    EXPECT_EQ(wall->stored().size(), 20u);
    EXPECT_FALSE(wall->requestOutstanding());
    // A page that repeats a stored message does not show it twice.
    wall->onScroll();
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_MEMO_LIST, 3));
    // Message 81 is already stored, though its third value was 19 and is now 30; message 7 is new.
    // So 20 + 2 delivered messages make 21.
    deliverAtOnce(social, FN_SC_ACK_MEMO_LIST,
                  MemoPage({Memo(81, kThirdId, 30, 1, "글19"), Memo(7, kThirdId, 40, 1, "새 글")}));
    EXPECT_EQ(wall->stored().size(), 21u);
    EXPECT_EQ(wall->items().size(), 21u);
    EXPECT_EQ(texts(wall).back(), "새 글");
}

TEST_F(GuestbookTest, AnUnansweredListRequestIsSentAgainEveryThreeSeconds) {
    CBoardPage* wall = openWall(Profile{});
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_MEMO_LIST));
    // Just past the three-second interval, so one repeat is due in each wait.
    stepSeconds(3.1);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_MEMO_LIST, 2));
    stepSeconds(3.1);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_MEMO_LIST, 3));
    deliverAtOnce(social, FN_SC_ACK_MEMO_LIST, MemoPage({Memo(1, kThirdId, 0, 1, "안녕")}));
    EXPECT_EQ(wall->items().size(), 1u);
    stepSeconds(7);
    // A request for page 1 comes after anything sent before it on the same connection, and no
    // request for page 0 after it (the waits above step frames while a request travels, so a
    // slow machine may count one more page-0 request before the answer).
    wall->scrollView()->setContentOffset(mp::Vec2(0, 0));
    wall->onScroll();
    const harness::Bytes page0 = harness::Body().i64(kOtherId).i32(0);
    const harness::Bytes page1 = harness::Body().i64(kOtherId).i32(1);
    const auto pageOneSent = [&] {
        const std::vector<harness::Bytes> sent = bodiesOf(social, FN_CS_REQ_MEMO_LIST);
        return std::find(sent.begin(), sent.end(), page1) != sent.end();
    };
    ASSERT_TRUE(apptest::WaitUntil([&] {
        step();
        return pageOneSent();
    }));
    const std::vector<harness::Bytes> sent = bodiesOf(social, FN_CS_REQ_MEMO_LIST);
    const auto first = std::find(sent.begin(), sent.end(), page1);
    // The three page-0 requests awaited above all come before the first one for page 1.
    EXPECT_GE(first - sent.begin(), 3);
    for (auto it = sent.begin(); it != first; ++it) EXPECT_EQ(*it, page0);
    // Page 1 is not answered here, so it may itself be repeated; the loop allows any number of
    // such repeats.
    for (auto it = first; it != sent.end(); ++it) EXPECT_EQ(*it, page1);
}

TEST_F(GuestbookTest, OneGoldWritesANormalMessageButNotASecretOne) {
    // One gold covers a normal message, which costs 1, but not a secret one, which costs 2.
    g_STR_MyInfo.m_iUserCash = 1;
    CBoardPage* wall = openWall(Profile{});
    CPopupHomePage* page = lobby()->homePage();
    ASSERT_TRUE(harness::pressButton("hompy_btn_secret_off.pvr.ccz"));
    stepSeconds(0.2);
    EXPECT_NE(harness::findLabel("황금이 부족합니다.\n황금을 구입하러 가시겠습니까?"), nullptr);
    // Declining has to close the question without opening the composer, and it clears the way for
    // the next button.
    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz"));
    stepSeconds(0.3);
    EXPECT_FALSE(page->composer()->isVisible());
    ASSERT_TRUE(harness::pressButton("hompy_btn_write_off.pvr.ccz"));
    stepSeconds(0.2);
    EXPECT_NE(harness::findLabel("담벼락을 남기시겠습니까?\n(황금 1개 소모)"), nullptr);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    stepSeconds(0.3);
    ASSERT_TRUE(page->composer()->isVisible());
    EXPECT_EQ(page->composer()->kind(), 1);
    // An empty composer sends nothing.
    page->composer()->CallBackSave();
    EXPECT_TRUE(page->composer()->isVisible());
    page->composer()->editBox()->typeText("잘 지내요");
    ASSERT_TRUE(harness::pressButton("popup_btn_save_off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_WRITE_MEMO));
    // The body holds the kind, the page owner, the writer and a 256-byte text field. Looking at
    // the first write request also proves that the empty save above sent none.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_WRITE_MEMO)[0],
              harness::Bytes(harness::Body().i32(1).i64(kOtherId).i64(kOwnId).text("잘 지내요", 256)));
    // 2057 reloads the wall from page 0.
    const size_t asked = bodiesOf(social, FN_CS_REQ_MEMO_LIST).size();
    deliverAtOnce(social, FN_SC_ACK_WRITE_MEMO, harness::Body().i32(1));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_MEMO_LIST, asked + 1));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_MEMO_LIST).back(), harness::Bytes(harness::Body().i64(kOtherId).i32(0)));
    (void)wall;
}

TEST_F(GuestbookTest, TheOwnWallWritesAtOnceWithoutGoldAndOffersNoSecret) {
    g_STR_MyInfo.m_iUserCash = 0;
    CBoardPage* wall = openWall(own());
    CPopupHomePage* page = lobby()->homePage();
    // The secret button exists on the own wall but is hidden, so the test looks for one button and
    // then for its visibility. The size check comes before the [0] below.
    EXPECT_EQ(harness::findButtons("hompy_btn_secret_off.pvr.ccz", wall).size(), 1u);
    EXPECT_FALSE(shown(harness::findButtons("hompy_btn_secret_off.pvr.ccz", wall)[0]));
    EXPECT_FALSE(shown(harness::findButtons("hompy_btn_write_off.pvr.ccz", wall)[0]));
    ASSERT_TRUE(harness::pressButton("hompy_btn_write_self_off.pvr.ccz"));
    // Checked with no frame stepped since the press: the own wall asks no question first, even
    // with 0 gold.
    EXPECT_TRUE(page->composer()->isVisible());
    EXPECT_EQ(harness::findLabel("황금이 부족합니다.\n황금을 구입하러 가시겠습니까?"), nullptr);
}

TEST_F(GuestbookTest, TheOwnerDeletesOneMessageInDeleteModeAfterTheQuestion) {
    g_STR_MyInfo.m_iUserCash = 3;
    CBoardPage* wall = openWall(own());
    deliverAtOnce(social, FN_SC_ACK_MEMO_LIST,
                  MemoPage({Memo(9, kThirdId, 2, 1, "지울 글"), Memo(8, kThirdId, 3, 1, "남을 글")}));
    ASSERT_TRUE(harness::pressButton("hompy_btn_del_off.pvr.ccz"));
    stepSeconds(0.2);
    EXPECT_NE(harness::findLabel("담벼락 삭제시 황금1개가 소비됩니다.\n이용하시겠습니까?"), nullptr);
    // Pressing the button only asks; delete mode waits for the Yes.
    EXPECT_FALSE(wall->deleteMode());
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    stepSeconds(0.3);
    ASSERT_TRUE(wall->deleteMode());
    EXPECT_TRUE(shown(wall->items()[0]->deleteButton()));
    ASSERT_TRUE(harness::pressItem(wall->items()[0]->deleteButton()));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_DELETE_MEMO));
    // The request names the page owner and the message's index, 9 for the first item.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_DELETE_MEMO)[0], harness::Bytes(harness::Body().i64(kOwnId).i32(9)));
    EXPECT_FALSE(wall->deleteMode());
    // No answer has been delivered yet: sending the request already leaves delete mode and empties
    // the whole wall, including the message that is to stay.
    EXPECT_TRUE(wall->items().empty());
    // Without gold the question is the gold one, and delete mode stays off.
    g_STR_MyInfo.m_iUserCash = 0;
    ASSERT_TRUE(harness::pressButton("hompy_btn_del_off.pvr.ccz"));
    stepSeconds(0.2);
    EXPECT_NE(harness::findLabel("황금이 부족합니다.\n황금을 구입하러 가시겠습니까?"), nullptr);
    EXPECT_FALSE(wall->deleteMode());
}

TEST(GuestbookAgeText, HoursReadAsTheirAge) {
    struct Case {
        int hours;
        const char* text;
    };
    // Zero and negative hours read as just now, and below 24 only hours are shown. From there it
    // is days and the remainder, which is kept even when 0: 25 gives 1 day 1 hour. Days do not
    // roll over into larger units: 24 * 400 + 5 = 9605 hours stays 400 days 5 hours.
    for (const Case& c : {Case{0, "방금 전"}, Case{-3, "방금 전"}, Case{1, "1시간 전"}, Case{23, "23시간 전"},
                          Case{24, "1일 0시간 전"}, Case{25, "1일 1시간 전"}, Case{24 * 400 + 5, "400일 5시간 전"}})
        EXPECT_EQ(home::AgeText(c.hours), c.text) << c.hours;
}

}  // namespace hometest
