// NetUtil and the callers' conventions against the loopback server: retries, cancel on a
// screen swap, the image cache, uploads and deletions, the time-outs, the blocking GET.
#include "net/http/NetUtil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "HttpTestServer.h"
#include "HttpWait.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "engine/resources/TextureCache.h"
#include "net/http/WebJson.h"
#include "net/http/WebServices.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/harness/common/SearchPathGuard.h"
#include "tests/harness/common/TempDir.h"

using namespace std::chrono_literals;
using harness::HttpTestServer;
using httptest::drainUntil;

namespace {

// A small PNG of the given size, as the image services send.
std::string pngBytes(int width, int height) {
    mp::Image image;
    image.width = width;
    image.height = height;
    // Four bytes for each pixel, all 200, the alpha byte included. The tests tell pictures apart
    // by their size, not by their colours.
    image.rgba.assign(static_cast<size_t>(width * height * 4), 200);
    auto bytes = mp::encodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

mp::TextureCache& cache() { return mp::TextureCache::instance(); }

// Points the web addresses at a loopback server of the test's own. The addresses, the texture
// cache and the main-thread queue are shared by the process, so each test sets or empties them
// before it starts.
class NetUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        mp::MainThreadQueue::instance().clear();
        cache().removeAll();
        // Set anew for every test, because each one has its own server with its own base address.
        g_strURLWeb = server.baseUrl();
        g_strURLCms = server.baseUrl();
        g_strURLGetProfile = server.url("/upload/up/upload_profile/");
        g_strURLGetPhoto = server.url("/upload/up/upload_photo/");
        g_strURLImageUpload = server.url("/upload/upload.aspx");
    }
    void TearDown() override {
        // Many callbacks capture locals of the test body by reference, and those are gone by now.
        // Waiting requests are therefore cancelled rather than drained, and the queue is cleared
        // afterwards so that nothing left in it runs.
        NetUtil::CancelAllRequest();
        mp::MainThreadQueue::instance().clear();
        cache().removeAll();
    }
    HttpTestServer server;
};

// Reads the gold-roulette switch the way the log-in screen does: a failed answer is asked again
// at once, a good one sets the flag, and one that could not be had turns it off.
struct RouletteSwitchReader : mp::Ref {
    // Counts every answer, failed ones included, so it equals the number of tries.
    int answers = 0;
    // Has three states: -1 while no final answer is known, then 0 for off or 1 for on. Tests wait
    // for it to leave -1.
    int enabled = -1;
    void Request() { NetUtil::HttpRequestGet(GetRouletteSwitchURL().c_str(), this, &RouletteSwitchReader::RecvSwitch); }
    void RecvSwitch(mp::HttpClient*, mp::HttpResponse* response) {
        if (!response) return;
        ++answers;
        std::unique_ptr<char[]> text;
        // False means there is no final answer yet, because the failed request has been sent again
        // and this method will be called once more. True with a null text means that the tries are
        // used up.
        if (!NetUtil::takeTextAnswer(response, text)) return;
        // A null text is read as off, the same as an answer that says off.
        enabled = text && IsSwitchOn(text.get()) ? 1 : 0;
    }
};

// Loads the notices the way the log-in screen does: the list, then every image, each failure
// asked again at once, until as many images arrived as the list counts.
struct NoticeLoader : mp::Ref {
    std::vector<stNoticeData> notices;
    bool listRead = false;
    size_t imagesArrived = 0;
    // The flag is needed as well as the count: before the list arrives both numbers are zero, and
    // comparing them alone would report the work as finished.
    bool done() const { return listRead && imagesArrived == notices.size(); }

    void Request() { NetUtil::HttpRequestGet(GetNoticeListURL().c_str(), this, &NoticeLoader::RecvList); }
    void RecvList(mp::HttpClient*, mp::HttpResponse* response) {
        std::unique_ptr<char[]> text;
        if (!NetUtil::takeTextAnswer(response, text)) return;
        // Stays false when the list could not be had or read, so done does not turn true for it.
        listRead = text && ParseNoticeList(text.get(), notices);
        // The images are requested together and all answer to one method. The order in which they
        // arrive does not matter, because only their number is compared.
        for (const auto& n : notices) NetUtil::HttpRequestGet(n.imgurl.c_str(), this, &NoticeLoader::RecvImage);
    }
    void RecvImage(mp::HttpClient*, mp::HttpResponse* response) {
        if (!response) return;
        // Leaves early only when another try has really been sent. Once the tries are used up, the
        // response goes on to the code below.
        if (!response->isSucceed() && NetUtil::RequestAgain(response)) return;
        // Notice images are cached under their whole address.
        if (NetUtil::CacheImage(response, response->getHttpRequest()->getUrl())) ++imagesArrived;
        response->markConsumed();
    }
};

}  // namespace

