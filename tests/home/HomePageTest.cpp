// The home page's profile tab and its popups: the like countdown, favourites, reports, the
// presence states, the own page's buttons, locations, the Back order and the profile editor.
#include <string>
#include <utility>
#include <vector>

#include "account/PopupSelect.h"
#include "app/popup/TabView.h"
#include "engine/base/StringFormat.h"
#include "engine/nodes/MenuItem.h"
#include "engine/resources/Image.h"
#include "engine/resources/Texture.h"
#include "engine/resources/TextureCache.h"
#include "lobby/ChannelSelect.h"
#include "lobby/Presence.h"
#include "net/http/WebServices.h"
#include "tests/harness/engine/LoadedSheets.h"
#include "tests/home/HomeFixture.h"

namespace hometest {

namespace {

// Opens home pages through HomeTest::open, presses their buttons and plays the server's answers by
// hand, then checks what the page shows, which request bytes left the client and which popup holds
// the touches. A press sends a request that the fake social server records, waitForMessage proves
// that it arrived, and deliverAtOnce plays the answer the test has chosen. The page belongs to the
// lobby menu and is filled again at each opening within a test, so a later step starts from the
// state an earlier one left. Countdowns and toasts run on stepped time, so the lengths of the
// steps are part of the checks.
class HomePageTest : public HomeTest {};

}  // namespace

// likeMinutes is the age of the viewer's last like, and the label shows what is left of 180
// minutes as hours and minutes. The first half checks the page as a profile fills it, the second
// half the timer, the press and the two answers to a like.
TEST_F(HomePageTest, TheLikeButtonWaitsOut180MinutesAMinuteATick) {
    struct Case {
        int32_t minutes;
        bool enabled;
        const char* wait;
    };
    // 0 leaves all 180 minutes and reads 03:00, 179 leaves one and reads 00:01. 180 is the first
    // value that enables the button, and 100000 must not wrap round or bring the label back.
    const Case cases[] = {{0, false, "03:00"}, {179, false, "00:01"}, {180, true, ""}, {100000, true, ""}};
    for (const Case& c : cases) {
        Profile profile;
        profile.likeMinutes = c.minutes;
        CPopupHomePage* page = open(profile);
        ASSERT_NE(page, nullptr);
        CProfilePage* profilePage = page->profilePage();
        EXPECT_EQ(profilePage->likeButton()->isEnabled(), c.enabled) << c.minutes;
        EXPECT_EQ(profilePage->likeWaitLabel()->getString(), c.wait) << c.minutes;
        // shown() walks up the parents, so a label hidden through its container counts as hidden
        // too. The label and the enabled button must exclude each other.
        EXPECT_EQ(shown(profilePage->likeWaitLabel()), !c.enabled) << c.minutes;
    }
    // 179: one tick of the minute timer enables it.
    Profile almost;
    // 59.5 seconds stop short of the first minute tick and one more second passes it, so a timer
    // that ran early or late would fail. The margin is only half a second, which is why open lets
    // no more than a few frames pass while it delivers.
    almost.likeMinutes = 179;
    CProfilePage* profilePage = open(almost)->profilePage();
    stepSeconds(59.5);
    EXPECT_FALSE(profilePage->likeButton()->isEnabled());
    stepSeconds(1);
    EXPECT_TRUE(profilePage->likeButton()->isEnabled());

    // A like: disabled at once, 1028 sent; 2028 result 1 counts it and restarts the countdown.
    ASSERT_TRUE(harness::pressButton("hompy_btn_like_off.pvr.ccz"));
    // Disabled before any answer is in, so that a second press cannot send another 1028 while the
    // first is pending.
    EXPECT_FALSE(profilePage->likeButton()->isEnabled());
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_LIKE));
    // The liker comes first and the target second; swapped ids would have the same length and show
    // only in this comparison.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_LIKE)[0], harness::Bytes(harness::Body().i64(kOwnId).i64(kOtherId)));
    // Result 0 is a refusal: the count stays 40 and the button is not given back.
    deliverAtOnce(social, FN_SC_ACK_LIKE, harness::Body().i32(0));
    EXPECT_EQ(profilePage->likeCount(), 40);
    EXPECT_FALSE(profilePage->likeButton()->isEnabled());
    // The page goes by the result it receives, so the second answer needs no second press: 40
    // becomes 41 and the wait starts again at the full 03:00.
    deliverAtOnce(social, FN_SC_ACK_LIKE, harness::Body().i32(1));
    EXPECT_EQ(profilePage->likeCount(), 41);
    EXPECT_TRUE(toastShown("좋아요!"));
    EXPECT_EQ(profilePage->likeWaitLabel()->getString(), "03:00");
    // The label is looked for as well as the stored count, since the count could change without
    // the text on the screen.
    EXPECT_NE(harness::findLabel("41"), nullptr);
}

