// The headless client against the development server in the same process: the demo account
// logs in and reaches the lobby loading, a wrong password is told as such, and the password is
// in no file of the client's settings folder nor of the server's database.
#include "tests/account/EndToEndFixture.h"

namespace {

using accounttest::FilesHolding;
using accounttest::kPassword;

class EndToEndLoginTest : public accounttest::EndToEndTest {};

TEST_F(EndToEndLoginTest, TheDemoAccountReachesTheLobbyLoadingAndThePasswordIsStoredNowhereInTheClear) {
    CLogin* login = typeLogIn(kPassword);
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(stepUntil([] { return dynamic_cast<CLoading*>(g_MainScene.GetCurLayer()) != nullptr; }, 15));
    EXPECT_EQ(g_MainScene.GetCurLayer()->GetCurrentGameMode(), GAME_MODE_LOADING_LOBBY);
    EXPECT_EQ(g_STR_MyInfo.m_llUserID, server->demoAccount().userId);
    EXPECT_STREQ(g_STR_MyInfo.m_szNickName, "맞고초보");
    EXPECT_EQ(LoadSavedPassword(), kPassword) << "remembered for the automatic log-in, in the credential store";

    mp::Settings::instance().flush();
    EXPECT_TRUE(FilesHolding(clientFolder, kPassword).empty()) << "the client's settings folder";
    server->stop();
    EXPECT_TRUE(FilesHolding(serverFolder, kPassword).empty()) << "the server's database";
}

TEST_F(EndToEndLoginTest, AWrongPasswordIsToldAndTheScreenStays) {
    CLogin* login = typeLogIn("not-the-password");
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(stepUntil([] { return harness::findLabel(CLogin::TOAST_WRONG_CREDENTIALS) != nullptr; }, 5));
    EXPECT_EQ(g_MainScene.GetCurLayer(), login);
    EXPECT_EQ(g_STR_MyInfo.m_llUserID, 0);
    EXPECT_TRUE(login->GetPopupLogin()->isVisible()) << "shown again to type the password";
}

}  // namespace
