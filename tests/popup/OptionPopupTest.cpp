// The options popup: the tab view, the settings rows and what they change and save, log-out,
// and the game-guide pages.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/AppState.h"
#include "app/PlatformBridge.h"
#include "app/option/HelpPage.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/StringFormat.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ScrollView.h"
#include "engine/resources/FileUtils.h"
#include "net/MessageCatalogue.h"
#include "tests/popup/OptionFixture.h"

namespace popuptest {
namespace {

#pragma pack(push, 4)
// Exercises the options popup from the tab view up to its settings, help and game-guide pages. The
// tests first set globals, stored settings and expected server messages, then open the popup,
// press buttons and compare records, button states, files and what the test server received. That
// order matters: the settings page takes its values when it is created, and an expectation has to
// be in place before the press that sends. The structs are packed to four bytes because the
// 84-byte save body is no multiple of 8, so eight-byte alignment would pad it to 88.
struct SavedOptions {
    int64_t userId;
    _STR_Option option;
};
struct AllowInvite {
    int64_t userId;
    int32_t allow;
};
#pragma pack(pop)

// ---- tab view -------------------------------------------------------------------------------

class RecordingPage : public CTabLayer {
public:
    // The log is shared by the pages and not owned, so the vector must outlive them; sharing it is
    // what makes the order of calls across pages visible.
    RecordingPage(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void SelectCallback() override { log_->push_back("select " + name_); }
    void UnselectCallback() override { log_->push_back("unselect " + name_); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST_F(OptionTest, TabViewShowsOnlyTheChosenPageAndDisablesItsButton) {
    std::vector<std::string> calls;
    auto a = mp::makeRef<RecordingPage>("a", &calls), b = mp::makeRef<RecordingPage>("b", &calls);
    // A null page ends the list and is not counted; the cast gives it the same type as the pages
    // before it.
    mp::RefPtr<CTabView> tabs = CTabView::create(a.get(), b.get(), static_cast<CTabLayer*>(nullptr));
    EXPECT_EQ(tabs->getTabCount(), 2);
    // Creation already selects the first page, and the other page is told that it is unselected
    // before that.
    EXPECT_EQ(calls, (std::vector<std::string>{"unselect b", "select a"}));
    EXPECT_EQ(tabs->getActiveLayer(), a.get());
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(tabs->getButton(0)->isEnabled()) << "the chosen tab cannot be pressed again";
    EXPECT_TRUE(tabs->getButton(1)->isEnabled());
    EXPECT_EQ(tabs->getButton(2), nullptr);
    EXPECT_EQ(tabs->getLayer(-1), nullptr);

    calls.clear();
    tabs->SelectCallback(nullptr, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"unselect a", "select b"}));
    EXPECT_EQ(tabs->getActiveLayer(), b.get());
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(a->isTouchEnabled());
    EXPECT_TRUE(b->isTouchEnabled());
    EXPECT_TRUE(tabs->getButton(0)->isEnabled());
    EXPECT_FALSE(tabs->getButton(1)->isEnabled());

    // The highlighted picture goes into the disabled state, because the chosen tab's button is the
    // disabled one.
    tabs->setButtonImages(0, "tab_off.png", "tab_on.png");
    EXPECT_EQ(mp::imageNameOf(tabs->getButton(0)->getNormalImage()), "tab_off.png");
    EXPECT_EQ(mp::imageNameOf(tabs->getButton(0)->getDisabledImage()), "tab_on.png");

    tabs->setTouchEnabled(false);
    EXPECT_FALSE(b->isTouchEnabled());
    EXPECT_FALSE(a->isTouchEnabled()) << "the hidden page stays off";
}

// ---- the popup and its settings rows -------------------------------------------------------

TEST_F(OptionTest, PopupOpensOnTheSettingsTabWithItsBoardTitleAndTabs) {
    CPopupOption* popup = OpenOptions();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->getTabView()->getActiveLayer(), popup->getSettingPage());
    EXPECT_EQ(popup->getTabView()->getPosition(), mp::Vec2(-288, -496));
    EXPECT_NE(harness::findSprite("store_popup_bg.pvr.ccz", popup), nullptr);
    EXPECT_NE(harness::findSprite("Option_Title.pvr.ccz", popup), nullptr);
    // The tabs stand 163 apart: 45, 45 + 163 = 208, 208 + 163 = 371. Buttons count from 0 but
    // picture files from 1, so button 0 uses setup_tab01.
    const float tabX[] = {45, 208, 371};
    for (int i = 0; i < 3; ++i) {
        mp::MenuItemImage* tab = popup->getTabView()->getButton(i);
        EXPECT_EQ(mp::imageNameOf(tab->getNormalImage()), mp::formatText("setup_tab%02d_off.pvr.ccz", i + 1));
        EXPECT_EQ(mp::imageNameOf(tab->getDisabledImage()), mp::formatText("setup_tab%02d_on.pvr.ccz", i + 1));
        EXPECT_EQ(tab->getPosition(), mp::Vec2(tabX[i], 814));
    }
    popup->closePopup();
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(OptionTest, SettingsShowFiveRows84ApartOrWithInvitationsSixRows70Apart) {
    struct Case {
        int inviteEnable;
        int rows;
        float step;
    };
    for (const Case c : {Case{0, 5, 84}, Case{1, 6, 70}}) {
        SCOPED_TRACE(c.inviteEnable);
        // Must be set before create(), which decides on the number of rows.
        g_bInviteEnable = c.inviteEnable;
        mp::RefPtr<CSettingPage> page = CSettingPage::create();
        ASSERT_EQ(page->getRowCount(), c.rows);
        EXPECT_EQ(page->getOnButton(c.rows + 1), nullptr);
        for (int row = 1; row <= c.rows; ++row) {
            // The wider step of 84 puts row 5 at 682 - 84 x 4 = 346; with six rows the step of 70
            // puts row 6 at 682 - 70 x 5 = 332, so the two columns end at about the same height.
            const float y = 682 - c.step * static_cast<float>(row - 1);
            EXPECT_EQ(page->getRowLabel(row)->getImageName(), mp::formatText("setup_txt%02d.pvr.ccz", row));
            EXPECT_EQ(page->getRowLabel(row)->getPosition(), mp::Vec2(95, y));
            EXPECT_EQ(page->getOnButton(row)->getPosition(), mp::Vec2(248, y));
            EXPECT_EQ(page->getOffButton(row)->getPosition(), mp::Vec2(376, y));
            EXPECT_EQ(page->getOnButton(row)->getAnchorPoint(), mp::Vec2(0, 0.5f));
            EXPECT_EQ(mp::imageNameOf(page->getOnButton(row)->getDisabledImage()), "setup_btn_on_on.pvr.ccz");
            EXPECT_EQ(mp::imageNameOf(page->getOffButton(row)->getDisabledImage()), "setup_btn_off_on.pvr.ccz");
        }
        EXPECT_EQ(harness::findSprite(mp::formatText("setup_txt%02d.pvr.ccz", 6), page.get()) != nullptr, c.rows == 6);
    }
}

TEST_F(OptionTest, TheButtonOfTheCurrentValueIsDisabled) {
    g_bInviteEnable = 1;
    g_STR_Option.m_nSound = 1;
    g_STR_Option.m_nVoice = 0;
    g_STR_Option.m_nVibration = 7;  // any non-zero value is on
    g_STR_Option.m_nSwitch5 = 0;
    g_STR_MyInfo.m_bAllowInvite = 1;
    // automatic log-in: not set, the settings page reads it as off
    mp::RefPtr<CSettingPage> page = CSettingPage::create();
    // In row order, at index row - 1. The invitation row comes last, and it exists here only
    // because g_bInviteEnable was set to 1 above.
    const bool on[] = {true, false, true, false, false, true};
    for (int row = 1; row <= 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(page->getOnButton(row)->isEnabled(), !on[row - 1]);
        EXPECT_EQ(page->getOffButton(row)->isEnabled(), on[row - 1]);
    }
}

TEST_F(OptionTest, SoundRowStartsTheLobbyMusicLoopingAndStopsIt) {
    auto backend = std::make_unique<mp::RecordingAudioBackend>();
    // Taken before the backend is moved into Audio, which owns it from then on; the pointer is
    // good until the backend is replaced at the end of the test.
    mp::RecordingAudioBackend* audio = backend.get();
    mp::Audio::instance().setBackend(std::move(backend));
    // Sound has to be off first, as the On button of a row that is already on is disabled and
    // would take no press.
    g_STR_Option.m_nSound = 0;
    CPopupOption* popup = OpenOptions();
    CSettingPage* page = popup->getSettingPage();
    ASSERT_TRUE(harness::pressItem(page->getOnButton(CSettingPage::ROW_SOUND)));
    EXPECT_EQ(g_STR_Option.m_nSound, 1);
    const auto plays = audio->callsOf("playMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].name, "Effect/Effect_Bg_Main.ogg");
    EXPECT_TRUE(plays[0].loop);
    ASSERT_TRUE(harness::pressItem(page->getOffButton(CSettingPage::ROW_SOUND)));
    EXPECT_EQ(g_STR_Option.m_nSound, 0);
    EXPECT_EQ(audio->currentMusic(), "");
    mp::Audio::instance().setBackend(std::make_unique<mp::RecordingAudioBackend>());
}

TEST_F(OptionTest, SwitchingVoiceOffChangesTheRecordFlipsTheButtonsAndSavesTheOptions) {
    ResetOptionsToDefaults();
    social.expectConnection().expect(FN_CS_REQ_SAVE_OPTION, harness::RecordMatches<SavedOptions>(
                                                                [](const SavedOptions& saved) {
                                                                    // The whole option record is sent, not just the
                                                                    // changed value: voice is 0 as pressed and sound is
                                                                    // still 1.
                                                                    return saved.userId == 4242 &&
                                                                           saved.option.m_nVoice == 0 &&
                                                                           saved.option.m_nSound == 1;
                                                                },
                                                                "saved options"));
    CPopupOption* popup = OpenOptions();
    CSettingPage* page = popup->getSettingPage();
    ASSERT_FALSE(page->getOnButton(CSettingPage::ROW_VOICE)->isEnabled());
    ASSERT_TRUE(harness::pressItem(page->getOffButton(CSettingPage::ROW_VOICE)));
    EXPECT_EQ(g_STR_Option.m_nVoice, 0);
    EXPECT_FALSE(page->getOffButton(CSettingPage::ROW_VOICE)->isEnabled());
    EXPECT_TRUE(page->getOnButton(CSettingPage::ROW_VOICE)->isEnabled());
    // The disabled button takes no press: nothing changes, nothing more is saved.
    ASSERT_TRUE(harness::pressItem(page->getOffButton(CSettingPage::ROW_VOICE)));
    // pressItem returned true for the disabled button too, so its result does not prove that
    // anything was switched; the record and the message count do.
    EXPECT_EQ(g_STR_Option.m_nVoice, 0);
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [&] { step(); }));
    // Ten more frames give an unwanted second save the time to arrive before the messages are
    // counted.
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(social.received().size(), 1u) << "one press, one save";
}

TEST_F(OptionTest, InvitationRowTellsTheServerAndSavesTheOptions) {
    // SetUp turns invitations off; without this line the page would have five rows and no
    // invitation buttons to press.
    g_bInviteEnable = 1;
    g_STR_MyInfo.m_bAllowInvite = 1;
    // The invitation message comes first, with the user id in eight bytes and a four-byte 0 for
    // off, followed by the saved options.
    social.expectConnection()
        .expect(FN_CS_REQ_ALLOW_INVITE, harness::BodyIs(harness::Body().i64(4242).i32(0).bytes()))
        .expect(FN_CS_REQ_SAVE_OPTION, harness::BodySizeIs(84));
    CPopupOption* popup = OpenOptions();
    ASSERT_TRUE(harness::pressItem(popup->getSettingPage()->getOffButton(CSettingPage::ROW_INVITE)));
    EXPECT_EQ(g_STR_MyInfo.m_bAllowInvite, 0);
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [&] { step(); }));
}

