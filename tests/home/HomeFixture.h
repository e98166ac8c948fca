#pragma once
// A home page opened in the lobby on the headless engine: the lobby's fake servers deliver the
// profile (2001) and the presence state (20030); the home page's requests are recorded.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/option/InviteSwitch.h"
#include "home/BoardPage.h"
#include "home/PhotoPage.h"
#include "home/PopupEdit.h"
#include "home/PopupHomePage.h"
#include "net/http/WebServices.h"
#include "tests/harness/engine/RealTimeSteps.h"
#include "tests/harness/http/HttpTestServer.h"
#include "tests/lobby/LobbyFixture.h"

namespace hometest {

using namespace std::chrono_literals;
using lobbytest::kOwnId;

constexpr int64_t kOtherId = 77;

// A 2001 body.
struct Profile {
    int64_t id = kOtherId;
    int64_t money = 2500000;
    int32_t count1 = 12;
    int32_t count3 = 3;
    int32_t likes = 40;
    int32_t likeMinutes = 100000;
    int32_t exp = 0;
    int32_t rank = 7;
    int32_t count2 = 2;
    int32_t favorite = 0;
    int64_t today = -35000;
    std::string nickname = "이웃";  // the tests run without a converter: texts pass as they are
    std::string greeting = "반가워요";
    int32_t location = 3;
    int32_t allowInvite = 1;

    harness::Bytes body() const {
        return harness::Body()
            .i64(id)
            .i64(money)
            .i32(count1)
            .i32(count3)
            .i32(likes)
            .i32(likeMinutes)
            .i32(0)
            .i32(exp)
            .i32(rank)
            .i32(count2)
            .i32(favorite)
            .i64(today)
            .text(nickname, 32)
            .text(greeting, 121)
            .zeros(7)
            .i32(location)
            .i32(0)
            .i32(allowInvite)
            .zeros(8);
    }
};

class HomeTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        lobbytest::LobbyTest::SetUp();
        for (int32_t id :
             {FN_CS_REQ_VISIT_COUNT, FN_CS_REQ_PHOTO_LIST, FN_CS_REQ_MEMO_LIST, FN_CS_REQ_BADGE_LIST, FN_CS_REQ_LIKE,
              FN_CS_REQ_REPORT_USER, FN_CS_REQ_WRITE_MEMO, FN_CS_REQ_DELETE_MEMO, FN_CS_REQ_VIEW_PHOTO,
              FN_CS_REQ_LIKE_PHOTO, FN_CS_REQ_DELETE_PHOTO, FN_CS_REQ_CHECK_NICK, FN_CS_REQ_CHANGE_NICK,
              FN_CS_REQ_SAVE_PROFILE, FN_CS_REQ_LOCATION, FN_CS_REQ_FAVORITE_ADD, FN_CS_REQ_FAVORITE_DEL})
            social.ignore(id);
        // The lobby's web switches come from a loopback web server, so that no failed fetch
        // switches invitations off in the middle of a test; photos are not found there.
        m_saved = {g_strURLWeb, g_strURLCms, g_strURLGetProfile, g_strURLGetPhoto, g_strURLImageUpload};
        web = std::make_unique<harness::HttpTestServer>();
        web->serve(CMS_PATH_INVITE_SWITCH, "Y");
        web->serve(CMS_PATH_ROULETTE_SWITCH, "Y");
        g_strURLWeb = g_strURLCms = web->baseUrl();
        g_strURLGetProfile = web->baseUrl() + IMAGE_PATH_PROFILE;
        g_strURLGetPhoto = web->baseUrl() + IMAGE_PATH_PHOTO;
        g_strURLImageUpload = web->baseUrl() + IMAGE_PATH_UPLOAD;
        g_bInviteEnable = -1;
    }
    void TearDown() override {
        lobbytest::LobbyTest::TearDown();
        web.reset();
        g_strURLWeb = m_saved[0];
        g_strURLCms = m_saved[1];
        g_strURLGetProfile = m_saved[2];
        g_strURLGetPhoto = m_saved[3];
        g_strURLImageUpload = m_saved[4];
    }
    // The lobby, once its invitation switch has been read.
    CMainMenu* lobbyReady() {
        if (CMainMenu* menu = lobby()) return menu;
        CMainMenu* menu = enterLobby();
        EXPECT_TRUE(stepUntil([] { return g_bInviteEnable == 1; })) << "the invitation switch was not read";
        return menu;
    }
    // Enters the lobby and opens the home page of `profile` with presence `state`.
    CPopupHomePage* open(const Profile& profile, int32_t state = 1) {
        CMainMenu* menu = lobbyReady();
        if (!menu) return nullptr;
        CPopupHomePage* page = menu->homePage();
        if (!page) return nullptr;
        // Each answer is waited for by what it changes: the presence must not overtake the profile.
        const int32_t before = page->profileCount();
        deliverAtOnce(social, FN_SC_ACK_VISIT_USER, profile.body());
        EXPECT_EQ(page->profileCount(), before + 1) << "no 2001 arrived";
        const int32_t states = page->stateCount();
        deliverAtOnce(game, FN_GC_ACK_USER_STATE, harness::Body().i32(state));
        EXPECT_TRUE(page->isVisible() && page->stateCount() == states + 1) << "no 20030 arrived";
        return page;
    }
    void closeHome() {
        if (CMainMenu* menu = lobby())
            if (menu->homePage() && menu->homePage()->isVisible()) menu->onKeyReleased(mp::KeyCode::Back);
        stepSeconds(3.5);  // toasts go
    }
    // Steps at the pace of the wall clock until `done` holds (10 s on both clocks at most), so
    // that no answer time-out of the client runs out before a loaded machine delivers.
    bool stepUntil(const std::function<bool()>& done) { return harness::stepInRealTime(done, 10); }
    // Delivers a frame with as little virtual time as possible passing (a few frames), so that
    // timers of the page do not run meanwhile however slow the machine is.
    void deliverAtOnce(harness::FakeServer& server, int32_t id, const harness::Bytes& body) {
        server.send(id, body);
        ASSERT_TRUE(server.waitFor(10s));
        ASSERT_TRUE(apptest::WaitUntil([] { return g_NetworkPacket_Queue.Size() > 0; }, 10s));
        for (int i = 0; i < 10 && g_NetworkPacket_Queue.Size() > 0; ++i) step();
        step();
    }
    Profile own() const {
        Profile profile;
        profile.id = kOwnId;
        profile.nickname = "달빛";
        return profile;
    }
    std::unique_ptr<harness::HttpTestServer> web;
    std::vector<std::string> m_saved;

    static bool shown(mp::Node* node) {
        for (mp::Node* at = node; at; at = at->getParent())
            if (!at->isVisible()) return false;
        return node != nullptr;
    }
    // A memo entry of 2006.
    static harness::Bytes Memo(int32_t id, int64_t writer, int32_t hours, int32_t kind, const std::string& text) {
        return harness::Body().i32(id).i64(writer).i32(hours).i32(kind).text(text, 256);
    }
    static harness::Bytes MemoPage(const std::vector<harness::Bytes>& entries) {
        harness::Body body;
        for (const harness::Bytes& entry : entries) body.raw(entry.data(), entry.size());
        body.zeros(276 * (20 - entries.size()));
        return body;
    }
};

}  // namespace hometest
