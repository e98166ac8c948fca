// The log-in popup: the address composed from the id and the chosen or typed domain, the two
// switches and what they store, automatic log-in with the remembered password, the password kept
// only in the credential store, the move of a password an older build left in the settings, the
// update report after a successful log-in, and the forgotten-account lookup against a web server
// on loopback (sound, refused and failed answers).
#include "account/PopupLogin.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "account/LoginDomains.h"
#include "account/PopupSelect.h"
#include "app/PlatformBridge.h"
#include "app/option/LocalSettings.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "net/http/BuildConfig.h"
#include "net/http/WebServices.h"
#include "server/DevServer.h"
#include "server/PasswordHash.h"
#include "tests/account/AccountFixture.h"
#include "tests/harness/engine/EngineSelectors.h"
#include "tests/harness/engine/RealTimeSteps.h"
#include "tests/harness/http/HttpTestServer.h"

namespace {

using accounttest::AccountTest;

// The path both registers the canned answer on the loopback server and selects its request
// counter, so a lookup sent to another path is neither answered nor counted by these tests.
constexpr const char* kLookupPath = "/user/CheckPwd.asp";
constexpr const char* kLoginButton = "member_btn_login_off.pvr.ccz";
constexpr const char* kForgottenButton = "member_btn_pw_off.pvr.ccz";
constexpr const char* kJoinButton = "member_btn_join_off.pvr.ccz";
constexpr const char* kSwitchBox = "member_btn_checkbox.pvr.ccz";
constexpr const char* kNoNumberToast = "번호 정보를 읽을 수 없습니다.";

// Reports whatever the running test puts into `phone`, so one installed bridge serves a whole
// table of numbers. Left alone it holds nullopt, which stands for a device that gives no number.
class PhoneBridge : public CNoPlatformBridge {
public:
    std::optional<std::string> getPhoneNum() override { return phone; }
    std::optional<std::string> phone;
};

// One call of the log-in callback. The defaulted comparison lets a test compare the whole `logins`
// vector, which checks the number and order of calls along with their contents.
struct LogIn {
    std::string email;
    std::string password;
    bool operator==(const LogIn&) const = default;
};

// Every file of the folder that holds these bytes anywhere.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& bytes) {
    // The search is for the literal bytes, so it finds a password written in the clear but not one
    // stored in an encoded form. The result holds bare file names, which lets a caller compare it
    // with "settings.dat" wherever the test folder lies.
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function.
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(bytes) != std::string::npos) out.push_back(entry.path().filename().string());
    }
    return out;
}

// Rebuilds the popup's whole message, line breaks included, for the tests to look up as a label.
// `shown` is the number already split into groups, such as 010-1234-5678, not the digits sent in
// the query.
std::string FoundText(const std::string& shown, const std::string& email, const std::string& pwd) {
    return shown + "로 등록된 계정은\n다음과 같습니다.\n아이디 : " + email + "\n비밀번호 : " + pwd;
}
std::string NoneText(const std::string& shown) { return shown + "로 등록된 계정이 없습니다."; }

class PopupLoginTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        previousBridge = SetPlatformBridge(&bridge);
        previousCms = g_strURLCms;
        g_strURLCms = web.baseUrl();
        host = showScreen(GAME_MODE_LOGIN, 0, "login");
        ASSERT_NE(host, nullptr);
        // Taken after the host screen is shown, so that TearDown counts the screen as part of the
        // scene and removes just what the test added later.
        for (const mp::RefPtr<mp::Node>& child : g_MainScene.getChildren()) rootChildren.push_back(child.get());
    }
    void TearDown() override {
        // The toasts and message popups these tests opened live on the root scene, which outlives
        // the test: take them away so they cover nothing of the next one.
        std::vector<mp::Node*> opened;
        // Collected first and removed in a second loop, because removing a child changes the list
        // being walked here.
        for (const mp::RefPtr<mp::Node>& child : g_MainScene.getChildren())
            if (std::find(rootChildren.begin(), rootChildren.end(), child.get()) == rootChildren.end())
                opened.push_back(child.get());
        for (mp::Node* node : opened) node->removeFromParent();
        // Undoes the domain settings that a test may have loaded, so the next test starts from the
        // defaults again.
        CBuildConfig::instance().reset();
        g_strURLCms = previousCms;
        // `bridge` is a member of this fixture and dies with it, so the global pointer has to go
        // back to the previous bridge before that.
        SetPlatformBridge(previousBridge);
        AccountTest::TearDown();
    }

    // A new popup on the centred log-in screen, built (entered) but not opened.
    CPopupLogin* make() {
        // Several tests call make() once per table row. The old popup goes first, since its
        // buttons carry the same sprite names as the new one's. Settings and stored password must
        // be in place before the call, because a new popup already acts on them.
        if (popup) popup->removeFromParent();
        mp::RefPtr<CPopupLogin> created = CPopupLogin::create(
            [this](const char* email, const char* password) {
                // The texts are copied into strings at once, so `logins` stays valid whatever the
                // popup does with its own buffers after the callback.
                logins.push_back({email, password});
            },
            [this](mp::MenuItem*) { ++joins; });
        // The host's child list keeps the popup alive once `created` goes out of scope; `popup` is
        // a plain pointer beside it. A pointer saved from before a further make() must not be used
        // again.
        host->addChild(created.get(), 10);
        popup = created.get();
        step();
        return popup;
    }
    // Opens the popup and lets its board grow.
    void openAndShow() {
        popup->openPopup();
        stepSeconds(1);
    }
    // Goes through the list as a player would: opener, row, list closed again. Rows are recognised
    // by their tag, which is the domain's index. A failed ASSERT leaves just this helper, and the
    // calling test carries on. The opener must be visible, which it is not after the typed domain
    // was chosen, until the popup is opened again.
    void chooseDomain(int index) {
        ASSERT_TRUE(harness::pressItem(popup->getDomainOpener())) << "the list opener is on screen";
        CPopupSelect* list = popup->getDomainSelect();
        ASSERT_TRUE(list->isVisible());
        for (const mp::RefPtr<mp::Node>& row : list->getItemMenu()->getChildren())
            if (row->getTag() == index) { ASSERT_TRUE(harness::pressItem(row.get())) << "row " << index; }
        EXPECT_FALSE(list->isVisible());
    }
    // Both switches use the same box sprite, so they can be told apart only by the order in which
    // they are found. If there are not exactly two, the result is null instead of a wrong switch.
    mp::MenuItemSprite* switchButton(int which) {  // 0 the e-mail switch, 1 automatic log-in
        std::vector<mp::MenuItemSprite*> boxes = harness::findButtons(kSwitchBox, popup);
        return boxes.size() == 2 ? boxes[static_cast<size_t>(which)] : nullptr;
    }
    // Reads the mark's own visible flag, not whether it can be seen on screen. A missing box or
    // mark also gives false, so a check that expects false does not prove by itself that the
    // switch exists.
    bool markShown(int which) {
        mp::MenuItemSprite* box = switchButton(which);
        mp::Node* mark = box ? harness::findSprite("member_btn_check.pvr.ccz", box) : nullptr;
        return mark && mark->isVisible();
    }
    // What the settings file holds now (a fresh reader of the same file).
    std::unique_ptr<mp::Settings> stored() const { return std::make_unique<mp::Settings>(folder + "/settings.dat"); }
    // Steps at the pace of the wall clock until `done` holds (10 s on both clocks at most), so
    // that the client's web time-outs do not run out before a loaded machine answers.
    bool stepUntil(const std::function<bool()>& done) { return harness::stepInRealTime(done, 10); }

    PhoneBridge bridge;
    CPlatformBridge* previousBridge = nullptr;
    std::string previousCms;
    harness::HttpTestServer web;
    apptest::RecordingScreen* host = nullptr;
    // Not owned: the host holds it. Null until the first make().
    CPopupLogin* popup = nullptr;
    // Plain pointers used for comparison alone; they are not followed, so a child that has gone in
    // the meantime does no harm.
    std::vector<mp::Node*> rootChildren;  // before the test
    std::vector<LogIn> logins;
    int joins = 0;
};

TEST_F(PopupLoginTest, TheFirstRunShowsThePopupWithBothSwitchesOnAndTheFirstDomain) {
    make();
    EXPECT_FALSE(popup->isVisible()) << "created hidden";
    popup->openPopup();
    EXPECT_TRUE(logins.empty()) << "no password is remembered yet";
    EXPECT_TRUE(popup->isVisible());
    // Read before any step, while the growing has not begun; after 0.8 s of steps the scale must
    // have reached exactly 1.
    EXPECT_EQ(popup->getBoard()->getScaleX(), 0) << "the board grows in";
    stepSeconds(0.8);
    EXPECT_FLOAT_EQ(popup->getBoard()->getScaleX(), 1);
    EXPECT_TRUE(harness::isVisibleOnScreen(popup->getBoard()));

    EXPECT_TRUE(popup->isSaveEmail());
    EXPECT_TRUE(popup->isAutoLogin());
    EXPECT_TRUE(markShown(0));
    EXPECT_TRUE(markShown(1));
    EXPECT_EQ(popup->getIdBox()->getText(), "");
    EXPECT_EQ(popup->getPasswordBox()->getText(), "");
    EXPECT_EQ(popup->getPasswordBox()->getInputFlag(), mp::EditBox::InputFlag::Password);
    EXPECT_EQ(popup->getDomainIndex(), 0);
    EXPECT_EQ(popup->getDomainBox()->getText(), "naver") << "the provider part of naver.com";
    EXPECT_FALSE(popup->getDomainBox()->isEnabled());
    EXPECT_TRUE(harness::isVisibleOnScreen(popup->getDomainOpener()));

    CPopupSelect* list = popup->getDomainSelect();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible());
    std::vector<std::string> labels;
    // The list shows the labels of the preset domains in table order and then one more entry for
    // typing a domain. That puts the typed entry right behind the presets, at index 7, the row the
    // later tests choose for it.
    for (const char* label : g_strDomainName) labels.emplace_back(label);
    labels.emplace_back("직접입력");
    EXPECT_EQ(list->getItems(), labels);
    EXPECT_EQ(labels[0], "네이버(naver.com)");
    EXPECT_NE(harness::findLabel("이메일을 선택해 주세요.", list), nullptr);

    ASSERT_TRUE(harness::pressButton(kJoinButton, popup));
    EXPECT_EQ(joins, 1);
}