TEST_F(OptionTest, SwitchingAutomaticLogInOffForgetsTheRememberedPassword) {
    // Both are stored before the popup opens, so that the page starts with the row on and there is
    // a password to forget.
    SetAutoLogin(true);
    ASSERT_TRUE(StoreSavedPassword("moon-pw-1234"));
    social.expectConnection().expect(FN_CS_REQ_SAVE_OPTION, harness::BodySizeIs(84));
    CPopupOption* popup = OpenOptions();
    CSettingPage* page = popup->getSettingPage();
    ASSERT_FALSE(page->getOnButton(CSettingPage::ROW_AUTO_LOGIN)->isEnabled()) << "shown as on";
    ASSERT_TRUE(harness::pressItem(page->getOffButton(CSettingPage::ROW_AUTO_LOGIN)));
    // The argument is the opposite of the expected result, here and with false at the end of the
    // test, so an answer that only echoed it would fail.
    EXPECT_FALSE(IsAutoLogin(true));
    EXPECT_EQ(LoadSavedPassword(), "") << "the next log-in needs the password again";
    // Read back from the files, as the next start of the app would.
    mp::Settings::instance().reopen((folder / "settings.dat").string());
    EXPECT_FALSE(IsAutoLogin(true));
    // A second store on the same folder reads what was really written, apart from the instance
    // that made the change. The entry must be gone, not just empty.
    mp::FileSecureStore reopened(folder.string());
    EXPECT_FALSE(reopened.get(SETTING_PASSWORD).has_value());
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [&] { step(); }));

    ASSERT_TRUE(harness::pressItem(page->getOnButton(CSettingPage::ROW_AUTO_LOGIN)));
    EXPECT_TRUE(IsAutoLogin(false));
}

