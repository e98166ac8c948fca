// Message popups: the text and title of every kind for its data arguments, the special
// layouts, and what the buttons do.
#include <cstdio>

#include "app/UserRecord.h"
#include "engine/nodes/Menu.h"
#include "net/http/BuildConfig.h"
#include "tests/popup/PopupFixture.h"

namespace popuptest {
namespace {

// Opens message popups by kind number through CNotify::openMsgPopup and reads back the board it
// hangs on the root scene: sprites by file name, labels by text, buttons by image. MessageCases()
// lists kinds with their arguments and expected words, and one test walks the whole table; layouts
// such as the review board, the channel entry panel and the photo frame have tests of their own.
// What depends on the grow-in or the shrink is checked after Advance. The player's money is a
// global, so it is set before the popup that reads it opens.
std::string popupRankIcon(int rank) {
    char name[40];
    // Two digits with a leading zero: rank 7 gives user_level_ico07.pvr.ccz, which is 24
    // characters and fits the 40-byte buffer.
    std::snprintf(name, sizeof name, "user_level_ico%02d.pvr.ccz", rank);
    return name;
}
std::string popupRankText(int rank) {
    char name[40];
    std::snprintf(name, sizeof name, "user_level_txt%02d.pvr.ccz", rank);
    return name;
}

// The popup takes its data as untyped pointers, so these numbers need an address that stays valid
// as long as the static table that points to them; namespace-scope constants give them that.
const int kTwo = 2, kThree = 3, kFifty = 50, kLevel = 12, kHearts = 8001, kGold = 8002, kMoney = 8003;
const int kFive = 5, kChannel2 = 2;

struct MessageCase {
    int kind;
    // What the pointer refers to depends on the kind: text for kinds 0, 5, 6, 15, 16 and 18, an
    // int for 7, 8, 9 and 22, and a photo sprite or null for 3. The compiler cannot check this, so
    // a row with the wrong type would be read as something it is not.
    const void* data;
    const void* data2;
    const void* data3;
    const char* title;  // the title sprite, "" for none
    std::string text;   // the text shown on the board
    float size;         // its font size
};

const std::vector<MessageCase>& MessageCases() {
    // Built once, at the first call. Money amounts are passed in units of 10,000: kFifty in kinds
    // 7 and 9 appears as 50만냥, while the 12 of kind 8 appears as a bare number.
    static const std::vector<MessageCase> cases = {
        {0, "점검 중입니다.", nullptr, nullptr, "Popup_Title_Notice.pvr.ccz", "점검 중입니다.", 24},
        {1, nullptr, nullptr, nullptr, "popup_need_heart_title.pvr.ccz", "하트가 부족하여\n게임에 참여할 수 없습니다.",
         20},
        {2, nullptr, nullptr, nullptr, "popup_need_heart_title.pvr.ccz", "하트가 부족하여\n게임에 참여할 수 없습니다.",
         20},
        {3, nullptr, &kThree, nullptr, "", "밀기 선택으로\n이번판은 X3배로 진행됩니다.", 20},
        {4, nullptr, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz",
         "죄송합니다.\n해당 번호로 이미 가입된 계정이 있습니다.\n계정을 잊으셨다면\n이전 화면의 [암호찾기]를 "
         "이용해주세요.",
         20},
        {5, "01012345678", "hong@moon.kr", "pw1234", "Popup_Title_Notice.pvr.ccz",
         "01012345678로 등록된 계정은\n다음과 같습니다.\n아이디 : hong@moon.kr\n비밀번호 : pw1234", 24},
        {6, "01099998888", nullptr, nullptr, "Popup_Title_Notice.pvr.ccz", "01099998888로 등록된 계정이 없습니다.", 24},
        {7, &kFifty, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz", "50만냥이 충전되었습니다!", 24},
        {8, &kLevel, nullptr, nullptr, "levelup_title.pvr.ccz", "12", 0},
        {9, &kHearts, &kFive, nullptr, "popup_ttl_12.pvr.ccz", "하트 5개", 20},
        {9, &kGold, &kTwo, nullptr, "popup_ttl_12.pvr.ccz", "황금 2개", 20},
        {9, &kMoney, &kFifty, nullptr, "popup_ttl_12.pvr.ccz", "게임머니 50만냥", 20},
        {10, nullptr, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz", "소지금이 부족합니다!", 24},
        {13, nullptr, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz",
         "서버와의 연결이 끊겼습니다.\n다시 접속해 주세요.", 20},
        {14, nullptr, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz",
         "상대방의 네트워크 접속이\n불안정하여 연결이 지연되고 있습니다.\n\n게임을 종료하지 마시고\n잠시만 기다려 "
         "주세요.",
         20},
        {15, "달빛", nullptr, nullptr, "", "달빛님이\n초대를 거절했습니다.", 20},
        {16, "달빛", nullptr, nullptr, "", "달빛님이\n초대에 응답하지 않았습니다.\n로비로 돌아갑니다.", 20},
        {17, nullptr, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz", "해당 게임이 존재하지 않습니다.", 20},
        {18, "솔잎", nullptr, nullptr, "popup_ttl_24.pvr.ccz",
         "솔잎님의 초대설정이\nOff로 설정되어 초대장을\n보낼 수 없습니다.\n다른 상대를 찾아보세요!", 20},
        {19, nullptr, nullptr, nullptr, "popup_ttl_24.pvr.ccz",
         "소지금이 부족합니다!\n\n게임초대와 게임신청은 소지금이\n20만냥 이상일때 이용 할 수 있습니다.", 20},
        {20, nullptr, nullptr, nullptr, "popup_ttl_24.pvr.ccz", "상대방이 현재 초대를 받을 수 없습니다.", 20},
        {22, &kChannel2, nullptr, nullptr, "popup_ttl_09.pvr.ccz", "소지금 100만냥 이상 입장가능", 22},
        {23, nullptr, nullptr, nullptr, "popup_need_heart_title.pvr.ccz",
         "상대방이 하트가 부족하여\n게임에서 퇴장하였습니다!", 20},
        {24, nullptr, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz",
         "이모티콘은\n[내홈피 -> 내 이모티콘]\n에서 사용할 수 있습니다.", 20},
        {27, nullptr, nullptr, nullptr, "Popup_Title_Notice.pvr.ccz",
         "룰렛이 부족합니다.\n룰렛은 다른 유저와 연속으로 게임 플레이시\n발동되는 [룰렛 게이지]를 채우면\n획득 할 수 "
         "있습니다.\n룰렛을 획득하여\n대박 행운의 주인공이 되어보세요!!",
         20},
    };
    return cases;
}

class MessagePopupTest : public PopupTest {};

TEST_F(MessagePopupTest, EveryKindShowsItsTextForItsDataOnTheBoardThatGrowsIn) {
    g_STR_MyInfo.m_llMoney = 500000;  // below channel 2's 1,000,000
    for (const MessageCase& c : MessageCases()) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ": " + c.text);
        mp::Node* board = CNotify::openMsgPopup(c.kind, c.data, c.data2, c.data3, nullptr);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getParent(), &g_MainScene);
        EXPECT_EQ(board->getLocalZOrder(), CNotify::Z_POPUP);
        EXPECT_EQ(board->getScaleX(), 0.0f) << "starts at scale 0";
        EXPECT_EQ(static_cast<mp::Sprite*>(board)->getImageName(), "Popup_Board_S.pvr.ccz");
        Advance(0.3);
        EXPECT_FLOAT_EQ(board->getScaleX(), 1.0f) << "grown to the window factor";
        EXPECT_EQ(board->getPosition(), mp::Vec2(288, 512));

        const std::vector<std::string> texts = VisibleTexts(board);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.text);
        mp::Label* label = harness::findLabel(c.text, board);
        ASSERT_NE(label, nullptr);
        // Size 0 in a row means that the font size is not checked, as for the number of kind 8.
        if (c.size > 0) { EXPECT_FLOAT_EQ(label->getFont().size, c.size); }
        // An empty title points at its closing zero byte, so the condition is false and no title
        // sprite is looked for.
        if (*c.title) {
            mp::Node* title = harness::findSprite(c.title, board);
            ASSERT_NE(title, nullptr) << c.title;
        }
        EXPECT_EQ(harness::findButtons("Popup_Btn_Confirm_Off.pvr.ccz", board).size(), 1u);
        board->removeFromParent();
    }
}

TEST_F(MessagePopupTest, PrizeDeliveryNoticeEndsWithTheConfiguredCustomerServiceContacts) {
    CBuildConfig::instance().loadText("cs.email = care@moonpine.kr\ncs.phone = 02-123-4567\n");
    mp::Node* board = CNotify::openMsgPopup(28);
    // The contacts were read while the popup was being built, so the settings can be reset at
    // once. Doing it before the first ASSERT matters: a failed ASSERT leaves the test, and the
    // contacts would stay set for later tests.
    CBuildConfig::instance().reset();
    ASSERT_NE(board, nullptr);
    EXPECT_NE(harness::findSprite("Popup_Title_Notice.pvr.ccz", board), nullptr);
    const std::string expected =
        "당첨을 축하드립니다!\n당첨된 상품은 매주 월요일\nSMS(문자)를 통해 일괄 발송됩니다.\n\n문의사항은 고객센터로 "
        "문의바랍니다.\ncare@moonpine.kr\n02-123-4567";
    EXPECT_EQ(VisibleTexts(board), std::vector<std::string>{expected});
    EXPECT_EQ(harness::findLabel(expected, board)->getPosition(), mp::Vec2(198, 200));
}

TEST_F(MessagePopupTest, ConfirmRunsTheActionAtThePressThenTheBoardShrinksAwayAndASecondTapDoesNothing) {
    int confirmed = 0;
    mp::Node* board = CNotify::openMsgPopup(10, nullptr, nullptr, nullptr, [&] { ++confirmed; });
    Advance(0.3);
    mp::RefPtr<mp::Node> watch(board);
    mp::MenuItemSprite* confirm = harness::findButtons("Popup_Btn_Confirm_Off.pvr.ccz", board).at(0);
    // Taken before the first tap, since the shrinking board moves and scales its button; both taps
    // then land on the same spot.
    const mp::Vec2 at = harness::worldCentre(confirm);
    harness::tap(at);
    EXPECT_EQ(confirmed, 1) << "at the press, before the shrink";
    harness::tap(at);
    EXPECT_EQ(confirmed, 1) << "a second tap during the shrink is not a second confirm";
    Advance(0.05);
    EXPECT_NE(board->getParent(), nullptr);
    // 0.05 + 0.1 = 0.15 s since the press, past the 0.1 s shrink; at 0.05 s the board was still
    // there.
    Advance(0.1);
    EXPECT_EQ(board->getParent(), nullptr) << "removed after the 0.1 s shrink";
    EXPECT_EQ(confirmed, 1);
}

TEST_F(MessagePopupTest, ReviewPopupCloseButtonClosesWithoutTheConfirmActionAndItsReviewButtonRunsIt) {
    int confirmed = 0;
    mp::Node* board = CNotify::openMsgPopup(26, nullptr, nullptr, nullptr, [&] { ++confirmed; });
    mp::RefPtr<mp::Node> watch(board);
    Advance(0.3);
    EXPECT_EQ(static_cast<mp::Sprite*>(board)->getImageName(), "popup_review_bg.pvr.ccz");
    EXPECT_TRUE(VisibleTexts(board).empty()) << "the review board has no text of its own";
    EXPECT_TRUE(harness::findButtons("Popup_Btn_Confirm_Off.pvr.ccz", board).empty());
    auto close = harness::findButtons("popup_btn_close_off.pvr.ccz", board);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0]->getPosition(), mp::Vec2(382, 416));
    ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", board));
    Advance(0.15);
    EXPECT_EQ(board->getParent(), nullptr);
    EXPECT_EQ(confirmed, 0) << "closing is not confirming";

    // A second board is needed, as the first one is closed. confirmed is still 0 here, so the 1
    // expected below comes from the review button alone.
    board = CNotify::openMsgPopup(26, nullptr, nullptr, nullptr, [&] { ++confirmed; });
    Advance(0.3);
    auto review = harness::findButtons("popup_btn_review_off.pvr.ccz", board);
    ASSERT_EQ(review.size(), 1u);
    EXPECT_EQ(review[0]->getPosition(), mp::Vec2(126, 106));
    ASSERT_TRUE(harness::pressButton("popup_btn_review_off.pvr.ccz", board));
    EXPECT_EQ(confirmed, 1);
}