// own() changes only the id and the nickname of the default profile, so the layout checked here
// follows from whose page it is and not from a figure in the body.
TEST_F(HomePageTest, TheOwnPageShowsEditShopAndBagButNoLikeFavouriteReportOrInvite) {
    CPopupHomePage* page = open(own());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->permission(), HOMEPAGE_OWN);
    for (const char* hidden : {"hompy_btn_like_off.pvr.ccz", "hompy_btn_favorite_off.pvr.ccz", "btn_report_off.pvr.ccz",
                               "btn_match01_off.pvr.ccz", "btn_match00_off.pvr.ccz", "hompy_btn_present_off.pvr.ccz"}) {
        // The loop accepts a button that does not exist as well as a hidden one. The list of
        // visible buttons is stricter and wants exactly one match for each name.
        for (mp::MenuItemSprite* button : harness::findButtons(hidden, page)) EXPECT_FALSE(shown(button)) << hidden;
    }
    for (const char* visible : {"hompy_btn_profile_off.pvr.ccz", "hompy_btn_shop_off.pvr.ccz",
                                "hompy_btn_bank_off.pvr.ccz", "hompy_btn_mybag_off.pvr.ccz"}) {
        ASSERT_EQ(harness::findButtons(visible, page).size(), 1u) << visible;
        EXPECT_TRUE(shown(harness::findButtons(visible, page)[0])) << visible;
    }
    // Another player's page shows them and the present, not the own page's buttons.
    open(Profile{});
    // page is still the pointer from the first opening: the same popup was filled with another
    // player's profile, so what the own page had hidden must come back and its own buttons must
    // go.
    EXPECT_TRUE(shown(harness::findButtons("hompy_btn_like_off.pvr.ccz", page)[0]));
    EXPECT_TRUE(shown(harness::findButtons("btn_report_off.pvr.ccz", page)[0]));
    EXPECT_FALSE(shown(harness::findButtons("hompy_btn_profile_off.pvr.ccz", page)[0]));
    EXPECT_TRUE(shown(harness::findButtons("hompy_btn_present_off.pvr.ccz", page)[0]));
    EXPECT_FALSE(shown(harness::findButtons("hompy_btn_bank_off.pvr.ccz", page)[0]));
    EXPECT_FALSE(shown(harness::findButtons("hompy_btn_mybag_off.pvr.ccz", page)[0]));
}

TEST_F(HomePageTest, TheOwnPagesBankButtonClosesTheHomePageAndAsksForTheBalance) {
    // The balance request is not among the ids that SetUp ignores, so it is added before the press
    // can send it.
    social.ignore(FN_CS_REQ_BANK_BALANCE);
    CPopupHomePage* page = open(own());
    ASSERT_TRUE(harness::pressButton("hompy_btn_bank_off.pvr.ccz", page));
    // The page closes on the press itself, without waiting for an answer about the balance.
    EXPECT_FALSE(page->isVisible());
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_BANK_BALANCE));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_BANK_BALANCE)[0], harness::Bytes(harness::Body().i64(kOwnId)));
}

