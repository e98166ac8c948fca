// The registration popup and the first profile on the log-in screen, against the fake game and
// social servers: the next rule, the text rules, the checks, the 1060 record, the answers to
// 2060 and the log-in that follows, the profile's requests and its photos.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "account/Logo.h"
#include "account/PopupJoin.h"
#include "account/PopupProfile.h"
#include "account/PopupSelect.h"
#include "account/RegistrationRecords.h"
#include "app/Regions.h"
#include "app/option/LocalSettings.h"
#include "app/shell/PictureRequest.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/WebView.h"
#include "engine/resources/Image.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "net/http/NetUtil.h"
#include "tests/account/LoginFixture.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace {

using accounttest::LoginTest;

// The country code goes and the rest is kept as a number. 1012345678 is below 2147483647, so it
// fits the signed 32-bit field of the records.
constexpr const char* kPhone = "+821012345678";  // read as 1012345678
constexpr int32_t kPhoneValue = 1012345678;

// The address the popup should compose while the first preset domain is selected, built from the
// same table the popup uses.
std::string PresetAddress(const std::string& id) { return id + "@" + g_strDomain[0]; }

// Message popup 4: an account with this phone number exists.
bool MessageFourShown() {
    // Looks through the labels for a part of the message, so the popup may have more text around
    // it.
    return !harness::findAll([](mp::Node* node) {
                auto* label = dynamic_cast<mp::Label*>(node);
                return label && label->getString().find("해당 번호로 이미 가입된 계정이 있습니다") != std::string::npos;
            }).empty();
}

