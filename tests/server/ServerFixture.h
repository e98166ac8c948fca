#pragma once
// The development server in-process on free ports over a database in a fresh folder, and
// the request bodies the tests send, built field by field as the client lays them out.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/DevServer.h"
#include "tests/harness/common/Files.h"
#include "tests/harness/common/TempDir.h"
#include "tests/server/WireClient.h"

namespace servertest {

using mp::test::readFileText;
using mp::test::TempDir;

constexpr const char* kDemoEmail = "demo@moonpine.local";
constexpr const char* kDemoPassword = "moonpine";
constexpr const char* kDemoNickname = "맞고초보";

// 10001: e-mail c64, password c32, store kind.
harness::Bytes LoginBody(const std::string& email, const std::string& password, int32_t storeKind = 1);
// A body of just the own id (10023, 1032, 1038).
harness::Bytes OwnIdBody(int64_t userId);

// What the tests read from a 20001 body, by offset.
struct LoginAnswer {
    int64_t userId = 0;
    int32_t result = 0;
    int64_t money = 0;
    int32_t exp = 0;
    int32_t gold = 0;
    std::string nicknameBytes;  // EUC-KR as sent
};
LoginAnswer ReadLoginAnswer(const harness::Bytes& body);

// The UTF-8 text in EUC-KR, converted with iconv here (not with the server's converter).
std::string ToEucKrForTest(const std::string& utf8);

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings before the server starts (SetUp starts it with these).
    virtual void adjust(devserver::ServerSettings&) {}

    devserver::DevServer& server() { return *m_pServer; }
    int gamePort() const { return m_pServer->ports().game; }
    int socialPort() const { return m_pServer->ports().social; }
    int httpPort() const { return m_pServer->ports().http; }
    std::string databasePath() const { return m_folder.file("server.db"); }
    const TempDir& folder() const { return m_folder; }
    // Stops the server and starts a new one over the same database.
    void restart();

    // Sends 10001 and returns the 20001 answer (result 0 when none came).
    LoginAnswer login(WireClient& game, const std::string& email, const std::string& password);
    // Adds an account through the store; returns its user id.
    int64_t addAccount(const std::string& email, const std::string& password, const std::string& nickname,
                       int64_t phone = 0);
    // Waits (bounded) until the server has ended the game session of `userId`.
    bool waitSessionEnded(int64_t userId, std::chrono::milliseconds timeout = 30s);

private:
    TempDir m_folder;
    std::unique_ptr<devserver::DevServer> m_pServer;
};

}  // namespace servertest
