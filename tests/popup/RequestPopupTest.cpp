// Request popups: texts per kind, the answer only after the shrink, the screens they block,
// and the invitation-received popup.
#include <cstring>

#include "app/ChannelTables.h"
#include "app/popup/BadgeData.h"
#include "engine/nodes/Menu.h"
#include "tests/popup/PopupFixture.h"

namespace popuptest {
namespace {

// Opens popups through CNotify::RequestPopup and checks what they show, whether they block the
// current screen, and when their answers run. A board hangs on the root scene, not on the screen,
// and the clock moves only as the tests drive it, so they advance 0.3 s before they look at or
// press anything. A press merely starts the shrink; the action follows once enough further time
// has been advanced. These numbers are named constants because the popup takes its data as untyped
// pointers and needs an address.
const int kOne = 1, kTwo = 2, kThree = 3, kTwenty = 20, kBadReason = 9;

// One row of the table: what goes into RequestPopup and what must be seen. What data and data2
// point to depends on the kind: kind 4 takes a string, kind 3 two ints, kind 11 a string and then
// an int. A pointer of the wrong type would still compile, so a new row must match its kind.
struct RequestCase {
    int kind;
    const void* data;
    const void* data2;
    const char* title;
    std::string text;  // "" for a kind without text
    float size;
    float wrap;  // 0: not wrapped
    bool outlined;
    bool blocksScreen;
};

TEST_F(PopupTest, EveryRequestKindShowsItsTextForItsDataAndBlocksTheScreenOnlyWhenItShould) {
    // Kind 3 shows how data reaches the text: data points to 3 and data2 to 20, giving 20 gold for
    // 3 hearts. Kind 6 picks a different sentence for 1 and for 2. Kind 11 with reason 9 leaves
    // the reason blank but still shows the rest of the sentence.
    const std::vector<RequestCase> cases = {
        {1, nullptr, nullptr, "Exit_Title.pvr.ccz", "", 0, 0, false, true},
        {2, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz", "황금이 부족합니다.\n황금을 구입하러 가시겠습니까?", 20,
         360, true, false},
        {3, &kThree, &kTwenty, "Popup_Title_Notice.pvr.ccz", "황금 20돈으로 하트 3개를\n구입하시겠습니까?", 20, 360,
         true, false},
        {4, "엄마", nullptr, "Popup_Title_Notice.pvr.ccz", "엄마님에게\n초대 SMS를 발송하시겠습니까?", 20, 340, true,
         true},
        {5, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz", "사진을 확대하여 보시겠습니까?\n(황금 1개 소모)", 20, 340,
         true, false},
        {6, &kOne, nullptr, "Popup_Title_Notice.pvr.ccz", "담벼락을 남기시겠습니까?\n(황금 1개 소모)", 20, 340, true,
         false},
        {6, &kTwo, nullptr, "Popup_Title_Notice.pvr.ccz", "비밀 담벼락을 남기시겠습니까?\n(황금 2개 소모)", 20, 340,
         true, false},
        {7, "솔잎", "행운", "Popup_Title_Notice.pvr.ccz", "솔잎님에게\n행운 뱃지를 선물하시겠습니까?", 22, 340, true,
         true},
        {11, "솔잎", &kOne, "popup_ttl_25.pvr.ccz",
         "솔잎님을\n불법 광고, 홍보 유도의 사유로\n신고하시겠습니까?\n(허위신고시 제재를 받을 수 있습니다.)", 20, 360,
         true, false},
        {11, "솔잎", &kBadReason, "popup_ttl_25.pvr.ccz",
         "솔잎님을\n의 사유로\n신고하시겠습니까?\n(허위신고시 제재를 받을 수 있습니다.)", 20, 360, true, false},
        {13, "솔잎", nullptr, "popup_ttl_21.pvr.ccz", "솔잎님에게\n초대메세지를 보내시겠습니까?", 20, 360, true, false},
        {15, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz",
         "초대설정이 OFF로 설정되어\n초대 메세지를 보낼 수 없습니다.\n설정을 ON으로 변경하시겠습니까?", 20, 0, false,
         false},
        {17, "웃음", nullptr, "Popup_Title_Notice.pvr.ccz", "웃음 이모티콘을\n 구입하시겠습니까?", 22, 340, true, true},
        {20, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz", "담벼락 삭제시 황금1개가 소비됩니다.\n이용하시겠습니까?",
         20, 360, true, false},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ": " + c.text);
        // Blocking kinds switch the screen's touch off. Without this reset, kind 2 would be judged
        // by what kind 1 left behind.
        screen->setTouchEnabled(true);
        mp::Node* board = CNotify::RequestPopup(c.kind, nullptr, nullptr, c.data, c.data2, nullptr);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getLocalZOrder(), CNotify::Z_POPUP);
        EXPECT_EQ(static_cast<mp::Sprite*>(board)->getImageName(), "Popup_Board_S.pvr.ccz");
        Advance(0.3);
        EXPECT_NE(harness::findSprite(c.title, board), nullptr) << c.title;
        const std::vector<std::string> texts = VisibleTexts(board);
        // This kind carries its words in a picture, so there must be no visible label at all.
        if (c.text.empty()) {
            EXPECT_TRUE(texts.empty());
            EXPECT_NE(harness::findSprite("Exit_Text.pvr.ccz", board), nullptr);
        } else {
            // Comparing the whole list also catches an extra label, and the ASSERT stops before a
            // missing label is dereferenced below.
            ASSERT_EQ(texts, std::vector<std::string>{c.text});
            mp::Label* label = harness::findLabel(c.text, board);
            EXPECT_FLOAT_EQ(label->getFont().size, c.size);
            EXPECT_FLOAT_EQ(label->getDimensions().width, c.wrap);
            EXPECT_EQ(label->getOutlineWidth() > 0, c.outlined);
            if (c.outlined) {
                EXPECT_EQ(label->getOutlineWidth(), 2);
                const mp::Color4B outline = label->getOutlineColor();
                EXPECT_EQ(std::vector<int>({outline.r, outline.g, outline.b}), std::vector<int>({85, 152, 173}));
            }
            // 198 is half of the 396 wide board frame that the fixture registers, so the text is
            // centred across the board.
            EXPECT_EQ(label->getPosition(), mp::Vec2(198, 200));
        }
        auto yes = harness::findButtons("Popup_Btn_Yes_Off.pvr.ccz", board);
        auto no = harness::findButtons("Popup_Btn_No_Off.pvr.ccz", board);
        ASSERT_EQ(yes.size(), 1u);
        ASSERT_EQ(no.size(), 1u);
        EXPECT_EQ(yes[0]->getPosition(), mp::Vec2(39, 110));
        EXPECT_EQ(no[0]->getPosition(), mp::Vec2(213, 110));
        EXPECT_EQ(screen->isTouchEnabled(), !c.blocksScreen);
        // The board is removed unanswered, so the next kind starts without it on the root scene.
        board->removeFromParent();
    }
}

