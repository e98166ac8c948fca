// The social server: options, version and hearts, device and version reports, and the
// rule that a social request speaks only for an account with a live game session.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>

#include "net/MessageCatalogue.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/server/ServerFixture.h"

namespace servertest {

using mp::test::LogCapture;

namespace {

// A 76-byte options record with every field set to something other than its default.
harness::Bytes CustomOptions() {
    // Five int32s, two text fields of 16 and 32 bytes and two more int32s: 20 + 48 + 8 = 76 bytes.
    // A field added or resized here breaks the tests that compare a whole record, and one of them
    // asserts the 76 first.
    return harness::Body()
        .i32(5)  // last channel
        .i32(0)  // switch 5
        .i32(0)  // sound
        .i32(1)  // voice
        .i32(0)  // vibration
        .text("20261223", 16)
        .text("민수", 32)
        .i32(1)      // review done
        .i32(3002);  // emoticon set
}

// Waits (bounded) until a log line containing `text` was written.
bool WaitForLogLine(const LogCapture& log, const std::string& text, std::chrono::milliseconds timeout = 5s) {
    // The deadline is fixed once, so the sleeps between searches do not extend it. Lines are
    // searched before the clock is looked at, so even a zero timeout searches once.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Each pass goes through all captured lines, so a line written before this call counts
        // too. The capture has to exist before the request that causes the line.
        for (const std::string& line : log.lines())
            if (line.find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
}

// The id takes 8 bytes and the options follow with no length in front, so a normal record gives 84
// bytes. The options' size is not checked here, which lets a test send a longer record.
harness::Bytes SaveOptionBody(int64_t userId, const harness::Bytes& options) {
    return harness::Body().i64(userId).raw(options.data(), options.size());
}

// The social server answers only for a player with a live game session. Each test therefore keeps
// its `game` client in scope while it expects answers; destroying that client ends the session.
class SocialTest : public ServerTest {
protected:
    // Logs the demo account in on `game` and returns its id.
    int64_t loginDemo(WireClient& game) {
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        // After a failed log-in the test is marked failed but still gets the id, which comes from
        // the server object and not from the answer.
        EXPECT_EQ(login(game, kDemoEmail, kDemoPassword).result, 1);
        return server().demoAccount().userId;
    }
    // Returns the body as sent: a 4-byte record length, then the record. Callers compare from
    // offset 4. Empty when no answer came.
    std::optional<harness::Bytes> loadOptions(WireClient& social, int64_t userId) {
        std::optional<harness::WireFrame> answer =
            social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(userId), FN_SC_ACK_LOAD_OPTION);
        if (!answer) return std::nullopt;
        return answer->body;
    }
};

TEST_F(SocialTest, OptionsNeverSavedAreTheDefaults) {
    WireClient game(gamePort());
    const int64_t demo = loginDemo(game);
    WireClient social(socialPort());
    std::optional<harness::Bytes> body = loadOptions(social, demo);
    ASSERT_TRUE(body);
    // 4 bytes of length and 76 of record. Being an ASSERT, it also guards the reads by offset
    // below.
    ASSERT_EQ(body->size(), 80u);
    EXPECT_EQ(harness::I32At(*body, 0), 76);
    // Five int32s make 20 bytes, and the 56 zeros cover both text fields (48) and the last two
    // int32s (8), so the whole 76-byte record is compared.
    const harness::Bytes expected = harness::Body().i32(0).i32(1).i32(1).i32(1).i32(1).zeros(56);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), body->begin() + 4));
}

