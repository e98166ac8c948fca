#pragma once
// The log-in screen against the fake game and social servers and the loopback web server,
// with a desktop bridge whose phone, version and push id the test sets.
#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "account/Login.h"
#include "account/LoginDomains.h"
#include "account/LoginRecords.h"
#include "account/LoginState.h"
#include "account/PopupLogin.h"
#include "app/Options.h"
#include "app/PlatformBridge.h"
#include "net/MessageCatalogue.h"
#include "net/SocketCallbacks.h"
#include "net/http/BuildConfig.h"
#include "net/http/WebServices.h"
#include "shell/desktop/bridge/DesktopBridge.h"
#include "tests/account/AccountFixture.h"
#include "tests/harness/engine/RealTimeSteps.h"
#include "tests/harness/http/HttpTestServer.h"

namespace accounttest {

// The desktop bridge, with the calls that leave the app recorded.
class RecordingBridge : public CDesktopBridge {
public:
    explicit RecordingBridge(DesktopBridgeSettings settings) : CDesktopBridge(std::move(settings)) {}
    void openURL(const std::string& url) override { opened.push_back(url); }
    void appUpdate() override { ++storeVisits; }
    void setUserID(long long userId) override { userIds.push_back(userId); }
    void getPicture(int tool, bool kind, int handle) override { pictures.push_back({tool, kind ? 1 : 0, handle}); }
    std::vector<std::string> opened;
    std::vector<std::array<int, 3>> pictures;  // tool, kind, completion handle
    int storeVisits = 0;
    std::vector<long long> userIds;
};

inline std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

class LoginTest : public AccountTest {
protected:
    static constexpr int64_t kUserId = 4242;
    static constexpr const char* kNickEucKr = "\xC5\xD7\xBD\xBA\xC5\xCD";  // "테스터"

    void SetUp() override {
        AccountTest::SetUp();
        settings.phoneNum = "+821012345678";
        settings.appVersion = "1.0.33";
        settings.pushId = "push-abc";
        makeBridge();
        saved_ = {g_strURLWeb, g_strURLCms, g_strURLGetProfile};
        g_strURLWeb = web.baseUrl();
        g_strURLCms = web.baseUrl();
        g_strURLGetProfile = web.url(IMAGE_PATH_PROFILE);
        web.serve(CMS_PATH_ROULETTE_SWITCH, "Y");
        web.serve(WEB_PATH_ADVERTISE, R"({"count": 0, "data": {}})", "application/json");
        web.serve(WEB_PATH_NOTICE_LIST, R"({"count": 0, "data": []})", "application/json");
        g_NoticeData.Clear();
        g_strAdvUrl.clear();
        g_bGoldRouletteEnable = 0;
        g_iServiceStore = 4;
        g_MainScene.m_bFirstLoginToday = false;
        g_MainScene.m_bFirstEnterLobby = false;
        SetHeartInitAction([this](unsigned count, int seconds) { hearts.push_back({count, seconds}); });
        InstallAccountScreens();
        LoadLoginDomains(CBuildConfig::instance());  // the popup reads them too, when it is built
    }
    void TearDown() override {
        SetHeartInitAction(nullptr);
        SetPlatformBridge(nullptr);
        g_strURLWeb = saved_[0];
        g_strURLCms = saved_[1];
        g_strURLGetProfile = saved_[2];
        AccountTest::TearDown();
        mp::Director::instance().reset();
    }
    void makeBridge() {
        bridge = std::make_unique<RecordingBridge>(settings);
        SetPlatformBridge(bridge.get());
    }

    // The log-in screen made current, and the game connection reported up.
    CLogin* showLogin() {
        g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
        step();
        auto* login = dynamic_cast<CLogin*>(g_MainScene.GetCurLayer());
        g_bIsGameServerConnnected = true;
        step();
        return login;
    }
    // One frame that takes no virtual time: messages, HTTP answers and the social queue move.
    void pumpFrame() { mp::Director::instance().step(0); }
    // Runs frames that take no virtual time (messages, HTTP answers, the social queue) until
    // `done` holds; bounded in real time.
    bool pump(const std::function<bool()>& done) {
        return apptest::WaitUntil([&] {
            pumpFrame();
            return done();
        });
    }
    // Steps at the pace of the wall clock until `done` holds, so that no answer time-out of the
    // client runs out before a loaded machine delivers what the server sent; gives up once
    // `seconds` passed on both clocks.
    bool stepUntil(const std::function<bool()>& done, double seconds) { return harness::stepInRealTime(done, seconds); }