TEST_F(HomePageTest, PresenceDecidesTheInviteButtonOnlyWhileInvitationsAreSwitchedOn) {
    struct Case {
        int32_t enable;
        int32_t state;
        bool invite;
        bool inviteEnabled;
        bool match;
    };
    // With the switch on, state 1 offers the invitation, states 2 to 4 show its button disabled,
    // and state 5 puts the match button in its place. With the switch off both are hidden, even in
    // the states 1 and 5 that would show one.
    const Case cases[] = {{1, 1, true, true, false},  {1, 2, true, false, false}, {1, 3, true, false, false},
                          {1, 4, true, false, false}, {1, 5, false, false, true}, {0, 1, false, false, false},
                          {0, 5, false, false, false}};
    // The lobby reads the switch from the web server, and this waits until it has. A fetch still
    // under way could otherwise overwrite the value that a case sets below.
    lobbyReady();
    for (const Case& c : cases) {
        // Set before the page opens, so that the profile and the presence state both meet the
        // value of the case.
        g_bInviteEnable = c.enable;
        CPopupHomePage* page = open(Profile{}, c.state);
        ASSERT_NE(page, nullptr);
        CProfilePage* profilePage = page->profilePage();
        EXPECT_EQ(page->state(), c.state);
        EXPECT_EQ(shown(profilePage->inviteButton()), c.invite) << c.enable << "/" << c.state;
        // Whether a hidden button is enabled makes no difference to the player, so that is
        // compared only where the button shows.
        if (c.invite) { EXPECT_EQ(profilePage->inviteButton()->isEnabled(), c.inviteEnabled) << c.state; }
        EXPECT_EQ(shown(profilePage->matchButton()), c.match) << c.enable << "/" << c.state;
        closeHome();
    }
}

TEST_F(HomePageTest, TheProfileShowsItsFiguresAndUnknownLocationsAsUnregistered) {
    struct Case {
        int32_t location;
        const char* shownAs;
    };
    // Locations 1 to 11 have names. 0 and 12 lie just outside on either side and must give the
    // text for unregistered instead of reading past the list.
    for (const Case& c : {Case{0, "미등록"}, Case{12, "미등록"}, Case{1, "서울"}, Case{11, "인천"}}) {
        Profile profile;
        profile.location = c.location;
        CPopupHomePage* page = open(profile);
        EXPECT_NE(harness::findLabel(c.shownAs, page), nullptr) << c.location;
        closeHome();
    }
    CPopupHomePage* page = open(Profile{});
    // Money is split at ten thousand: 2500000 gives 250 and a remainder padded to 0000, and the
    // loss of 35000 gives 3 and 5000 with the sign in front only. The other texts are the
    // fixture's default figures.
    for (const char* text : {"이웃", "반가워요", "250만 0000냥", "7등", "40", "12", "2", "3", "-3만 5000냥"})
        EXPECT_NE(harness::findLabel(text, page), nullptr) << text;
    // 1049 asks for the tab badges; 2049 shows them.
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_VISIT_COUNT));
    // The first number belongs to the photo tab and the second to the guestbook, so 0 and 1 must
    // light the second badge alone.
    deliverAtOnce(social, FN_SC_ACK_VISIT_COUNT, harness::Body().i32(0).i32(1));
    EXPECT_FALSE(page->photoTabBadge()->isVisible());
    EXPECT_TRUE(page->boardTabBadge()->isVisible());
}