TEST_F(OptionTest, LogOutForgetsThePasswordReconnectsAndGoesToTheLogInScreen) {
    SetAutoLogin(true);
    ASSERT_TRUE(StoreSavedPassword("moon-pw-1234"));
    // The close has to come before the new connection, and both are queued before the button is
    // pressed.
    game.expectClientClose().expectConnection();
    // Builds a recording screen with mode 0, which the last check looks for; the counter shows in
    // which frame it was built.
    SetScreenBuilder(GAME_MODE_LOGIN, [this](ENUM_CLIENT_GAME_MODE built) {
        ++builds[built];
        return mp::RefPtr<CParentLayer>(mp::makeRef<apptest::RecordingScreen>("login", 0, &log));
    });
    CPopupOption* popup = OpenOptions();
    ASSERT_TRUE(harness::pressButton("setup_btn_logout_off.pvr.ccz", popup));
    EXPECT_FALSE(IsAutoLogin(true));
    EXPECT_EQ(LoadSavedPassword(), "");
    EXPECT_TRUE(popup->getSettingPage()->getOnButton(CSettingPage::ROW_AUTO_LOGIN)->isEnabled());
    EXPECT_FALSE(popup->getSettingPage()->getOffButton(CSettingPage::ROW_AUTO_LOGIN)->isEnabled());
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5))) << "the game connection was closed and opened again";
    EXPECT_EQ(builds[GAME_MODE_LOGIN], 0) << "the swap waits for the next frame";
    // This frame swaps the screens. The popup hangs from the lobby screen, so its pointer is not
    // used after this.
    step();
    EXPECT_EQ(builds[GAME_MODE_LOGIN], 1);
    ASSERT_NE(g_MainScene.GetCurLayer(), nullptr);
    EXPECT_EQ(g_MainScene.GetCurLayer()->GetCurrentGameMode(), 0) << "the log-in screen replaced the lobby";
}

