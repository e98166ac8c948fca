// Log-in (10001 -> 20001) and user data (10023 -> 20023) against the server in-process.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "net/MessageCatalogue.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/server/ServerFixture.h"

namespace servertest {

using mp::test::LogCapture;

namespace {

// Runs with the fixture's own settings, under which a new log-in replaces the older connection;
// the strict variant below changes that one rule.
class LoginTest : public ServerTest {};
// The server started with --strict-login: a second log-in of a connected account gets 3.
class StrictLoginTest : public ServerTest {
    // The base class calls this hook virtually, so it works although it is private here.
    void adjust(devserver::ServerSettings& settings) override { settings.strictLogin = true; }
};

TEST_F(LoginTest, DemoAccountLogsInWithItsRecord) {
    WireClient game(gamePort());
    const LoginAnswer answer = login(game, kDemoEmail, kDemoPassword);
    EXPECT_EQ(answer.result, 1);
    EXPECT_EQ(answer.userId, server().demoAccount().userId);
    EXPECT_GT(answer.userId, 0);
    EXPECT_EQ(answer.money, 1000000);
    EXPECT_EQ(answer.gold, 10);
    EXPECT_EQ(answer.exp, 0);
    // The nickname is stored in UTF-8 and travels in EUC-KR.
    EXPECT_EQ(answer.nicknameBytes, ToEucKrForTest(kDemoNickname));
    // Guards the comparison above: if the test's conversion handed its input back unchanged, an
    // unconverted nickname would pass there.
    EXPECT_NE(answer.nicknameBytes, std::string(kDemoNickname));
}

TEST_F(LoginTest, AnswerFrameHasTheStandardHeader) {
    WireClient game(gamePort());
    // The frame is sent and received by hand because the log-in helper returns only the decoded
    // answer, without the header fields checked here.
    ASSERT_TRUE(game.send(FN_CG_REQ_LOGIN, LoginBody(kDemoEmail, kDemoPassword)));
    std::optional<harness::WireFrame> frame = game.receive();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->id, FN_GC_ACK_LOGIN);
    EXPECT_EQ(frame->bodyLength, 92u);
    EXPECT_EQ(frame->kind, harness::kKindBytes);
    EXPECT_EQ(frame->reserved, 0);
}

TEST_F(LoginTest, EachRefusalHasItsResult) {
    // Result 4 means that no account has the e-mail and 5 that the password is wrong. The quoted
    // text has to be looked up as plain data, so it finds nobody and gives 4. Letter case in the
    // e-mail is ignored.
    struct Case {
        const char* what;
        std::string email;
        std::string password;
        int32_t result;
    } cases[] = {
        {"wrong password", kDemoEmail, "moonpine2", 5},
        {"password prefix", kDemoEmail, "moon", 5},
        {"empty password", kDemoEmail, "", 5},
        {"unknown e-mail", "nobody@moonpine.local", kDemoPassword, 4},
        {"empty e-mail", "", kDemoPassword, 4},
        {"quote in e-mail", "demo@moonpine.local' OR '1'='1", kDemoPassword, 4},
        {"e-mail in other case", "DEMO@MoonPine.Local", kDemoPassword, 1},
    };
    for (const Case& c : cases) {
        // A new connection for each case keeps one log-in attempt from influencing the next.
        WireClient game(gamePort());
        const LoginAnswer answer = login(game, c.email, c.password);
        EXPECT_EQ(answer.result, c.result) << c.what;
        // A refusal must not give away the id or the balance of the account, even when the e-mail
        // was right.
        if (c.result != 1) {
            EXPECT_EQ(answer.userId, 0) << c.what;
            EXPECT_EQ(answer.money, 0) << c.what;
        }
    }
}

TEST_F(LoginTest, PasswordsNeverReachTheLog) {
    addAccount("jun@moonpine.local", "Pw-Never-Logged-1", "준");
    // The capture begins after the account is created, so it holds what is logged from the log-ins
    // on. It covers a wrong password, an unknown e-mail, a success and the replacement of a
    // connected account.
    LogCapture log;
    WireClient game(gamePort());
    EXPECT_EQ(login(game, "jun@moonpine.local", "Pw-Wrong-Guess-2").result, 5);
    EXPECT_EQ(login(game, "nobody@moonpine.local", "Pw-Other-Guess-3").result, 4);
    EXPECT_EQ(login(game, "jun@moonpine.local", "Pw-Never-Logged-1").result, 1);
    WireClient second(gamePort());
    EXPECT_EQ(login(second, "jun@moonpine.local", "Pw-Never-Logged-1").result, 1);
    // With no captured lines the search below would pass without having checked anything.
    ASSERT_FALSE(log.lines().empty());
    for (const std::string& line : log.lines())
        for (const char* secret : {"Pw-Never-Logged-1", "Pw-Wrong-Guess-2", "Pw-Other-Guess-3"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(LoginTest, ConcurrentLogInsAreAllAnsweredInTime) {
    constexpr int kPlayers = 8;
    for (int i = 0; i < kPlayers; ++i)
        addAccount("p" + std::to_string(i) + "@moonpine.local", "pw-" + std::to_string(i), "선수" + std::to_string(i));
    // The vector has its full size before the threads start and each thread writes only its own
    // element, so no lock is needed.
    std::vector<int32_t> results(kPlayers, 0);
    std::vector<std::thread> threads;
    // Timing starts after the accounts exist, so the limit covers the log-ins and not their
    // preparation.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPlayers; ++i) {
        // The index is captured by value because the loop goes on changing it. The rest may be
        // taken by reference, since the threads are joined before those variables go away.
        threads.emplace_back([&, i] {
            WireClient game(gamePort());
            results[static_cast<size_t>(i)] =
                login(game, "p" + std::to_string(i) + "@moonpine.local", "pw-" + std::to_string(i)).result;
        });
    }
    // The results may be read only after the joins; until then the threads may still be writing
    // them.
    for (std::thread& t : threads) t.join();
    // The client gives up on a log-in after five seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    for (int i = 0; i < kPlayers; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], 1) << i;
}

TEST_F(LoginTest, PasswordFieldReadsUpToItsZeroOrItsEnd) {
    // The bytes after the terminating zero are not part of the password.
    harness::Bytes body = harness::Body().text(kDemoEmail, 64).raw("moonpine\0garbage", 16).zeros(16).i32(1);
    // The body holds 64 bytes of e-mail, 32 of password and a 32-bit integer. The 16 raw bytes are
    // 8 of password, the zero and 7 of garbage, so success means that reading stopped at the zero.
    WireClient game(gamePort());
    std::optional<harness::WireFrame> answer = game.request(FN_CG_REQ_LOGIN, body, FN_GC_ACK_LOGIN);
    ASSERT_TRUE(answer);
    EXPECT_EQ(ReadLoginAnswer(answer->body).result, 1);

    // A field of 32 non-zero bytes is a 32-byte password (wrong here), not a read past it.
    const int64_t id = addAccount("full@moonpine.local", "abcdefghijklmnopqrstuvwxyz01234", "가득");
    // This stored password has 31 characters, the most that fits the field together with its
    // terminating zero.
    ASSERT_GT(id, 0);
    WireClient other(gamePort());
    // No zero follows the 32 filled bytes inside the field, and the integer comes directly after
    // it, so the length has to be limited by the field itself.
    harness::Bytes unterminated = harness::Body().text("full@moonpine.local", 64).fill('a', 32).i32(1);
    std::optional<harness::WireFrame> refused = other.request(FN_CG_REQ_LOGIN, unterminated, FN_GC_ACK_LOGIN);
    ASSERT_TRUE(refused);
    EXPECT_EQ(ReadLoginAnswer(refused->body).result, 5);
}

TEST_F(LoginTest, TheLastLogInWinsAndClosesTheOlderConnection) {
    const int64_t demo = server().demoAccount().userId;
    WireClient first(gamePort());
    ASSERT_EQ(login(first, kDemoEmail, kDemoPassword).result, 1);
    WireClient second(gamePort());
    const LoginAnswer answer = login(second, kDemoEmail, kDemoPassword);
    EXPECT_EQ(answer.result, 1);
    EXPECT_EQ(answer.userId, demo);
    EXPECT_TRUE(first.closedByServer());
    // The older connection ends after the newer one took over the account. Its end must not remove
    // the session that now belongs to the newer connection.
    EXPECT_TRUE(server().sessions().isLive(demo));
    // The newer connection holds the session: its requests are served.
    EXPECT_TRUE(second.request(FN_CG_REQ_USER_DATA, OwnIdBody(demo), FN_GC_ACK_USER_DATA));
}

TEST_F(StrictLoginTest, AccountConnectedElsewhereGetsThreeUntilThatConnectionEnds) {
    const int64_t demo = server().demoAccount().userId;
    WireClient first(gamePort());
    ASSERT_EQ(login(first, kDemoEmail, kDemoPassword).result, 1);

    WireClient second(gamePort());
    const LoginAnswer refused = login(second, kDemoEmail, kDemoPassword);
    // The password is right here, so only the other connection stands in the way. The wrong
    // password tried next gives 5 and not 3, which means the credentials are checked first.
    EXPECT_EQ(refused.result, 3);
    EXPECT_EQ(refused.userId, 0);
    // A wrong password is still a wrong password, connected or not.
    EXPECT_EQ(login(second, kDemoEmail, "nope").result, 5);

    // The connection that holds the session may log in again.
    EXPECT_EQ(login(first, kDemoEmail, kDemoPassword).result, 1);

    first.close();
    // The close reaches the server later than it returns here. Without the wait the next log-in
    // could still find the account connected and get 3.
    ASSERT_TRUE(waitSessionEnded(demo));
    // The connection that was refused twice is still usable and now gets in.
    EXPECT_EQ(login(second, kDemoEmail, kDemoPassword).result, 1);
}

TEST_F(LoginTest, SwitchingAccountsOnOneConnectionFreesTheFirst) {
    const int64_t other = addAccount("other@moonpine.local", "secret-1", "다른사람");
    WireClient game(gamePort());
    ASSERT_EQ(login(game, kDemoEmail, kDemoPassword).result, 1);
    // The second log-in comes without a log-out. The server has to end the first account's session
    // itself, or that account would stay marked as connected with no connection of its own.
    ASSERT_EQ(login(game, "other@moonpine.local", "secret-1").result, 1);
    EXPECT_TRUE(server().sessions().isLive(other));
    EXPECT_FALSE(server().sessions().isLive(server().demoAccount().userId));

    WireClient again(gamePort());
    EXPECT_EQ(login(again, kDemoEmail, kDemoPassword).result, 1);
}

TEST_F(LoginTest, UserDataAnswersWithTheAccountsValues) {
    const int64_t demo = server().demoAccount().userId;
    WireClient game(gamePort());
    ASSERT_EQ(login(game, kDemoEmail, kDemoPassword).result, 1);
    std::optional<harness::WireFrame> answer = game.request(FN_CG_REQ_USER_DATA, OwnIdBody(demo), FN_GC_ACK_USER_DATA);
    ASSERT_TRUE(answer);
    // The body is two 64-bit values followed by thirteen 32-bit ones, 16 + 52 = 68 bytes. The four
    // named fields and the nine reserved offsets below together check all thirteen.
    ASSERT_EQ(answer->body.size(), 68u);
    EXPECT_EQ(harness::I64At(answer->body, 0), demo);
    EXPECT_EQ(harness::I64At(answer->body, 8), 1000000);
    EXPECT_EQ(harness::I32At(answer->body, 16), 10);  // gold
    EXPECT_EQ(harness::I32At(answer->body, 24), 0);   // experience
    EXPECT_EQ(harness::I32At(answer->body, 40), 30);  // hearts
    EXPECT_EQ(harness::I32At(answer->body, 48), 0);   // free charges today
    for (size_t reserved : {20u, 28u, 32u, 36u, 44u, 52u, 56u, 60u, 64u})
        EXPECT_EQ(harness::I32At(answer->body, reserved), 0) << "offset " << reserved;
}

TEST_F(LoginTest, UserDataForAnotherIdOrBeforeLogInIsNotAnswered) {
    const int64_t demo = server().demoAccount().userId;
    const int64_t other = addAccount("other@moonpine.local", "secret-1", "다른사람");
    WireClient game(gamePort());
    // Before the log-in: no answer. The first frame to come back is the log-in answer.
    ASSERT_TRUE(game.send(FN_CG_REQ_USER_DATA, OwnIdBody(demo)));
    // The order of the answers replaces waiting for a timeout. Had the earlier request been
    // answered, that frame would have come back before this one's.
    ASSERT_TRUE(game.send(FN_CG_REQ_LOGIN, LoginBody(kDemoEmail, kDemoPassword)));
    std::optional<harness::WireFrame> first = game.receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, FN_GC_ACK_LOGIN);

    // Another player's id: no answer; the own id right after is answered first.
    ASSERT_TRUE(game.send(FN_CG_REQ_USER_DATA, OwnIdBody(other)));
    ASSERT_TRUE(game.send(FN_CG_REQ_USER_DATA, OwnIdBody(demo)));
    std::optional<harness::WireFrame> next = game.receive();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, FN_GC_ACK_USER_DATA);
    // Both requests have the same answer type, so only the id in the body tells whether the
    // refused one was answered after all.
    EXPECT_EQ(harness::I64At(next->body, 0), demo);
}

TEST_F(LoginTest, HeartbeatKeepsTheConnectionAndIsNotAnswered) {
    WireClient game(gamePort());
    // Sent without a body and before the log-in, so a heartbeat needs neither an account nor a
    // payload.
    ASSERT_TRUE(game.send(FN_CG_HEARTBEAT));
    ASSERT_TRUE(game.send(FN_CG_HEARTBEAT));
    const LoginAnswer answer = login(game, kDemoEmail, kDemoPassword);
    EXPECT_EQ(answer.result, 1);  // the first frame back is the log-in answer
}

class IdleTest : public ServerTest {
    // The timeout is short to keep the test quick. The test waits up to 5 seconds for the close,
    // which leaves a slow machine enough room.
    void adjust(devserver::ServerSettings& settings) override { settings.gameIdleTimeout = 300ms; }
};

TEST_F(IdleTest, SilentConnectionIsClosedAndItsSessionEnds) {
    const int64_t demo = server().demoAccount().userId;
    WireClient game(gamePort());
    ASSERT_EQ(login(game, kDemoEmail, kDemoPassword).result, 1);
    EXPECT_TRUE(game.closedByServer(5s));
    // The idle close has to go through the same clean-up as a close by the client, or the account
    // would remain marked as connected.
    EXPECT_TRUE(waitSessionEnded(demo));
}

}  // namespace
}  // namespace servertest