// What the box shows and what goes into the address differ for a preset: the box has the part
// before the first dot, the address the whole domain. The row with index 6 has a domain with two
// dots, so a cut at the last dot would show up. For index 7 the box starts empty, is enabled and
// supplies the domain itself.
TEST_F(PopupLoginTest, TheAddressIsTheIdAnAtAndTheWholePresetDomainOrTheTypedOne) {
    struct Case {
        int index;
        const char* boxShows;  // before anything is typed into it
        const char* typed;     // into the domain box (typed domain only)
        const char* email;
    };
    const Case cases[] = {{0, "naver", "", "hong@naver.com"},
                          {3, "nate", "", "hong@nate.com"},
                          {6, "yahoo", "", "hong@yahoo.co.kr"},
                          {7, "", "moon.kr", "hong@moon.kr"}};
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        // The same popup is used for all rows. No row calls LoginSucceed, so no password is ever
        // remembered and each opening shows the popup instead of logging in by itself.
        logins.clear();
        openAndShow();  // opened again each time: the typed domain hides the list until then
        popup->getIdBox()->typeText("hong");
        chooseDomain(c.index);
        EXPECT_EQ(popup->getDomainIndex(), c.index);
        EXPECT_EQ(popup->getDomainBox()->getText(), c.boxShows);
        const bool typedDomain = c.index == DOMAIN_TYPED_INDEX;
        EXPECT_EQ(popup->getDomainBox()->isEnabled(), typedDomain);
        EXPECT_EQ(popup->getDomainOpener()->isVisible(), !typedDomain);
        if (typedDomain) popup->getDomainBox()->typeText(c.typed);
        popup->getPasswordBox()->typeText("pw-1");
        EXPECT_EQ(popup->ComposeEmail(), c.email);
        ASSERT_TRUE(harness::pressButton(kLoginButton, popup));
        EXPECT_EQ(logins, (std::vector<LogIn>{{c.email, "pw-1"}}));
    }
}

// Closing the popup with the list still open must also reset the list. If it came back with the
// popup, it would take the touches meant for the log-in button, as the first press here shows.
TEST_F(PopupLoginTest, ADomainListLeftOpenDoesNotComeBackWhenThePopupOpensAgain) {
    make();
    openAndShow();
    ASSERT_TRUE(harness::pressItem(popup->getDomainOpener()));
    ASSERT_TRUE(popup->getDomainSelect()->isVisible());
    ASSERT_TRUE(harness::pressButton(kLoginButton, popup));
    EXPECT_TRUE(logins.empty()) << "the open list takes the touch";
    popup->closePopup();  // the Back key on the log-in screen
    openAndShow();
    EXPECT_FALSE(popup->getDomainSelect()->isVisible());
    popup->getIdBox()->typeText("hong");
    EXPECT_TRUE(harness::pressButton(kLoginButton, popup));
    // The password box was left empty, and the popup passes that on as an empty password instead
    // of holding the log-in back.
    EXPECT_EQ(logins, (std::vector<LogIn>{{"hong@naver.com", ""}}));
}

TEST_F(PopupLoginTest, TheSevenDomainsComeFromTheSettingsOfTheBuild) {
    // Loaded before make(), so that the popup is built from these entries. A domain and its label
    // are separate keys: entry 3 gets a new label here while its domain is left unset.
    CBuildConfig::instance().loadText(
        "mail.domain.2 = moonmail.example\n"
        "mail.label.2 = 달빛메일(moonmail.example)\n"
        // 11 Hangul syllables are 33 bytes: cut whole to the 31 the label table holds.
        "mail.label.3 = 아주아주아주긴이름의메일\n");
    make();
    EXPECT_STREQ(g_strDomain[2], "moonmail.example");
    EXPECT_STREQ(g_strDomainName[2], "달빛메일(moonmail.example)");
    // A Hangul syllable takes three bytes in UTF-8. Ten of them fill 30 of the 31 bytes and an
    // eleventh would end at byte 33, so the label stops after the tenth, with no stray first byte
    // of the next one behind it.
    EXPECT_STREQ(g_strDomainName[3], "아주아주아주긴이름의") << "cut before the character that does not fit";
    EXPECT_STREQ(g_strDomain[0], "naver.com") << "unset entries keep their defaults";
    EXPECT_EQ(popup->getDomainSelect()->getItems()[2], "달빛메일(moonmail.example)");

    openAndShow();
    popup->getIdBox()->typeText("a");
    chooseDomain(2);
    EXPECT_EQ(popup->getDomainBox()->getText(), "moonmail");
    EXPECT_EQ(popup->ComposeEmail(), "a@moonmail.example");
}

