// The log-in paths under attack: the forgotten-account lookup cannot take an account over
// or lock its owner out, password guessing is slowed and then refused for a while (never for
// good), an unknown e-mail costs the same work as a wrong password, and the password hashes
// are served first come first served. Limits are counted on a manual clock.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sodium.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "net/MessageCatalogue.h"
#include "server/FifoSlots.h"
#include "server/PasswordHash.h"
#include "tests/server/ManualClock.h"
#include "tests/server/ServerFixture.h"

namespace servertest {

namespace {

constexpr const char* kMina = "mina@moonpine.local";
constexpr const char* kMinaPassword = "Mina-Own-Secret";
constexpr int64_t kMinaPhone = 1022223333;

class HardeningTest : public ServerTest {
protected:
    void adjust(devserver::ServerSettings& settings) override {
        settings.clock = m_clock;
        adjustLimits(settings);
    }
    virtual void adjustLimits(devserver::ServerSettings&) {}

    // The lookup's answer: the temporary password, or "" for the "no account" answer.
    std::string lookup(const std::string& number) {
        const HttpAnswer answer = HttpGet(httpPort(), "/user/CheckPwd.asp?ph=" + number);
        EXPECT_EQ(answer.status, 200);
        rapidjson::Document document;
        document.Parse(answer.body.c_str());
        EXPECT_TRUE(document.IsObject()) << answer.body;
        if (!document.IsObject() || std::string(document["result"].GetString()) != "1") return "";
        return document["pwd"].GetString();
    }
    // One log-in on a connection of its own, closed afterwards.
    int32_t loginOnce(const std::string& email, const std::string& password) {
        WireClient game(gamePort());
        const int32_t result = login(game, email, password).result;
        if (result == 1) {
            const int64_t userId = server().accounts().findByEmail(email)->userId;
            game.close();
            EXPECT_TRUE(waitSessionEnded(userId));
        }
        return result;
    }

    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
};

// Fault: the lookup replaced the password with one handed to whoever asked.
class ServerHardeningLookup : public HardeningTest {};

TEST_F(ServerHardeningLookup, TheLookupNeverVoidsThePasswordAndItsTemporaryOneLogsInOnceWithin15Minutes) {
    const int64_t mina = addAccount(kMina, kMinaPassword, "미나", kMinaPhone);
    const std::string hashBefore = server().accounts().passwordHash(mina);

    // Anyone asking leaves the owner's password as it was.
    const std::string first = lookup("01022223333");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(server().accounts().passwordHash(mina), hashBefore);
    EXPECT_EQ(loginOnce(kMina, kMinaPassword), 1);
    // The owner's own password was used: the temporary one is dead.
    EXPECT_EQ(loginOnce(kMina, first), 5);

    // Used once, it is gone.
    const std::string second = lookup("01022223333");
    EXPECT_EQ(loginOnce(kMina, second), 1);
    EXPECT_EQ(loginOnce(kMina, second), 5);

    // Not used, it expires after 15 minutes.
    const std::string third = lookup("01022223333");
    m_clock->advance(std::chrono::minutes(15));
    EXPECT_EQ(loginOnce(kMina, third), 5);
    EXPECT_EQ(loginOnce(kMina, kMinaPassword), 1);
}

TEST_F(ServerHardeningLookup, LookupsAreLimitedPerNumberAndPerAddressAndAnsweredAsNoAccountBeyond) {
    addAccount(kMina, kMinaPassword, "미나", kMinaPhone);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(lookup("01022223333").empty()) << i;
    EXPECT_TRUE(lookup("01022223333").empty()) << "a fourth lookup of one number within the hour";
    m_clock->advance(std::chrono::minutes(61));
    EXPECT_FALSE(lookup("01022223333").empty()) << "an hour later";

    // Ten lookups from one address in an hour, whatever the numbers (dense numbers are guessed).
    m_clock->advance(std::chrono::minutes(61));
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(lookup("0109999000" + std::to_string(i)).empty());
    EXPECT_FALSE(lookup("01022223333").empty()) << "the tenth";
    EXPECT_TRUE(lookup("01022223333").empty()) << "the eleventh";
}

// Fault: one connection could try about 20 passwords a second without end.
class ServerHardeningGuessing : public HardeningTest {};

TEST_F(ServerHardeningGuessing, FailuresAreDelayedMoreAndMoreThenRefusedUntilTheyAgeOut) {
    addAccount(kMina, kMinaPassword, "미나", kMinaPhone);
    std::vector<int32_t> results;
    for (int i = 0; i < 10; ++i) results.push_back(loginOnce(kMina, "guess-" + std::to_string(i)));
    EXPECT_EQ(results, std::vector<int32_t>(10, 5));
    using std::chrono::milliseconds;
    const std::vector<milliseconds> expected = {
        milliseconds(0),    milliseconds(0),    milliseconds(0),    milliseconds(250),  milliseconds(500),
        milliseconds(1000), milliseconds(2000), milliseconds(3000), milliseconds(3000), milliseconds(3000)};
    EXPECT_EQ(m_clock->pauses(), expected);

    // Refused now, even with the right password, and without a password check.
    const uint64_t checks = devserver::PasswordChecksMade();
    EXPECT_EQ(loginOnce(kMina, kMinaPassword), 6);
    EXPECT_EQ(devserver::PasswordChecksMade(), checks);
    m_clock->advance(std::chrono::minutes(10));
    EXPECT_EQ(loginOnce(kMina, kMinaPassword), 6);

    // Once the failures aged out of the 15-minute window the owner gets in on a fresh connection.
    m_clock->advance(std::chrono::minutes(6));
    EXPECT_EQ(loginOnce(kMina, kMinaPassword), 1);
}

TEST_F(ServerHardeningGuessing, OneConnectionIsClosedAfterFiveFailures) {
    addAccount(kMina, kMinaPassword, "미나", kMinaPhone);
    WireClient game(gamePort());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login(game, kMina, "guess").result, 5) << i;
    EXPECT_TRUE(game.closedByServer());
}

TEST_F(ServerHardeningGuessing, AnUnknownEmailCostsOnePasswordCheckLikeAWrongPassword) {
    addAccount(kMina, kMinaPassword, "미나", kMinaPhone);
    uint64_t before = devserver::PasswordChecksMade();
    EXPECT_EQ(loginOnce(kMina, "wrong"), 5);
    EXPECT_EQ(devserver::PasswordChecksMade() - before, 1u);
    before = devserver::PasswordChecksMade();
    EXPECT_EQ(loginOnce("nobody@moonpine.local", "wrong"), 4);
    EXPECT_EQ(devserver::PasswordChecksMade() - before, 1u);
}

class ServerHardeningGuessingPerAddress : public HardeningTest {
    void adjustLimits(devserver::ServerSettings& settings) override { settings.loginLimits.refuseAddressAfter = 6; }
};

TEST_F(ServerHardeningGuessingPerAddress, ManyEmailsFromOneAddressAreRefusedThereAndNotElsewhere) {
    addAccount(kMina, kMinaPassword, "미나", kMinaPhone);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(loginOnce("user" + std::to_string(i) + "@moonpine.local", "pw"), 4) << i;
    EXPECT_EQ(loginOnce(kMina, kMinaPassword), 6);
    WireClient elsewhere(gamePort(), "127.0.0.2");
    EXPECT_EQ(login(elsewhere, kMina, kMinaPassword).result, 1);
}

// Fault: hash slots were taken in no order, so an early log-in could wait behind later ones.
TEST(ServerHardeningHashSlots, SlotsAreHandedOutFirstComeFirstServed) {
    devserver::FifoSlots slots(1);
    slots.acquire();
    std::vector<int> order;
    std::mutex orderMutex;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 6; ++i) {
        waiters.emplace_back([&, i] {
            devserver::FifoSlot slot(slots);
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(i);
        });
        // The next one asks only once this one waits.
        while (slots.waiting() < static_cast<size_t>(i + 1)) std::this_thread::yield();
    }
    slots.release();
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(ServerHardeningHashSlots, HashesUseTheLowMemoryLimits) {
    ASSERT_TRUE(devserver::InitPasswordHashing());
    EXPECT_EQ(devserver::PasswordHashMemory(), size_t{7} << 20);
    const std::optional<std::string> hash = devserver::HashPassword("pw");
    ASSERT_TRUE(hash);
    EXPECT_NE(hash->find("m=7168,t=5,p=1"), std::string::npos) << *hash;
    EXPECT_FALSE(devserver::NeedsRehash(*hash));
}

class ServerHardeningRehash : public HardeningTest {};

TEST_F(ServerHardeningRehash, AHashStoredWithTheOldLimitsIsStoredAgainAtTheNextLogIn) {
    const int64_t mina = addAccount(kMina, kMinaPassword, "미나", kMinaPhone);
    // What the first release stored: libsodium's interactive preset (64 MiB).
    char old[crypto_pwhash_STRBYTES] = {};
    ASSERT_EQ(crypto_pwhash_str(old, kMinaPassword, std::strlen(kMinaPassword), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    ASSERT_TRUE(server().accounts().setPasswordHash(mina, old));
    ASSERT_TRUE(devserver::NeedsRehash(old));
    EXPECT_EQ(loginOnce(kMina, kMinaPassword), 1);
    const std::string renewed = server().accounts().passwordHash(mina);
    EXPECT_FALSE(devserver::NeedsRehash(renewed));
    EXPECT_EQ(loginOnce(kMina, kMinaPassword), 1);
}

}  // namespace
}  // namespace servertest
