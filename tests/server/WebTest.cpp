// The web services: notices, the exit advertisement, switches, profile photos, the
// forgotten-account lookup with its temporary password, and malformed requests.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>

#include "engine/resources/Image.h"
#include "net/MessageCatalogue.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/server/ServerFixture.h"

namespace servertest {

using mp::test::LogCapture;

namespace {

// Each test talks to the server over HTTP and changes stored data directly through server(), so a
// change has to show in the next answer without a restart.
class WebTest : public ServerTest {
protected:
    rapidjson::Document getJson(const std::string& target, const std::string& host = "") {
        // An empty `host` sends no Host header; the server then builds picture addresses from its
        // own address.
        const HttpAnswer answer = HttpGet(httpPort(), target, host);
        EXPECT_EQ(answer.status, 200) << target;
        EXPECT_EQ(answer.contentType, "application/json; charset=utf-8") << target;
        rapidjson::Document document;
        // Parse copies the strings into the document, so the document stays valid after `answer`
        // is gone.
        document.Parse(answer.body.c_str());
        EXPECT_FALSE(document.HasParseError()) << answer.body;
        return document;
    }
    // The picture at an absolute address on this server, decoded.
    std::optional<mp::Image> getPicture(const std::string& address) {
        // The address must name this server and port. Only the part after this prefix is
        // requested, so the picture is fetched the way a client following the address would get
        // it.
        const std::string prefix = "http://127.0.0.1:" + std::to_string(httpPort());
        EXPECT_EQ(address.compare(0, prefix.size(), prefix), 0) << address;
        const HttpAnswer answer = HttpGet(httpPort(), address.substr(prefix.size()));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.contentType, "image/png");
        return mp::decodeImage(reinterpret_cast<const uint8_t*>(answer.body.data()), answer.body.size());
    }
};

TEST_F(WebTest, NoticeListStartsEmptyAndListsStoredNoticesWithLoadableImages) {
    rapidjson::Document empty = getJson("/noti/noti_img.asp");
    ASSERT_TRUE(empty.IsObject());
    EXPECT_EQ(empty["count"].GetInt(), 0);
    // With nothing to list, "data" is still present as an empty array.
    ASSERT_TRUE(empty["data"].IsArray());
    EXPECT_EQ(empty["data"].Size(), 0u);

    // A notice is stored with a path only; the answer turns it into an absolute address.
    ASSERT_TRUE(server().accounts().addNotice({"/images/notice.png", "http://example.invalid/event"}));
    ASSERT_TRUE(server().accounts().addNotice({"/images/ad.png", ""}));
    // The same address getPicture expects as a prefix, sent as the Host header that the picture
    // addresses are built from.
    const std::string host = "127.0.0.1:" + std::to_string(httpPort());
    rapidjson::Document two = getJson("/noti/noti_img.asp", host);
    ASSERT_EQ(two["count"].GetInt(), 2);
    ASSERT_EQ(two["data"].Size(), 2u);
    // Notices are listed in the order they were added, and an empty link stays an empty string.
    EXPECT_STREQ(two["data"][0]["linkurl"].GetString(), "http://example.invalid/event");
    EXPECT_STREQ(two["data"][1]["linkurl"].GetString(), "");
    for (rapidjson::SizeType i = 0; i < 2; ++i) {
        std::optional<mp::Image> picture = getPicture(two["data"][i]["imgurl"].GetString());
        ASSERT_TRUE(picture) << i;
        EXPECT_GT(picture->width, 0);
    }
}

TEST_F(WebTest, AdvertisementIsOneObjectWithAFullScreenPicture) {
    const std::string host = "127.0.0.1:" + std::to_string(httpPort());
    rapidjson::Document ad = getJson("/end/ad.asp", host);
    EXPECT_EQ(ad["count"].GetInt(), 1);
    // One object here, where the notice list has an array under the same name.
    ASSERT_TRUE(ad["data"].IsObject());
    ASSERT_TRUE(ad["data"]["linkurl"].IsString());
    std::optional<mp::Image> picture = getPicture(ad["data"]["imgurl"].GetString());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 576);
    EXPECT_EQ(picture->height, 1024);
}

TEST_F(WebTest, PictureAddressesUseTheServersOwnHostWithoutAHostHeader) {
    rapidjson::Document ad = getJson("/end/ad.asp");
    EXPECT_EQ(std::string(ad["data"]["imgurl"].GetString()),
              "http://127.0.0.1:" + std::to_string(httpPort()) + "/images/ad.png");
}