TEST_F(SocialTest, SavedOptionsLoadBackByteForByteAndOutliveTheServer) {
    const harness::Bytes options = CustomOptions();
    ASSERT_EQ(options.size(), 76u);
    // Declared outside the block because the id is compared again after the restart.
    int64_t demo = 0;
    {
        // Both clients of this block are destroyed at its end, so neither connection is still open
        // when the server is replaced.
        WireClient game(gamePort());
        demo = loginDemo(game);
        WireClient social(socialPort());
        // A save gets no answer to wait for. The load that follows on the same connection shows
        // that it was handled, so the two must stay in this order.
        ASSERT_TRUE(social.send(FN_CS_REQ_SAVE_OPTION, SaveOptionBody(demo, options)));
        std::optional<harness::Bytes> body = loadOptions(social, demo);
        ASSERT_TRUE(body);
        EXPECT_EQ(harness::Bytes(body->begin() + 4, body->end()), options);
    }
    // The new server may listen on other ports, so the clients below are created after this call
    // and ask for the ports again.
    restart();
    WireClient game(gamePort());
    ASSERT_EQ(loginDemo(game), demo);
    WireClient social(socialPort());
    std::optional<harness::Bytes> body = loadOptions(social, demo);
    ASSERT_TRUE(body);
    EXPECT_EQ(harness::I32At(*body, 0), 76);
    EXPECT_EQ(harness::Bytes(body->begin() + 4, body->end()), options);
}

TEST_F(SocialTest, SaveKeepsTheFirst76BytesOfALongerBody) {
    WireClient game(gamePort());
    const int64_t demo = loginDemo(game);
    WireClient social(socialPort());
    harness::Bytes longer = CustomOptions();
    // 76 + 20 = 96 bytes of options. The filler 0xEE makes any byte of the tail that was stored
    // easy to tell from the record.
    longer.insert(longer.end(), 20, 0xEE);
    ASSERT_TRUE(social.send(FN_CS_REQ_SAVE_OPTION, SaveOptionBody(demo, longer)));
    std::optional<harness::Bytes> body = loadOptions(social, demo);
    ASSERT_TRUE(body);
    // Compares everything after the length, so a record that kept part of the tail fails by its
    // size.
    EXPECT_EQ(harness::Bytes(body->begin() + 4, body->end()), CustomOptions());
}