// ---- help ----------------------------------------------------------------------------------

class MailBridge : public CNoPlatformBridge {
public:
    void sendEMail() override { ++mails; }
    int mails = 0;
};

TEST_F(OptionTest, HelpMailButtonOpensTheMailAppWithoutCountingAsLeaving) {
    MailBridge bridge;
    CPlatformBridge* previous = SetPlatformBridge(&bridge);
    CPopupOption* popup = OpenOptions();
    ASSERT_TRUE(harness::pressItem(popup->getTabView()->getButton(CPopupOption::TAB_HELP)));
    EXPECT_EQ(popup->getTabView()->getActiveLayer(), popup->getHelpPage());
    ASSERT_TRUE(harness::pressButton("setup_btn_email_off.pvr.ccz", popup));
    EXPECT_EQ(bridge.mails, 1);
    EXPECT_TRUE(g_bSleepThrough);
    SetPlatformBridge(previous);
}

// ---- game guide ----------------------------------------------------------------------------

TEST_F(OptionTest, GuidePagesAreTheNineTipFilesAndTheArrowsWrapAround) {
    CPopupOption* popup = OpenOptions();
    ASSERT_TRUE(harness::pressItem(popup->getTabView()->getButton(CPopupOption::TAB_TIP)));
    CTipPage* tip = popup->getTipPage();
    ASSERT_EQ(popup->getTabView()->getActiveLayer(), tip);
    for (int page = 1; page <= CTipPage::PAGE_COUNT; ++page) {
        const std::string file = mp::FileUtils::instance().getStringFromFile(mp::formatText("Tip/Tip%02d.txt", page));
        ASSERT_FALSE(file.empty()) << "asset Tip" << page;
        // With no zero byte in the file, find returns npos and substr takes the whole text.
        EXPECT_EQ(tip->getText(page), file.substr(0, file.find('\0')));
    }

    struct Press {
        const char* arrow;
        int page;  // shown afterwards
    };
    // Starting on page 1: back over the start to 9, back to 8, forward to 9, over the end to 1 and
    // on to 2, so the wrap is crossed once in each direction.
    const std::vector<Press> presses = {
        {"btn_arrow01_off.pvr.ccz", 9}, {"btn_arrow01_off.pvr.ccz", 8}, {"btn_arrow02_off.pvr.ccz", 9},
        {"btn_arrow02_off.pvr.ccz", 1}, {"btn_arrow02_off.pvr.ccz", 2},
    };
    EXPECT_EQ(tip->getPage(), 1);
    for (const Press& press : presses) {
        ASSERT_TRUE(harness::pressButton(press.arrow, tip));
        SCOPED_TRACE(press.page);
        EXPECT_EQ(tip->getPage(), press.page);
        EXPECT_EQ(tip->getCounter()->getString(), std::to_string(press.page) + " / 9");
        EXPECT_EQ(tip->getTextLabel()->getString(), tip->getText(press.page));
        for (int title = 1; title <= 9; ++title) EXPECT_EQ(tip->getTitle(title)->isVisible(), title == press.page);
        // Title pictures count from 00 while pages and tip files count from 1, so page 9 shows
        // help_ttl08.
        EXPECT_EQ(tip->getTitle(press.page)->getImageName(), mp::formatText("help_ttl%02d.pvr.ccz", press.page - 1));
    }
}