TEST_F(PopupTest, RequestActionRunsOnlyAfterTheBoardHasShrunkAndTheOtherButtonCannotAnswerToo) {
    int yes = 0, no = 0;
    mp::Node* board = CNotify::RequestPopup(
        2, [&] { ++yes; }, [&] { ++no; });
    // The extra reference keeps the node alive after the popup has removed itself; the checks on
    // board further down would otherwise read a deleted object.
    mp::RefPtr<mp::Node> watch(board);
    Advance(0.3);
    // The spot is taken while the board still has its full size, because the shrinking board
    // carries its buttons along.
    const mp::Vec2 noButton = harness::worldCentre(harness::findButtons("Popup_Btn_No_Off.pvr.ccz", board).at(0));
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz", board));
    EXPECT_EQ(yes, 0) << "not at the press";
    // This second tap arrives between the press on Yes and its action, the moment in which a popup
    // could wrongly take two answers.
    harness::tap(noButton);
    Advance(0.05);
    EXPECT_EQ(yes, 0) << "still shrinking";
    EXPECT_GT(board->getScaleX(), 0.0f);
    // 0.05 + 0.07 = 0.12 s, just past the 0.1 s shrink, whereas the first step stopped halfway.
    Advance(0.07);
    EXPECT_EQ(yes, 1) << "after the 0.1 s shrink";
    EXPECT_EQ(no, 0) << "one answer per popup";
    EXPECT_EQ(board->getParent(), nullptr);
}

TEST_F(PopupTest, NoRunsOnlyTheNoActionAndAnEmptyActionJustCloses) {
    int yes = 0, no = 0;
    mp::Node* board = CNotify::RequestPopup(
        5, [&] { ++yes; }, [&] { ++no; });
    mp::RefPtr<mp::Node> watch(board);
    Advance(0.3);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz", board));
    Advance(0.2);
    EXPECT_EQ(std::make_pair(yes, no), std::make_pair(0, 1));

    // No actions are passed this time, so the press has nothing to call and must still close the
    // board.
    board = CNotify::RequestPopup(5);
    // Switches the reference to the new board, so that its parent can be read after it closes.
    watch = mp::RefPtr<mp::Node>(board);
    Advance(0.3);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz", board));
    Advance(0.2);
    EXPECT_EQ(board->getParent(), nullptr);
}

TEST_F(PopupTest, BadgeUsePopupShowsThePictureNameAndDescriptionOfTheRecord) {
    stBadgeData badge{};
    // The picture name pads the ID to four digits: 37 becomes badge0037.
    badge.m_nBadgeID = 37;
    std::strcpy(badge.m_szName, "황금 뱃지");
    // All 128 bytes are 'x', so reading on to a terminator would run past the field; the expected
    // text is exactly 128 characters long.
    std::memset(badge.m_szDescription, 'x', sizeof badge.m_szDescription);  // no terminator
    mp::Node* board = CNotify::RequestPopup(8, nullptr, nullptr, &badge);
    ASSERT_NE(board, nullptr);
    Advance(0.3);
    mp::Node* picture = harness::findSprite("badge0037.pvr.ccz", board);
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getScaleX(), 0.75f);
    const std::vector<std::string> expected = {"황금 뱃지", std::string(128, 'x'), "지금 사용하시겠습니까?"};
    EXPECT_EQ(VisibleTexts(board), expected) << "a description without terminator ends at its field";
    EXPECT_FALSE(screen->isTouchEnabled());
}