// The helpers build on each other: openJoin shows the form, verifiedForm fills it and has both
// checks answered, sendRegistration takes it as far as the join record. Each test then sends the
// server's answer itself. The profile tests below use the same fixture.
class PopupJoinTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        // Phone number and model end up in the records compared below, and they are set before the
        // bridge is made.
        settings.phoneNum = kPhone;
        settings.model = "Desk 1";
        makeBridge();
    }
    // The log-in screen with the registration popup open and the social connection expected.
    CPopupJoin* openJoin() {
        login = showLogin();
        if (!login) return nullptr;
        // The button's callback is called directly; the popup belongs to the log-in screen and is
        // fetched from it. A null result means that the screen or the popup did not show, and
        // callers assert on it.
        login->CallBackJoin(nullptr);
        CPopupJoin* join = login->GetPopupJoin();
        return join && join->isVisible() ? join : nullptr;
    }
    // Types a whole valid form (the first preset domain).
    void fill(CPopupJoin* join, const std::string& nick = "새내기", const std::string& password = "pw-1234") {
        // typeText adds to what a box already holds, so this is meant for a form just opened. The
        // id and the default password are the values that the expected records and the game log-in
        // repeat.
        join->getIdBox()->typeText("newbie");
        join->getNickBox()->typeText(nick);
        join->getPasswordBox()->typeText(password);
        join->getPasswordAgainBox()->typeText(password);
    }
    // Both checks asked and answered `emailResult` / `nickResult`; true once both answers are in.
    // The social connection is expected once, when a test first talks to the social server.
    void expectSocial() {
        // gtest builds a new fixture object for each test, so the flag starts false every time and
        // guards only against a second expectation within one test.
        if (socialExpected_) return;
        socialExpected_ = true;
        social.expectConnection();
    }
    // Both checks are always asked, even if only one of them matters to the caller. 1 stands for
    // free, 0 for taken and 2 for not acceptable.
    bool check(CPopupJoin* join, int32_t emailResult, int32_t nickResult) {
        expectSocial();
        // The texts are read before the requests go out, so the expected bodies follow whatever
        // the form holds at that moment, whichever domain is selected.
        const std::string email = join->ComposeEmail();
        const std::string nick = join->getNickBox()->getText();
        // The script runs in order: address asked, answered, then nickname asked and answered. The
        // two callbacks below have to keep that order.
        social.expect(FN_CS_REQ_CHECK_EMAIL, harness::BodyIs(harness::Body().text(email, 64)))
            .send(FN_SC_ACK_CHECK_EMAIL, harness::Body().i32(emailResult))
            .expect(FN_CS_REQ_CHECK_NICK, harness::BodyIs(harness::Body().text(nick, 32)))
            .send(FN_SC_ACK_CHECK_NICK, harness::Body().i32(nickResult));
        join->CallBackCheckEMail(nullptr);
        join->CallBackCheckNick(nullptr);
        // True says that the exchange with the server is complete. The form may handle the last
        // answer a frame later, so callers pump until the effect they need can be seen.
        return social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }) && pump([] { return true; });
    }
    // A form filled and verified, next enabled.
    CPopupJoin* verifiedForm() {
        CPopupJoin* join = openJoin();
        if (!join) return nullptr;
        fill(join);
        if (!check(join, 1, 1)) return nullptr;
        // The answers are handled in the frame after they arrive.
        pump([&] { return join->getNextButton()->isEnabled(); });
        return join;
    }
    // The calls give the order of the fields in the record: 64 + 32 + 32 + 4 + 512 + 64 + 4 = 712
    // bytes when each text fills its width. The model is the one put into the settings by SetUp.
    static harness::Bytes JoinRecord(const std::string& email, const std::string& password, const std::string& nick) {
        return harness::Body()
            .text(email, 64)
            .text(password, 32)
            .text(nick, 32)
            .i32(kPhoneValue)
            .zeros(512)
            .text("Desk 1", 64)
            .i32(4);
    }
    // From a verified form through 2046 = 1 to the 1060 on its way.
    bool sendRegistration(CPopupJoin* join) {
        // The social connection carries the whole exchange, the join record included. The phone
        // check has to be answered with 1 before the join record is sent.
        expectSocial();
        social.expect(FN_CS_REQ_CHECK_PHONE, harness::BodyIs(harness::Body().i32(kPhoneValue)))
            .send(FN_SC_ACK_CHECK_PHONE, harness::Body().i32(1))
            .expect(FN_CG_REQ_JOIN,
                    harness::BodyIs(JoinRecord(PresetAddress("newbie"), "pw-1234", join->getNickBox()->getText())));
        // The press fails while the next button is disabled, so a form that is not fully verified
        // ends here instead of running into the five second wait.
        if (!harness::pressItem(join->getNextButton())) return false;
        // Returns with the join record received and not yet answered, which leaves the result of
        // the registration to the test.
        return social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); });
    }
    // The game log-in after a registration, answered `result`.
    void expectGameLogIn(int32_t result) {
        // Only the address and the password are compared; the other fields of the log-in record
        // are free to differ. This goes to the game server, unlike the registration itself.
        game.expect(::FN_CG_REQ_LOGIN, harness::RecordMatches<_tagReqLogin>(
                                           [](const _tagReqLogin& r) {
                                               return std::string(r.m_szEmail) == PresetAddress("newbie") &&
                                                      std::string(r.m_szPassword) == "pw-1234";
                                           },
                                           "10001 with the registered e-mail and password"))
            .send(::FN_GC_ACK_LOGIN, LoginAnswer(result));
    }
    // One stored piece is enough for true, so a test that expects false requires the automatic
    // log-in off and both the password and the address empty.
    bool credentialsStored() const {
        return IsAutoLogin(false) || !LoadSavedPassword().empty() ||
               !mp::Settings::instance().getString(SETTING_EMAIL).empty();
    }
    // Set by openJoin and openProfile, and null until one of them has run.
    CLogin* login = nullptr;

private:
    bool socialExpected_ = false;
};

