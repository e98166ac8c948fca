// A new player registers in the desktop program's window under Xvfb against a development
// server in this process, by the script kept as tests/desktop/scripts/registration.txt; each
// popup is photographed into screenshots/ of the build folder, and the account and its first
// profile are then found in the server's database.
#include <gtest/gtest.h>

#include "DesktopScriptFixture.h"
#include "server/Registration.h"

namespace desktoptest {
namespace {

class DesktopRegistrationTest : public DesktopScriptTest {};

TEST_F(DesktopRegistrationTest, ANewPlayerRegistersInTheWindowAndIsStored) {
    ASSERT_NO_FATAL_FAILURE(startServer("device.phone = 01055556666\n"));
    const ProgramResult run = runKeptScript("registration.txt", 120);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    expectPicturesDrawn(run, {"registration-join.png", "registration-domains.png", "registration-profile.png",
                              "registration-regions.png", "registration-genders.png", "registration-phototool.png"});

    std::optional<devserver::Account> account = server().accounts().findByEmail("regtest@naver.com");
    ASSERT_TRUE(account) << run.err;
    EXPECT_EQ(account->nickname, "새내기");
    EXPECT_EQ(account->phone, 1055556666);
    std::optional<devserver::Profile> profile = devserver::ProfileOf(server().accounts(), account->userId);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->gender, 1);
    EXPECT_EQ(profile->region, 2);
    EXPECT_EQ(profile->greeting, "반갑습니다");
    EXPECT_GT(profile->birthYear, 1900);
}

}  // namespace
}  // namespace desktoptest