    static harness::Bytes LoginAnswer(int32_t result, int64_t id = kUserId) {
        return harness::Body()
            .i64(id)
            .i32(result)
            .i64(5'000'000)
            .i32(1234)
            .i32(7)
            .i32(2)
            .i32(0)
            .text(kNickEucKr, 40)
            .i32(11)
            .i32(1)
            .i32(0)
            .i32(1);
    }
    static harness::Bytes NotiAnswer(int32_t version, uint32_t hearts = 25, int32_t seconds = 300) {
        return harness::Body().i64(kUserId).i32(version).u32(hearts).i32(seconds).zeros(NOTI_ANSWER_SIZE - 20);
    }
    // 2032 with the options last saved with 1031 (own id, then the 76 bytes), or the defaults.
    static harness::Bytes OptionsAnswer(const std::string& lastLoginDate) {
        _STR_Option options{};
        options.m_nSound = 1;
        std::snprintf(options.m_szLastLoginDate, sizeof options.m_szLastLoginDate, "%s", lastLoginDate.c_str());
        return harness::Body().i32(sizeof options).record(options);
    }
    // The social side of a log-in that reaches the lobby: options, device (when it changed),
    // version and notices, and the options saved with the day of this log-in.
    void scriptSocial(bool deviceChanged, const std::string& storedDate, int32_t version = 33) {
        social.expectConnection()
            .expect(FN_CS_REQ_LOAD_OPTION, harness::BodyIs(harness::Body().i64(kUserId)))
            .send(FN_SC_ACK_LOAD_OPTION, OptionsAnswer(storedDate));
        if (deviceChanged) {
            social.expect(FN_CS_REQ_DEVICE_INFO, harness::RecordMatches<_tagReqDeviceInfo>(
                                                     [](const _tagReqDeviceInfo& r) {
                                                         return r.m_llUserID == kUserId &&
                                                                r.m_nPhoneNum == 1012345678 &&
                                                                std::string(r.m_szPushID) == "push-abc";
                                                     },
                                                     "1062"));
        }
        social.expect(::FN_CG_REQ_NOTI, harness::BodyIs(harness::Body().i64(kUserId)))
            .send(::FN_GC_ACK_NOTI, NotiAnswer(version));
    }
    void scriptGameLogIn(const std::string& email, const std::string& password) {
        game.expect(::FN_CG_REQ_LOGIN, harness::RecordMatches<_tagReqLogin>(
                                           [email, password](const _tagReqLogin& r) {
                                               const bool same = std::string(r.m_szEmail) == email &&
                                                                 std::string(r.m_szPassword) == password &&
                                                                 r.m_iServiceStore == 4;
                                               if (!same)
                                                   ADD_FAILURE() << "10001: " << r.m_szEmail << " / " << r.m_szPassword
                                                                 << " / " << r.m_iServiceStore;
                                               return same;
                                           },
                                           "10001"))
            .send(::FN_GC_ACK_LOGIN, LoginAnswer(1));
    }
    // From a sent log-in to the lobby loading: true when the screen asked for mode 7.
    bool runToLobby(CLogin* login) {
        mp::WeakRef<CLogin> screen(login);
        return stepUntil([&] { return !screen.alive() || screen->GetChangeGameMode() == GAME_MODE_LOADING_LOBBY; }, 10);
    }
    DesktopBridgeSettings settings;
    std::unique_ptr<RecordingBridge> bridge;
    harness::HttpTestServer web;
    std::vector<std::pair<unsigned, int>> hearts;

private:
    std::vector<std::string> saved_;
};

}  // namespace accounttest
