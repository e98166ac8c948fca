// The high-low game in the desktop program's window under Xvfb, against a development server in
// this process with scripted deals and an account with money and gold, by the script kept as
// tests/desktop/scripts/lowhigh.txt; each step is photographed into screenshots/ of the build
// folder, and the account's money afterwards is what the four games paid.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "DesktopScriptFixture.h"
#include "server/LowHighDealer.h"

namespace desktoptest {
namespace {

// A deal presenting `shown` first (slot 7 first), the other ids after them in order.
devserver::LowHighDeal Deal(const std::vector<int32_t>& shown) {
    devserver::LowHighDeal deal{};
    std::vector<int32_t> rest(48);
    std::iota(rest.begin(), rest.end(), 0);
    for (int32_t card : shown) rest.erase(std::find(rest.begin(), rest.end(), card));
    for (size_t i = 0; i < 8; ++i) deal[7 - i] = i < shown.size() ? shown[i] : -1;
    size_t next = 0;
    for (int32_t& card : deal)
        if (card < 0 || &card >= &deal[8]) card = rest[next++];
    return deal;
}

class DesktopLowHighTest : public DesktopScriptTest {};

TEST_F(DesktopLowHighTest, FourGamesInTheWindowArePhotographedAndPaid) {
    settings.lowHighDealer = std::make_shared<devserver::ScriptedDealer>(std::vector<devserver::LowHighDeal>{
        Deal({24}), Deal({0}), Deal({24, 25, 26, 27, 28, 1}), Deal({24, 25, 26, 27, 28, 29, 30, 31})});
    ASSERT_NO_FATAL_FAILURE(startServer());
    int64_t userId = 0;
    ASSERT_EQ(server().accounts().addAccount({"lhtest@naver.com", "pw-lowhigh", "하이로우꾼", 0}, &userId,
                                             devserver::AccountDefaults{100000000, 100, 5}),
              devserver::AddAccountResult::Added);
    const ProgramResult run = runKeptScript("lowhigh.txt", 240);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    expectPicturesDrawn(run, {"lowhigh-help.png", "lowhigh-wait.png", "lowhigh-play.png", "lowhigh-stop.png",
                              "lowhigh-defeat.png", "lowhigh-defeat5.png", "lowhigh-win8.png"});
    // 5,000,000 each game: +10,000,000 after one win, lost, lost after five wins, x 256.
    const std::optional<devserver::Account> account = server().accounts().findById(userId);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->money, 100000000 - 4 * 5000000 + 2 * 5000000 + 256 * 5000000) << run.err;
}

}  // namespace
}  // namespace desktoptest