TEST_F(PopupJoinTest, TheNextButtonNeedsEveryConditionAndComesBackWhenAVerifiedNicknameIsTypedBack) {
    CPopupJoin* join = verifiedForm();
    ASSERT_NE(join, nullptr);
    ASSERT_TRUE(join->getNextButton()->isEnabled());
    EXPECT_NE(harness::findLabel(CPopupJoin::TOAST_EMAIL_FREE), nullptr);
    EXPECT_NE(harness::findLabel(CPopupJoin::TOAST_NICK_FREE), nullptr);

    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    // All cases run on one form, so each mend must put back exactly what its break changed. No
    // further check is scripted: the button can only come back because the form compares its texts
    // with the address and nickname already verified.
    const Case cases[] = {
        {"terms off", [&] { join->CallBackAgree(nullptr); }, [&] { join->CallBackAgree(nullptr); }},
        {"another id", [&] { join->getIdBox()->typeText("x"); }, [&] { join->getIdBox()->deleteBackward(); }},
        {"another domain", [&] { join->CallBackSelectDomain(1); }, [&] { join->CallBackSelectDomain(0); }},
        {"one letter of the nickname changed", [&] { join->getNickBox()->typeText("이"); },
         [&] { join->getNickBox()->deleteBackward(); }},
        {"passwords differ", [&] { join->getPasswordAgainBox()->typeText("5"); },
         [&] { join->getPasswordAgainBox()->deleteBackward(); }},
        {"both passwords emptied (equal, but empty)",
         [&] {
             for (mp::EditBox* box : {join->getPasswordBox(), join->getPasswordAgainBox()}) {
                 box->beginEditing();
                 // Seven steps back, one for each character of "pw-1234".
                 for (int i = 0; i < 7; ++i) box->deleteBackward();
             }
         },
         [&] {
             join->getPasswordBox()->typeText("pw-1234");
             join->getPasswordAgainBox()->typeText("pw-1234");
         }},
    };
    for (const Case& c : cases) {
        c.breakIt();
        // Read straight after the change without a frame in between, so the button has to be
        // updated by the edit itself.
        EXPECT_FALSE(join->getNextButton()->isEnabled()) << c.what;
        c.mendIt();
        EXPECT_TRUE(join->getNextButton()->isEnabled()) << c.what << ", mended without a new check";
    }
    // The terms were switched off and on again by the first case, so both the state and its mark
    // must be back.
    EXPECT_TRUE(join->isAgreed());
    EXPECT_TRUE(join->getAgreeMark()->isVisible());
}

TEST_F(PopupJoinTest, NicknamesArePassedOrRefusedByTheirCountAndPasswordsByTheirBytes) {
    CPopupJoin* join = openJoin();
    ASSERT_NE(join, nullptr);
    struct Case {
        const char* typed;
        bool kept;
    };
    // The cases fit a count of 2 for a Hangul syllable and 1 for a Latin letter, with 10 as the
    // limit. Five syllables make 10 and stay, six make 12. Three syllables with four letters make
    // 10, and a fifth letter makes 11.
    const Case nicknames[] = {{"다섯글자임", true},   {"여섯글자이름", false}, {"abcdefghij", true},
                              {"abcdefghijk", false}, {"가나다abcd", true},    {"가나다abcde", false}};
    for (const Case& c : nicknames) {
        // The box is emptied first because a name that was kept would otherwise run into the next
        // one.
        join->getNickBox()->setText("");
        join->getNickBox()->typeText(c.typed);
        // A name over the limit is not shortened: the whole box is emptied.
        EXPECT_EQ(join->getNickBox()->getText(), c.kept ? c.typed : "") << c.typed;
        // The length argument is in bytes, 15 in UTF-8 for the five syllables, while the result is
        // the weighted count that the box applies.
        EXPECT_EQ(NicknameCount(c.typed, static_cast<int>(std::strlen(c.typed))) <= 10, c.kept) << c.typed;
    }
    EXPECT_NE(harness::findLabel(CPopupJoin::TOAST_NICK_TOO_LONG), nullptr);

    // One Hangul text is enough to empty the password box and show the message.
    join->getPasswordBox()->typeText("비밀");
    EXPECT_EQ(join->getPasswordBox()->getText(), "");
    EXPECT_NE(harness::findLabel(CPopupJoin::TOAST_PASSWORD_HANGUL), nullptr);
    // 31 bytes at most, whole characters: 15 two-byte letters and a 2-byte letter that does not fit.
    std::string accented;
    for (int i = 0; i < 16; ++i) accented += "é";
    join->getPasswordBox()->typeText(accented);
    EXPECT_EQ(join->getPasswordBox()->getText().size(), 30u);
    join->getPasswordBox()->setText("secret");
    // "sec" is the beginning of "secret", so the second box may still become equal and nothing is
    // said. With the "x" it reads "secx", which no further typing can turn into the password, and
    // the message appears.
    join->getPasswordAgainBox()->typeText("sec");
    EXPECT_EQ(harness::findLabel(CPopupJoin::TOAST_PASSWORD_MISMATCH), nullptr) << "still on its way to equal";
    join->getPasswordAgainBox()->typeText("x");
    EXPECT_NE(harness::findLabel(CPopupJoin::TOAST_PASSWORD_MISMATCH), nullptr);
}