TEST_F(WebTest, SwitchesAnswerTheStoredValue) {
    // Switches answer with the bare letter, not with JSON, so getJson cannot be used for them.
    EXPECT_EQ(HttpGet(httpPort(), "/user/RouletteTime.asp").body, "N");
    EXPECT_EQ(HttpGet(httpPort(), "/user/InviteMatch.asp").body, "Y");  // invitations work
    // Takes effect on the running server. The last check shows that the other switch is left
    // alone.
    ASSERT_TRUE(server().accounts().setSwitch("RouletteTime", "Y"));
    const HttpAnswer on = HttpGet(httpPort(), "/user/RouletteTime.asp");
    EXPECT_EQ(on.status, 200);
    EXPECT_EQ(on.body, "Y");
    EXPECT_EQ(HttpGet(httpPort(), "/user/InviteMatch.asp").body, "Y");
}

TEST_F(WebTest, ProfilePhotosAreTheStoredFileOrTheDefaultPicture) {
    const int64_t demo = server().demoAccount().userId;
    const std::string base = "/upload/up/upload_profile/";
    // The name holds the user id and a photo number. No photo 2 has been stored, and a well-formed
    // name without a file gets the default picture with status 200, not a 404.
    const HttpAnswer missing = HttpGet(httpPort(), base + "p_" + std::to_string(demo) + "_2.png");
    ASSERT_EQ(missing.status, 200);
    std::optional<mp::Image> fallback =
        mp::decodeImage(reinterpret_cast<const uint8_t*>(missing.body.data()), missing.body.size());
    ASSERT_TRUE(fallback);
    // The default is 128 pixels wide and the photo stored below is 3, so the two cannot be
    // mistaken for each other.
    EXPECT_EQ(fallback->width, 128);

    // A stored photo is served as it is.
    mp::Image stored;
    stored.width = 3;
    stored.height = 2;
    // Four bytes for each of the 3 x 2 pixels, 24 in all.
    stored.rgba.assign(3 * 2 * 4, 0x7F);
    const std::vector<uint8_t> png = mp::encodePng(stored);
    const std::string name = "p_" + std::to_string(demo) + "_1.png";
    {
        // Binary mode keeps line-end bytes in the PNG unchanged. The block closes the stream, so
        // the file is complete before it is requested.
        std::ofstream out(server().settings().photoFolder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    const HttpAnswer present = HttpGet(httpPort(), base + name);
    ASSERT_EQ(present.status, 200);
    // Compared byte for byte: a picture that was decoded and encoded again on the way could
    // differ.
    EXPECT_EQ(present.body, std::string(png.begin(), png.end()));
}

TEST_F(WebTest, PhotoNamesOutsideTheNamingRuleAreNotFound) {
    const std::string base = "/upload/up/upload_profile/";
    // A proper name without a file would get the default picture, so 404 shows that the name
    // itself was refused. Photo numbers 0 and 4 are out of range, and "%2e%2e%2f" decodes to
    // "../", which must fare no better than the plain form.
    for (const char* name : {"p_1_4.png", "p_1_0.png", "p_x_1.png", "p__1.png", "p_1_1.jpg", "../../server.db",
                             "p_1_1.png/../../server.db", "%2e%2e%2fserver.db", "p_-1_1.png", ""}) {
        EXPECT_EQ(HttpGet(httpPort(), base + name).status, 404) << name;
    }
    EXPECT_EQ(HttpGet(httpPort(), "/no/such/path").status, 404);
}

TEST_F(WebTest, MalformedRequestsGetAnErrorAndTheServerGoesOn) {
    struct Case {
        const char* what;
        // Sent exactly as written, since an ordinary request helper would not produce these
        // errors.
        std::string request;
        // The huge body is only announced: no byte of it follows, so the 413 has to come from the
        // header alone. "%G1" fails because G is no hexadecimal digit, and the DELETE names an
        // existing path, so 405 is about the method.
        int status;
    } cases[] = {
        {"no version", "GET /end/ad.asp\r\n\r\n", 400},
        {"relative target", "GET end/ad.asp HTTP/1.1\r\n\r\n", 400},
        {"broken escape", "GET /user/CheckPwd.asp?ph=%G1 HTTP/1.1\r\n\r\n", 400},
        {"header without colon", "GET /end/ad.asp HTTP/1.1\r\nHost\r\n\r\n", 400},
        {"negative length", "POST /x HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"huge body", "POST /x HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", 413},
        {"head too long", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", 400},
        {"other method", "DELETE /end/ad.asp HTTP/1.1\r\n\r\n", 405},
    };
    for (const Case& c : cases) EXPECT_EQ(HttpRaw(httpPort(), c.request).status, c.status) << c.what;
    EXPECT_EQ(HttpGet(httpPort(), "/user/InviteMatch.asp").status, 200);
}

// Adds nothing to WebTest; it gives the tests of the lookup a suite name of their own.
class ForgottenAccountTest : public WebTest {};

TEST_F(ForgottenAccountTest, LookupGivesTheEmailAndATemporaryPasswordThatLogsInOnce) {
    // The store holds the number without its leading zero, while the lookup is sent 01022223333
    // and still has to match.
    addAccount("mina@moonpine.local", "old-secret", "미나", 1022223333);
    // Started before the lookup, so the lines searched at the end cover the making of the
    // temporary password as well as its use.
    LogCapture log;
    rapidjson::Document answer = getJson("/user/CheckPwd.asp?ph=01022223333");
    // The result is the text "1", not a number; reading it as a string depends on that.
    ASSERT_TRUE(answer["result"].IsString());
    EXPECT_STREQ(answer["result"].GetString(), "1");
    EXPECT_STREQ(answer["email"].GetString(), "mina@moonpine.local");
    const std::string temporary = answer["pwd"].GetString();
    EXPECT_EQ(temporary.size(), 10u);
    EXPECT_NE(temporary, "old-secret");

    WireClient game(gamePort());
    EXPECT_EQ(login(game, "mina@moonpine.local", temporary).result, 1);
    game.close();
    // The server ends the session some time after the client closes. Waiting here lets the next
    // log-ins start without one.
    ASSERT_TRUE(waitSessionEnded(server().accounts().findByEmail("mina@moonpine.local")->userId));
    // Used once, it is gone; the account's own password still works.
    WireClient next(gamePort());
    // Tried first on the new connection: the used password is refused, and the log-in after it
    // shows that the refusal does not close the connection.
    EXPECT_EQ(login(next, "mina@moonpine.local", temporary).result, 5);
    EXPECT_EQ(login(next, "mina@moonpine.local", "old-secret").result, 1);

    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(temporary), std::string::npos) << line;
        EXPECT_EQ(line.find("old-secret"), std::string::npos) << line;
    }
}

TEST_F(ForgottenAccountTest, UnknownOrMalformedNumbersFindNothingAndChangeNothing) {
    const int64_t id = addAccount("mina@moonpine.local", "old-secret", "미나", 1022223333);
    // Kept to show that a lookup which finds nothing leaves the account's password alone.
    const std::string hashBefore = server().accounts().passwordHash(id);
    // Three of these carry the right number in a wrong form: with hyphens, with "' OR 1=1"
    // appended in escapes, or under another parameter name. "0" must not find the demo account,
    // which is stored with 0 for no number.
    for (const char* query : {"?ph=01099990000", "?ph=", "", "?ph=010-2222-3333", "?ph=01022223333%27%20OR%201%3D1",
                              "?ph=0", "?number=01022223333"}) {
        rapidjson::Document answer = getJson(std::string("/user/CheckPwd.asp") + query);
        ASSERT_TRUE(answer.IsObject()) << query;
        EXPECT_STREQ(answer["result"].GetString(), "0") << query;
        // The fields are left out altogether when nothing was found, not sent empty.
        EXPECT_FALSE(answer.HasMember("pwd")) << query;
        EXPECT_FALSE(answer.HasMember("email")) << query;
    }
    EXPECT_EQ(server().accounts().passwordHash(id), hashBefore);
    WireClient game(gamePort());
    EXPECT_EQ(login(game, "mina@moonpine.local", "old-secret").result, 1);
}

TEST_F(ForgottenAccountTest, DemoAccountHasNoPhoneNumberByDefault) {
    // The desktop's default number is well known: it must not open the demo account.
    EXPECT_EQ(server().accounts().findById(server().demoAccount().userId)->phone, 0);
    rapidjson::Document answer = getJson("/user/CheckPwd.asp?ph=01012345678");
    // The same answer as for any unknown number.
    EXPECT_STREQ(answer["result"].GetString(), "0");
}

// The setting is written without the leading zero, as the store keeps it; the request below sends
// 01012345678.
class ConfiguredDemoPhoneTest : public WebTest {
    void adjust(devserver::ServerSettings& settings) override { settings.demoPhone = 1012345678; }
};

TEST_F(ConfiguredDemoPhoneTest, DemoAccountIsFoundByAConfiguredNumber) {
    rapidjson::Document answer = getJson("/user/CheckPwd.asp?ph=01012345678");
    EXPECT_STREQ(answer["result"].GetString(), "1");
    EXPECT_STREQ(answer["email"].GetString(), kDemoEmail);
}

}  // namespace
}  // namespace servertest