TEST_F(PopupLoginTest, SwitchesAreStoredAndAutomaticLogInIsNeverOnWithoutTheEmailSwitch) {
    struct Case {
        bool saveBefore, autoBefore;
        int press;  // 0 the e-mail switch, 1 automatic log-in
        bool saveAfter, autoAfter;
    };
    // Two rules link the switches: turning the e-mail switch off takes automatic log-in with it,
    // and turning automatic log-in on brings the e-mail switch along. The other presses change one
    // switch alone. Automatic log-in on with the e-mail switch off is no starting state here,
    // because a new popup repairs it; the next test covers that.
    const Case cases[] = {{true, true, 0, false, false},  {true, true, 1, true, false}, {false, false, 1, true, true},
                          {true, false, 0, false, false}, {true, false, 1, true, true}, {false, false, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.saveBefore) + std::to_string(c.autoBefore) + " press " + std::to_string(c.press));
        mp::Settings& settings = mp::Settings::instance();
        settings.setBool(SETTING_SAVE_EMAIL, c.saveBefore);
        settings.setBool(SETTING_AUTO_LOGIN, c.autoBefore);
        ASSERT_TRUE(settings.flush());
        // Clears what an earlier row may have stored. With a password remembered, openPopup()
        // would log in at once and there would be no switch on screen to press.
        ForgetSavedPassword();
        make();
        openAndShow();
        ASSERT_EQ(popup->isSaveEmail(), c.saveBefore);
        ASSERT_EQ(popup->isAutoLogin(), c.autoBefore);
        // A password is remembered only while automatic log-in is on.
        if (c.autoBefore) { ASSERT_TRUE(StoreSavedPassword("pw-keep")); }

        ASSERT_TRUE(harness::pressItem(switchButton(c.press)));
        EXPECT_EQ(popup->isSaveEmail(), c.saveAfter);
        EXPECT_EQ(popup->isAutoLogin(), c.autoAfter);
        EXPECT_EQ(markShown(0), c.saveAfter);
        EXPECT_EQ(markShown(1), c.autoAfter);
        auto file = stored();
        // The default handed to getBool is the opposite of the expected value, so a key that was
        // never written fails the check instead of passing by luck.
        EXPECT_EQ(file->getBool(SETTING_SAVE_EMAIL, !c.saveAfter), c.saveAfter) << "written and flushed";
        EXPECT_EQ(file->getBool(SETTING_AUTO_LOGIN, !c.autoAfter), c.autoAfter);
        // In these six rows automatic log-in is never on both before and after the press, so the
        // expected password works out as empty every time. The rows that start with it on prove
        // the forgetting, the others that a press stores nothing.
        EXPECT_EQ(LoadSavedPassword(), c.autoBefore && c.autoAfter ? "pw-keep" : "")
            << "automatic log-in off forgets the password";
    }
}

TEST_F(PopupLoginTest, AutomaticLogInSwitchedOnElsewhereTurnsTheEmailSwitchOnToo) {
    // The settings page of the lobby turns "isAutoLogin" on without touching "isSaveEmail".
    mp::Settings& settings = mp::Settings::instance();
    settings.setBool(SETTING_SAVE_EMAIL, false);
    settings.setBool(SETTING_AUTO_LOGIN, true);
    ASSERT_TRUE(settings.flush());
    make();
    EXPECT_TRUE(popup->isSaveEmail());
    EXPECT_TRUE(popup->isAutoLogin());
    // Already written to the file before the popup is opened: the repair belongs to building the
    // popup, not to opening it.
    EXPECT_TRUE(stored()->getBool(SETTING_SAVE_EMAIL, false));
    openAndShow();
    EXPECT_TRUE(markShown(0));
    popup->getIdBox()->typeText("lee");
    popup->getPasswordBox()->typeText("pw-5");
    // The log-in button is not pressed here, so LoginSucceed has to take the id and password from
    // the popup's own boxes.
    popup->LoginSucceed();
    EXPECT_EQ(stored()->getString(SETTING_EMAIL), "lee") << "the next automatic log-in has its address";
    EXPECT_EQ(LoadSavedPassword(), "pw-5");
}