TEST(NetUtilImageKeyTest, KeyIsTheTextAfterTheLastSlash) {
    struct Case {
        const char* url;
        const char* key;
    } cases[] = {{"http://h:8088/upload/up/upload_profile/p_42_1.png", "p_42_1.png"},
                 {"http://h/upload/up/upload_photo/42_3_s.png", "42_3_s.png"},
                 {"p_1_1.png", "p_1_1.png"},
                 {"http://h/dir/", ""},
                 {"", ""}};
    // An address without a slash is its own key, and one that ends in a slash has nothing left to
    // serve as a key.
    for (const auto& c : cases) EXPECT_EQ(NetUtil::ImageKeyFromUrl(c.url), c.key) << c.url;
}

TEST_F(NetUtilTest, ARequestThatKeepsFailingIsGivenUpAfterItsTries) {
    server.serve(CMS_PATH_ROULETTE_SWITCH, "Y");
    // Far more failures than there are tries, so the served "Y" is never reached and the limit is
    // what ends the exchange.
    server.failNext(CMS_PATH_ROULETTE_SWITCH, 1000, HttpTestServer::Failure::ServerError);
    auto reader = mp::makeRef<RouletteSwitchReader>();
    reader->Request();
    ASSERT_TRUE(drainUntil([&] { return reader->enabled != -1; }));
    EXPECT_EQ(reader->enabled, 0) << "read as an answer that cannot be had";
    // The last failure is delivered too, so the reader sees one answer for each try.
    EXPECT_EQ(reader->answers, NetUtil::kRequestAttempts);
    EXPECT_EQ(server.requestCount(CMS_PATH_ROULETTE_SWITCH), static_cast<size_t>(NetUtil::kRequestAttempts));
    // One request beyond the limit would make this condition true; the wait has to run out without
    // that.
    EXPECT_FALSE(drainUntil(
        [&] { return server.requestCount(CMS_PATH_ROULETTE_SWITCH) > size_t(NetUtil::kRequestAttempts); }, 300ms))
        << "nothing is sent after the last try";
}

TEST_F(NetUtilTest, FailedSwitchRequestIsRepeatedAtOnceUntilItSucceeds) {
    server.serve(CMS_PATH_ROULETTE_SWITCH, "Y");
    server.failNext(CMS_PATH_ROULETTE_SWITCH, 2, HttpTestServer::Failure::ServerError);
    auto reader = mp::makeRef<RouletteSwitchReader>();
    reader->Request();
    ASSERT_TRUE(drainUntil([&] { return reader->enabled != -1; }));
    EXPECT_EQ(reader->enabled, 1);
    // Two failures and one success, with the limit on tries not yet reached.
    EXPECT_EQ(reader->answers, 3);
    EXPECT_EQ(server.requestCount(CMS_PATH_ROULETTE_SWITCH), 3u);
}

// A screen whose answer handler lives in its base class.
struct SwitchScreenBase : mp::Ref {
    std::string answer;
    // The handler is declared here but used for objects of the derived type. A failed response
    // gives a null text and leaves the answer unchanged.
    void RecvText(mp::HttpClient*, mp::HttpResponse* response) {
        if (auto text = NetUtil::HttpResponseToString(response)) answer = text.get();
    }
};
// Adds nothing of its own. It exists so that the type of the target differs from the class that
// declares the callback.
struct SwitchScreen : SwitchScreenBase {};

TEST_F(NetUtilTest, CallbackMayBeAMethodOfTheTargetsBaseClass) {
    server.serve(CMS_PATH_INVITE_SWITCH, "N");
    auto screen = mp::makeRef<SwitchScreen>();
    // The target is a SwitchScreen while the method pointer belongs to its base, so the call has
    // to accept two different classes.
    NetUtil::HttpRequestGet(GetInviteSwitchURL().c_str(), screen.get(), &SwitchScreenBase::RecvText);
    ASSERT_TRUE(drainUntil([&] { return !screen->answer.empty(); }));
    EXPECT_EQ(screen->answer, "N");
}