TEST_F(MessagePopupTest, MessagePopupLeavesTheScreenTouchableAndStaysAcrossAScreenSwap) {
    mp::Node* board = CNotify::openMsgPopup(17);
    EXPECT_TRUE(screen->isTouchEnabled());
    // Holds the board across the swap, so that a board removed together with the screen would fail
    // the check below instead of leaving a dead pointer.
    mp::RefPtr<mp::Node> watch(board);
    showScreen(GAME_MODE_LOGIN, 0, "login");
    EXPECT_EQ(board->getParent(), &g_MainScene) << "popups belong to the root scene";
}

TEST_F(MessagePopupTest, UnknownKindsOpenNothing) {
    // -1 and 29 lie just outside the known kinds, and 11, 12, 21 and 25 are gaps between them. The
    // null result alone would not show a board left on the scene, hence the child count.
    for (int kind : {-1, 11, 12, 21, 25, 29, 1000}) {
        const size_t before = g_MainScene.getChildrenCount();
        EXPECT_EQ(CNotify::openMsgPopup(kind), nullptr) << kind;
        EXPECT_EQ(g_MainScene.getChildrenCount(), before) << kind;
    }
}

// Channel entry conditions: which text and which rank icons, by money and channel.
struct EntryCase {
    int channel;
    long long money;
    std::string text;        // "" for no visible text
    std::vector<int> ranks;  // visible rank icons
};