TEST_F(PopupLoginTest, ARememberedPasswordLogsInAtOnceWithoutShowingThePopup) {
    struct Case {
        int domainIndex;
        const char* savedDomain;
        const char* email;
    };
    // Index 1 takes its domain from the preset table, index 7 from the saved text. Index 42 lies
    // outside the list and is treated as 0, so a bad value in the file still gives a complete
    // address.
    const Case cases[] = {{1, "hanmail.net", "hong@hanmail.net"},
                          {7, "moon.kr", "hong@moon.kr"},
                          {42, "", "hong@naver.com"}};  // a damaged index falls back to the first domain
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        logins.clear();
        mp::Settings& settings = mp::Settings::instance();
        settings.setString(SETTING_EMAIL, "hong");
        settings.setInt(SETTING_DOMAIN_NAME, c.domainIndex);
        settings.setString(SETTING_DOMAIN, c.savedDomain);
        settings.setBool(SETTING_AUTO_LOGIN, true);
        ASSERT_TRUE(settings.flush());
        ASSERT_TRUE(StoreSavedPassword("Pw-9931"));
        make();
        popup->openPopup();
        // Checked before any step: the callback runs inside openPopup() itself, not in a later
        // frame. The second of steps that follows shows that the popup does not appear afterwards
        // either.
        EXPECT_EQ(logins, (std::vector<LogIn>{{c.email, "Pw-9931"}}));
        stepSeconds(1);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(harness::isVisibleOnScreen(popup->getBoard()));
    }

    // The server refused the password: automatic log-in off, the popup shown to type it.
    popup->LoginRejected();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->isAutoLogin());
    EXPECT_TRUE(popup->isSaveEmail());
    stepSeconds(1);
    EXPECT_FALSE(markShown(1));
    EXPECT_TRUE(markShown(0));
    EXPECT_FALSE(stored()->getBool(SETTING_AUTO_LOGIN, true));
    EXPECT_TRUE(stored()->getBool(SETTING_SAVE_EMAIL, true));
    EXPECT_EQ(LoadSavedPassword(), "") << "the stale password is not tried again";
    EXPECT_EQ(popup->getIdBox()->getText(), "hong");
    EXPECT_EQ(popup->getPasswordBox()->getText(), "");
    // The vector was cleared at the start of the last row, so this one entry is that row's
    // automatic log-in. The refusal opened the popup without sending a second log-in.
    EXPECT_EQ(logins.size(), 1u);

    // Refused while the popup is showing (a typed password): it stays as it is.
    popup->getPasswordBox()->typeText("typo");
    popup->LoginRejected();
    EXPECT_EQ(popup->getPasswordBox()->getText(), "typo");
    EXPECT_EQ(logins.size(), 1u);
}

TEST_F(PopupLoginTest, AnIdStoredAsAWholeAddressIsCutAtTheAtAndWrittenBack) {
    // With the e-mail switch on, the id is cut and the short form is written back, since otherwise
    // the domain would be appended to a whole address. With it off, the box stays empty and the
    // stored text is left as it was.
    for (bool saveEmail : {true, false}) {
        SCOPED_TRACE(saveEmail ? "e-mail switch on" : "e-mail switch off");
        mp::Settings& settings = mp::Settings::instance();
        settings.setString(SETTING_EMAIL, "hong@naver.com");
        settings.setBool(SETTING_SAVE_EMAIL, saveEmail);
        settings.setBool(SETTING_AUTO_LOGIN, false);
        ASSERT_TRUE(settings.flush());
        make();
        openAndShow();
        EXPECT_EQ(popup->getIdBox()->getText(), saveEmail ? "hong" : "");
        EXPECT_EQ(stored()->getString(SETTING_EMAIL), saveEmail ? "hong" : "hong@naver.com");
        EXPECT_TRUE(logins.empty());
    }
}