TEST_F(HomePageTest, FavouriteAnswersSetTheMarkOnlyWhenAdded) {
    CPopupHomePage* page = open(Profile{});
    CProfilePage* profilePage = page->profilePage();
    ASSERT_TRUE(harness::pressButton("hompy_btn_favorite_off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_FAVORITE_ADD));
    // Result 2 means that the player is registered already. It brings a toast but leaves the flag
    // and the mark alone; only result 1 sets them.
    deliverAtOnce(social, FN_SC_ACK_FAVORITE_ADD, harness::Body().i32(2));
    EXPECT_TRUE(toastShown("이미 등록되었습니다."));
    EXPECT_FALSE(profilePage->favorite());
    EXPECT_FALSE(shown(harness::findSprite("profile_favorite.pvr.ccz", page)));
    deliverAtOnce(social, FN_SC_ACK_FAVORITE_ADD, harness::Body().i32(1));
    EXPECT_TRUE(profilePage->favorite());
    EXPECT_TRUE(shown(harness::findSprite("profile_favorite.pvr.ccz", page)));
    // Lets the toasts go before the button is pressed again.
    stepSeconds(3.5);
    // The same button now sends the removal: what a press asks for depends on the favourite flag,
    // which the answer above has set.
    ASSERT_TRUE(harness::pressButton("hompy_btn_favorite_off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_FAVORITE_DEL));
    deliverAtOnce(social, FN_SC_ACK_FAVORITE_DEL, harness::Body().i32(1));
    EXPECT_FALSE(profilePage->favorite());
    EXPECT_TRUE(toastShown("관심친구가 해제되었습니다."));
}

// The report takes three steps, reason, question and Yes, and the test checks after the second
// that nothing has been sent yet.
TEST_F(HomePageTest, AReportGoesOutWithTheChosenReasonAfterTheQuestion) {
    CPopupHomePage* page = open(Profile{});
    ASSERT_TRUE(harness::pressButton("btn_report_off.pvr.ccz"));
    ASSERT_TRUE(page->reportSelect()->isVisible());
    stepSeconds(0.3);
    ASSERT_TRUE(harness::pressItem(harness::findLabel("욕설, 비방 게시글 작성", page->reportSelect())));
    stepSeconds(0.3);
    // The question names the player and repeats the chosen reason, so it also shows that the tap
    // hit the intended entry of the list.
    EXPECT_NE(
        harness::findLabel("이웃님을\n욕설, 비방 게시글 작성의 사유로\n신고하시겠습니까?\n(허위신고시 제재를 받을 수 "
                           "있습니다.)"),
        nullptr);
    // Choosing a reason must not send anything: a No to the question has to leave no report
    // behind.
    EXPECT_TRUE(bodiesOf(social, FN_CS_REQ_REPORT_USER).empty());
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    stepSeconds(0.3);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_REPORT_USER));
    // The reason goes out as its number, here 3, behind the ids of the reporter and the reported
    // player.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_REPORT_USER)[0],
              harness::Bytes(harness::Body().i64(kOwnId).i64(kOtherId).i32(3)));
    // No answer is delivered in this test, so the toast must come from the sending itself.
    EXPECT_TRUE(toastShown("신고가 접수되었습니다!"));
}

// One key closes one layer at a time. After each press the test checks both that the upper popup
// went and that the page under it stayed, since a key handled twice would close both.
TEST_F(HomePageTest, BackClosesTheOpenPopupFirstThenTheHomePage) {
    CPopupHomePage* page = open(own());
    ASSERT_TRUE(harness::pressButton("hompy_btn_profile_off.pvr.ccz"));
    ASSERT_TRUE(page->editor()->isVisible());
    lobby()->onKeyReleased(mp::KeyCode::Back);
    EXPECT_FALSE(page->editor()->isVisible());
    EXPECT_TRUE(page->isVisible());
    // The write button for the own wall is on the guestbook tab, so that tab has to be the active
    // one before the press.
    page->tabs()->SelectCallback(nullptr, CPopupHomePage::TAB_BOARD);
    ASSERT_TRUE(harness::pressButton("hompy_btn_write_self_off.pvr.ccz"));
    ASSERT_TRUE(page->composer()->isVisible());
    lobby()->onKeyReleased(mp::KeyCode::Back);
    // The composer gets 0.6 seconds to go, while the editor above is checked at once.
    stepSeconds(0.6);
    EXPECT_FALSE(page->composer()->isVisible());
    EXPECT_TRUE(page->isVisible());
    lobby()->onKeyReleased(mp::KeyCode::Back);
    EXPECT_FALSE(page->isVisible());
    // The lobby takes touches again only after the page itself has closed; closing a popup inside
    // it is not enough.
    EXPECT_TRUE(lobby()->isScreenTouchable());
}

TEST_F(HomePageTest, TheEditorTakesNicknamesUpToTenByTheRuleAndChangesOnceChecked) {
    // The flag says that the one nickname change is still to be had. It is set before the page
    // opens, and the end of the test sees it used up.
    g_STR_MyInfo.m_bHasChangeNick = 1;
    CPopupHomePage* page = open(own());
    ASSERT_TRUE(harness::pressButton("hompy_btn_profile_off.pvr.ccz"));
    CPopupEdit* editor = page->editor();
    struct Case {
        const char* typed;
        bool kept;
    };
    // A Korean syllable counts as two and a letter as one, with ten as the limit. Five syllables
    // make 10 and are kept, six make 12 and are not; three syllables and four letters make 3 * 2 +
    // 4 = 10 and are kept.
    for (const Case& c : {Case{"가나다라마", true}, Case{"가나다라마바", false}, Case{"abcdefghij", true},
                          Case{"abcdefghijk", false}, Case{"가나다abcd", true}}) {
        editor->nicknameBox()->setText("");
        editor->nicknameBox()->typeText(c.typed);
        // A text that is too long is not cut to fit: the box is as empty as before the typing.
        EXPECT_EQ(editor->nicknameBox()->getText(), c.kept ? c.typed : "") << c.typed;
        EXPECT_EQ(toastShown("입력된 닉네임이 너무 깁니다.\n(한글 5자, 영어, 숫자 10자)"), !c.kept) << c.typed;
        // The toast of one case must be gone before the next, or a kept name would seem to have
        // raised it.
        stepSeconds(3.5);
        // Save waits for the check.
        EXPECT_FALSE(editor->saveButton()->isEnabled()) << c.typed;
    }
    editor->nicknameBox()->setText("");
    editor->nicknameBox()->typeText("새이름");
    ASSERT_TRUE(harness::pressButton("member_btn_overlap_off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_CHECK_NICK));
    deliverAtOnce(social, FN_SC_ACK_CHECK_NICK, harness::Body().i32(1));
    EXPECT_TRUE(toastShown("사용가능한 닉네임입니다."));
    // The good answer to the check is what enables Save; typing alone left it disabled in every
    // case above.
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    ASSERT_TRUE(harness::pressButton("member_btn_save_off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_CHANGE_NICK));
    // One press of Save sends two requests, the new name and the profile, and the test waits for
    // both before it compares.
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_SAVE_PROFILE));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_CHANGE_NICK)[0],
              harness::Bytes(harness::Body().i64(kOwnId).text("새이름", 32)));
    // The name was taken meanwhile: the old one stays.
    deliverAtOnce(social, FN_SC_ACK_CHANGE_NICK, harness::Body().i32(0));
    EXPECT_STREQ(g_STR_MyInfo.m_szNickName, "달빛");
    EXPECT_TRUE(toastShown("이미 사용중인 닉네임입니다."));
    // A refusal does not use up the change. The flag falls to 0 only with result 1 below, together
    // with the new name.
    EXPECT_EQ(g_STR_MyInfo.m_bHasChangeNick, 1);
    deliverAtOnce(social, FN_SC_ACK_CHANGE_NICK, harness::Body().i32(1));
    EXPECT_STREQ(g_STR_MyInfo.m_szNickName, "새이름");
    EXPECT_EQ(g_STR_MyInfo.m_bHasChangeNick, 0);
    EXPECT_NE(harness::findLabel("새이름", page->profilePage()), nullptr);
}

TEST_F(HomePageTest, TheEditorSendsTheLocationAndTheGreetingWithoutANameChange) {
    // Without a change left the editor must still save the rest, and the checks below expect no
    // name request at all.
    g_STR_MyInfo.m_bHasChangeNick = 0;
    CPopupHomePage* page = open(own());
    ASSERT_TRUE(harness::pressButton("hompy_btn_profile_off.pvr.ccz"));
    CPopupEdit* editor = page->editor();
    // GetLocation takes an index from 0, while the wire counts from 1: index 10 shows the eleventh
    // name and goes out as 11.
    editor->GetLocation(10);
    EXPECT_EQ(editor->locationLabel()->getString(), "인천");
    editor->GetLocation(11);  // outside the list: nothing
    editor->greetingBox()->setText("");
    editor->greetingBox()->typeText("새 인사");
    ASSERT_TRUE(harness::pressButton("member_btn_save_off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_SAVE_PROFILE));
    // Exactly one request with the value 11 shows that the index outside the list neither replaced
    // the choice nor sent anything itself.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_LOCATION).size(), 1u);
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_LOCATION)[0], harness::Bytes(harness::Body().i64(kOwnId).i32(11)));
    // The greeting goes out in a field of 128 bytes, though a 2001 carries it in 121. The two
    // sizes must not be exchanged.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_SAVE_PROFILE)[0],
              harness::Bytes(harness::Body().i64(kOwnId).text("새 인사", 128)));
    EXPECT_TRUE(bodiesOf(social, FN_CS_REQ_CHANGE_NICK).empty());
    // The editor closes and the page shows the new greeting without an answer from the server.
    EXPECT_FALSE(editor->isVisible());
    EXPECT_NE(harness::findLabel("새 인사", page->profilePage()), nullptr);
}