TEST_F(MessagePopupTest, ChannelEntryShowsTheMoneyConditionAndTheRanksOfTheChannel) {
    // Several amounts sit right at a bound, with 만 as 10,000 and 억 as 100,000,000. Channel 1 asks
    // for 300,000 to 3,000,000: 299,999 gets the lower text, 3,000,001 the upper one. Channel 3
    // stops at 300,000,000, so 400,000,000 is too much. Channel 7 shows its text at 0 and also at
    // 20,000,000,000, twice its bound.
    const std::vector<EntryCase> cases = {
        {0, 0, "", {}},
        {1, 299999, "소지금 30만냥 이상 입장가능", {2, 3, 4, 5}},
        {1, 3000000, "", {2, 3, 4, 5}},  // locked, but not above the bound: no range text
        {1, 3000001, "소지금 300만냥 이하 입장가능", {2, 3, 4, 5}},
        {2, 999999, "소지금 100만냥 이상 입장가능", {4, 5, 6, 7}},
        {3, 400000000, "소지금 3억냥 이하 입장가능", {4, 5, 6, 7}},
        {4, 0, "소지금 3000만냥 이상 입장가능", {7, 8, 9, 10, 11}},
        {5, 100000000, "", {9, 10, 11, 12, 13, 14}},
        {6, 0, "소지금 10억냥 이상 입장가능", {11, 12, 13, 14}},
        {7, 0, "소지금 100억냥 이상의 회원만\n입장 가능한 채널입니다.", {}},
        {7, 20000000000LL, "소지금 100억냥 이상의 회원만\n입장 가능한 채널입니다.", {}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE("channel " + std::to_string(c.channel) + ", money " + std::to_string(c.money));
        g_STR_MyInfo.m_llMoney = c.money;
        mp::Node* board = CNotify::openMsgPopup(22, &c.channel);
        ASSERT_NE(board, nullptr);
        Advance(0.3);
        std::vector<std::string> texts = VisibleTexts(board);
        std::erase(texts, "");
        if (c.text.empty())
            EXPECT_TRUE(texts.empty());
        else
            EXPECT_EQ(texts, std::vector<std::string>{c.text});
        std::vector<int> shownRanks;
        for (int rank = 1; rank <= 14; ++rank) {
            mp::Node* icon = harness::findSprite(popupRankIcon(rank), board);
            if (icon && Shown(icon)) shownRanks.push_back(rank);
        }
        EXPECT_EQ(shownRanks, c.ranks);
        mp::Node* panel = harness::findSprite("entry_bg.pvr.ccz", board);
        ASSERT_NE(panel, nullptr);
        // Channel 7 keeps the panel in the tree but hidden, so it is found by name and then judged
        // by its visibility. Channel 0 shows the panel without ranks.
        EXPECT_EQ(panel->isVisible(), c.channel != 7);
        board->removeFromParent();
    }
}

TEST_F(MessagePopupTest, RankIconsAreSpreadEvenlyOverTheEntryPanel) {
    const int channel = 4;  // five ranks from 7
    mp::Node* board = CNotify::openMsgPopup(22, &channel);
    mp::Node* panel = harness::findSprite("entry_bg.pvr.ccz", board);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition(), mp::Vec2(198, 171));
    for (int i = 0; i < 5; ++i) {
        // Five slots of 46 share 230 units starting at x = 86, and each icon sits in the middle of
        // its slot: 86 + 46 x 0.5 = 109 for rank 7, 86 + 46 x 4.5 = 293 for rank 11.
        const float x = 86 + 46.0f * (static_cast<float>(i) + 0.5f);
        mp::Node* icon = harness::findSprite(popupRankIcon(7 + i), panel);
        mp::Node* text = harness::findSprite(popupRankText(7 + i), panel);
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(icon->getParent(), panel);
        EXPECT_FLOAT_EQ(icon->getPositionX(), x);
        EXPECT_FLOAT_EQ(icon->getPositionY(), 54);
        EXPECT_FLOAT_EQ(text->getPositionX(), x);
        EXPECT_FLOAT_EQ(text->getPositionY(), 24);
    }
}

