// The log-in screen on the headless engine against the fake servers and the loopback web
// server: from the logo to the lobby loading, every log-in result, the 5-s guard, the phone
// check, the version check, the notices, the first log-in of the day and the late switch answer.
#include <filesystem>
#include <fstream>

#include "account/Loading.h"
#include "account/LoginDomains.h"
#include "account/LoginPopups.h"
#include "account/MatgoPosition.h"
#include "app/option/LocalSettings.h"
#include "engine/audio/Audio.h"
#include "engine/network/HttpClient.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "net/NetGlobals.h"
#include "net/http/NetUtil.h"
#include "tests/account/LoginFixture.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace {

using accounttest::LoginTest;
using accounttest::TodayText;

// Buttons are found by the name of their sprite frame. This one opens the log-in popup, or sends
// the request straight away when a password is remembered. The same frame is later looked up in
// the cache to show that the log-in sheets were released.
constexpr const char* kLoginButton = "btn_login_off.pvr.ccz";
constexpr const char* kPopupLoginButton = "member_btn_login_off.pvr.ccz";

// Reads g_strDomain at call time, so the domains must be loaded first, which SetUp does. Index 0
// is the entry that a stored SETTING_DOMAIN_NAME of 0 selects, so PresetEmail("auto") equals the
// address the screen builds from saved settings.
std::string PresetEmail(const std::string& id) { return id + "@" + g_strDomain[0]; }

// Matches a part of the text, so a test can quote one phrase of a longer message. Nodes that are
// not labels fail the cast and are skipped.
bool AnyLabelContains(const std::string& part) {
    return !harness::findAll([&](mp::Node* node) {
                auto* label = dynamic_cast<mp::Label*>(node);
                return label && label->getString().find(part) != std::string::npos;
            }).empty();
}

// ---- the whole path ----------------------------------------------------------------------------