TEST_F(PopupJoinTest, CheckAnswersAreToldAndATypedDomainWithoutADotIsNeverAsked) {
    CPopupJoin* join = openJoin();
    ASSERT_NE(join, nullptr);
    fill(join);
    ASSERT_TRUE(check(join, 0, 0));
    // The nickname is answered second, so once its message shows the address's answer has been
    // handled too.
    pump([] { return harness::findLabel(CPopupJoin::TOAST_NICK_TAKEN) != nullptr; });
    EXPECT_NE(harness::findLabel(CPopupJoin::TOAST_EMAIL_TAKEN), nullptr);
    EXPECT_NE(harness::findLabel(CPopupJoin::TOAST_NICK_TAKEN), nullptr);
    // A refused value is not kept as verified, and that is what holds the next button off.
    EXPECT_STREQ(join->getVerifiedEmail(), "");
    EXPECT_STREQ(join->getVerifiedNick(), "");
    EXPECT_FALSE(join->getNextButton()->isEnabled());

    // Our server answers 2 for a malformed address or a nickname it does not allow.
    ASSERT_TRUE(check(join, 2, 2));
    pump([] { return harness::findLabel(CPopupJoin::TOAST_NICK_TOO_LONG) != nullptr; });
    EXPECT_NE(harness::findLabel(CPopupJoin::TOAST_EMAIL_MALFORMED), nullptr);
    EXPECT_STREQ(join->getVerifiedEmail(), "");

    // The typed domain: the list opener goes, the box takes the domain; without a dot the
    // format is told at once and no 1034 leaves (the fake server fails on any message).
    join->CallBackSelectDomain(DOMAIN_TYPED_INDEX);
    EXPECT_TRUE(join->getDomainBox()->isEnabled());
    EXPECT_FALSE(join->getDomainOpener()->isVisible());
    join->getDomainBox()->typeText("moonpine");
    EXPECT_EQ(join->ComposeEmail(), "newbie@moonpine");
    join->CallBackCheckEMail(nullptr);
    // Ten frames give a request sent by mistake the time to reach the server and fail the test.
    for (int i = 0; i < 10; ++i) pumpFrame();
    EXPECT_STREQ(join->getVerifiedEmail(), "");
    EXPECT_NE(harness::findLabel(CPopupJoin::TOAST_EMAIL_MALFORMED), nullptr);
    // An address over 63 bytes is refused the same way, not cut.
    join->getIdBox()->setText(std::string(60, 'a'));
    // 60 letters, the @ and 14 more characters make 75 bytes. The record's address field is 64
    // wide.
    join->getDomainBox()->setText("moonpine.local");
    EXPECT_FALSE(CPopupJoin::IsEmailFormatValid(join->ComposeEmail()));
    EXPECT_TRUE(CPopupJoin::IsEmailFormatValid("newbie@moonpine.local"));
}

TEST_F(PopupJoinTest, ARegisteredPhoneOpensPopupFourAndAFreeOneSendsTheRecordWithoutStoringCredentials) {
    CPopupJoin* join = verifiedForm();
    ASSERT_NE(join, nullptr);
    expectSocial();
    // Answer 0 means that the number already has an account. The join record is not expected here,
    // so the flow has to stop at the phone check.
    social.expect(FN_CS_REQ_CHECK_PHONE, harness::BodyIs(harness::Body().i32(kPhoneValue)))
        .send(FN_SC_ACK_CHECK_PHONE, harness::Body().i32(0));
    ASSERT_TRUE(harness::pressItem(join->getNextButton()));
    ASSERT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    EXPECT_TRUE(pump(MessageFourShown));
    EXPECT_TRUE(join->isVisible()) << "the form stays open";

    // The same form is sent again without new checks: the refusal of the phone left the verified
    // address and nickname in place.
    ASSERT_TRUE(sendRegistration(join));
    // The form hides as soon as the record is on its way, before any answer to it.
    EXPECT_FALSE(join->isVisible());
    EXPECT_FALSE(credentialsStored()) << "nothing is remembered before the account exists";
    // The address is held in memory for the log-in that follows, while the settings stay
    // untouched.
    EXPECT_STREQ(g_STR_LoginData.m_szEmail, PresetAddress("newbie").c_str());
}

