// The connection paths under attack: a social connection speaks for the one game session it
// was bound to and cannot change who the lookup finds; idle sockets that never log in are
// closed; each port and each address has its share of the connections; picture addresses
// come from the configuration, not from the request.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "net/MessageCatalogue.h"
#include "tests/server/ServerFixture.h"

namespace servertest {

namespace {

harness::Bytes DeviceBody(int64_t userId, int32_t phone) {
    return harness::Body().i64(userId).i32(phone).text("push-id", 512);
}

harness::Bytes SaveOptionBody(int64_t userId, int32_t lastChannel) {
    return harness::Body().i64(userId).i32(lastChannel).zeros(72);
}

// Fault: a social request was accepted for any account with a live session from the address.
class ServerHardeningSocial : public ServerTest {
protected:
    int64_t loginAs(WireClient& game, const std::string& email, const std::string& password) {
        const LoginAnswer answer = login(game, email, password);
        EXPECT_EQ(answer.result, 1) << email;
        return answer.userId;
    }
    // Sends 1062, then waits for the answer to a request after it (1062 has none).
    void reportDevice(WireClient& social, int64_t userId, int32_t phone) {
        ASSERT_TRUE(social.send(FN_CS_REQ_DEVICE_INFO, DeviceBody(userId, phone)));
        ASSERT_TRUE(social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(userId), FN_SC_ACK_LOAD_OPTION));
    }
    int64_t phoneOf(int64_t userId) { return server().accounts().findById(userId)->phone; }
};

TEST_F(ServerHardeningSocial, AStrangerOnTheSameAddressNeitherReadsNorWritesWhileTheOwnersConnectionIsBound) {
    WireClient game(gamePort());
    const int64_t demo = loginAs(game, kDemoEmail, kDemoPassword);
    WireClient owner(socialPort());
    ASSERT_TRUE(owner.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(demo), FN_SC_ACK_LOAD_OPTION));

    WireClient stranger(socialPort());
    ASSERT_TRUE(stranger.send(FN_CS_REQ_SAVE_OPTION, SaveOptionBody(demo, 7)));
    ASSERT_TRUE(stranger.send(FN_CS_REQ_DEVICE_INFO, DeviceBody(demo, 1044445555)));
    EXPECT_FALSE(stranger.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(demo), FN_SC_ACK_LOAD_OPTION, 500ms));
    EXPECT_EQ(server().accounts().loadOptions(demo), devserver::DefaultOptionsRecord());
    EXPECT_EQ(phoneOf(demo), 0);

    // The owner's connection is still the one that speaks for the account.
    ASSERT_TRUE(owner.send(FN_CS_REQ_SAVE_OPTION, SaveOptionBody(demo, 3)));
    std::optional<harness::WireFrame> options =
        owner.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(demo), FN_SC_ACK_LOAD_OPTION);
    ASSERT_TRUE(options);
    EXPECT_EQ(harness::I32At(options->body, 4), 3);
}

TEST_F(ServerHardeningSocial, APhoneNumberChangesOnlyWhenUnambiguousAndIsNeverTakenFromAnother) {
    const int64_t mina = addAccount("mina@moonpine.local", "mina-pw", "미나");
    const int64_t jun = addAccount("jun@moonpine.local", "jun-pw", "준", 1011112222);
    WireClient minaGame(gamePort());
    loginAs(minaGame, "mina@moonpine.local", "mina-pw");
    WireClient junGame(gamePort());
    loginAs(junGame, "jun@moonpine.local", "jun-pw");
    WireClient minaSocial(socialPort());
    WireClient junSocial(socialPort());

    // An account without a number gets one.
    reportDevice(minaSocial, mina, 1033334444);
    EXPECT_EQ(phoneOf(mina), 1033334444);
    // Two game sessions share the address: anyone of them could have sent it, so the number stays.
    reportDevice(junSocial, jun, 1055556666);
    EXPECT_EQ(phoneOf(jun), 1011112222);

    // Alone on the address, the account's own connection may change it, but never to a
    // number another account holds.
    minaGame.close();
    ASSERT_TRUE(waitSessionEnded(mina));
    reportDevice(junSocial, jun, 1033334444);
    EXPECT_EQ(phoneOf(jun), 1011112222);
    EXPECT_EQ(phoneOf(mina), 1033334444);
    reportDevice(junSocial, jun, 1055556666);
    EXPECT_EQ(phoneOf(jun), 1055556666);
}