TEST_F(NetUtilTest, NullAddressOrBodySendsNothing) {
    auto screen = mp::makeRef<SwitchScreen>();
    NetUtil::HttpRequestGet(nullptr, screen.get(), &SwitchScreenBase::RecvText);
    NetUtil::HttpRequestPost(nullptr, "x", 1, {}, screen.get(), &SwitchScreenBase::RecvText);
    // The address is good here; a null body with a length of 5 is enough for the request to be
    // refused.
    NetUtil::HttpRequestPost(server.url("/p").c_str(), nullptr, 5, {}, screen.get(), &SwitchScreenBase::RecvText);
    // Asks whether a client exists first, because getInstance would create one just to be asked.
    // No client at all is as good as one with nothing pending.
    EXPECT_TRUE(!mp::HttpClient::hasInstance() || mp::HttpClient::getInstance()->pendingCount() == 0);
    // Only the local reference is left, so the refused calls did not keep hold of their target.
    EXPECT_EQ(screen->referenceCount(), 1);  // nothing holds the screen
}

TEST_F(NetUtilTest, NoticeImagesThatFailOnceEachAreAskedAgainUntilAllArrived) {
    std::string list = "{\"count\":3,\"data\":[";
    for (int i = 1; i <= 3; ++i) {
        std::string path = "/noti/img" + std::to_string(i) + ".png";
        server.serve(path, pngBytes(4, 3), "image/png");
        // The second image fails by a dropped connection and the others by an error status, so
        // both kinds of failure go through the same retry.
        server.failNext(path, 1,
                        i == 2 ? HttpTestServer::Failure::CloseConnection : HttpTestServer::Failure::ServerError);
        // Entries after the first are preceded by a comma, which keeps the list valid JSON.
        list += std::string(i > 1 ? "," : "") + "{\"imgurl\":\"" + server.url(path) + "\",\"linkurl\":\"\"}";
    }
    list += "]}";
    server.serve(WEB_PATH_NOTICE_LIST, list, "application/json");
    // The list fails once as well, so nothing about the images is known before its second request.
    server.failNext(WEB_PATH_NOTICE_LIST, 1);

    auto loader = mp::makeRef<NoticeLoader>();
    loader->Request();
    ASSERT_TRUE(drainUntil([&] { return loader->done(); }));
    EXPECT_EQ(server.requestCount(WEB_PATH_NOTICE_LIST), 2u);
    for (int i = 1; i <= 3; ++i) {
        std::string path = "/noti/img" + std::to_string(i) + ".png";
        // At least two rather than exactly two, because libcurl may itself repeat a request whose
        // kept-alive connection was closed.
        EXPECT_GE(server.requestCount(path), 2u) << path;
        // The loader caches notice images under their full address and not under the file name, so
        // they are looked up the same way.
        mp::Texture* t = cache().getTextureForKey(server.url(path));
        ASSERT_NE(t, nullptr) << path;
        EXPECT_EQ(t->pixelsWide(), 4);
        EXPECT_EQ(t->pixelsHigh(), 3);
    }
}

TEST_F(NetUtilTest, ScreenSwapDuringADownloadMeansNoCallbackAndNothingCached) {
    std::string name = GetProfilePhotoName(42, 1);
    server.serve(std::string(IMAGE_PATH_PROFILE) + name, pngBytes(2, 2), "image/png");
    server.setDelay(std::string(IMAGE_PATH_PROFILE) + name, 300ms);

    auto screen = mp::makeRef<mp::Ref>();
    // Tells whether the screen object still exists without keeping it alive.
    mp::WeakRef<mp::Ref> watch(screen.get());
    int calls = 0;
    NetUtil::LoadImage(
        GetProfilePhotoURL(42, 1), name, screen.get(), [&](mp::Texture*) { ++calls; }, true);
    // The swap has to happen in the middle of the download, so the request must have reached the
    // server first.
    ASSERT_TRUE(server.waitForRequests(std::string(IMAGE_PATH_PROFILE) + name, 1, 5s));

    NetUtil::CancelAllRequest();  // what the root scene does at a swap
    // Drops the last reference the test holds. The object goes away here only if the cancelled
    // request has already released its own.
    screen = nullptr;
    EXPECT_FALSE(watch.alive());  // the old screen is released at once, not when the answer comes

    // The wait is more than twice the server's 300 ms delay, so an answer that survived the cancel
    // would have been delivered.
    EXPECT_FALSE(drainUntil([&] { return calls > 0; }, 700ms));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cache().getTextureForKey(name), nullptr);

    // The next screen's request goes through a new client.
    NetUtil::LoadImage(
        GetProfilePhotoURL(42, 1), name, nullptr, [&](mp::Texture*) { ++calls; }, true);
    ASSERT_TRUE(drainUntil([&] { return calls > 0; }));
    EXPECT_NE(cache().getTextureForKey(name), nullptr);
}