TEST_F(LoginTest, TypedEmailAndPasswordReachTheLobbyLoadingWithEverythingLoaded) {
    // Both servers are scripted before the screen exists, because the client starts talking as
    // soon as frames run. The stored date 20000101 is not today, which is what makes this the
    // first log-in of the day.
    scriptGameLogIn(PresetEmail("player"), "s3cret!");
    scriptSocial(/*deviceChanged=*/true, "20000101");
    // The body is 84 bytes: the 8-byte user id, then the 76 bytes of options. The options must
    // come back with today's date in place of the 20000101 that the server sent.
    social.expect(FN_CS_REQ_SAVE_OPTION, harness::RecordMatches<std::array<char, 8 + 76>>(
                                             [](const std::array<char, 84>& body) {
                                                 _STR_Option saved;
                                                 // The options are copied out from offset 8 instead
                                                 // of being read through a cast pointer, since a char
                                                 // array promises no alignment for the record.
                                                 std::memcpy(&saved, body.data() + 8, sizeof saved);
                                                 return TodayText() == saved.m_szLastLoginDate &&
                                                        saved.m_nLastChannel == 0;
                                             },
                                             "1031 with today's date"));

    CLogin* login = showLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->GetStatusLabel()->isVisible()) << "the connection is up";
    ASSERT_TRUE(harness::isVisibleOnScreen(login->GetLoginButton())) << "+82 10... is the national number 010...";
    EXPECT_NE(harness::findLabel("1.0.33"), nullptr) << "the app version from the shell";

    ASSERT_TRUE(harness::pressButton(kLoginButton));
    stepSeconds(1.0);  // the popup grows in
    CPopupLogin* popup = login->GetPopupLogin();
    ASSERT_TRUE(popup->isVisible()) << "first run: nothing remembered, the popup shows";
    popup->getIdBox()->typeText("player");
    popup->getPasswordBox()->typeText("s3cret!");
    ASSERT_TRUE(harness::pressButton(kPopupLoginButton));
    // The guard has to be running as soon as the request has left; it is what rebuilds the screen
    // when no answer comes.
    EXPECT_TRUE(login->isScheduled("RetryLogin"));

    // The welcome shows once the notices are in, and stays a moment before the lobby.
    ASSERT_TRUE(
        stepUntil([&] { return login->GetWelcome()->isVisible() && login->GetWelcome()->getOpacity() == 255; }, 10));
    // The fixture sends the nickname as EUC-KR bytes, so finding this text also shows that the
    // client converted it before building the label.
    EXPECT_NE(harness::findLabel("테스터님 환영합니다!"), nullptr);
    // The client moves only when frames run, so the wait pumps them itself. These frames take no
    // virtual time, so waiting for the server does not use up the 5 seconds of the guard.
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    ASSERT_TRUE(stepUntil([&] { return !login->isScheduled("RetryLogin"); }, 2)) << "the 20001 ends the 5-s guard";
    EXPECT_TRUE(harness::isVisibleOnScreen(login->GetWelcome()));
    EXPECT_FALSE(login->GetStatusLabel()->isVisible());
    EXPECT_FALSE(popup->isVisible());
    // runToLobby also returns true when the screen has already been destroyed, so `login` must not
    // be used after this point. The checks below read globals, the bridge and the current layer
    // instead.
    ASSERT_TRUE(runToLobby(login));
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));

    // The user record, the log-in data and the welcome.
    EXPECT_EQ(g_STR_MyInfo.m_llUserID, kUserId);
    // This and the next fields follow the order of LoginAnswer: 5,000,000 as 64 bits, then 1234
    // and 7. A field read at the wrong offset would show up here as a neighbour's value.
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 5'000'000);
    EXPECT_EQ(g_STR_MyInfo.m_nExp, 1234);
    EXPECT_EQ(g_STR_MyInfo.m_iUserCash, 7);
    EXPECT_STREQ(g_STR_MyInfo.m_szNickName, "테스터");
    // No number in the scripted answer is -1, so this value is set by the client and not read from
    // the packet.
    EXPECT_EQ(g_STR_MyInfo.m_nChannel, -1);
    EXPECT_EQ(g_STR_MyInfo.m_nLuckyDipGauge, 11);
    EXPECT_STREQ(g_STR_LoginData.m_szEmail, PresetEmail("player").c_str());
    EXPECT_STREQ(g_STR_LoginData.m_szPassword, "s3cret!");
    EXPECT_EQ(bridge->userIds, std::vector<long long>{kUserId}) << "the analytics user";

    // Photos (none on the server: the default picture under each name), device, hearts, switch.
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(mp::TextureCache::instance().getTextureForKey(GetProfilePhotoName(kUserId, n)), nullptr) << n;
    // A missing photo is requested once and then replaced by the default picture, unlike a notice
    // image, which is asked for again after a failure.
    EXPECT_EQ(web.requestCount(std::string(IMAGE_PATH_PROFILE) + "p_4242_1.png"), 1u);
    EXPECT_EQ(mp::Settings::instance().getString(SETTING_PUSH_ID), "push-abc");
    // The country code of +821012345678 is dropped, and an integer cannot keep the leading 0 of
    // the national form, so 010-1234-5678 is stored as 1012345678. The device request carries the
    // same number.
    EXPECT_EQ(mp::Settings::instance().getInt(SETTING_PHONE_NUMBER), 1012345678);
    // The single pair is the default 25 hearts and 300 seconds of NotiAnswer, passed on by the
    // action that SetUp installs. A second entry would mean that the hearts were started twice.
    EXPECT_EQ(hearts, (std::vector<std::pair<unsigned, int>>{{25u, 300}}));
    // SetUp puts the switch at 0 and serves "Y", so the 1 can only have come from the web answer.
    EXPECT_EQ(g_bGoldRouletteEnable, 1);
    EXPECT_EQ(g_NoticeData.m_nCount, 0);

    // The lobby flags and the options.
    EXPECT_TRUE(g_MainScene.m_bFirstEnterLobby);
    EXPECT_TRUE(g_MainScene.m_bFirstLoginToday);
    EXPECT_EQ(TodayText(), g_STR_Option.m_szLastLoginDate);
    EXPECT_EQ(g_STR_Option.m_nSound, 1) << "the stored options arrived";
    auto* loading = dynamic_cast<CLoading*>(g_MainScene.GetCurLayer());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetCurrentGameMode(), GAME_MODE_LOADING_LOBBY);
    EXPECT_FALSE(mp::SpriteFrameCache::instance().hasSpriteFrame("btn_login_off.pvr.ccz"))
        << "the log-in sheets leave with the screen";
}

TEST_F(LoginTest, FromTheLogoARememberedPasswordLogsInWithoutThePopup) {
    // The id and the index of its domain are saved apart and joined again at log-in: "auto" with
    // domain 0 gives PresetEmail("auto"). All of it must be stored before the log-in screen is
    // built.
    mp::Settings::instance().setString(SETTING_EMAIL, "auto");
    mp::Settings::instance().setInt(SETTING_DOMAIN_NAME, 0);
    mp::Settings::instance().setBool(SETTING_AUTO_LOGIN, true);
    ASSERT_TRUE(StoreSavedPassword("remembered"));
    scriptGameLogIn(PresetEmail("auto"), "remembered");
    // The stored date is today, so the first-of-day flag must stay false. The options are saved
    // once more all the same, hence the 1031 expected next.
    scriptSocial(true, TodayText());
    social.expect(FN_CS_REQ_SAVE_OPTION);

    ASSERT_TRUE(g_MainScene.init());  // the logo screen
    // The logo gives way to the log-in screen by itself within this time. showLogin would force
    // the mode and skip that path, so the connection flag is set by hand below.
    stepSeconds(3.1);
    auto* login = dynamic_cast<CLogin*>(g_MainScene.GetCurLayer());
    ASSERT_NE(login, nullptr);
    g_bIsGameServerConnnected = true;
    step();
    ASSERT_TRUE(harness::pressButton(kLoginButton));
    EXPECT_FALSE(login->GetPopupLogin()->isVisible()) << "the request goes out without the popup";
    ASSERT_TRUE(runToLobby(login));
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    EXPECT_FALSE(g_MainScene.m_bFirstLoginToday) << "the stored options say this day was seen already";
    // runToLobby can return when the change of mode has merely been requested; this frame lets the
    // main scene carry it out before the layer is checked.
    step();
    EXPECT_NE(dynamic_cast<CLoading*>(g_MainScene.GetCurLayer()), nullptr);
}