TEST_F(PopupJoinTest, EveryRefusalIsToldAndTheFormComesBackWithItsBoxes) {
    struct Case {
        int32_t code;
        const char* toast;  // nullptr: message popup 4
        bool emailCleared;
        bool nickCleared;
    };
    // A refusal of the address clears only the verified address, one of the nickname only the
    // verified nickname. The other codes clear neither, so the player can press next again at
    // once.
    const Case cases[] = {
        {JOIN_EMAIL_TAKEN, CPopupJoin::TOAST_EMAIL_TAKEN, true, false},
        {JOIN_NICK_TAKEN, CPopupJoin::TOAST_NICK_TAKEN, false, true},
        {JOIN_PHONE_TAKEN, nullptr, false, false},
        {JOIN_EMAIL_MALFORMED, CPopupJoin::TOAST_EMAIL_MALFORMED, true, false},
        {JOIN_NICK_NOT_ALLOWED, CPopupJoin::TOAST_NICK_TOO_LONG, false, true},
        {JOIN_PASSWORD_NOT_ALLOWED, CPopupJoin::TOAST_PASSWORD_HANGUL, false, false},
        {JOIN_STORE_FAILED, CPopupJoin::TOAST_STORE_FAILED, false, false},
    };
    CPopupJoin* join = verifiedForm();
    ASSERT_NE(join, nullptr);
    for (const Case& c : cases) {
        // Takes away the message popup an earlier case may have left, so that one found later
        // belongs to this case.
        removeRootPopups();
        ASSERT_TRUE(sendRegistration(join)) << c.code;
        social.send(FN_GC_ACK_JOIN, LoginAnswer(c.code, 0));
        // sendRegistration left the form hidden, so seeing it again means that the answer was
        // handled.
        ASSERT_TRUE(pump([&] { return join->isVisible(); })) << c.code;
        // An answer, even a refusal, must end the RetryJoin schedule; it would otherwise still be
        // running behind the open form.
        EXPECT_FALSE(login->isScheduled("RetryJoin")) << c.code;
        if (c.toast)
            EXPECT_NE(harness::findLabel(c.toast), nullptr) << c.code;
        else
            EXPECT_TRUE(MessageFourShown()) << c.code;
        EXPECT_EQ(join->getIdBox()->getText(), "newbie") << c.code;
        EXPECT_EQ(join->getPasswordAgainBox()->getText(), "pw-1234") << c.code;
        // An empty first byte means that nothing is verified. The box texts above stay in either
        // case; only the mark of the check is lost.
        EXPECT_EQ(join->getVerifiedEmail()[0] == '\0', c.emailCleared) << c.code;
        EXPECT_EQ(join->getVerifiedNick()[0] == '\0', c.nickCleared) << c.code;
        EXPECT_FALSE(credentialsStored()) << c.code;
        EXPECT_EQ(g_STR_MyInfo.m_llUserID, 0) << c.code;
        // Checked again (what was cleared), ready for the next case.
        if (c.emailCleared || c.nickCleared) {
            // This asks for both values again, even though only one was cleared.
            ASSERT_TRUE(check(join, 1, 1));
            pump([&] { return join->getNextButton()->isEnabled(); });
        }
        // The next round presses this button, so a case that left it disabled has to stop the test
        // here.
        ASSERT_TRUE(join->getNextButton()->isEnabled()) << c.code;
    }
}