TEST_F(PopupLoginTest, ASuccessfulLogInRemembersWhatTheSwitchesSayAndThePasswordOnlyInTheStore) {
    struct Case {
        bool saveEmail, autoLogin;
        int domain;
        const char* typedDomain;
        const char* savedDomain;  // "SaveDomain" afterwards, null when nothing is remembered
    };
    // The switches decide what is kept: the e-mail switch covers id and domain, automatic log-in
    // the password. The middle row therefore remembers the address but no password, and the last
    // row remembers nothing.
    const Case cases[] = {{true, true, 7, "moon.kr", "moon.kr"},
                          {true, false, 2, "", "daum.net"},  // the whole preset, not the box's "daum"
                          {false, false, 4, "", nullptr}};
    const std::string password = "Zq7-secret-pw";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.saveEmail) + std::to_string(c.autoLogin) + " domain " + std::to_string(c.domain));
        mp::Settings& settings = mp::Settings::instance();
        // Without this the last row could find the id and domain an earlier row saved, and its
        // check that the keys are missing would fail.
        for (const char* key : {SETTING_EMAIL, SETTING_DOMAIN_NAME, SETTING_DOMAIN}) settings.remove(key);
        settings.setBool(SETTING_SAVE_EMAIL, c.saveEmail);
        settings.setBool(SETTING_AUTO_LOGIN, c.autoLogin);
        ASSERT_TRUE(settings.flush());
        ForgetSavedPassword();
        make();
        openAndShow();
        popup->getIdBox()->typeText("kim");
        chooseDomain(c.domain);
        if (*c.typedDomain) popup->getDomainBox()->typeText(c.typedDomain);
        popup->getPasswordBox()->typeText(password);
        ASSERT_TRUE(harness::pressButton(kLoginButton, popup));
        // Pressing the button only hands the data to the callback. Saving waits for LoginSucceed,
        // so an id the server refuses never reaches the file.
        EXPECT_TRUE(stored()->getString(SETTING_EMAIL).empty()) << "nothing is remembered before the answer";

        popup->LoginSucceed();
        auto file = stored();
        if (c.savedDomain) {
            EXPECT_EQ(file->getString(SETTING_EMAIL), "kim");
            EXPECT_EQ(file->getInt(SETTING_DOMAIN_NAME, -1), c.domain);
            EXPECT_EQ(file->getString(SETTING_DOMAIN), c.savedDomain);
        } else {
            EXPECT_FALSE(file->has(SETTING_EMAIL));
            EXPECT_FALSE(file->has(SETTING_DOMAIN));
        }
        EXPECT_EQ(LoadSavedPassword(), c.autoLogin ? password : "");
        EXPECT_FALSE(file->has(SETTING_PASSWORD));
        EXPECT_TRUE(FilesHolding(folder, password).empty()) << "no file of the settings folder holds the password";
    }

    // The next run logs in by itself with the first case's address.
    mp::Settings& settings = mp::Settings::instance();
    // The last row ended with both switches off, so the state the first row leaves behind is
    // written again by hand before the popup of the "next run" is made.
    settings.setString(SETTING_EMAIL, "kim");
    settings.setInt(SETTING_DOMAIN_NAME, 7);
    settings.setString(SETTING_DOMAIN, "moon.kr");
    settings.setBool(SETTING_SAVE_EMAIL, true);
    settings.setBool(SETTING_AUTO_LOGIN, true);
    ASSERT_TRUE(StoreSavedPassword(password));
    logins.clear();
    make();
    popup->openPopup();
    EXPECT_EQ(logins, (std::vector<LogIn>{{"kim@moon.kr", password}}));
}

TEST_F(PopupLoginTest, APasswordLeftInThePlainSettingsMovesIntoTheStoreOnce) {
    for (bool autoLogin : {true, false}) {
        SCOPED_TRACE(autoLogin ? "automatic log-in on" : "automatic log-in off");
        // Each turn has its own password, so nothing left over from the first turn can satisfy the
        // checks of the second.
        const std::string password = autoLogin ? "legacy-pw-77" : "legacy-pw-88";
        logins.clear();
        ForgetSavedPassword();
        mp::Settings& settings = mp::Settings::instance();
        settings.setString(SETTING_PASSWORD, password);
        settings.setString(SETTING_EMAIL, "hong");
        settings.setBool(SETTING_AUTO_LOGIN, autoLogin);
        ASSERT_TRUE(settings.flush());
        // Makes sure the old state is real. If the password were not found in the file now,
        // finding it nowhere after the move would prove nothing.
        ASSERT_EQ(FilesHolding(folder, password), std::vector<std::string>{"settings.dat"}) << "written in the clear";

        make();
        popup->openPopup();
        EXPECT_TRUE(FilesHolding(folder, password).empty());
        EXPECT_FALSE(stored()->has(SETTING_PASSWORD));
        // The move does not depend on the switch: with automatic log-in off the password still
        // goes into the store and out of the settings, and it is just not used to log in.
        EXPECT_EQ(mp::SecureStore::instance().get(SETTING_PASSWORD).value_or(""), password);
        if (autoLogin) {
            EXPECT_EQ(logins, (std::vector<LogIn>{{"hong@naver.com", password}}));
        } else {
            EXPECT_TRUE(logins.empty());
        }
    }
}