TEST_F(NetUtilTest, AnOwnerNodeThatLeftTheSceneGetsNoAnswerButTheImageIsCached) {
    mp::Director::instance().reset();
    mp::RefPtr<mp::Scene> scene = mp::Scene::create();
    mp::Director::instance().runWithScene(scene);
    // One step puts the scene on stage, so that nodes added to it afterwards count as running.
    mp::Director::instance().step(0);
    const std::string staysKey = GetProfilePhotoName(42, 1);
    const std::string leavesKey = GetProfilePhotoName(43, 1);
    auto stays = mp::Node::create();
    auto leaves = mp::Node::create();
    scene->addChild(stays.get());
    scene->addChild(leaves.get());
    // Both owners must be running when they ask. Otherwise the missing answer further down would
    // not be due to leaving the scene.
    ASSERT_TRUE(stays->isRunning() && leaves->isRunning());
    // The answers are held until the one owner has left.
    for (const std::string& key : {staysKey, leavesKey}) {
        server.serve(std::string(IMAGE_PATH_PROFILE) + key, pngBytes(2, 2), "image/png");
        // Holding the answers fixes the order of events without relying on delays: both requests
        // arrive, one owner leaves, and only then does either answer go out.
        server.hold(std::string(IMAGE_PATH_PROFILE) + key);
    }
    mp::Texture* staysGot = nullptr;
    int leavesCalls = 0;
    NetUtil::LoadImage(
        GetProfilePhotoURL(42, 1), staysKey, stays.get(), [&](mp::Texture* t) { staysGot = t; }, false);
    NetUtil::LoadImage(
        GetProfilePhotoURL(43, 1), leavesKey, leaves.get(), [&](mp::Texture*) { ++leavesCalls; }, false);
    ASSERT_TRUE(server.waitForRequests(std::string(IMAGE_PATH_PROFILE) + staysKey, 1, 10s));
    ASSERT_TRUE(server.waitForRequests(std::string(IMAGE_PATH_PROFILE) + leavesKey, 1, 10s));

    // The node object itself lives on through the local reference. It is its absence from the
    // scene that stops the answer, not its destruction.
    leaves->removeFromParent();
    for (const std::string& key : {staysKey, leavesKey}) server.release(std::string(IMAGE_PATH_PROFILE) + key);
    // Both answers have been taken once both images are cached.
    ASSERT_TRUE(
        drainUntil([&] { return cache().getTextureForKey(staysKey) && cache().getTextureForKey(leavesKey); }, 10s));
    // The callback gets the very texture that the cache keeps under the key.
    EXPECT_EQ(staysGot, cache().getTextureForKey(staysKey)) << "a running owner gets its image";
    EXPECT_EQ(leavesCalls, 0) << "an owner off the scene gets no answer";
    // The test's own reference goes before the director is reset, so that the scene does not
    // outlive this test.
    scene = nullptr;
    mp::Director::instance().reset();
}