TEST_F(PopupJoinTest, RegisteredThePlayerIsRememberedLoggedInAndShownTheProfile) {
    CPopupJoin* join = verifiedForm();
    ASSERT_NE(join, nullptr);
    ASSERT_TRUE(sendRegistration(join));
    // Set up before the registration is answered, because the success answer is what starts the
    // game log-in.
    expectGameLogIn(1);
    // After the success answer the social server expects two more messages, the saved option first
    // and then the finished update.
    social.send(FN_GC_ACK_JOIN, LoginAnswer(1)).expect(FN_CS_REQ_SAVE_OPTION).expect(FN_CS_REQ_UPDATE_DONE);
    ASSERT_TRUE(pump([&] { return login->GetPopupProfile()->isVisible(); }));
    // Checked once the profile shows and before the game log-in is waited for: the stored values
    // depend on the registration alone.
    EXPECT_TRUE(IsAutoLogin(false));
    EXPECT_TRUE(mp::Settings::instance().getBool(SETTING_SAVE_EMAIL, false));
    EXPECT_EQ(LoadSavedPassword(), "pw-1234");
    // Only the part before the @ is stored here. The domain is kept separately, as its index and
    // as its text.
    EXPECT_EQ(mp::Settings::instance().getString(SETTING_EMAIL), "newbie");
    EXPECT_EQ(mp::Settings::instance().getInt(SETTING_DOMAIN_NAME, -1), 0);
    EXPECT_EQ(mp::Settings::instance().getString(SETTING_DOMAIN), g_strDomain[0]);
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    // The log-in's schedule ends when its answer is handled, so the user id is read only after
    // that.
    ASSERT_TRUE(pump([&] { return !login->isScheduled("RetryLogin"); }));
    EXPECT_EQ(g_STR_MyInfo.m_llUserID, kUserId);
    EXPECT_TRUE(login->GetPopupProfile()->isVisible()) << "the profile step goes on";
    EXPECT_EQ(harness::findLabel(CLogin::TOAST_FAILED), nullptr);
}

TEST_F(PopupJoinTest, ARegisteredPlayerWhoseGameLogInFailsIsToldAndTheScreenStartsAgain) {
    CPopupJoin* join = verifiedForm();
    ASSERT_NE(join, nullptr);
    ASSERT_TRUE(sendRegistration(join));
    // Any result but 1 would do as a failure here; the registration itself still succeeds.
    expectGameLogIn(6);
    social.send(FN_GC_ACK_JOIN, LoginAnswer(1)).expect(FN_CS_REQ_SAVE_OPTION).expect(FN_CS_REQ_UPDATE_DONE);
    // Added to the script after the answer, so the client has to close the connection once it has
    // read the failure.
    game.expectClientClose();
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); })) << "the connection is closed";
    EXPECT_NE(harness::findLabel(CLogin::TOAST_FAILED), nullptr);
    // The account exists even though this log-in failed, so its credentials are kept.
    EXPECT_TRUE(IsAutoLogin(false)) << "the saved credentials log in next time";
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
}

TEST_F(PopupJoinTest, TheTermsPageOpensInAWebViewAtItsSetting) {
    CPopupJoin* join = openJoin();
    ASSERT_NE(join, nullptr);
    std::string opened;
    // setOpenHook returns the hook it replaces. The new one records the address instead and refers
    // to the local string.
    mp::WebView::OpenHook previous =
        mp::WebView::setOpenHook([&](const std::string& url, const mp::Rect&) { opened = url; });
    g_strURLTerms = "http://terms.example/clause.asp";
    join->CallBackOpenUseTerms(nullptr);
    step();
    // Put back before the first assertion that can leave the test. A hook left behind would write
    // to a string that no longer exists, and the address would stay set for later tests.
    mp::WebView::setOpenHook(previous);
    g_strURLTerms.clear();
    ASSERT_NE(join->getTermsView(), nullptr);
    EXPECT_EQ(opened, "http://terms.example/clause.asp");
    EXPECT_EQ(join->getTermsView()->getContentSize().width, 490);
    EXPECT_EQ(join->getTermsView()->getContentSize().height, 768);
}

// ---- the first profile -------------------------------------------------------------------------