TEST_F(SocialTest, NoticeAnswerCarriesVersionAndHearts) {
    WireClient game(gamePort());
    const int64_t demo = loginDemo(game);
    WireClient social(socialPort());
    std::optional<harness::WireFrame> answer = social.request(FN_CG_REQ_NOTI, OwnIdBody(demo), FN_GC_ACK_NOTI);
    ASSERT_TRUE(answer);
    // The id at 0 (8 bytes), then version at 8, hearts at 12 and seconds to the next heart at 16.
    // The other 1152 bytes, from offset 20, must be zero.
    ASSERT_EQ(answer->body.size(), 1172u);
    EXPECT_EQ(harness::I64At(answer->body, 0), demo);
    EXPECT_EQ(harness::I32At(answer->body, 8), 33);
    EXPECT_EQ(harness::I32At(answer->body, 12), 30);
    EXPECT_EQ(harness::I32At(answer->body, 16), 0);  // full: no next heart
    EXPECT_TRUE(std::all_of(answer->body.begin() + 20, answer->body.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(SocialTest, NoticeAnswerCatchesUpTheHeartsThatCameDue) {
    // The id is taken from the server because the row has to be changed before the log-in, while
    // no session for the account exists yet.
    const int64_t demo = server().demoAccount().userId;
    // Ten hearts, the next one due 1 000 s ago: one came due then and another 100 s ago.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databasePath().c_str(), &db), SQLITE_OK);
        // A heart comes every 900 s. Due times are 1000 s ago, 100 s ago and then 800 s ahead, so
        // 10 hearts become 12 and 800 s are left.
        const std::string sql =
            "UPDATE account SET hearts = 10, heart_next_at = " + std::to_string(std::time(nullptr) - 1000) +
            " WHERE user_id = " + std::to_string(demo);
        // EXPECT lets the test go on to sqlite3_close when the update fails; ASSERT would return
        // with the connection still open.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    WireClient game(gamePort());
    ASSERT_EQ(loginDemo(game), demo);
    WireClient social(socialPort());
    std::optional<harness::WireFrame> answer = social.request(FN_CG_REQ_NOTI, OwnIdBody(demo), FN_GC_ACK_NOTI);
    ASSERT_TRUE(answer);
    EXPECT_EQ(harness::I32At(answer->body, 12), 12);
    const int32_t seconds = harness::I32At(answer->body, 16);
    // Allows five seconds between reading the clock for the update and the server's answer.
    EXPECT_GE(seconds, 795);  // 800, less the seconds the test itself took
    EXPECT_LE(seconds, 800);
    // The caught-up count is what the user data says too.
    std::optional<harness::WireFrame> data = game.request(FN_CG_REQ_USER_DATA, OwnIdBody(demo), FN_GC_ACK_USER_DATA);
    ASSERT_TRUE(data);
    EXPECT_EQ(harness::I32At(data->body, 40), 12);
}

// The fixture calls adjust() before it starts the server, so the setting holds from the first
// request. 34 differs from the default 33, so an answer that ignored the setting would fail.
class NewerVersionTest : public SocialTest {
    void adjust(devserver::ServerSettings& settings) override { settings.serverVersion = 34; }
};

TEST_F(NewerVersionTest, AnnouncedVersionIsTheSetting) {
    WireClient game(gamePort());
    const int64_t demo = loginDemo(game);
    WireClient social(socialPort());
    std::optional<harness::WireFrame> answer = social.request(FN_CG_REQ_NOTI, OwnIdBody(demo), FN_GC_ACK_NOTI);
    ASSERT_TRUE(answer);
    EXPECT_EQ(harness::I32At(answer->body, 8), 34);
}

TEST_F(SocialTest, DeviceAndVersionReportsAreStoredWithoutAnswer) {
    WireClient game(gamePort());
    const int64_t demo = loginDemo(game);
    WireClient social(socialPort());
    // The number is stored as an int32 without its leading zero: 01099998888 becomes 1099998888,
    // which still fits below 2147483647.
    harness::Bytes device = harness::Body().i64(demo).i32(1099998888).text("push-registration-id", 512);
    ASSERT_TRUE(social.send(FN_CS_REQ_DEVICE_INFO, device));
    ASSERT_TRUE(social.send(FN_CS_REQ_UPDATE_DONE, harness::Body().i64(demo).i32(33)));
    // Neither is answered: the next frame is the answer to the request after them.
    std::optional<harness::WireFrame> next =
        social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(demo), FN_SC_ACK_LOAD_OPTION);
    // This answer also shows that both reports before it have been handled, so the store can be
    // read directly, without a wait.
    ASSERT_TRUE(next);
    std::optional<devserver::Account> account = server().accounts().findById(demo);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->phone, 1099998888);
}

TEST_F(SocialTest, DeviceReportDoesNotTakeAnotherAccountsNumber) {
    // The other account has to hold the number before the demo player reports it, or there would
    // be no conflict to test.
    const int64_t other = addAccount("other@moonpine.local", "secret-1", "다른사람", 1055554444);
    WireClient game(gamePort());
    const int64_t demo = loginDemo(game);
    WireClient social(socialPort());
    ASSERT_TRUE(social.send(FN_CS_REQ_DEVICE_INFO, harness::Body().i64(demo).i32(1055554444).text("p", 512)));
    // Used only to know that the report has been handled before the accounts are read.
    ASSERT_TRUE(social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(demo), FN_SC_ACK_LOAD_OPTION));
    EXPECT_EQ(server().accounts().findById(other)->phone, 1055554444);
    EXPECT_NE(server().accounts().findById(demo)->phone, 1055554444);
    // The forgotten-account lookup goes by number, so the number must still lead to its first
    // holder.
    EXPECT_EQ(server().accounts().findByPhone(1055554444)->userId, other);
}