TEST_F(NetUtilTest, CachedProfilePhotoIsNotDownloadedAgain) {
    std::string first = GetProfilePhotoName(42, 1);
    std::string second = GetProfilePhotoName(42, 2);
    std::string png = pngBytes(3, 3);
    server.serve(std::string(IMAGE_PATH_PROFILE) + first, png, "image/png");
    server.serve(std::string(IMAGE_PATH_PROFILE) + second, png, "image/png");
    std::vector<uint8_t> bytes(png.begin(), png.end());
    // Puts the picture in the cache by hand, under the same key that LoadImage is given below.
    mp::Texture* cached = cache().addImage(bytes, first);
    ASSERT_NE(cached, nullptr);

    mp::Texture* got = nullptr;
    NetUtil::LoadImage(
        GetProfilePhotoURL(42, 1), first, nullptr, [&](mp::Texture* t) { got = t; }, false);
    EXPECT_EQ(got, cached);  // answered at once from the cache

    // A miss downloads once; from then on the cache answers.
    int arrivals = 0;
    // Only a real texture adds one to the count, so a failed load would leave it unchanged and the
    // wait would run out.
    NetUtil::LoadImage(
        GetProfilePhotoURL(42, 2), second, nullptr, [&](mp::Texture* t) { arrivals += t != nullptr; }, false);
    ASSERT_TRUE(drainUntil([&] { return arrivals == 1; }));
    NetUtil::LoadImage(
        GetProfilePhotoURL(42, 2), second, nullptr, [&](mp::Texture* t) { arrivals += t != nullptr; }, false);
    // There is no drain between the second call and this check, so the count can reach two only if
    // the callback ran inside LoadImage.
    EXPECT_EQ(arrivals, 2);

    mp::MainThreadQueue::instance().drain();
    // The photo put in by hand was never requested, and the other one was requested once for its
    // two loads.
    EXPECT_EQ(server.requestCount(std::string(IMAGE_PATH_PROFILE) + first), 0u);
    EXPECT_EQ(server.requestCount(std::string(IMAGE_PATH_PROFILE) + second), 1u);
}

TEST_F(NetUtilTest, PhotoThatCannotBeFetchedReportsNullWithoutRetrying) {
    std::string name = GetProfilePhotoName(7, 3);
    std::string path = std::string(IMAGE_PATH_PROFILE) + name;
    server.serve("/elsewhere", "not an image");
    mp::Texture* got = nullptr;
    int calls = 0;
    // Used for both loads. It counts the calls because null is the expected result, so the pointer
    // alone could not show that an answer has come.
    auto done = [&](mp::Texture* t) {
        got = t;
        ++calls;
    };
    NetUtil::LoadImage(GetProfilePhotoURL(7, 3), name, nullptr, done, false);  // 404
    ASSERT_TRUE(drainUntil([&] { return calls == 1; }));
    EXPECT_EQ(got, nullptr);
    // An answer that is not an image is not cached either.
    server.serve(path, "<html>oops</html>", "text/html");
    // The status is good this time, but the body does not decode as a picture, and the caller gets
    // null as it did for the 404.
    NetUtil::LoadImage(GetProfilePhotoURL(7, 3), name, nullptr, done, false);
    ASSERT_TRUE(drainUntil([&] { return calls == 2; }));
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(cache().getTextureForKey(name), nullptr);
    // One request for the missing photo and one for the broken one. Unlike the text answers and
    // notice images, a failed photo is not asked for again.
    EXPECT_EQ(server.requestCount(path), 2u);
}

TEST_F(NetUtilTest, MissingPhotoIsStoredAsTheDefaultPicture) {
    const mp::test::TempDir dir;
    // Declared after the folder and therefore destroyed before it, while the folder still exists.
    const mp::test::SearchPathGuard searchPathsBack;
    mp::FileUtils::instance().addSearchPath(dir.path(), true);
    dir.write(NetUtil::DEFAULT_PHOTO_FILE, pngBytes(5, 6));

    std::string name = GetProfilePhotoName(42, 2);
    mp::Texture* got = nullptr;
    NetUtil::LoadImage(
        GetProfilePhotoURL(42, 2), name, nullptr,
        [&](mp::Texture* t) { got = t ? t : NetUtil::CacheFileImageAs(name); }, false);
    ASSERT_TRUE(drainUntil([&] { return got != nullptr; }));
    EXPECT_EQ(cache().getTextureForKey(name), got);
    EXPECT_EQ(cache().getTextureForKey(NetUtil::DEFAULT_PHOTO_FILE), got);  // the same texture, not a copy
    // 5 by 6 is the size written to the default file above, which identifies the picture.
    EXPECT_EQ(got->pixelsWide(), 5);
    EXPECT_EQ(got->pixelsHigh(), 6);
    // When the file does not exist the result is null, and the key stays free instead of being
    // filled with an empty entry.
    EXPECT_EQ(NetUtil::CacheFileImageAs("p_1_1.png", "no_such_picture.pvr.ccz"), nullptr);
    EXPECT_EQ(cache().getTextureForKey("p_1_1.png"), nullptr);
}