// ---- log-in answers ------------------------------------------------------------------------------

TEST_F(LoginTest, EveryRefusingResultCancelsTheGuardAndActsAsItSays) {
    // One refusing result with its visible effects. popupAgain also stands for forgetting the
    // automatic log-in: when the credentials are wrong, sending the same ones again would fail in
    // the same way.
    struct Case {
        int32_t result;
        const char* toast;  // null: nothing shown
        bool popupAgain;
    };
    const Case cases[] = {
        {3, CLogin::TOAST_ALREADY_CONNECTED, false},
        {4, CLogin::TOAST_WRONG_CREDENTIALS, true},
        {5, CLogin::TOAST_WRONG_CREDENTIALS, true},
        {6, CLogin::TOAST_FAILED, false},
        {2, nullptr, false},
    };
    CLogin* login = showLogin();
    ASSERT_NE(login, nullptr);
    // One screen and one game connection serve all the cases, so a refusal must leave both usable
    // for another try.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Both are set back for each case, because results 4 and 5 switch automatic log-in off and
        // leave the popup open, which would spoil the checks of the case after them.
        mp::Settings::instance().setBool(SETTING_AUTO_LOGIN, true);
        login->GetPopupLogin()->closePopup();
        game.expect(::FN_CG_REQ_LOGIN).send(::FN_GC_ACK_LOGIN, LoginAnswer(c.result));
        login->FN_CG_REQ_LOGIN("a@b.c", "pw");
        ASSERT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
        ASSERT_TRUE(pump([&] { return !login->isScheduled("RetryLogin"); })) << "the guard is cancelled";
        step();
        // Where no toast is expected, each known text is checked to be absent, so a result that
        // picks the wrong message is caught as well.
        if (c.toast)
            EXPECT_NE(harness::findLabel(c.toast), nullptr);
        else
            for (const char* toast :
                 {CLogin::TOAST_ALREADY_CONNECTED, CLogin::TOAST_WRONG_CREDENTIALS, CLogin::TOAST_FAILED})
                EXPECT_EQ(harness::findLabel(toast), nullptr) << toast;
        EXPECT_EQ(login->GetPopupLogin()->isVisible(), c.popupAgain);
        if (c.popupAgain) { EXPECT_FALSE(mp::Settings::instance().getBool(SETTING_AUTO_LOGIN, true)); }
        EXPECT_EQ(g_STR_MyInfo.m_llUserID, 0) << "nothing of the answer is taken";
        // The wait also protects the next round: 4 and 5 share one text, so a toast left over from
        // 4 would satisfy the check for 5.
        stepSeconds(3.5);  // the toast is gone
        EXPECT_EQ(login->GetChangeGameMode(), GAME_MODE_NONE);
        EXPECT_EQ(g_MainScene.GetCurLayer(), login);
    }
    EXPECT_EQ(social.acceptedConnections(), 0) << "nothing goes to the social server";
}

TEST_F(LoginTest, NoAnswerWithinFiveSecondsClosesTheConnectionAndRebuildsTheScreen) {
    // The script fixes the order: the request arrives and stays unanswered, the client closes, and
    // then it connects again. Connecting without closing first would not match.
    game.expect(::FN_CG_REQ_LOGIN).expectClientClose().expectConnection();
    CLogin* login = showLogin();
    ASSERT_NE(login, nullptr);
    // The guard destroys this screen, so its end is watched through a weak reference; the raw
    // pointer dangles afterwards.
    mp::WeakRef<CLogin> first(login);
    login->FN_CG_REQ_LOGIN("a@b.c", "pw");
    // Stops just short of the limit. With up to 1.0 s more below, the guard has to fire between
    // about 4.9 and 5.9 s after the request.
    stepSeconds(4.9);
    EXPECT_TRUE(first.alive());
    EXPECT_EQ(g_GameServerSocket.GetState(), CClientSocket::STATE_CONNECTED);
    ASSERT_TRUE(stepUntil([&] { return !first.alive(); }, 1.0));
    EXPECT_NE(dynamic_cast<CLogin*>(g_MainScene.GetCurLayer()), nullptr) << "a new log-in screen";
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); })) << "closed, then opened again";
}