class PopupProfileTest : public PopupJoinTest {
protected:
    // The sheets the logo screen loads for the whole run (the tool selector's frames are there).
    void SetUp() override {
        PopupJoinTest::SetUp();
        // The frame cache is shared by the whole process, so TearDown removes the same sheets and
        // other tests do not find them loaded.
        for (const char* sheet : CLogo::SHARED_SHEETS) mp::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
    }
    void TearDown() override {
        for (const char* sheet : CLogo::SHARED_SHEETS)
            mp::SpriteFrameCache::instance().removeSpriteFramesFromFile(sheet);
        PopupJoinTest::TearDown();
    }
    CPopupProfile* openProfile() {
        login = showLogin();
        if (!login) return nullptr;
        // No log-in ran here, so the user id is set by hand. The profile's requests carry it, and
        // the names of the photos are built from it.
        g_STR_MyInfo.m_llUserID = kUserId;
        CPopupProfile* profile = login->GetPopupProfile();
        profile->openPopup();
        return profile;
    }
};

TEST_F(PopupProfileTest, ARegionIsSentAtOnceAndNextNeedsGenderAndAge) {
    CPopupProfile* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getLocationLabel()->getString(), "서울");
    expectSocial();
    // The region goes out counted from one: index 2, chosen below, is sent as 3.
    social.expect(FN_CS_REQ_LOCATION, harness::BodyIs(harness::Body().i64(kUserId).i32(3)));
    profile->CallBackLocation(nullptr);
    ASSERT_TRUE(profile->getLocationSelect()->isVisible());
    // Called directly with the index, as a choice in the list would do.
    profile->GetLocation(2);
    EXPECT_EQ(profile->getLocationLabel()->getString(), g_strLocation[2]);
    ASSERT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); })) << "1043 before any confirm";

    // Next stops at the first thing missing, the gender before the age, so each press shows one
    // message.
    profile->CallBackNext(nullptr);
    EXPECT_NE(harness::findLabel(CPopupProfile::TOAST_NO_GENDER), nullptr);
    // Index 1 is the second entry and is kept as 2, the value that the profile record carries
    // below.
    profile->GetGender(1);
    EXPECT_EQ(profile->getGenderLabel()->getString(), "여");
    EXPECT_EQ(profile->getGender(), 2);
    profile->CallBackNext(nullptr);
    EXPECT_NE(harness::findLabel(CPopupProfile::TOAST_NO_AGE), nullptr);
    // The number keyboard has only digits; a text that has more (another keyboard) is emptied.
    profile->getAgeBox()->setText("3a");
    // The change is reported by hand to run the check for digits on the text just set.
    profile->editBoxTextChanged(profile->getAgeBox(), "3a");
    EXPECT_EQ(profile->getAgeBox()->getText(), "");
    EXPECT_NE(harness::findLabel(CPopupProfile::TOAST_DIGITS_ONLY), nullptr);
    // Unlike a text with a letter in it, a fourth digit does not empty the box; it is simply not
    // taken.
    profile->getAgeBox()->typeText("1234");
    EXPECT_EQ(profile->getAgeBox()->getText(), "123") << "three digits at most";
    profile->getAgeBox()->setText("30");
    profile->getGreetingBox()->typeText("안녕하세요");

    std::tm local{};
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
    // The birth text is the current year less the age, with month and day as 00. tm_year counts
    // from 1900, hence the addition. For 2024 and 30 it is "1994/00/00", ten characters in a field
    // of 12.
    const std::string birth = std::to_string(local.tm_year + 1900 - 30) + "/00/00";
    // One press of next sends three messages in this order: the profile, the greeting as its own
    // record, and the notification request. The region does not appear because it was sent when
    // chosen.
    social
        .expect(FN_CS_REQ_REGIST_PROFILE,
                harness::BodyIs(harness::Body().i64(kUserId).i32(4).i32(2).zeros(32).text(birth, 12)))
        .expect(FN_CS_REQ_SAVE_PROFILE, harness::BodyIs(harness::Body().i64(kUserId).text("안녕하세요", 128)))
        .expect(::FN_CG_REQ_NOTI);
    profile->CallBackNext(nullptr);
    // The popup is closed by the completion, so the frames run here until the server has all three
    // messages.
    ASSERT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { step(); }));
    EXPECT_FALSE(profile->isVisible()) << "the completion closed it";
    EXPECT_EQ(CPopupProfile::BirthText(2024, 30), "1994/00/00");
}