TEST_F(PopupLoginTest, AfterAnUpdateFromTheStoreTheFirstLogInReportsTheVersionOnce) {
    g_STR_MyInfo.m_llUserID = 4242;
    // The expected message is set before the log-in that triggers it: the user id as 64 bits, then
    // a 32-bit number. The id matches the one put into g_STR_MyInfo above.
    social.expectConnection().expect(FN_CS_REQ_UPDATE_DONE, harness::Body().i64(4242).i32(33));
    mp::Settings& settings = mp::Settings::instance();
    settings.setBool(SETTING_UPDATE, true);
    ASSERT_TRUE(settings.flush());
    make();
    popup->LoginSucceed();
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [&] { step(); }));
    EXPECT_FALSE(stored()->getBool(SETTING_UPDATE, true));

    popup->LoginSucceed();
    // The flag is cleared by now. The ten extra steps give a second report time to go out, so the
    // count below does not pass merely because it was read too early.
    step(10);
    EXPECT_EQ(social.received().size(), 1u) << "reported once";
}

TEST_F(PopupLoginTest, ThePhoneNumberIsReadAsTheNationalNumberAndShownInThreeGroups) {
    struct Case {
        std::optional<std::string> reported;
        std::optional<std::string> national;
        const char* shown;
    };
    // A leading +82 is replaced by 0, so "+821012345678" becomes "01012345678". A result of
    // nothing but zeros counts as no number, which also covers a bare "+82", as it turns into "0".
    // The groups are fixed at three digits, four digits and the rest, so a ten-digit number is
    // shown as 021-2345-678 whatever its area code.
    const Case cases[] = {
        {"+821012345678", "01012345678", "010-1234-5678"},
        {"01012345678", "01012345678", "010-1234-5678"},
        {"0212345678", "0212345678", "021-2345-678"},
        {"+82212345678", "0212345678", "021-2345-678"},
        {"123456", "123456", "123456"},  // too short for three groups: as it is
        {std::nullopt, std::nullopt, ""},
        {"", std::nullopt, ""},
        {"00000000000", std::nullopt, ""},
        {"+820000000000", std::nullopt, ""},  // becomes 00000000000
        {"+82", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported.value_or("(none)"));
        bridge.phone = c.reported;
        EXPECT_EQ(CPopupLogin::ReadPhoneNumber(), c.national);
        // Rows without a national number skip this; their `shown` text is not used.
        if (c.national) { EXPECT_EQ(CPopupLogin::FormatPhoneNumber(*c.national), c.shown); }
    }
}

TEST_F(PopupLoginTest, TheForgottenAccountLookupShowsTheAccountOrSaysThereIsNone) {
    struct Case {
        const char* phone;
        const char* answer;
        const char* query;
        const char* shown;
        bool found;
    };
    // An account counts as found only when "result" is the string "1" and both "email" and "pwd"
    // are strings. The refused rows each break one part of that: a number 1, a missing field, a
    // number as e-mail, an array, text that is no JSON, an empty body. All of them end in the same
    // message as an honest "0".
    const Case cases[] = {
        {"+821012345678", R"({"result":"1","email":"hong@naver.com","pwd":"Tmp-4821"})", "ph=01012345678",
         "010-1234-5678", true},
        {"01055556666", R"({"result":"0"})", "ph=01055556666", "010-5555-6666", false},
        // Answers the client refuses: they find no account and break nothing.
        {"01011112222", "<html>busy</html>", "ph=01011112222", "010-1111-2222", false},
        {"01033334444", R"({"result":1,"email":"a@b.c","pwd":"x"})", "ph=01033334444", "010-3333-4444", false},
        {"01077778888", R"({"result":"1","email":"a@b.c"})", "ph=01077778888", "010-7777-8888", false},
        {"01099990000", R"({"result":"1","email":7,"pwd":"x"})", "ph=01099990000", "010-9999-0000", false},
        {"0212345678", "[]", "ph=0212345678", "021-2345-678", false},
        {"01020202020", "", "ph=01020202020", "010-2020-2020", false},
    };
    make();
    openAndShow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        bridge.phone = c.phone;
        web.serve(kLookupPath, c.answer, "application/json");
        // The counter runs on through all rows, so each row is measured against its own starting
        // value.
        const size_t before = web.requestCount(kLookupPath);
        ASSERT_TRUE(harness::pressButton(kForgottenButton, popup));
        // Every row has a different phone number, and the number is part of the message. A popup
        // left from an earlier row can therefore not end the wait below.
        const std::string expected = c.found ? FoundText(c.shown, "hong@naver.com", "Tmp-4821") : NoneText(c.shown);
        ASSERT_TRUE(stepUntil([&] { return harness::findLabel(expected) != nullptr; })) << expected;
        EXPECT_EQ(web.requestCount(kLookupPath), before + 1);
        EXPECT_EQ(web.received().back().query, c.query);
        // A refused answer may still carry a usable e-mail or password; none of it may reach the
        // screen as a found account.
        if (!c.found) { EXPECT_EQ(harness::findLabel(FoundText(c.shown, "a@b.c", "x")), nullptr); }
    }
}