TEST_F(PopupTest, InvitationPopupShowsTheInviterAndStakeHandsOutItsPhotoAndClearsItselfWhenAnswered) {
    // The popup writes its photo sprite here. The sprite is a child of the board, so the pointer
    // must not be used once the board is gone.
    mp::Sprite* photo = nullptr;
    // Passed by address as the second data pointer; channel 3 is what yields the stake in the
    // expected text.
    const int channel = 3;
    int accepted = 0;
    mp::Node* board = CNotify::RequestPopup(
        14, [&] { ++accepted; }, nullptr, "바람", &channel, &photo);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(g_pInvitePopup, board);
    EXPECT_EQ(static_cast<mp::Sprite*>(board)->getImageName(), "Popup_Board_L.pvr.ccz");
    Advance(0.3);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->getImageName(), "userphoto_default.pvr.ccz");
    EXPECT_EQ(photo->getParent(), board);
    EXPECT_EQ(VisibleTexts(board), std::vector<std::string>{"바람님께서\n게임에 초대하셨습니다.\n(판돈 : 5만냥)"});
    mp::Label* text = harness::findLabel("바람님께서\n게임에 초대하셨습니다.\n(판돈 : 5만냥)", board);
    EXPECT_EQ(text->getOutlineWidth(), 0);
    EXPECT_EQ(text->getDimensions(), mp::Size(370, 78));
    EXPECT_NE(harness::findSprite("popup_ttl_21.pvr.ccz", board), nullptr);
    EXPECT_TRUE(screen->isTouchEnabled()) << "an invitation does not block the screen itself";

    // A tap outside the buttons is swallowed: a button of the screen below gets nothing.
    int screenPresses = 0;
    mp::RefPtr<mp::Menu> screenMenu = mp::Menu::create();
    mp::RefPtr<mp::MenuItem> screenButton =
        mp::MenuItem::create(mp::Size(576, 1024), [&](mp::MenuItem*) { ++screenPresses; });
    screenMenu->addChild(screenButton.get());
    screen->addChild(screenMenu.get());
    harness::tap(mp::Vec2(20, 20));
    EXPECT_EQ(screenPresses, 0);

    auto accept = harness::findButtons("btn_accept_off.pvr.ccz", board);
    ASSERT_EQ(accept.size(), 1u);
    EXPECT_EQ(accept[0]->getPosition(), mp::Vec2(39, 140));
    EXPECT_EQ(harness::findButtons("btn_reject_off.pvr.ccz", board).at(0)->getPosition(), mp::Vec2(213, 140));
    ASSERT_TRUE(harness::pressButton("btn_accept_off.pvr.ccz", board));
    Advance(0.2);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(g_pInvitePopup, nullptr) << "no pointer to a removed board";
    // The same spot as before now counts, which proves that the earlier zero came from the popup
    // and not from a button out of reach.
    harness::tap(mp::Vec2(20, 20));
    EXPECT_EQ(screenPresses, 1) << "the screen's button takes taps again once the popup is gone";
}

TEST_F(PopupTest, AnInvitationAnswerMayRemoveTheBoardItselfAsTheInvitationLogicDoes) {
    int answered = 0;
    const int channel = 0;
    // No extra reference is held here, so the board may be deleted during the answer. The test
    // therefore asks the root scene afterwards and leaves this pointer alone.
    mp::Node* board = CNotify::RequestPopup(
        14, nullptr,
        [&] {
            ++answered;
            // The invitation logic takes the popup away when the invitation is answered.
            if (g_pInvitePopup) g_pInvitePopup->removeFromParent();
            // The global is a plain pointer that removal does not reset, so the action clears it.
            // The popup's own closing must cope with finding the board already gone.
            g_pInvitePopup = nullptr;
        },
        "바람", &channel, nullptr);
    ASSERT_NE(board, nullptr);
    Advance(0.3);
    ASSERT_TRUE(harness::pressButton("btn_reject_off.pvr.ccz", board));
    Advance(0.2);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(g_pInvitePopup, nullptr);
    EXPECT_TRUE(RootChildrenAt(CNotify::Z_POPUP).empty());
    Advance(0.2);  // nothing of the removed board runs any more
    EXPECT_EQ(answered, 1);
}

TEST_F(PopupTest, UnknownRequestKindsOpenNothing) {
    // Together with the kinds opened in the other tests, these cover the whole range from 0 to 21,
    // plus one negative number.
    for (int kind : {0, 9, 10, 12, 16, 18, 19, 21, -3}) {
        // The root scene already holds the lobby screen, so the count is compared with its earlier
        // value and not with zero.
        const size_t before = g_MainScene.getChildrenCount();
        EXPECT_EQ(CNotify::RequestPopup(kind), nullptr) << kind;
        EXPECT_EQ(g_MainScene.getChildrenCount(), before) << kind;
    }
}

}  // namespace
}  // namespace popuptest