TEST_F(PopupProfileTest, APictureFromThePhoneFillsItsSlotAndIsUploaded) {
    CPopupProfile* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    // The tool selector slides in for slot 1 and takes the popup's touches until it closes.
    profile->CallBackSelectType(nullptr, 1);
    CPopupProfileToolSelect* tools = profile->getToolSelect();
    ASSERT_TRUE(tools->isVisible());
    EXPECT_EQ(tools->getSlot(), 1);
    // The selector's slide must be over before its final place and the backdrop's opacity can be
    // compared.
    stepSeconds(0.6);
    EXPECT_EQ(tools->getBackdrop()->getOpacity(), CPopupProfileToolSelect::BACKDROP_ALPHA);
    EXPECT_FLOAT_EQ(tools->getPanel()->getPositionY(), 0);
    // Cleared first, so that a true value below can only come from this press.
    g_bSleepThrough = false;
    ASSERT_TRUE(harness::pressButton("image_tool_btn_tool02_off.pvr.ccz"));
    EXPECT_TRUE(g_bSleepThrough) << "the album takes the app to the background";
    stepSeconds(0.6);
    EXPECT_FALSE(tools->isVisible());

    // The album was asked with a registry handle, never an address.
    ASSERT_EQ(bridge->pictures.size(), 1u);
    EXPECT_EQ(bridge->pictures[0][0], 1);
    EXPECT_EQ(bridge->pictures[0][1], 1);
    // The handle stands for the waiting request, and DeliverPicture uses it to bring the picture
    // back to the popup.
    const int handle = bridge->pictures[0][2];
    EXPECT_NE(handle, 0);

    // A 200 x 100 picture: scaled so that its larger side is 92 points, uploaded as photo 2.
    web.serve(IMAGE_PATH_UPLOAD, "OK");
    // The address is a global, so it is pointed at the local server for this test and put back
    // after the upload has been counted.
    const std::string savedUpload = g_strURLImageUpload;
    g_strURLImageUpload = web.url(IMAGE_PATH_UPLOAD);
    mp::Image image;
    image.width = 200;
    image.height = 100;
    // Four bytes a pixel, 80000 in all, each set to 200. Only the picture's size matters to the
    // checks.
    image.rgba.assign(200 * 100 * 4, 200);
    // The first delivery uses up the handle, so the second one with the same bytes is refused.
    ASSERT_TRUE(DeliverPicture(handle, mp::encodePng(image)));
    EXPECT_FALSE(DeliverPicture(handle, mp::encodePng(image))) << "one answer per request";
    // Slots count from 0 and photo names from 1: slot 1 is photo 2.
    mp::Sprite* photo = profile->getPhoto(1);
    ASSERT_NE(photo->getTexture(), nullptr);
    // The sprite and the cache must share one texture, stored under the photo's name.
    EXPECT_EQ(mp::TextureCache::instance().getTextureForKey(GetProfilePhotoName(kUserId, 2)), photo->getTexture());
    // The larger side decides the scale: 92 / 200 = 0.46, which makes the picture 92 x 46 points.
    EXPECT_FLOAT_EQ(photo->getScale() * 200, CPopupProfile::PHOTO_SIDE);
    EXPECT_TRUE(pump([&] { return web.requestCount(IMAGE_PATH_UPLOAD) == 1; }));
    g_strURLImageUpload = savedUpload;

    // Bytes that are no image change nothing.
    const char junk[] = "not a picture";
    // Slot 0 has had no picture in this test, so a texture under the name of photo 1 could only
    // come from these bytes.
    profile->CallBackGetData(junk, sizeof junk, 0);
    EXPECT_EQ(mp::TextureCache::instance().getTextureForKey(GetProfilePhotoName(kUserId, 1)), nullptr);
}

}  // namespace