TEST_F(NetUtilTest, ImageIsCachedAs24BitWhenTheCallerAsks) {
    mp::Image translucent;
    translucent.width = 2;
    translucent.height = 1;
    // Two pixels of four bytes each, with alpha values of 40 and 0, so lost transparency is easy
    // to see.
    translucent.rgba = {10, 20, 30, 40, 50, 60, 70, 0};
    auto encoded = mp::encodePng(translucent);
    server.serve("/noti/a.png", std::string(encoded.begin(), encoded.end()), "image/png");

    mp::Texture* opaque = nullptr;
    mp::Texture* plain = nullptr;
    // Both loads use the same address but different keys, so the two versions sit side by side in
    // the cache. The last argument asks for the 24-bit one.
    NetUtil::LoadImage(
        server.url("/noti/a.png"), "opaque", nullptr, [&](mp::Texture* t) { opaque = t; }, false, true);
    NetUtil::LoadImage(
        server.url("/noti/a.png"), "plain", nullptr, [&](mp::Texture* t) { plain = t; }, false);
    ASSERT_TRUE(drainUntil([&] { return opaque && plain; }));
    EXPECT_EQ(opaque->pixelFormat(), mp::PixelFormat::RGB888);
    // Pixels are still read back as four bytes each, which puts the alpha values at index 3 and 7.
    // The 24-bit version has both set to 255, while the plain one keeps 40 and 0.
    EXPECT_EQ(opaque->rgba()[3], 255);
    EXPECT_EQ(opaque->rgba()[7], 255);
    EXPECT_EQ(plain->pixelFormat(), mp::PixelFormat::RGBA8888);
    EXPECT_EQ(plain->rgba()[3], 40);
    EXPECT_EQ(plain->rgba()[7], 0);
}

TEST_F(NetUtilTest, UploadBodyForUser42AndAThreeByteImage) {
    // The zero byte in the middle checks that the image is copied by its length and not as text.
    const char image[] = {'\x01', '\x00', '\xff'};
    std::vector<char> body = NetUtil::MakeUploadBody(42, image, sizeof image);
    std::string head =
        "--abcd#$%^\r\n"
        "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"42\"\r\n"
        "\r\n";
    std::string tail = "\r\n--abcd#$%^\r\n";
    ASSERT_EQ(head.size(), 80u);
    ASSERT_EQ(tail.size(), 14u);
    EXPECT_EQ(std::string(body.begin(), body.end()), head + std::string(image, 3) + tail);
    EXPECT_EQ(body.size(), 97u);
}

