// Random JSON-ish answers of the web services: sound answers cut, spliced, retyped and
// sprinkled with random bytes. A refused answer leaves the record as it was; the log-in
// screen fed such answers over loopback still runs.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "net/http/WebJson.h"
#include "tests/robustness/HostileBodies.h"
#include "tests/robustness/HostileServerFixture.h"

namespace robustnesstest {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string>& soundAnswers() {
    static const std::vector<std::string> answers = {
        R"({"count": 2, "data": [{"imgurl": "http://i/1.png", "linkurl": "http://l/1"}, {"imgurl": "http://i/2.png", "linkurl": ""}]})",
        R"({"count": 1, "data": {"linkurl": "http://l", "imgurl": "http://i/ad.png"}})",
        R"({"bigbanner": {"count": 1, "data": [{"imgurl": "i", "linkurl": "l", "ment": "m", "subment": "s"}]}, "smallbanner": {"idx_1": 1, "idx_2": 2}})",
        R"({"result": "1", "email": "a@b.c", "pwd": "pw"})",
        R"({"count": 0, "data": []})",
    };
    return answers;
}

// One random change of a JSON text: a cut, a random byte, a token swapped for another, a
// part doubled, or a deep nesting.
std::string Mutate(std::string text, CDrand48& random) {
    static const char* const tokens[] = {"{",     "}",   "[",         "]",        ",",        ":",  "\"",
                                         "\\",    "\\u", "\\ud800",   "null",     "true",     "-1", "2147483648",
                                         "1e400", "-0",  "\"count\"", "\"data\"", "\xff\xfe", "\0"};
    const auto at = [&] { return text.empty() ? size_t{0} : static_cast<size_t>(random.lrand48()) % text.size(); };
    switch (random.lrand48() % 6) {
        case 0: text.resize(at()); break;
        case 1: text.insert(at(), 1, static_cast<char>(random.lrand48() & 0xFF)); break;
        case 2: {
            const size_t pos = at();
            text.replace(pos, std::min<size_t>(text.size() - pos, static_cast<size_t>(random.lrand48() % 6)),
                         tokens[static_cast<size_t>(random.lrand48()) % std::size(tokens)]);
            break;
        }
        case 3: {
            const size_t pos = at();
            text.insert(pos, text.substr(pos, static_cast<size_t>(random.lrand48() % 40)));
            break;
        }
        case 4: text.insert(at(), std::string(static_cast<size_t>(random.lrand48() % 3000), '[')); break;
        default: {
            const auto noise = RandomBytes(random, static_cast<size_t>(random.lrand48() % 16));
            text.insert(at(), std::string(noise.begin(), noise.end()));
        }
    }
    return text;
}

TEST(WebAnswers, RefusedAnswersLeaveEveryRecordAsItWas) {
    CDrand48 random(8086);
    int accepted = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string body = soundAnswers()[static_cast<size_t>(round) % soundAnswers().size()];
        for (int changes = 1 + random.lrand48() % 4; changes > 0; --changes) body = Mutate(body, random);
        SCOPED_TRACE(body.substr(0, 200));

        std::vector<stNoticeData> notices = {{"kept-img", "kept-link"}};
        bool anyRead = ParseNoticeList(body, notices);
        if (!anyRead) {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].imgurl, "kept-img");
        }
        stNoticeData ad{"kept-img", "kept-link"};
        bool hasAd = true;
        if (!ParseAdvertise(body, ad, hasAd)) {
            EXPECT_EQ(ad.imgurl, "kept-img");
            EXPECT_TRUE(hasAd);
        } else {
            anyRead = true;
        }
        stBannerList banners;
        banners.banners.push_back({"kept", "kept", "", ""});
        banners.idx1 = 7;
        if (!ParseBannerList(body, banners)) {
            EXPECT_EQ(banners.banners.size(), 1u);
            EXPECT_EQ(banners.idx1, 7);
        } else {
            anyRead = true;
        }
        stForgottenAccount account{true, "kept@mail", "kept"};
        if (!ParseForgottenAccount(body, account)) {
            EXPECT_TRUE(account.found);
            EXPECT_EQ(account.email, "kept@mail");
        } else if (account.found) {
            // A found account always comes with its address and password members.
            EXPECT_NE(body.find("email"), std::string::npos);
            anyRead = true;
        }
        (anyRead ? accepted : refused)++;
        IsSwitchOn(body);
    }
    // The mutations are mild enough that some answers stay readable to one of the readers,
    // and break most.
    EXPECT_GT(accepted, 50);
    EXPECT_GT(refused, 1000);
}

class WebAnswersOnScreen : public HostileServerTest {};

TEST_F(WebAnswersOnScreen, TheLogInScreenRunsOnWithHostileWebAnswers) {
    CDrand48 random(443);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string advertise = Mutate(soundAnswers()[1], random);
        std::string notices = Mutate(soundAnswers()[0], random);
        const auto noise = RandomBytes(random, static_cast<size_t>(random.lrand48() % 64));
        serveWebAnswers(std::string(noise.begin(), noise.end()), advertise, notices);
        const size_t asked = web.requestCount(WEB_PATH_ADVERTISE);
        g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
        pumpFrame();
        ASSERT_NE(dynamic_cast<CLogin*>(g_MainScene.GetCurLayer()), nullptr);
        ASSERT_TRUE(web.waitForRequests(WEB_PATH_ADVERTISE, asked + 1, 5s));
        // The answers come back on the HTTP worker and are handed to the main thread.
        for (int i = 0; i < 30; ++i) {
            step();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(screenStillSteps());
        removeRootPopups();
    }
}

}  // namespace
}  // namespace robustnesstest