TEST_F(LoginTest, PhoneNumberDecidesBetweenTheLogInButtonAndTheNoSimPopup) {
    struct Case {
        std::optional<std::string> phone;
        bool button;
    };
    // The international and national forms both count as a number. An empty string, no value at
    // all and a row of zeros all end as 0, which means no SIM.
    const Case cases[] = {
        {"+821012345678", true}, {"01012345678", true}, {"", false}, {std::nullopt, false}, {"00000000000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone.value_or("(none)"));
        settings.phoneNum = c.phone;
        // The bridge takes its settings by value when it is built, so a changed phone number needs
        // a new bridge, installed before the screen reads it.
        makeBridge();
        CLogin* login = showLogin();
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->GetLoginButton()->isVisible(), c.button);
        EXPECT_EQ(login->GetPopupNoUSIM()->isVisible(), !c.button);
        if (!c.button) {
            EXPECT_TRUE(AnyLabelContains("유심칩이 제거된 휴대폰으로는"));
            ASSERT_TRUE(harness::pressButton("Popup_Btn_Confirm_Off.pvr.ccz"));
            EXPECT_TRUE(mp::Director::instance().isEnding()) << "no advertisement: the app ends";
            // Confirming has put the director into its ending state, which would carry over into
            // the next case, so it is reset and given the main scene again.
            mp::Director::instance().reset();
            mp::Director::instance().runWithScene(&g_MainScene);
        }
    }
    // The last case was the row of zeros, so this reads its value: eleven digits that still come
    // to 0.
    EXPECT_EQ(CLogin::ReadPhoneNumberValue(), 0);
}

// ---- version and notices -----------------------------------------------------------------------

TEST_F(LoginTest, ANewerServerVersionOpensTheUpdatePopupAndNothingMore) {
    scriptGameLogIn(PresetEmail("player"), "pw");
    // The app is 1.0.33 and the last part is what the server's number is held against: 33 passes,
    // 34 asks for an update. No 1031 is scripted, since the log-in must stop before the options
    // are saved.
    scriptSocial(true, "20000101", /*version=*/34);
    CLogin* login = showLogin();
    login->FN_CG_REQ_LOGIN(PresetEmail("player").c_str(), "pw");
    ASSERT_TRUE(stepUntil([&] { return login->GetPopupUpdate()->isVisible(); }, 3));
    EXPECT_TRUE(AnyLabelContains("새로운 기능 추가"));
    // Gives anything that should not happen time to happen; the checks below would prove little
    // right after the popup appears.
    stepSeconds(5);
    EXPECT_EQ(web.requestCount(WEB_PATH_NOTICE_LIST), 0u);
    // The answer with version 34 carries 25 hearts too, yet they must not be started while an
    // update is demanded.
    EXPECT_TRUE(hearts.empty());
    EXPECT_EQ(login->GetChangeGameMode(), GAME_MODE_NONE);
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));

    ASSERT_TRUE(harness::pressButton("update_update_off.pvr.ccz"));
    // The flag outlives the app, which ends here. A later log-in or registration can then report
    // the finished update, as the registration test shows with its update-done message.
    EXPECT_TRUE(mp::Settings::instance().getBool(SETTING_UPDATE, false));
    EXPECT_EQ(bridge->storeVisits, 1);
    EXPECT_TRUE(mp::Director::instance().isEnding());
}

TEST_F(LoginTest, ThreeNoticeImagesThatEachFailOnceAreFetchedAgainBeforeTheLobby) {
    // A real texture from the pack serves as the picture, because the client has to decode what it
    // downloads before it can keep it in the cache.
    const std::vector<uint8_t> image = mp::FileUtils::instance().getDataFromFile("userphoto_default.pvr.ccz");
    ASSERT_FALSE(image.empty());
    std::string list = R"({"count": 3, "data": [)";
    for (int i = 1; i <= 3; ++i) {
        const std::string path = "/noti/n" + std::to_string(i) + ".pvr.ccz";
        web.serve(path, std::string(image.begin(), image.end()), "application/octet-stream");
        // Just the first request for each path fails, so one retry is enough and the expected
        // count per image is 2.
        web.failNext(path, 1);
        // Builds one JSON entry per notice. The comma goes before each entry but the first, and
        // the link ends in the notice's number, so the order can be checked afterwards.
        list += std::string(i > 1 ? "," : "") + R"({"imgurl": ")" + web.url(path) + R"(", "linkurl": "http://link/)" +
                std::to_string(i) + R"("})";
    }
    list += "]}";
    // Replaces the empty list served by SetUp; it must be in place before the log-in asks for the
    // notices.
    web.serve(WEB_PATH_NOTICE_LIST, list, "application/json");
    scriptGameLogIn(PresetEmail("player"), "pw");
    scriptSocial(true, "20000101");
    social.expect(FN_CS_REQ_SAVE_OPTION);

    CLogin* login = showLogin();
    login->FN_CG_REQ_LOGIN(PresetEmail("player").c_str(), "pw");
    ASSERT_TRUE(runToLobby(login));
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    ASSERT_EQ(g_NoticeData.m_nCount, 3);
    EXPECT_EQ(g_NoticeData.m_setDownloaded.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        const std::string url = web.url("/noti/n" + std::to_string(i) + ".pvr.ccz");
        EXPECT_EQ(web.requestCount("/noti/n" + std::to_string(i) + ".pvr.ccz"), 2u) << "failed once, then fetched";
        EXPECT_NE(mp::TextureCache::instance().getTextureForKey(url), nullptr) << "kept under its address";
        // Notices are numbered from 1 and the vectors from 0, so notice 3 belongs in slot 2.
        // Addresses and links must keep the order of the list even if the downloads finish in
        // another.
        const auto slot = static_cast<size_t>(i - 1);
        EXPECT_EQ(g_NoticeData.m_vecImageUrl[slot], url);
        EXPECT_EQ(g_NoticeData.m_vecLinkUrl[slot], "http://link/" + std::to_string(i));
    }
}

