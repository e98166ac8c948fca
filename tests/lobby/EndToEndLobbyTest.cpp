// The lobby end to end: the development server, this process's client (the demo account) and a
// second client running as its own `moonpine --headless` with a script. Both log in and join a
// channel; this client sees the other in the channel list and invites it, and passes the
// invitation's loading screen (mode 9) to the waiting table (mode 6); the other accepts in its
// lobby and passes its loading screen (mode 10) to the table (mode 5) with both seats filled
// from the join record, and stays seated there until its program ends.
#include <atomic>
#include <thread>

#include "app/RoomRecords.h"
#include "lobby/ChannelSelect.h"
#include "lobby/Heart.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenu.h"
#include "lobby/UserListPage.h"
#include "server/Connection.h"
#include "table/GamePlay.h"
#include "tests/account/EndToEndFixture.h"
#include "tests/desktop/ProgramRun.h"

namespace lobbytest {
namespace {

constexpr const char* kGuestEmail = "guest@moonpine.local";
constexpr const char* kGuestPassword = "guest-pw-1";
constexpr const char* kGuestNickname = "손님";

class EndToEndLobby : public accounttest::EndToEndTest {
protected:
    void SetUp() override {
        accounttest::EndToEndTest::SetUp();
        InstallLobbyScreens();
        InstallTableScreens();
    }
    void TearDown() override {
        CHeart::Release();
        accounttest::EndToEndTest::TearDown();
    }
    CMainMenu* lobby() const { return dynamic_cast<CMainMenu*>(g_MainScene.GetCurLayer()); }
};

TEST_F(EndToEndLobby, TwoClientsMeetInAChannelAndTheInvitationSeatsBoth) {
    int64_t guestId = 0;
    ASSERT_EQ(server->accounts().addAccount({kGuestEmail, kGuestPassword, kGuestNickname, 0}, &guestId),
              devserver::AddAccountResult::Added);
    const devserver::ServerPorts ports = server->ports();
    const std::string web = "http://127.0.0.1:" + std::to_string(ports.http);
    desktoptest::writeFile(serverFolder + "/guest.conf",
                           "server.host = 127.0.0.1\nserver.game_port = " + std::to_string(ports.game) +
                               "\nserver.social_port = " + std::to_string(ports.social) + "\nweb.url = " + web +
                               "\ncms.url = " + web + "\nimage.url = " + web + "\ndevice.phone = 01077778888\n");
    // The guest logs in, waits in the lobby for the invitation (as long as the inviter takes on a
    // busy machine), accepts it, and waits for the table with both seats.
    desktoptest::writeFile(serverFolder + "/guest.txt",
                           "timeout 60\ntap btn_login_off.pvr.ccz\nwait 0.5\ntap 391 648\nwait 0.5\ntap 직접입력\n"
                           "wait 0.5\ntap 203 648\ntype guest\ntap 391 648\ntype moonpine.local\ntap 289 576\n"
                           "type guest-pw-1\ntap member_btn_login_off.pvr.ccz\n"
                           "timeout 180\ntap btn_accept_off.pvr.ccz\nexpect +0냥\ndump\nwait 2\n");
    desktoptest::ProgramResult guest;
    // Joined on every way out of the test, a failed assertion included.
    struct Joiner {
        std::thread thread;
        ~Joiner() {
            if (thread.joinable()) thread.join();
        }
    } guestRun;
    guestRun.thread = std::thread([&] {
        guest = desktoptest::runProgram(MOONPINE_PROGRAM, {"--headless", "--script", serverFolder + "/guest.txt"},
                                        {"MOONPINE_CONFIG=" + serverFolder + "/guest.conf",
                                         "MOONPINE_WRITABLE=" + serverFolder + "/guest", "SDL_AUDIODRIVER=dummy"},
                                        240);
    });

    ASSERT_NE(typeLogIn(accounttest::kPassword), nullptr);
    ASSERT_TRUE(stepUntil([this] { return lobby() && lobby()->currentChannel() == 0; }, 60)) << "no channel";
    // Both in the lobby of channel 0: each sees the other in the channel list.
    ASSERT_TRUE(stepUntil([&] { return server->rooms().inLobby(guestId); }, 120)) << "the guest never came";
    ASSERT_TRUE(stepUntil(
        [&] {
            const auto& users = lobby()->userListPage()->channelUsers();
            return users.size() == 1 && users[0].m_llUserID == guestId;
        },
        60))
        << "the guest is not in the channel list";

    _tagNewUserListInfo target = lobby()->userListPage()->channelUsers()[0];
    EXPECT_STREQ(target.m_szNickName, kGuestNickname);
    lobby()->InviteToPlay(target, 1);
    ASSERT_TRUE(stepUntil([] { return !harness::findButtons("btn_betting00_off.pvr.ccz").empty(); }, 2));
    ASSERT_TRUE(harness::pressButton("btn_betting00_off.pvr.ccz"));
    ASSERT_TRUE(stepUntil([] { return !harness::findButtons("Popup_Btn_Yes_Off.pvr.ccz").empty(); }, 2));
    stepUntil([] { return false; }, 0.5);  // the request popup's opening animation
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));

