/*
 * Runs the server inside the test process and builds and reads the log-in frames the tests share.
 * SetUp fills in the settings, lets the test class change them and starts the server; the account,
 * log-in and session helpers need it running. TearDown stops it before it is destroyed.
 */
#include "tests/server/ServerFixture.h"

#include <iconv.h>
#include <unistd.h>

#include <thread>

#include "net/MessageCatalogue.h"

namespace servertest {

// 64 + 32 + 4 = 100 bytes; a shorter body is one of the bad frames the server must refuse.
harness::Bytes LoginBody(const std::string& email, const std::string& password, int32_t storeKind) {
    return harness::Body().text(email, 64).text(password, 32).i32(storeKind);
}

harness::Bytes OwnIdBody(int64_t userId) { return harness::Body().i64(userId); }

// Reads by fixed offset and skips bytes 28 to 35. The nickname is left as raw bytes, not converted
// to UTF-8.
LoginAnswer ReadLoginAnswer(const harness::Bytes& body) {
    LoginAnswer answer;
    answer.userId = harness::I64At(body, 0);
    answer.result = harness::I32At(body, 8);
    answer.money = harness::I64At(body, 12);
    answer.exp = harness::I32At(body, 20);
    answer.gold = harness::I32At(body, 24);
    answer.nicknameBytes = harness::TextAt(body, 36, 40);
    return answer;
}

std::string ToEucKrForTest(const std::string& utf8) {
    iconv_t cd = iconv_open("EUC-KR", "UTF-8");
    std::string in = utf8;
    std::string out(in.size() * 2 + 8, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Cuts off the unused tail: two Hangul syllables are 6 bytes in, the buffer is 20, 16 stay
    // free and 4 remain.
    out.resize(out.size() - dstLeft);
    return out;
}

void ServerTest::SetUp() {
    devserver::ServerSettings settings;
    settings.databasePath = databasePath();
    // Port 0 lets the system pick a free port, so test runs side by side do not collide.
    settings.gamePort = 0;
    settings.socialPort = 0;
    settings.httpPort = 0;
    adjust(settings);
    m_pServer = std::make_unique<devserver::DevServer>(settings);
    std::string error;
    ASSERT_TRUE(m_pServer->start(error)) << error;
}

void ServerTest::TearDown() {
    if (m_pServer) m_pServer->stop();
    m_pServer.reset();
}

// Settings are copied before the old server goes, and it is stopped before the new one starts on
// the same database. Clients have to connect again.
void ServerTest::restart() {
    devserver::ServerSettings settings = m_pServer->settings();
    m_pServer->stop();
    m_pServer = std::make_unique<devserver::DevServer>(settings);
    std::string error;
    ASSERT_TRUE(m_pServer->start(error)) << error;
}

LoginAnswer ServerTest::login(WireClient& game, const std::string& email, const std::string& password) {
    std::optional<harness::WireFrame> answer =
        game.request(FN_CG_REQ_LOGIN, LoginBody(email, password), FN_GC_ACK_LOGIN);
    // No answer gives a default LoginAnswer, so callers see it in the result they check.
    if (!answer) return {};
    EXPECT_EQ(answer->body.size(), 92u);
    return ReadLoginAnswer(answer->body);
}

int64_t ServerTest::addAccount(const std::string& email, const std::string& password, const std::string& nickname,
                               int64_t phone) {
    int64_t userId = 0;
    const devserver::AddAccountResult result =
        m_pServer->accounts().addAccount(devserver::NewAccount{email, password, nickname, phone}, &userId);
    EXPECT_EQ(result, devserver::AddAccountResult::Added) << devserver::Describe(result);
    return userId;
}

// Polls, because a session ends some time after its connection closes. A session already gone
// returns true even with a zero timeout.
bool ServerTest::waitSessionEnded(int64_t userId, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_pServer->sessions().isLive(userId)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}  // namespace servertest