TEST_F(LoginTest, ANoticeImageThatIsGoneForGoodIsAskedForABoundedNumberOfTimes) {
    const std::string path = "/noti/gone.pvr.ccz";  // never served: every request fails
    web.serve(WEB_PATH_NOTICE_LIST, R"({"count": 1, "data": [{"imgurl": ")" + web.url(path) + R"(", "linkurl": ""}]})",
              "application/json");
    scriptGameLogIn(PresetEmail("player"), "pw");
    scriptSocial(true, "20000101");
    social.expect(FN_CS_REQ_SAVE_OPTION);

    CLogin* login = showLogin();
    login->FN_CG_REQ_LOGIN(PresetEmail("player").c_str(), "pw");
    ASSERT_TRUE(runToLobby(login)) << "the log-in goes on without the picture";
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    // The bound comes from the client's own constant, so the test follows when the number of
    // attempts is changed.
    EXPECT_EQ(web.requestCount(path), static_cast<size_t>(NetUtil::kRequestAttempts));
    // The count tells how many notices were listed, not how many pictures arrived. Code that draws
    // them has to consult m_setDownloaded, which is empty here.
    EXPECT_EQ(g_NoticeData.m_nCount, 1);
    EXPECT_TRUE(g_NoticeData.m_setDownloaded.empty());
}

TEST_F(LoginTest, AnUnreadableNoticeListStillLeadsToTheLobby) {
    // The list is valid JSON with the wrong content: it claims two entries, holds one, and gives a
    // number as the address. The whole list is dropped and the count stays 0, rather than half of
    // it being taken.
    web.serve(WEB_PATH_NOTICE_LIST, R"({"count": 2, "data": [{"imgurl": 5}]})", "application/json");
    scriptGameLogIn(PresetEmail("player"), "pw");
    scriptSocial(true, "20000101");
    social.expect(FN_CS_REQ_SAVE_OPTION);
    CLogin* login = showLogin();
    login->FN_CG_REQ_LOGIN(PresetEmail("player").c_str(), "pw");
    ASSERT_TRUE(runToLobby(login));
    EXPECT_EQ(g_NoticeData.m_nCount, 0);
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
}

TEST_F(LoginTest, TwoLogInsOnOneDaySetTheFirstOfDayFlagOnceAndReportTheDeviceOnce) {
    scriptGameLogIn(PresetEmail("player"), "pw");
    scriptSocial(true, "20000101");
    social.expect(FN_CS_REQ_SAVE_OPTION);
    CLogin* login = showLogin();
    login->FN_CG_REQ_LOGIN(PresetEmail("player").c_str(), "pw");
    ASSERT_TRUE(runToLobby(login));
    ASSERT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    EXPECT_TRUE(g_MainScene.m_bFirstLoginToday);

    // What the server keeps is what the client saved: the second log-in reads it back.
    harness::Bytes saved;
    // Keeps the body of the last save received, which is the state a real server would hand out at
    // the next log-in.
    for (const auto& frame : social.received())
        if (frame.id == FN_CS_REQ_SAVE_OPTION) saved = frame.body;
    ASSERT_EQ(saved.size(), 8u + sizeof(_STR_Option));
    // Both are cleared by hand, so that a false flag at the end is the result of the second
    // log-in, and today's date can reach the client only through the server's answer.
    g_MainScene.m_bFirstLoginToday = false;
    g_STR_Option = _STR_Option{};
    game.expect(::FN_CG_REQ_LOGIN).send(::FN_GC_ACK_LOGIN, LoginAnswer(1));
    // Unlike scriptSocial, this expects no new connection: the second log-in goes on over the
    // social connection that the first one opened. The 8-byte id is cut off the saved body, as the
    // answer starts with the size of the options instead.
    social.expect(FN_CS_REQ_LOAD_OPTION)
        .send(FN_SC_ACK_LOAD_OPTION,
              harness::Body().i32(sizeof(_STR_Option)).raw(saved.data() + 8, sizeof(_STR_Option)))
        .expect(::FN_CG_REQ_NOTI)  // no 1062: the device is as reported before
        .send(::FN_GC_ACK_NOTI, NotiAnswer(33))
        .expect(FN_CS_REQ_SAVE_OPTION);
    // The first screen is gone by now, so the pointer has to be fetched anew.
    login = showLogin();
    ASSERT_NE(login, nullptr);
    login->FN_CG_REQ_LOGIN(PresetEmail("player").c_str(), "pw");
    ASSERT_TRUE(runToLobby(login));
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    EXPECT_FALSE(g_MainScene.m_bFirstLoginToday);
    EXPECT_TRUE(g_MainScene.m_bFirstEnterLobby);
}