TEST_F(OptionTest, GuideTextStartsAtTheTopAndLeavingTheTabOnPageFiveComesBackOnPageOne) {
    CPopupOption* popup = OpenOptions();
    CTabView* tabs = popup->getTabView();
    CTipPage* tip = popup->getTipPage();
    ASSERT_TRUE(harness::pressItem(tabs->getButton(CPopupOption::TAB_TIP)));
    mp::ScrollView* scroll = tip->getScrollView();
    EXPECT_EQ(scroll->getViewSize(), mp::Size(420, 437));
    EXPECT_EQ(scroll->getPosition(), mp::Vec2(79, 248));
    EXPECT_TRUE(scroll->canReceiveTouches());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(harness::pressButton("btn_arrow02_off.pvr.ccz", tip));
    ASSERT_EQ(tip->getPage(), 5);
    // Drag the text a little, then leave for the settings tab.
    scroll->setContentOffset(scroll->maxContainerOffset());
    ASSERT_TRUE(harness::pressItem(tabs->getButton(CPopupOption::TAB_SETTING)));
    EXPECT_FALSE(scroll->canReceiveTouches()) << "the guide's scrolling is off while away";

    ASSERT_TRUE(harness::pressItem(tabs->getButton(CPopupOption::TAB_TIP)));
    EXPECT_EQ(tip->getPage(), 1);
    EXPECT_EQ(tip->getCounter()->getString(), "1 / 9");
    // The offset moves the container's lower edge, so the top is the view height minus the
    // container height: a container 1000 high gives 437 - 1000 = -563.
    const float top = 437 - scroll->getContainerSize().height;
    EXPECT_EQ(scroll->getContentOffset(), mp::Vec2(0, top)) << "scrolled to the top";
    EXPECT_GE(scroll->getContainerSize().height, tip->getTextLabel()->getContentSize().height);
    EXPECT_TRUE(scroll->canReceiveTouches());
}