TEST_F(HomePageTest, TheEditorShowsTheOwnPhotoAndTheOneJustChosen) {
    const std::string key = GetProfilePhotoName(kOwnId, 1);
    // The texture cache is shared by the whole process, so a photo left under this key would be
    // shown in place of the default picture that the test starts from.
    mp::TextureCache::instance().removeTextureForKey(key);
    CPopupHomePage* page = open(own());
    ASSERT_TRUE(harness::pressButton("hompy_btn_profile_off.pvr.ccz"));
    CPopupEdit* editor = page->editor();
    ASSERT_NE(editor->photo(), nullptr);
    mp::Texture* shownFirst = editor->photo()->getTexture();
    // A picture from the album: shown at once, cached as the own photo, and uploaded.
    mp::Image image;
    image.width = 12;
    image.height = 8;
    // Four bytes for each of the 12 * 8 pixels; the encoder needs the full 384.
    image.rgba.assign(12 * 8 * 4, 90);
    const std::vector<uint8_t> png = mp::encodePng(image);
    // Calls the album's callback directly with the bytes of an image file, which is what it
    // decodes.
    editor->CallBackPhotoData(reinterpret_cast<const char*>(png.data()), static_cast<int>(png.size()));
    mp::Texture* cached = mp::TextureCache::instance().getTextureForKey(key);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(editor->photo()->getTexture(), cached);
    EXPECT_NE(editor->photo()->getTexture(), shownFirst) << "the default picture before";
    // Not an image: the photo stays.
    editor->CallBackPhotoData("not a picture", 13);
    // The text cannot be decoded, so neither the shown texture nor the one in the cache may be
    // replaced or cleared.
    EXPECT_EQ(editor->photo()->getTexture(), cached);
    // Taken out again, so that a later test does not find this picture as the own photo.
    mp::TextureCache::instance().removeTextureForKey(key);
}