// Fault: a socket that never logged in lived for ever on heartbeats.
class ServerHardeningConnections : public ServerTest {
    void adjust(devserver::ServerSettings& settings) override {
        settings.gameLoginTimeout = 300ms;
        settings.socialBindTimeout = 300ms;
    }
};

TEST_F(ServerHardeningConnections, ConnectionsThatDoNotLogInAreClosedHeartbeatsOrNot) {
    WireClient beating(gamePort());
    WireClient social(socialPort());
    WireClient loggedIn(gamePort());
    ASSERT_EQ(login(loggedIn, kDemoEmail, kDemoPassword).result, 1);
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() - start < 5s) {
        beating.send(FN_CG_HEARTBEAT);
        closed = beating.closedByServer(50ms);
    }
    EXPECT_TRUE(closed) << "heartbeats before a log-in do not keep a connection";
    EXPECT_TRUE(social.closedByServer()) << "a social connection bound to no session";
    // The logged-in connection outlives the log-in time-out.
    EXPECT_TRUE(loggedIn.request(FN_CG_REQ_USER_DATA, OwnIdBody(server().demoAccount().userId), FN_GC_ACK_USER_DATA));
}

// Fault: one cap of 1000 for all three ports and every address together.
class ServerHardeningPortShares : public ServerTest {
    void adjust(devserver::ServerSettings& settings) override { settings.gameShare.maxPerAddress = 3; }
};

TEST_F(ServerHardeningPortShares, OneAddressHoldingSocketsShutsOutNeitherOtherAddressesNorOtherPorts) {
    WireClient game(gamePort(), "127.0.0.2");
    ASSERT_EQ(login(game, kDemoEmail, kDemoPassword).result, 1);
    WireClient held1(gamePort(), "127.0.0.2");
    WireClient held2(gamePort(), "127.0.0.2");
    WireClient oneMore(gamePort(), "127.0.0.2");
    EXPECT_TRUE(oneMore.closedByServer()) << "the address has used its share of the game port";
    EXPECT_FALSE(held2.closedByServer(50ms));

    WireClient social(socialPort(), "127.0.0.2");
    EXPECT_TRUE(social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(server().demoAccount().userId), FN_SC_ACK_LOAD_OPTION))
        << "the social port has a share of its own";
    addAccount("mina@moonpine.local", "mina-pw", "미나");
    WireClient other(gamePort());
    EXPECT_EQ(login(other, "mina@moonpine.local", "mina-pw").result, 1) << "another address still gets in";
    EXPECT_EQ(HttpGet(httpPort(), "/user/InviteMatch.asp").status, 200);
}

// Fault: picture addresses were built from the request's Host header.
class ServerHardeningWeb : public ServerTest {
    void adjust(devserver::ServerSettings& settings) override {
        settings.webBaseAddress = "http://pictures.moonpine.test:8088";
    }
};

TEST_F(ServerHardeningWeb, PictureAddressesUseTheConfiguredBaseWhateverTheHostHeaderSays) {
    ASSERT_TRUE(server().accounts().addNotice({"/images/notice.png", ""}));
    for (const char* host : {"", "evil.example", "127.0.0.1:1"}) {
        const HttpAnswer ad = HttpGet(httpPort(), "/end/ad.asp", host);
        rapidjson::Document adJson;
        adJson.Parse(ad.body.c_str());
        ASSERT_TRUE(adJson.IsObject()) << ad.body;
        EXPECT_STREQ(adJson["data"]["imgurl"].GetString(), "http://pictures.moonpine.test:8088/images/ad.png") << host;
        const HttpAnswer notices = HttpGet(httpPort(), "/noti/noti_img.asp", host);
        rapidjson::Document noticeJson;
        noticeJson.Parse(notices.body.c_str());
        ASSERT_TRUE(noticeJson.IsObject()) << notices.body;
        EXPECT_STREQ(noticeJson["data"][0]["imgurl"].GetString(),
                     "http://pictures.moonpine.test:8088/images/notice.png")
            << host;
    }
}

}  // namespace
}  // namespace servertest