TEST_F(LoginTest, TheRouletteSwitchAnsweringAfterTheLobbyLoadingStartedIsIgnored) {
    // The request is accepted but its answer is kept back until release. This has to be set before
    // the log-in that sends the request.
    web.hold(CMS_PATH_ROULETTE_SWITCH);
    scriptGameLogIn(PresetEmail("player"), "pw");
    scriptSocial(true, "20000101");
    social.expect(FN_CS_REQ_SAVE_OPTION);
    CLogin* login = showLogin();
    login->FN_CG_REQ_LOGIN(PresetEmail("player").c_str(), "pw");
    // Getting here with the answer still held back shows that the log-in does not wait for the
    // switch.
    ASSERT_TRUE(runToLobby(login));
    step();
    ASSERT_NE(dynamic_cast<CLoading*>(g_MainScene.GetCurLayer()), nullptr);
    // The request must have reached the server before the release; otherwise the answer might not
    // be the late one that this test is about.
    EXPECT_TRUE(web.waitForRequests(CMS_PATH_ROULETTE_SWITCH, 1, std::chrono::seconds(10)));
    // The answer comes now, with the lobby loading running; it has been handled once no
    // request waits for its callback.
    web.release(CMS_PATH_ROULETTE_SWITCH);
    EXPECT_TRUE(pump([] { return mp::HttpClient::getInstance()->pendingCount() == 0; }));
    // The held answer is the "Y" that sets the switch to 1 in the ordinary log-in, so the 0 from
    // SetUp shows that the late answer was dropped.
    EXPECT_EQ(g_bGoldRouletteEnable, 0);
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
}

// ---- keys, exit, resume --------------------------------------------------------------------------

TEST_F(LoginTest, BackClosesThePopupThenAsksOnceAboutLeaving) {
    CLogin* login = showLogin();
    ASSERT_TRUE(harness::pressButton(kLoginButton));
    stepSeconds(1.0);
    ASSERT_TRUE(login->GetPopupLogin()->isVisible());
    // Back closes the topmost thing first: with the popup open it must not yet ask about leaving.
    mp::Director::instance().keyReleased(mp::KeyCode::Back);
    EXPECT_FALSE(login->GetPopupLogin()->isVisible());
    EXPECT_TRUE(login->GetLoginButton()->isVisible());

    mp::Director::instance().keyReleased(mp::KeyCode::Back);
    stepSeconds(0.3);
    EXPECT_TRUE(login->IsExitAsked());
    EXPECT_EQ(harness::findBySpriteFrame("Exit_Title.pvr.ccz").size(), 1u);
    mp::Director::instance().keyReleased(mp::KeyCode::Back);
    stepSeconds(0.3);
    // Counting the title sprites shows whether a second box was stacked over the first, which
    // IsExitAsked alone could not tell.
    EXPECT_EQ(harness::findBySpriteFrame("Exit_Title.pvr.ccz").size(), 1u) << "one question at a time";

    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz"));
    stepSeconds(0.3);
    EXPECT_FALSE(login->IsExitAsked());
    // The screen must take touches again after "no", or it would be left unusable behind the
    // closed question.
    EXPECT_TRUE(login->isTouchEnabled());
    EXPECT_FALSE(mp::Director::instance().isEnding());
}