// With the editor's sheets loaded (every part at its real size) the title sits at the top of
// the board and every button and the photo lie on the board.
TEST_F(HomePageTest, TheEditorsTitleAndButtonsLieOnItsBoard) {
    // Loaded before the page opens, since the boxes compared below depend on the sizes of the
    // frames.
    const harness::LoadedSheets sheets{"Popup2.plist", "Popup3.plist", "HomePage_Profile_Edit.plist"};
    CPopupHomePage* page = open(own());
    ASSERT_TRUE(harness::pressButton("hompy_btn_profile_off.pvr.ccz"));
    CPopupEdit* editor = page->editor();
    const std::vector<mp::Node*> boards = harness::findBySpriteFrame("member_bg.pvr.ccz", editor);
    const std::vector<mp::Node*> titles = harness::findBySpriteFrame("member_profile2_ttl.pvr.ccz", editor);
    ASSERT_EQ(boards.size(), 1u);
    ASSERT_EQ(titles.size(), 1u);
    // World boxes put nodes with different parents into one coordinate system; their own positions
    // could not be compared.
    const mp::Rect board = harness::worldBox(boards[0]);
    const mp::Rect title = harness::worldBox(titles[0]);
    // y grows upwards, so the gap under the board's top is board.maxY() - title.maxY(). Both gaps
    // must lie between 0 and 20: below 0 the title sticks out, above 20 it has slid into the
    // board.
    EXPECT_GE(title.minX() - board.minX(), 0);
    EXPECT_LE(title.minX() - board.minX(), 20);
    EXPECT_GE(board.maxY() - title.maxY(), 0);
    EXPECT_LE(board.maxY() - title.maxY(), 20)
        << "the title sits " << board.maxY() - title.maxY() << " points under the board's top";
    std::vector<std::pair<std::string, const mp::Node*>> parts = {{"the photo", editor->photo()}};
    for (const char* button :
         {"member_btn_overlap_off.pvr.ccz", "member_btn_modify_off.pvr.ccz", "member_btn_save_off.pvr.ccz"}) {
        const std::vector<mp::MenuItemSprite*> found = harness::findButtons(button, editor);
        ASSERT_EQ(found.size(), 1u) << button;
        parts.emplace_back(button, found[0]);
    }
    for (const auto& [name, node] : parts) {
        const mp::Rect box = harness::worldBox(node);
        // A part may touch the board's edge but not cross it, and its box must not meet the
        // title's.
        EXPECT_TRUE(box.minX() >= board.minX() && box.maxX() <= board.maxX() && box.minY() >= board.minY() &&
                    box.maxY() <= board.maxY() && !box.intersects(title))
            << name << " is off the board or on the title";
    }
}