TEST_F(MessagePopupTest, PhotoKindsFrameAPhotoWhoseLargerSideIs106) {
    mp::RefPtr<mp::Sprite> photo = mp::Sprite::create("some_photo.png");
    // The larger side, 212, is scaled to 106, so the factor is 106 / 212 = 0.5 and the height of
    // 100 comes out as 50.
    photo->setContentSize(mp::Size(212, 100));
    mp::Node* board = CNotify::openMsgPopup(3, photo.get(), &kTwo, nullptr, nullptr);
    // A photo without a parent is put on the board itself, not copied; the next test covers one
    // that already has a parent.
    EXPECT_EQ(photo->getParent(), board);
    EXPECT_FLOAT_EQ(photo->getScaleX(), 0.5f);
    EXPECT_EQ(photo->getPosition(), mp::Vec2(198, 260));
    mp::Node* frame = harness::findSprite("popup_photo_frame.pvr.ccz", board);
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->getLocalZOrder(), photo->getLocalZOrder()) << "the frame lies over the photo";

    // Kind 15 without a cached photo shows the default picture.
    board = CNotify::openMsgPopup(15, "달빛", "http://img/none.jpg", nullptr, nullptr);
    EXPECT_NE(harness::findSprite("userphoto_default.pvr.ccz", board), nullptr);
}