TEST_F(LoginTest, LeavingShowsTheAdvertisementWhoseTapOpensItsLink) {
    const std::vector<uint8_t> image = mp::FileUtils::instance().getDataFromFile("userphoto_default.pvr.ccz");
    web.serve("/ad.pvr.ccz", std::string(image.begin(), image.end()), "application/octet-stream");
    web.failNext("/ad.pvr.ccz", 1);
    web.serve(
        WEB_PATH_ADVERTISE,
        R"({"count": 1, "data": {"linkurl": "http://ad.example/go", "imgurl": ")" + web.url("/ad.pvr.ccz") + R"("}})",
        "application/json");
    CLogin* login = showLogin();
    // The picture is loaded in the background and its first request fails. Leaving before it is
    // cached would end the app at once, as the no-SIM popup does without an advertisement.
    ASSERT_TRUE(pump([] { return mp::TextureCache::instance().getTextureForKey(ADVERTISE_IMAGE_KEY) != nullptr; }));
    EXPECT_EQ(g_strAdvUrl, "http://ad.example/go");

    mp::Director::instance().keyReleased(mp::KeyCode::Back);
    stepSeconds(0.3);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    stepSeconds(0.5);
    EXPECT_FALSE(login->isTouchEnabled());
    EXPECT_FALSE(mp::Director::instance().isEnding()) << "the advertisement shows first";
    ASSERT_TRUE(harness::isVisibleOnScreen(harness::findButtons(CLogin::ADVERTISE_CLOSE).at(0)));
    const mp::Size window = g_MainScene.m_tWinSize;
    // The middle of the window lies on the picture and not on the close button, so this tap has to
    // open the link before the app ends.
    harness::tap(mp::Vec2(window.width / 2, window.height / 2));  // the picture
    EXPECT_EQ(bridge->opened, std::vector<std::string>{"http://ad.example/go"});
    EXPECT_TRUE(mp::Director::instance().isEnding());
}

TEST_F(LoginTest, ResumePlaysTheLogInMusicAgain) {
    CLogin* login = showLogin();
    // The music is stopped first, so that finding it playing afterwards is the work of Resume and
    // not of the screen's start.
    mp::Audio::instance().stopBackgroundMusic();
    login->Resume();
    EXPECT_TRUE(mp::Audio::instance().isBackgroundMusicPlaying());
}

// ---- card positions ------------------------------------------------------------------------------

TEST(MatgoPositionTest, TheFileFillsTheTwentyEightPointsAndAShortFileLeavesTheRestAtZero) {
    std::string text;
    for (int i = 0; i < 28; ++i) text += std::to_string(i) + ".5 " + std::to_string(-i) + "\n";
    EXPECT_EQ(ReadMatgoPositions(text), 28);
    EXPECT_EQ(g_STR_MatgoBackCard, mp::Vec2(0.5f, 0));
    EXPECT_EQ(g_STR_MatgoPosition[11], mp::Vec2(12.5f, -12));
    EXPECT_EQ(g_STR_SunCard[0], mp::Vec2(13.5f, -13));
    EXPECT_EQ(g_STR_SunGetCardPos[1], mp::Vec2(17.5f, -17));
    EXPECT_EQ(g_STR_MyCard[0], mp::Vec2(18.5f, -18));
    EXPECT_EQ(g_STR_MyBadakCard[3], mp::Vec2(23.5f, -23));
    EXPECT_EQ(g_STR_YourBadakCard[3], mp::Vec2(27.5f, -27));

    // Reading stops at the first line that is not a point: the return value is 2, and "5 6" after
    // it is not taken. The array still held (2.5, -2) at index 1 from the full file, so the 0
    // below shows that old points are cleared.
    EXPECT_EQ(ReadMatgoPositions("1 2\n3 4\nnot a point\n5 6\n"), 2);
    EXPECT_EQ(g_STR_MatgoPosition[0], mp::Vec2(3, 4));
    EXPECT_EQ(g_STR_MatgoPosition[1], mp::Vec2(0, 0)) << "after a bad line everything stays 0";
    EXPECT_EQ(ReadMatgoPositions(""), 0);
    EXPECT_EQ(g_STR_MatgoBackCard, mp::Vec2(0, 0));
}

TEST(MatgoPositionTest, TheAssetFileOfThePackIsRead) {
    CLogin::SetMatgoPosition();
    EXPECT_EQ(g_STR_MatgoBackCard, mp::Vec2(0, 15));
    // This is the last of the 28 points; a file cut short would leave it at zero.
    EXPECT_NE(g_STR_YourBadakCard[3], mp::Vec2(0, 0));
}

}  // namespace