TEST_F(HomePageTest, ThePhotoViewerTakesTheTapsMeantForThePageUnderIt) {
    CPopupHomePage* page = open(own());
    page->tabs()->SelectCallback(nullptr, CPopupHomePage::TAB_PHOTO);
    // Built in memory, so the viewer needs no download, and held here by a reference while only
    // the bare pointer is handed on.
    const mp::RefPtr<mp::Texture> photo =
        mp::Texture::create("viewer-test", 4, 4, std::vector<uint8_t>(4 * 4 * 4, 200));
    page->showPhoto(photo.get(), 1, false, 0);
    ASSERT_NE(page->photoViewer(), nullptr);
    // The guestbook tab and the page's close button, both under the viewer.
    harness::tap(harness::worldCentre(page->tabs()->getButton(CPopupHomePage::TAB_BOARD)));
    // The taps go to screen positions, so the order of the layers decides who gets them. Pressing
    // the buttons by name would not show whether the viewer shields them.
    harness::tap(harness::worldCentre(harness::findButtons("hompy_btn_close_off.pvr.ccz", page)[0]));
    step();
    EXPECT_EQ(page->tabs()->getActiveLayer(), static_cast<CTabLayer*>(page->photoPage()));
    EXPECT_TRUE(page->isVisible());
    ASSERT_NE(page->photoViewer(), nullptr);
    ASSERT_TRUE(harness::pressButton("photoview_close_off.pvr.ccz", page->photoViewer()));
    // Closing must clear the page's pointer and not only hide the viewer.
    EXPECT_EQ(page->photoViewer(), nullptr);
}