TEST_F(SocialTest, RequestsForAnIdWithoutALiveSessionAreRefusedAndLogged) {
    const int64_t other = addAccount("other@moonpine.local", "secret-1", "다른사람");
    const harness::Bytes options = CustomOptions();
    WireClient game(gamePort());
    const int64_t demo = loginDemo(game);
    // Started after the log-in, so the lines counted below come from the social requests.
    LogCapture log;

    // Every served request naming the other player (not logged in) is refused without answer.
    WireClient social(socialPort());
    ASSERT_TRUE(social.send(FN_CS_REQ_SAVE_OPTION, SaveOptionBody(other, options)));
    ASSERT_TRUE(social.send(FN_CS_REQ_LOAD_OPTION, OwnIdBody(other)));
    ASSERT_TRUE(social.send(FN_CG_REQ_NOTI, OwnIdBody(other)));
    ASSERT_TRUE(social.send(FN_CS_REQ_UPDATE_DONE, harness::Body().i64(other).i32(33)));
    ASSERT_TRUE(social.send(FN_CS_REQ_DEVICE_INFO, harness::Body().i64(other).i32(1077776666).text("x", 512)));
    // The first answer to come back is the one for the logged-in player's own request.
    std::optional<harness::WireFrame> answer =
        social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(demo), FN_SC_ACK_LOAD_OPTION);
    ASSERT_TRUE(answer);

    // Nothing was stored for the other player.
    EXPECT_EQ(server().accounts().loadOptions(other), devserver::DefaultOptionsRecord());
    // 0 stands for no number, which is what addAccount stored when none was given.
    EXPECT_EQ(server().accounts().findById(other)->phone, 0);
    size_t refusals = 0;
    for (const std::string& line : log.lines())
        if (line.find("refused") != std::string::npos && line.find(std::to_string(other)) != std::string::npos)
            ++refusals;
    // One line for each of the five requests sent above; each must contain both the word and the
    // refused id.
    EXPECT_EQ(refusals, 5u);
}

TEST_F(SocialTest, SocialConnectionSpeaksForOneAccountOnly) {
    const int64_t other = addAccount("other@moonpine.local", "secret-1", "다른사람");
    WireClient game(gamePort());
    const int64_t demo = loginDemo(game);
    WireClient otherGame(gamePort());
    // The other player needs a live session here. Without one the requests below would be refused
    // for that reason, and the rule about the connection would go untested.
    ASSERT_EQ(login(otherGame, "other@moonpine.local", "secret-1").result, 1);

    WireClient social(socialPort());
    // This answered request is what ties the connection to the demo account.
    ASSERT_TRUE(loadOptions(social, demo));
    // Both players are logged in, but this connection already spoke for the demo player.
    ASSERT_TRUE(social.send(FN_CS_REQ_SAVE_OPTION, SaveOptionBody(other, CustomOptions())));
    ASSERT_TRUE(social.send(FN_CG_REQ_NOTI, OwnIdBody(other)));
    std::optional<harness::WireFrame> next = social.request(FN_CG_REQ_NOTI, OwnIdBody(demo), FN_GC_ACK_NOTI);
    ASSERT_TRUE(next);
    // Both notice requests have the same answer type, so the id in the body tells whose answer
    // arrived first.
    EXPECT_EQ(harness::I64At(next->body, 0), demo);
    EXPECT_EQ(server().accounts().loadOptions(other), devserver::DefaultOptionsRecord());

    // Its own social connection serves the other player.
    WireClient otherSocial(socialPort());
    // Shows that the refusals came from the other connection's tie to the demo player, not from
    // the account.
    EXPECT_TRUE(loadOptions(otherSocial, other));
}

TEST_F(SocialTest, SessionEndingEndsSocialService) {
    int64_t demo = 0;
    // Declared outside the block so that the same social connection outlives the first game
    // session and is used again after the second log-in.
    WireClient social(socialPort());
    {
        WireClient game(gamePort());
        demo = loginDemo(game);
        ASSERT_TRUE(loadOptions(social, demo));
    }
    // The server notices the closed game connection in its own time. Without this wait the next
    // load could still find the session alive and be answered.
    ASSERT_TRUE(waitSessionEnded(demo));
    LogCapture log;
    ASSERT_TRUE(social.send(FN_CS_REQ_LOAD_OPTION, OwnIdBody(demo)));
    // The refusal must be in the log before the new log-in. Otherwise the pending load might be
    // handled after it and be answered.
    ASSERT_TRUE(WaitForLogLine(log, "no live game session"));
    WireClient game(gamePort());
    ASSERT_EQ(loginDemo(game), demo);
    // The first answer on the social connection is the one sent after the new log-in.
    std::optional<harness::WireFrame> next = social.request(FN_CG_REQ_NOTI, OwnIdBody(demo), FN_GC_ACK_NOTI);
    EXPECT_TRUE(next);
}

}  // namespace
}  // namespace servertest