TEST_F(OptionTest, ClosedAndReopenedPopupKeepsItsPagesAsTheyWere) {
    CPopupOption* popup = OpenOptions();
    ASSERT_TRUE(harness::pressItem(popup->getTabView()->getButton(CPopupOption::TAB_TIP)));
    ASSERT_TRUE(harness::pressButton("btn_arrow02_off.pvr.ccz", popup->getTipPage()));
    ASSERT_EQ(popup->getTipPage()->getPage(), 2);
    popup->closePopup();
    // Closing only hides the popup; it stays on the screen, which is why the pointer is good for
    // the reopening below.
    EXPECT_FALSE(harness::pressButton("btn_arrow02_off.pvr.ccz", popup)) << "a closed popup takes no taps";
    popup->openPopup();
    EXPECT_EQ(popup->getTabView()->getActiveLayer(), popup->getTipPage());
    EXPECT_EQ(popup->getTipPage()->getPage(), 2);
    // Reopening turns touch on again for the active page alone.
    EXPECT_FALSE(popup->getSettingPage()->isTouchEnabled()) << "the hidden page stays silent";
    ASSERT_TRUE(harness::pressButton("btn_arrow02_off.pvr.ccz", popup->getTipPage()));
    EXPECT_EQ(popup->getTipPage()->getPage(), 3);
}

TEST_F(OptionTest, AMissingTipFileIsAnEmptyPageAndATextEndsAtItsFirstZeroByte) {
    const std::filesystem::path assets = folder / "assets";
    std::filesystem::create_directories(assets / "Tip");
    {
        // A temporary stream, written out and closed at the end of this statement; the enclosing
        // block does the same for out before the page reads the files.
        std::ofstream(assets / "Tip" / "Tip01.txt") << "첫 페이지";
        std::ofstream out(assets / "Tip" / "Tip02.txt", std::ios::binary);
        // write() takes an explicit length, because << would stop at the zero byte in the middle.
        // In UTF-8 each half has 9 bytes, so 9 + 1 + 9 = 19 are written.
        out.write("앞부분\0뒷부분", static_cast<std::streamsize>(std::strlen("앞부분") + 1 + std::strlen("뒷부분")));
    }
    mp::FileUtils& files = mp::FileUtils::instance();
    const std::vector<std::string> searchPaths = files.searchPaths();
    files.setSearchPaths({assets.string()});
    mp::RefPtr<CTipPage> tip = CTipPage::create();
    // The texts are read in create(), so the shared search paths can go back at once, before the
    // checks run.
    files.setSearchPaths(searchPaths);

    EXPECT_EQ(tip->getText(1), "첫 페이지");
    EXPECT_EQ(tip->getText(2), "앞부분");
    for (int page = 3; page <= CTipPage::PAGE_COUNT; ++page) EXPECT_EQ(tip->getText(page), "") << page;
    tip->ShowPage(5);
    EXPECT_EQ(tip->getTextLabel()->getString(), "");
    EXPECT_EQ(tip->getCounter()->getString(), "5 / 9");
    // 437 is the height of the view, so the offset for the top comes out as 437 - 437 = 0.
    EXPECT_EQ(tip->getScrollView()->getContainerSize().height, 437) << "an empty page still fills the view";
}

}  // namespace
}  // namespace popuptest