TEST_F(HomePageTest, AnInvitationChoosesItsChannelInsideTheHomePage) {
    lobbyReady();
    g_STR_MyInfo.m_bAllowInvite = 1;
    // State 1 is the one in which the invitation button can be pressed.
    CPopupHomePage* page = open(Profile{}, 1);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(harness::pressButton("btn_match01_off.pvr.ccz", page));
    CPopupLayer* channels = page->invitationPopup();
    ASSERT_NE(channels, nullptr);
    ASSERT_TRUE(channels->isVisible());
    EXPECT_EQ(channels->getParent(), static_cast<mp::Node*>(page)) << "over the page, inside it";
    EXPECT_TRUE(page->isVisible());
    // The page stays visible but its content takes no touches while the channel choice lies over
    // it. Back has to give them back, and the lobby stays locked until the page has closed too.
    EXPECT_FALSE(page->contentTouch());
    EXPECT_FALSE(lobby()->isScreenTouchable());
    // Back closes the channel choice first, then the page.
    lobby()->onKeyReleased(mp::KeyCode::Back);
    EXPECT_FALSE(channels->isVisible());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->contentTouch());
    lobby()->onKeyReleased(mp::KeyCode::Back);
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(lobby()->isScreenTouchable());

    // A channel chosen asks the question of the invitation; its "no" leaves the page as it was.
    page = open(Profile{}, 1);
    ASSERT_TRUE(harness::pressButton("btn_match01_off.pvr.ccz", page));
    // channels still points to the popup of the first opening, so this part relies on the page
    // keeping it when it is filled again.
    ASSERT_TRUE(channels->isVisible());
    stepSeconds(0.6);
    auto* choice = dynamic_cast<CPopupChannelSelect*>(channels);
    ASSERT_NE(choice, nullptr);
    // Looks for the first channel that is not locked instead of naming one, since not every
    // channel need admit both players. The bound is tested before isLocked, so the index stays in
    // range even when all are locked.
    int open = 0;
    while (open < CHANNEL_COUNT && choice->isLocked(open)) ++open;
    ASSERT_LT(open, CHANNEL_COUNT) << "a channel admits both players";
    // The number in the button's name has two digits: channel 2 is btn_betting02_off.pvr.ccz.
    ASSERT_TRUE(harness::pressButton(mp::formatText("btn_betting%02d_off.pvr.ccz", open), channels));
    EXPECT_FALSE(channels->isVisible());
    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz"));
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->contentTouch());
    EXPECT_FALSE(lobby()->isScreenTouchable()) << "the lobby stays quiet under the open page";
}

TEST_F(HomePageTest, TheAttendanceBoardComesFirstAndALateOneClosesTheHomePage) {
    social.ignore(FN_CS_REQ_CHECK_ATTEND);
    g_MainScene.m_bFirstEnterLobby = true;  // no notices: the attendance check goes at once
    // The mode is changed here instead of through lobbyReady, because the moments before the
    // attendance answer are what the next checks are about.
    g_MainScene.ChangeGameMode(GAME_MODE_LOBBY);
    step(2);
    CMainMenu* menu = lobby();
    ASSERT_NE(menu, nullptr);
    // Until the answer says whether the board shows, no home page can be opened over the lobby.
    EXPECT_FALSE(menu->isScreenTouchable());
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_CHECK_ATTEND));
    // No answer at all: the lobby takes touches again once the wait runs out.
    stepSeconds(CMainMenu::ATTENDANCE_WAIT_SECONDS + 0.5);
    EXPECT_TRUE(menu->isScreenTouchable());

    // The board then arrives late, while a home page is open: the page closes under it.
    CPopupHomePage* page = open(Profile{});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    harness::Body board;
    board.i32(2).i32(kAttendanceSlots);
    // Five numbers for each slot, so the length of the body follows kAttendanceSlots.
    for (int slot = 0; slot < kAttendanceSlots; ++slot) board.i32(0).i32(kPrizeHearts).i32(0).i32(3).i32(0);
    deliverAtOnce(social, FN_SC_ACK_CHECK_ATTEND, board);
    EXPECT_FALSE(page->isVisible());
    ASSERT_TRUE(menu->attendanceBoard()->isVisible());
    // The page has gone, yet the lobby must stay locked: the board has taken over the touches and
    // gives them back only when it is confirmed.
    EXPECT_FALSE(menu->isScreenTouchable());
    ASSERT_TRUE(harness::pressButton("popup_btn_confirm_off.pvr.ccz", menu->attendanceBoard()));
    EXPECT_FALSE(menu->attendanceBoard()->isVisible());
    EXPECT_TRUE(menu->isScreenTouchable());
}

}  // namespace hometest