TEST_F(PopupLoginTest, AFailedLookupIsAskedAgainAtOnceUntilItIsAnswered) {
    make();
    openAndShow();
    bridge.phone = "01012345678";
    web.serve(kLookupPath, R"({"result":"1","email":"hong@naver.com","pwd":"Tmp-1"})", "application/json");
    // Two failures and then the answer served above make three requests for a single press. The
    // checks below add that a repeat sends the same query and that the failed tries leave no popup
    // of their own.
    web.failNext(kLookupPath, 2);
    ASSERT_TRUE(harness::pressButton(kForgottenButton, popup));
    const std::string expected = FoundText("010-1234-5678", "hong@naver.com", "Tmp-1");
    ASSERT_TRUE(stepUntil([&] { return harness::findLabel(expected) != nullptr; }));
    EXPECT_EQ(web.requestCount(kLookupPath), 3u);
    for (const auto& request : web.received()) EXPECT_EQ(request.query, "ph=01012345678");
    EXPECT_EQ(harness::findByLabelText(expected).size(), 1u) << "one popup for one answer";
}

TEST_F(PopupLoginTest, WithoutAPhoneNumberTheLookupIsNotAskedAndAToastSaysSo) {
    // The four ways of having no number: none reported, an empty one, only zeros, and a country
    // code followed by zeros, which turns into only zeros.
    const std::optional<std::string> numbers[] = {std::nullopt, "", "00000000000", "+820000000000"};
    make();
    openAndShow();
    for (const auto& number : numbers) {
        SCOPED_TRACE(number.value_or("(none)"));
        bridge.phone = number;
        ASSERT_TRUE(harness::pressButton(kForgottenButton, popup));
        step();
        mp::Label* toast = harness::findLabel(kNoNumberToast);
        ASSERT_NE(toast, nullptr);
        stepSeconds(1);
        EXPECT_TRUE(harness::isVisibleOnScreen(toast));
        // Together with the steps before it this passes the 3 s of the toast. Since it is seen to
        // go, the toast found in the next turn must be a new one.
        stepSeconds(2.1);
        EXPECT_EQ(harness::findLabel(kNoNumberToast), nullptr) << "gone after 3 s";
    }
    step(30);
    EXPECT_EQ(web.requestCount(kLookupPath), 0u);
}

TEST_F(PopupLoginTest, TheDevelopmentServerAnswersTheLookupWithAFreshTemporaryPassword) {
    devserver::ServerSettings settings;
    // Held as a number, so the leading 0 of 01012345678 is not there; the lookup below still has
    // to match it with the number the popup sends.
    settings.demoPhone = 1012345678;
    std::filesystem::create_directories(folder + "/server");
    settings.databasePath = folder + "/server/accounts.db";
    // Port 0 lets the system pick a free one. The real HTTP port is therefore known only after
    // start() and is read from ports() further down.
    settings.gamePort = 0;
    settings.socialPort = 0;
    settings.httpPort = 0;
    devserver::DevServer server(settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    ASSERT_TRUE(server.demoAccount().exists);
    const int64_t demo = server.demoAccount().userId;
    // Points the lookup at this server instead of `web`; TearDown puts the address from before the
    // test back.
    g_strURLCms = "http://127.0.0.1:" + std::to_string(server.ports().http);

    make();
    openAndShow();
    bridge.phone = "+821012345678";  // the demo account's phone, as configured above
    ASSERT_TRUE(harness::pressButton(kForgottenButton, popup));
    // The temporary password is not known beforehand, so the label is recognised by everything in
    // front of it, and whatever follows is taken as the password.
    const std::string head =
        "010-1234-5678로 등록된 계정은\n다음과 같습니다.\n아이디 : demo@moonpine.local\n비밀번호 : ";
    mp::Label* shown = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        for (mp::Node* node : harness::findAll([&](mp::Node* n) {
                 auto* label = dynamic_cast<mp::Label*>(n);
                 // rfind with position 0 looks at the start of the text alone, so this asks
                 // whether the label begins with `head`.
                 return label && label->getString().rfind(head, 0) == 0;
             }))
            shown = static_cast<mp::Label*>(node);
        return shown != nullptr;
    }));
    const std::string temporary = shown->getString().substr(head.size());
    EXPECT_EQ(temporary.size(), 10u);
    EXPECT_TRUE(server.recovery().hasLive(demo)) << "the password shown logs in now";
    const std::string stored = server.accounts().passwordHash(demo);
    // The lookup adds a temporary password beside the account's own. The stored hash must still
    // fit the configured one, so asking for a forgotten account locks nobody out.
    EXPECT_TRUE(devserver::VerifyPassword(stored, settings.demoPassword)) << "the account's own password stays";

    bridge.phone = "01099998888";  // no account has it
    ASSERT_TRUE(harness::pressButton(kForgottenButton, popup));
    EXPECT_TRUE(stepUntil([&] { return harness::findLabel(NoneText("010-9999-8888")) != nullptr; }));
    server.stop();
}

}  // namespace