TEST_F(NetUtilTest, UploadsReachTheServiceWithTheirQueryHeadersAndBody) {
    server.serve(IMAGE_PATH_UPLOAD, "");
    const char image[] = {'P', 'N', 'G'};
    // Type 0 goes to UpPhoto and sends no PhotoType. Types 1 to 3 go to UpProfile and name their
    // slot in the query.
    struct Case {
        int photoType;
        const char* query;
    } cases[] = {{0, "userid=42&Func=UpPhoto"},
                 {1, "userid=42&Func=UpProfile&PhotoType=1"},
                 {3, "userid=42&Func=UpProfile&PhotoType=3"}};
    for (const auto& c : cases) ASSERT_TRUE(NetUtil::UploadPhoto(42, c.photoType, image, sizeof image));
    // Not a photo slot, or nothing to send: refused, nothing goes out.
    EXPECT_FALSE(NetUtil::UploadPhoto(42, 4, image, sizeof image));
    // Valid types run from 0 to 3, so 4 and -1 lie just outside either end.
    EXPECT_FALSE(NetUtil::UploadPhoto(42, -1, image, sizeof image));
    EXPECT_FALSE(NetUtil::UploadPhoto(42, 1, image, 0));
    // A deletion is sent as a GET with everything in its query, which is how it is told from the
    // uploads below.
    NetUtil::DeletePhoto(42, 7);

    // Three accepted uploads and one deletion. A refused upload that went out all the same would
    // break the exact count checked below.
    ASSERT_TRUE(server.waitForRequests(IMAGE_PATH_UPLOAD, 4, 5s));
    mp::MainThreadQueue::instance().drain();  // the answers are not read; nothing to run
    auto got = server.received();
    ASSERT_EQ(got.size(), 4u);
    // The photo type appears only in the query, so one expected body serves for all three uploads.
    std::vector<char> expected = NetUtil::MakeUploadBody(42, image, sizeof image);
    for (const auto& c : cases) {
        // The requests run side by side and may arrive in any order, so each is found by its query
        // instead of its position.
        auto it = std::find_if(got.begin(), got.end(), [&](const auto& r) { return r.query == c.query; });
        ASSERT_NE(it, got.end()) << c.query;
        EXPECT_EQ(it->method, "POST");
        EXPECT_EQ(it->body, std::string(expected.begin(), expected.end()));
        EXPECT_EQ(it->header("Content-Type"), "multipart/form-data; boundary=abcd#$%^");
        EXPECT_EQ(it->header("Connection"), "Keep-Alive;");
    }
    auto del = std::find_if(got.begin(), got.end(), [](const auto& r) { return r.method == "GET"; });
    ASSERT_NE(del, got.end());
    EXPECT_EQ(del->query, "Func=DelPhoto&userid=42&IDX=7");
}

TEST_F(NetUtilTest, TimeOutsOfTwoAndThreeSecondsHitWithinTheirBounds) {
    harness::UnansweredPort hanging;
    server.serve("/late", "too late");
    // Later than the read time-out of three seconds, so this answer must not arrive.
    server.setDelay("/late", 4000ms);
    server.serve("/slow", "in time");
    server.setDelay("/slow", 2500ms);  // longer than the connect time-out, shorter than the read one

    struct Timed : mp::Ref {
        // The clock starts when the object is made, which is before its request is sent. The
        // measured time can therefore be slightly too long but not too short, and the lower bounds
        // below hold.
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        // Negative until the answer has come, which is what the wait below looks for.
        double took = -1;
        bool succeed = false;
        void Recv(mp::HttpClient*, mp::HttpResponse* r) {
            took = httptest::secondsSince(start);
            succeed = r->isSucceed();
        }
    };
    auto connect = mp::makeRef<Timed>();
    auto read = mp::makeRef<Timed>();
    auto slow = mp::makeRef<Timed>();
    NetUtil::HttpRequestGet(hanging.url("/x").c_str(), connect.get(), &Timed::Recv);
    NetUtil::HttpRequestGet(server.url("/late").c_str(), read.get(), &Timed::Recv);
    NetUtil::HttpRequestGet(server.url("/slow").c_str(), slow.get(), &Timed::Recv);
    ASSERT_TRUE(drainUntil([&] { return connect->took >= 0 && read->took >= 0 && slow->took >= 0; }, 30s));

    // libcurl's connect timer may fire a few milliseconds early. The connect time-out is told
    // from the 3-s one by ending before it; the read time-out from none by the answer at 4 s
    // never arriving. A loaded machine only makes them later.
    EXPECT_FALSE(connect->succeed);
    EXPECT_GE(connect->took, 1.95);
    EXPECT_LT(connect->took, 2.95);
    EXPECT_FALSE(read->succeed);
    EXPECT_GE(read->took, 3.0);
    // An answer after 2.5 s gets through, so the two-second bound covers only the connecting and
    // not the wait for the server.
    EXPECT_TRUE(slow->succeed);
}

