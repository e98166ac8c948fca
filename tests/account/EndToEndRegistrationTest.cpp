// A new player registers through the popups against the development server in the same process
// and reaches the lobby loading with every social request taken; then the program starts again
// and logs in by itself with the saved credentials, and on another phone by typing them.
#include <ctime>

#include "account/PopupJoin.h"
#include "account/PopupProfile.h"
#include "server/Registration.h"
#include "tests/account/EndToEndFixture.h"
#include "tests/harness/common/LogCapture.h"

namespace {

using accounttest::FilesHolding;

constexpr const char* kNewPassword = "New-pl4yer!";

class EndToEndRegistrationTest : public accounttest::EndToEndTest {
protected:
    bool atLobbyLoading(double seconds) {
        return stepUntil(
            [] {
                CParentLayer* screen = g_MainScene.GetCurLayer();
                return screen && screen->GetCurrentGameMode() == GAME_MODE_LOADING_LOBBY;
            },
            seconds);
    }
    // Waits until the server has ended the game session of `userId` (a program that ended).
    bool sessionEnded(int64_t userId) {
        return apptest::WaitUntil([&] { return !server->sessions().isLive(userId); });
    }
};

TEST_F(EndToEndRegistrationTest, ANewPlayerRegistersReachesTheLobbyAndLogsInAgainBothWays) {
    mp::test::LogCapture log;
    harness::stepSeconds(3.1);
    auto* login = dynamic_cast<CLogin*>(g_MainScene.GetCurLayer());
    ASSERT_NE(login, nullptr);
    harness::stepFrames(1);
    ASSERT_TRUE(harness::pressButton("btn_login_off.pvr.ccz"));
    harness::stepSeconds(1.0);
    ASSERT_TRUE(harness::pressButton("member_btn_join_off.pvr.ccz"));
    CPopupJoin* join = login->GetPopupJoin();
    ASSERT_TRUE(join->isVisible());

    join->CallBackSelectDomain(DOMAIN_TYPED_INDEX);
    join->getIdBox()->typeText("newbie");
    join->getDomainBox()->typeText("moonpine.local");
    join->getNickBox()->typeText("새내기");
    join->getPasswordBox()->typeText(kNewPassword);
    join->getPasswordAgainBox()->typeText(kNewPassword);
    join->CallBackCheckEMail(nullptr);
    join->CallBackCheckNick(nullptr);
    ASSERT_TRUE(stepUntil([&] { return join->getNextButton()->isEnabled(); }, 5));
    ASSERT_TRUE(harness::pressItem(join->getNextButton()));

    CPopupProfile* profile = login->GetPopupProfile();
    ASSERT_TRUE(stepUntil([&] { return profile->isVisible(); }, 10)) << "2046, 1060 and 2060 went through";
    const int64_t id = g_STR_MyInfo.m_llUserID;
    ASSERT_NE(id, 0);
    profile->GetLocation(2);
    profile->GetGender(0);
    profile->getAgeBox()->typeText("30");
    profile->getGreetingBox()->typeText("반갑습니다");
    ASSERT_TRUE(harness::pressButton("member_btn_next_off.pvr.ccz"));
    ASSERT_TRUE(atLobbyLoading(15));
    EXPECT_STREQ(g_STR_MyInfo.m_szNickName, "새내기");

    // Every social request after the registration was taken, none refused.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("refused"), std::string::npos) << line;
    std::optional<devserver::Profile> stored = devserver::ProfileOf(server->accounts(), id);
    ASSERT_TRUE(stored);
    std::tm local{};
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
    EXPECT_EQ(stored->gender, 1);
    EXPECT_EQ(stored->region, 3);
    EXPECT_EQ(stored->birthYear, local.tm_year + 1900 - 30);
    EXPECT_EQ(stored->greeting, "반갑습니다");
    EXPECT_EQ(stored->deviceModel, "Desk 1");
    std::optional<devserver::Account> account = server->accounts().findById(id);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->email, "newbie@moonpine.local");
    EXPECT_EQ(account->phone, 1012345678);
    mp::Settings::instance().flush();
    EXPECT_TRUE(FilesHolding(clientFolder, kNewPassword).empty()) << "the client's settings folder";

    // The program starts again on this phone: the saved credentials log in by themselves.
    stopClient();
    ASSERT_TRUE(sessionEnded(id));
    startClient();
    harness::stepSeconds(3.1);
    harness::stepFrames(1);
    ASSERT_TRUE(harness::pressButton("btn_login_off.pvr.ccz"));
    ASSERT_FALSE(dynamic_cast<CLogin*>(g_MainScene.GetCurLayer())->GetPopupLogin()->isVisible())
        << "the saved password logs in without the popup";
    ASSERT_TRUE(atLobbyLoading(15)) << "automatic log-in";
    EXPECT_EQ(g_STR_MyInfo.m_llUserID, id);

    // And on another phone, typed.
    stopClient();
    ASSERT_TRUE(sessionEnded(id));
    startClient(/*newSettingsFolder=*/true);
    ASSERT_NE(typeLogIn(kNewPassword, "newbie", "moonpine.local"), nullptr);
    ASSERT_TRUE(atLobbyLoading(15));
    EXPECT_EQ(g_STR_MyInfo.m_llUserID, id);

    stopClient();
    server->stop();
    EXPECT_TRUE(FilesHolding(serverFolder, kNewPassword).empty()) << "the server's database";
}

}  // namespace