namespace {

using accounttest::LoginTest;

TEST_F(LoginTest, AnUnreadableLogInAnswerLeavesTheGuardRunning) {
    // The body says result 1 but has 32 bytes (8 + 4 + 20), where a full LoginAnswer has 92. The
    // size must be checked before the result is believed.
    game.expect(::FN_CG_REQ_LOGIN).send(::FN_GC_ACK_LOGIN, harness::Body().i64(1).i32(1).zeros(20));
    CLogin* login = showLogin();
    login->FN_CG_REQ_LOGIN("a@b.c", "pw");
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    // An empty queue means the client has taken the packet out, so the checks below judge a packet
    // that was handled, not one still waiting.
    ASSERT_TRUE(pump([] { return g_NetworkPacket_Queue.Size() == 0; }));
    step();
    EXPECT_TRUE(login->isScheduled("RetryLogin"));
    EXPECT_EQ(g_STR_MyInfo.m_llUserID, 0);
}

TEST_F(LoginTest, RegistrationIsSentAgainUntilAnsweredAndItsAnswerStartsTheNewPlayer) {
    // The registration record: e-mail at 0, password at 64, the rest as the registration fills it.
    harness::Bytes record = harness::Body().text("new@moonpine.local", 64).text("fresh-pw", 32).zeros(712 - 96);
    mp::Settings::instance().setBool(SETTING_UPDATE, true);
    // After the second request the server sends a refusal and then an acceptance. Both carry the
    // same user id, so the client has to go by the result field and keep listening after the
    // refusal.
    social.expectConnection()
        .expect(::FN_CG_REQ_JOIN, harness::BodyIs(record))
        .expect(::FN_CG_REQ_JOIN, harness::BodyIs(record))  // no answer within 3 s: the same record again
        .send(::FN_GC_ACK_JOIN, LoginAnswer(2))             // refused: told, no new player
        .send(::FN_GC_ACK_JOIN, LoginAnswer(1))
        .expect(FN_CS_REQ_SAVE_OPTION)
        .expect(FN_CS_REQ_UPDATE_DONE, harness::BodyIs(harness::Body().i64(kUserId).i32(33)));
    // The new account's game session: the registered e-mail and password, answered 1.
    scriptGameLogIn("new@moonpine.local", "fresh-pw");
    CLogin* login = showLogin();
    ASSERT_NE(login, nullptr);
    login->FN_CG_REQ_JOIN(record.data(), record.size());
    // The e-mail and password are taken from the record when the request is sent, before any
    // answer, because the game log-in of the new account needs them later.
    EXPECT_STREQ(g_STR_LoginData.m_szEmail, "new@moonpine.local");
    EXPECT_STREQ(g_STR_LoginData.m_szPassword, "fresh-pw");
    // The first request goes unanswered, so nothing can arrive before the repeat at 3 s; 5 s
    // leaves room for it and the two answers.
    ASSERT_TRUE(stepUntil([&] { return g_STR_MyInfo.m_llUserID == kUserId; }, 5));
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
    EXPECT_FALSE(login->isScheduled("RetryJoin"));
    EXPECT_STREQ(g_STR_MyInfo.m_szNickName, "테스터");
    EXPECT_TRUE(g_bBeginner);
    // The flag set at the start is cleared once the update is reported, so the report is not sent
    // again at the next start.
    EXPECT_FALSE(mp::Settings::instance().getBool(SETTING_UPDATE, true));
    EXPECT_EQ(g_STR_Option.m_nSound, 1) << "the options start from their defaults";
    EXPECT_NE(harness::findLabel("테스터님 환영합니다!"), nullptr);

    // The profile step done: version and notices follow.
    social.expect(::FN_CG_REQ_NOTI, harness::BodyIs(harness::Body().i64(kUserId)));
    // Stands in for the end of the profile step. Until this call the new player's log-in pauses,
    // and no version request is sent.
    login->CallBackProfileNext();
    EXPECT_TRUE(login->GetStatusLabel()->isVisible());
    EXPECT_EQ(login->GetStatusLabel()->getString(), CLogin::TEXT_LOADING_USER);
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { step(); }));
}

}  // namespace

namespace {

using accounttest::LoginTest;

TEST_F(LoginTest, OptionsAndVersionRequestsAreRepeatedEveryThreeSecondsUntilAnswered) {
    scriptGameLogIn(PresetEmail("player"), "pw");
    // The device report and the version request go out although the options are still unanswered,
    // so the requests do not wait for each other.
    social.expectConnection().expect(FN_CS_REQ_LOAD_OPTION).expect(FN_CS_REQ_DEVICE_INFO).expect(::FN_CG_REQ_NOTI);
    CLogin* login = showLogin();
    login->FN_CG_REQ_LOGIN(PresetEmail("player").c_str(), "pw");
    ASSERT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { step(); }));
    const double firstAsked = now();
    // Unanswered: both are asked again, the options at 3 s, the version 3 s after its request.
    social.expect(FN_CS_REQ_LOAD_OPTION)
        .expect(::FN_CG_REQ_NOTI)
        .send(FN_SC_ACK_LOAD_OPTION, OptionsAnswer("20000101"))
        .send(::FN_GC_ACK_NOTI, NotiAnswer(33))
        .expect(FN_CS_REQ_SAVE_OPTION);
    // Stays below the 3-s interval: the server must still have just the three messages of the
    // first round.
    stepSeconds(2.5);
    EXPECT_EQ(social.received().size(), 3u) << "nothing again before 3 s";
    ASSERT_TRUE(runToLobby(login));
    EXPECT_GT(now() - firstAsked, 2.5);
    // Answered: no further repeats (the fake server fails on any unexpected message).
    stepSeconds(4.0);
    // The 4 s just passed are longer than one repeat interval, so a timer left running after its
    // answer would have sent another request by now.
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(5), [this] { pumpFrame(); }));
}

}  // namespace