    // The inviter's table waits for the guest.
    ASSERT_TRUE(stepUntil([] { return dynamic_cast<CGamePlay*>(g_MainScene.GetCurLayer()) != nullptr; }, 30));
    EXPECT_EQ(g_MainScene.GetCurLayer()->GetCurrentGameMode(), GAME_MODE_TABLE);
    // The guest accepts: the server seats it in the inviter's invite-only room. From then on
    // it stays seated until its program ends: back in the lobby while connected (a 10015 of
    // its table, or the server removing it) is a fault. A connection's end frees the seat
    // before it takes the player out of its channel, but the connection is shut down before
    // either: a player back in the lobby on a connection already shut down is leaving.
    std::atomic<bool> seatedTogether{false};
    std::atomic<bool> backInLobby{false};
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        while (watching) {
            if (!seatedTogether) {
                if (const std::optional<devserver::RoomView> room = server->rooms().roomOf(guestId))
                    if (room->seatedCount() == 2 && room->room->inviteOnly() &&
                        room->seatOf(server->demoAccount().userId) >= 0)
                        seatedTogether = true;
            } else if (server->rooms().inLobby(guestId)) {
                const std::shared_ptr<devserver::Connection> live = server->sessions().connectionOf(guestId);
                if (live && !live->isShutDown()) backInLobby = true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The inviter's own table fills seat 1 from the join record the server sends it when the
    // guest sits down (the lobby's seating before mode 9 is not enough): its arrival banner
    // names the guest and the table's own seat record holds the guest. Checked every frame,
    // before the guest's program ends and its leave replaces the banner.
    const std::string arrival = std::string(kGuestNickname) + "님이 입장했습니다";
    bool arrived = false;
    EXPECT_TRUE(stepUntil(
        [&] {
            arrived = arrived || harness::findLabel(arrival) != nullptr;
            return seatedTogether.load() && arrived;
        },
        120))
        << "seated together: " << seatedTogether << ", the inviter's table showed the arrival: " << arrived;
    EXPECT_EQ(g_STR_UserInRoom[0].userId, server->demoAccount().userId);
    EXPECT_EQ(g_STR_UserInRoom[1].userId, guestId);
    if (const auto* table = dynamic_cast<CGamePlay*>(g_MainScene.GetCurLayer())) {
        EXPECT_EQ(table->cards().seatUserId[1], guestId);
    } else {
        ADD_FAILURE() << "the inviter left its table";
    }

    guestRun.thread.join();
    watching = false;
    watcher.join();
    auto tail = [](const std::string& text) { return text.size() > 3000 ? text.substr(text.size() - 3000) : text; };
    ASSERT_EQ(guest.exitCode, 0) << tail(guest.out) << tail(guest.err);
    EXPECT_FALSE(backInLobby) << "the guest left the table while connected";
    // The guest's table (its dump once "+0냥" showed): its own seat and the inviter's, filled
    // from the join record.
    EXPECT_NE(guest.out.find("MenuItemSprite \"btn_gooutroom.pvr.ccz\""), std::string::npos) << guest.out;
    EXPECT_NE(guest.out.find("Label \"" + std::string(kGuestNickname) + "\""), std::string::npos) << guest.out;
    EXPECT_NE(guest.out.find("Label \"" + server->settings().demoNickname + "\""), std::string::npos) << guest.out;
}

}  // namespace
}  // namespace lobbytest