TEST_F(NetUtilTest, ResponseToStringLogsAndCopiesTheBody) {
    // The length is passed because the text has a zero in the middle and would otherwise end after
    // "ab".
    server.serve("/text", std::string("ab\0c", 4));
    server.serve("/broken", "x");
    server.failNext("/broken", 1);
    mp::test::LogCapture log;

    struct Reader : mp::Ref {
        std::unique_ptr<char[]> text;
        // Kept beside the text, since a zero inside the body makes its length impossible to find
        // from the text alone.
        size_t size = 0;
        bool answered = false;
        void Recv(mp::HttpClient*, mp::HttpResponse* r) {
            text = NetUtil::HttpResponseToString(r);
            size = r->getResponseData().size();
            answered = true;
        }
    };
    auto good = mp::makeRef<Reader>();
    // The last argument is the tag, which turns up in the log as "31 completed".
    NetUtil::HttpRequestGet(server.url("/text").c_str(), good.get(), &Reader::Recv, nullptr, 31);
    ASSERT_TRUE(drainUntil([&] { return good->answered; }));
    ASSERT_NE(good->text, nullptr);
    // Four body bytes and one more: the copy has a terminator added behind the body, so it can
    // also be used as a C string.
    EXPECT_EQ(std::string(good->text.get(), good->size + 1), std::string("ab\0c\0", 5));
    const std::vector<std::string> lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "31 completed"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "response code: 200"), lines.end());

    // The second half compares the whole log, so the lines of the first request have to go.
    log.clear();
    auto bad = mp::makeRef<Reader>();
    NetUtil::HttpRequestGet(server.url("/broken").c_str(), bad.get(), &Reader::Recv);
    ASSERT_TRUE(drainUntil([&] { return bad->answered; }));
    EXPECT_EQ(bad->text, nullptr);
    std::vector<std::string> expected = {"response code: 500", "response failed", "error buffer: HTTP status 500"};
    EXPECT_EQ(log.lines(), expected);  // no tag, so no "completed" line

    EXPECT_EQ(NetUtil::HttpResponseToString(nullptr), nullptr);
    // Starts out non-null, to show that the call empties the caller's text even when it reports
    // that nothing was handled.
    std::unique_ptr<char[]> stale = std::make_unique<char[]>(1);
    EXPECT_FALSE(NetUtil::takeTextAnswer(nullptr, stale)) << "a null response is not handled";
    EXPECT_EQ(stale, nullptr);
}

TEST_F(NetUtilTest, BlockingGetFollowsRedirectsAndClearsOnFailure) {
    server.serve("/target", "the body");
    // The redirect names only a path, which has to be resolved against the server that sent it.
    server.serve("/moved", HttpTestServer::Answer{302, "", "text/plain", {"Location: /target"}});

    std::string out = "stale";
    // Zero means success, and the old content is replaced by the body of the final page, not added
    // to.
    EXPECT_EQ(NetUtil::HttpRequestGetSync(server.url("/moved").c_str(), &out), 0);
    EXPECT_EQ(out, "the body");

    out = "stale";
    EXPECT_NE(NetUtil::HttpRequestGetSync(server.url("/missing").c_str(), &out), 0);
    EXPECT_EQ(out, "");

    // Room for four characters and the terminator, so "the body" is cut to "the " and the call
    // still reports success.
    char small[5];
    EXPECT_EQ(NetUtil::HttpRequestGetSync(server.url("/target").c_str(), small, sizeof small), 0);
    EXPECT_STREQ(small, "the ");  // cut to the buffer, always terminated
    char roomy[64];
    EXPECT_EQ(NetUtil::HttpRequestGetSync(server.url("/target").c_str(), roomy, sizeof roomy), 0);
    EXPECT_STREQ(roomy, "the body");
    // The buffer holds the text of the previous call, so a failure that left it alone would be
    // noticed.
    EXPECT_NE(NetUtil::HttpRequestGetSync(server.url("/missing").c_str(), roomy, sizeof roomy), 0);
    EXPECT_STREQ(roomy, "");

    out = "stale";
    // The blocking call refuses anything but web addresses, as the asynchronous client does, and
    // clears the output in that case too.
    EXPECT_NE(NetUtil::HttpRequestGetSync("file:///etc/hostname", &out), 0);
    EXPECT_EQ(out, "");

    std::string chunked;
    // Has the form of a libcurl write callback: the data comes as a number of items of a given
    // size, here 2 times 3 bytes. It must return the number of bytes taken, because libcurl treats
    // any other number as a failed transfer.
    EXPECT_EQ(NetUtil::writer(const_cast<char*>("abcdef"), 2, 3, &chunked), 6u);
    EXPECT_EQ(NetUtil::writer(const_cast<char*>("gh"), 1, 2, &chunked), 2u);
    // A body may arrive in several pieces, so each call adds to the string and does not replace
    // it.
    EXPECT_EQ(chunked, "abcdefgh");
}