TEST_F(MessagePopupTest, APhotoThatAlreadySitsElsewhereIsShownAsACopyAndStaysWhereItIs) {
    mp::RefPtr<mp::Node> holder = mp::Node::create();
    mp::RefPtr<mp::Sprite> photo = mp::Sprite::create("userphoto_default.pvr.ccz");
    // A node can have one parent only, so a photo already held here cannot be added to the board
    // as well.
    holder->addChild(photo.get());
    mp::Node* board = CNotify::openMsgPopup(3, photo.get(), &kTwo, nullptr, nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(photo->getParent(), holder.get());
    // The copy shows the same picture.
    std::vector<mp::Node*> shown = harness::findAll(
        [&](mp::Node* n) {
            auto* sprite = dynamic_cast<mp::Sprite*>(n);
            return sprite && sprite != photo.get() && sprite->getSpriteFrame() == photo->getSpriteFrame();
        },
        board);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getParent(), board);
    EXPECT_EQ(shown[0]->getPosition(), mp::Vec2(198, 260));
}

TEST_F(MessagePopupTest, PrizeIconAndTextSitSideBySideCentredOnTheBoard) {
    mp::Node* board = CNotify::openMsgPopup(9, &kGold, &kTwo, nullptr, nullptr);
    mp::Node* icon = harness::findSprite("gift_gold.pvr.ccz", board);
    mp::Label* text = harness::findLabel("황금 2개", board);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(text, nullptr);
    const float iconWidth = icon->getContentSize().width, textWidth = text->getContentSize().width;
    EXPECT_FLOAT_EQ(icon->getPositionX() + iconWidth + 10, text->getPositionX());
    // Both x values are left edges, so the pair runs from the icon's x to the text's x plus its
    // width. With an icon of 40 and a text of 60, the icon is at 145, the text at 195 and the
    // right end at 255: (145 + 255) / 2 = 200.
    EXPECT_NEAR((icon->getPositionX() + text->getPositionX() + textWidth) / 2, 200, 0.01);
    EXPECT_EQ(icon->getPositionY(), 210);
    EXPECT_NE(harness::findSprite("popup_txt_11.pvr.ccz", board), nullptr);
}

}  // namespace
}  // namespace popuptest
