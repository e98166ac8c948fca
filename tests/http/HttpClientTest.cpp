// The engine's asynchronous HTTP client against the loopback test server.
#include "engine/network/HttpClient.h"

#include <gtest/gtest.h>

#include <thread>

#include "HttpTestServer.h"
#include "HttpWait.h"

using namespace std::chrono_literals;
using harness::HttpTestServer;
using httptest::drainUntil;
using mp::HttpClient;
using mp::HttpRequest;
using mp::HttpResponse;

namespace {

// A callback target that remembers what it was given.
struct Recorder : mp::Ref {
    // Tests wait for this to leave zero and then check that it is exactly one, which catches an
    // answer delivered twice.
    int calls = 0;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string error;
    std::string tag;
    void* userData = nullptr;
    HttpClient* client = nullptr;
    // A default-constructed id stands for no thread, so it cannot equal the test's own id before
    // the callback has run.
    std::thread::id thread;

    void onResponse(HttpClient* c, HttpResponse* r) {
        ++calls;
        client = c;
        succeed = r->isSucceed();
        code = r->getResponseCode();
        // Copied by range, so zero bytes in the body survive.
        body.assign(r->getResponseData().begin(), r->getResponseData().end());
        error = r->getErrorBuffer();
        tag = r->getHttpRequest()->getTag();
        userData = r->getHttpRequest()->getUserData();
        thread = std::this_thread::get_id();
    }
};

// Builds a GET request whose answer goes to the target. The target is passed as a plain pointer,
// but the request holds a reference to it until the callback has run or the request is cancelled.
// Callers often pass the result straight to send, so their own reference to the request ends with
// that statement.
mp::RefPtr<HttpRequest> get(const std::string& url, Recorder* target) {
    auto request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::Get);
    request->setUrl(url);
    request->setResponseCallback(target, &Recorder::onResponse);
    return request;
}

// Each test has its own server and its own client, so time-outs set in one test do not reach the
// next. The main-thread queue is shared by the process and is therefore emptied before and after.
// The client is declared after the server and so is destroyed first, while the server is still
// there.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { mp::MainThreadQueue::instance().clear(); }
    void TearDown() override {
        // Cancelling comes before clearing. The other way round, a transfer still running could
        // post one more answer into the queue just emptied.
        client->cancelAll();
        mp::MainThreadQueue::instance().clear();
    }
    HttpTestServer server;
    mp::RefPtr<HttpClient> client = mp::makeRef<HttpClient>();
};

}  // namespace

TEST_F(HttpClientTest, GetAnswersOnTheMainThreadOnlyThroughTheQueue) {
    server.serve("/noti/noti_img.asp", "{\"count\":0}", "application/json");
    auto target = mp::makeRef<Recorder>();
    int marker = 7;
    auto request = get(server.url("/noti/noti_img.asp?x=1"), target.get());
    request->setTag("notice list");
    request->setUserData(&marker);
    client->send(request.get());

    // Nothing is delivered inside send, and nothing without draining the queue.
    ASSERT_TRUE(server.waitForRequests("/noti/noti_img.asp", 1, 5s));
    // The server already has the request, yet the callback may only run from a drain, and none has
    // happened so far.
    EXPECT_EQ(target->calls, 0);
    ASSERT_TRUE(drainUntil([&] { return target->calls > 0; }));

    EXPECT_EQ(target->calls, 1);
    EXPECT_TRUE(target->succeed);
    EXPECT_EQ(target->code, 200);
    EXPECT_EQ(target->body, "{\"count\":0}");
    EXPECT_EQ(target->tag, "notice list");
    EXPECT_EQ(target->userData, &marker);
    EXPECT_EQ(target->client, client.get());
    // The callback ran on the thread that drained the queue, not on the one that did the transfer.
    EXPECT_EQ(target->thread, std::this_thread::get_id());
    EXPECT_EQ(client->pendingCount(), 0u);

    auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "GET");
    // The server splits the address at the question mark, so the query is recorded without it.
    EXPECT_EQ(got[0].query, "x=1");
}

TEST_F(HttpClientTest, PostSendsTheExactBodyAndHeaderLines) {
    server.serve("/upload/upload.aspx", "ok");
    // These six bytes break any handling as text: a zero that would end a C string after one byte,
    // a line break that could pass for the end of a header, and a byte above the ASCII range.
    const char bytes[] = {'a', '\0', '\r', '\n', static_cast<char>(0xFF), 'z'};
    auto target = mp::makeRef<Recorder>();
    auto request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::Post);
    request->setUrl(server.url("/upload/upload.aspx?userid=42"));
    request->setRequestData(bytes, sizeof bytes);
    // Each entry is a whole header line. The semicolon after Keep-Alive and the odd boundary
    // characters are part of the values and must arrive unchanged.
    request->setHeaders({"Connection: Keep-Alive;", "Content-Type: multipart/form-data; boundary=abcd#$%^"});
    request->setResponseCallback(target.get(), &Recorder::onResponse);
    client->send(request.get());
    ASSERT_TRUE(drainUntil([&] { return target->calls > 0; }));

    EXPECT_TRUE(target->succeed);
    auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    // The length is given explicitly, otherwise the expected string would stop at the zero byte
    // and hold only "a".
    EXPECT_EQ(got[0].body, std::string(bytes, sizeof bytes));
    EXPECT_EQ(got[0].header("Content-Type"), "multipart/form-data; boundary=abcd#$%^");
    EXPECT_EQ(got[0].header("Connection"), "Keep-Alive;");
}

// libcurl may hold back a large POST body until the server answers 100 Continue, so the server has
// to give that go-ahead and then collect the body from many reads.
TEST_F(HttpClientTest, LargePostWaitingForContinueArrivesWhole) {
    server.serve("/upload/upload.aspx", "ok");
    std::string big(300000, 'x');
    // The pattern runs 0, 31, 62 and so on, and repeats only after 251 bytes. As 251 is prime, the
    // repeat does not line up with power-of-two buffer sizes, so a lost or swapped block shows up
    // as a difference.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
    auto target = mp::makeRef<Recorder>();
    auto request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::Post);
    request->setUrl(server.url("/upload/upload.aspx"));
    request->setRequestData(big.data(), big.size());
    request->setResponseCallback(target.get(), &Recorder::onResponse);
    client->send(request.get());
    ASSERT_TRUE(drainUntil([&] { return target->calls > 0; }));
    EXPECT_TRUE(target->succeed);
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].body, big);
}

TEST_F(HttpClientTest, FailuresAreReportedAsFailures) {
    server.serve("/ok", "fine");
    // Only the first request for this path fails, and the loop below sends just one, so the served
    // text is not reached.
    server.failNext("/ok", 1, HttpTestServer::Failure::ServerError);
    server.serve("/dropped", "never seen");
    // Twice: libcurl itself repeats a request once when a kept-alive connection turns out closed.
    server.failNext("/dropped", 2, HttpTestServer::Failure::CloseConnection);

    uint16_t closedPort;
    {
        // The inner scope destroys this server before the requests go out. Its port number is
        // kept, and a connection to it is then refused.
        HttpTestServer gone;  // a port that refuses connections once its server stopped
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
        // Zero means that no HTTP status came back at all. 500 and 404 are complete HTTP answers,
        // but they count as failures just the same.
        long code;
    } cases[] = {
        {server.url("/ok"), 500},    {server.url("/missing"), 404},
        {server.url("/dropped"), 0}, {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", 0},
        {"notascheme://nowhere", 0}, {"file:///etc/hostname", 0},  // only web addresses are fetched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto target = mp::makeRef<Recorder>();
        client->send(get(c.url, target.get()).get());
        ASSERT_TRUE(drainUntil([&] { return target->calls > 0; }));
        EXPECT_EQ(target->calls, 1);
        EXPECT_FALSE(target->succeed);
        EXPECT_EQ(target->code, c.code);
        // Both kinds of failure carry an error text: a bad status as well as a transfer that never
        // got an answer.
        EXPECT_FALSE(target->error.empty());
        if (c.code == 0) {
            EXPECT_EQ(target->body, "");  // nothing was read from anywhere
        }
    }
}

TEST_F(HttpClientTest, TargetIsHeldUntilItsCallbackHasRun) {
    server.serve("/a", "x");
    // The delay keeps the request in flight while the scope below ends and the first check on the
    // target is made.
    server.setDelay("/a", 100ms);
    // Watches the target without holding it; a counted reference here would keep it alive and
    // spoil the test.
    mp::WeakRef<Recorder> watch;
    {
        auto target = mp::makeRef<Recorder>();
        watch = target.get();
        client->send(get(server.url("/a"), target.get()).get());
    }
    // The caller dropped its reference: only the request keeps the target alive.
    EXPECT_TRUE(watch.alive());
    int callsSeen = 0;
    // One drain both runs the callback and releases the target, so the condition never sees a live
    // target with a call counted. If the request held on after its callback, callsSeen would
    // become 1.
    ASSERT_TRUE(drainUntil([&] {
        if (watch.alive()) callsSeen = watch->calls;
        return !watch.alive();
    }));
    EXPECT_EQ(callsSeen, 0);  // it was alive the whole time before the callback
    EXPECT_EQ(client->pendingCount(), 0u);
}

TEST_F(HttpClientTest, CancelDuringATransferMeansTheCallbackNeverRuns) {
    server.serve("/slow", "late");
    server.setDelay("/slow", 300ms);
    mp::WeakRef<Recorder> watch;
    auto target = mp::makeRef<Recorder>();
    watch = target.get();
    client->send(get(server.url("/slow"), target.get()).get());
    ASSERT_TRUE(server.waitForRequests("/slow", 1, 5s));
    // Taken while the transfer is running, so it includes the request's reference as well as the
    // local one.
    int before = target->referenceCount();
    auto start = std::chrono::steady_clock::now();
    client->cancelAll();
    // The answer is due after 0.3 s, so returning within 0.2 s shows that cancelAll does not wait
    // for the transfer to finish.
    EXPECT_LT(httptest::secondsSince(start), 0.2);    // the screen swap does not wait for the server
    EXPECT_EQ(target->referenceCount(), before - 1);  // the request let go of the target at once
    EXPECT_EQ(client->pendingCount(), 0u);

    // Long past the server's delay, nothing arrives.
    EXPECT_FALSE(drainUntil([&] { return target->calls > 0; }, 600ms));
    EXPECT_EQ(target->calls, 0);
}

TEST_F(HttpClientTest, CancelDropsAnAnswerAlreadyWaitingInTheQueue) {
    server.serve("/fast", "x");
    auto target = mp::makeRef<Recorder>();
    client->send(get(server.url("/fast"), target.get()).get());
    // Wait, without draining, until the worker has posted the answer.
    auto end = std::chrono::steady_clock::now() + 5s;
    while (mp::MainThreadQueue::instance().pending() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    // The answer has left the worker but has not been delivered, which is the moment this test is
    // about: stopping the transfer alone would come too late.
    ASSERT_EQ(mp::MainThreadQueue::instance().pending(), 1u);
    client->cancelAll();
    // Draining after the cancel must not reach the target, although its answer was already queued.
    mp::MainThreadQueue::instance().drain();
    EXPECT_EQ(target->calls, 0);

    // The client keeps working after a cancel.
    client->send(get(server.url("/fast"), target.get()).get());
    ASSERT_TRUE(drainUntil([&] { return target->calls > 0; }));
    EXPECT_TRUE(target->succeed);
}

TEST_F(HttpClientTest, CancelFromInsideACallbackDropsTheOthers) {
    server.serve("/first", "1");
    server.serve("/second", "2");
    // Keeps the second request in flight while the first one's callback cancels everything.
    server.setDelay("/second", 200ms);
    auto second = mp::makeRef<Recorder>();
    int firstCalls = 0;
    auto first = HttpRequest::create();
    first->setUrl(server.url("/first"));
    // This form of callback has no target object, so nothing is held for it. It captures locals by
    // reference and must therefore run before the test returns.
    first->setResponseCallback([&](HttpClient* c, HttpResponse*) {
        ++firstCalls;
        // The cancel also meets the request whose callback is running right now. That one has to
        // finish normally and must not be called a second time.
        c->cancelAll();
    });
    client->send(first.get());
    client->send(get(server.url("/second"), second.get()).get());
    ASSERT_TRUE(drainUntil([&] { return firstCalls > 0; }));
    // Waits 500 ms for an answer due after 200 ms, so a request that survived the cancel would be
    // noticed.
    EXPECT_FALSE(drainUntil([&] { return second->calls > 0; }, 500ms));
    EXPECT_EQ(firstCalls, 1);
}

TEST_F(HttpClientTest, SharedClientIsRemadeAfterItWasDestroyed) {
    server.serve("/slow", "x");
    server.setDelay("/slow", 200ms);
    auto target = mp::makeRef<Recorder>();
    HttpClient* shared = HttpClient::getInstance();
    shared->send(get(server.url("/slow"), target.get()).get());
    // Makes sure the transfer is under way, so that the client is destroyed in the middle of it
    // and not before it began.
    ASSERT_TRUE(server.waitForRequests("/slow", 1, 5s));
    HttpClient::destroyInstance();
    EXPECT_FALSE(HttpClient::hasInstance());
    EXPECT_FALSE(drainUntil([&] { return target->calls > 0; }, 400ms));

    // No shared client exists at this point; getInstance makes a new one on demand.
    HttpClient* again = HttpClient::getInstance();
    EXPECT_TRUE(HttpClient::hasInstance());
    again->send(get(server.url("/slow"), target.get()).get());
    ASSERT_TRUE(drainUntil([&] { return target->calls > 0; }));
    EXPECT_TRUE(target->succeed);
    // TearDown cancels only the fixture's own client, so the shared one has to be removed here.
    HttpClient::destroyInstance();
}

// A caller that follows the rule of the web services: a failed answer is sent again at once.
struct RetryingCaller : mp::Ref {
    int answers = 0;
    size_t maxQueueDepthSeen = 0;
    std::string body;
    void onResponse(HttpClient* c, HttpResponse* r) {
        ++answers;
        if (!r->isSucceed()) {
            // Sends a copy from inside the callback of the failed request. The copy keeps the
            // address and the callback, so its answer returns to this method. The caller sets no
            // limit of its own: the chain ends only when an answer succeeds.
            c->send(r->getHttpRequest()->clone().get());
            return;
        }
        body.assign(r->getResponseData().begin(), r->getResponseData().end());
    }
};

TEST_F(HttpClientTest, FailedRequestSentAgainAtOnceUntilItSucceeds) {
    server.serve("/user/RouletteTime.asp", "Y");
    server.failNext("/user/RouletteTime.asp", 3);
    auto caller = mp::makeRef<RetryingCaller>();
    auto request = HttpRequest::create();
    request->setUrl(server.url("/user/RouletteTime.asp"));
    request->setResponseCallback(caller.get(), &RetryingCaller::onResponse);
    client->send(request.get());
    ASSERT_TRUE(drainUntil([&] { return !caller->body.empty(); }));
    // Three failures and one success make four answers, and the server below counts the same four
    // requests, so no try was lost or doubled.
    EXPECT_EQ(caller->answers, 4);
    EXPECT_EQ(caller->body, "Y");
    EXPECT_EQ(server.requestCount("/user/RouletteTime.asp"), 4u);
}

TEST_F(HttpClientTest, ReadTimeOutEndsASilentServerWithinItsBound) {
    client->setTimeoutForRead(300ms);
    server.serve("/slow", "late");
    server.serve("/quick", "soon");
    // Far beyond the 300 ms bound, so an end within 0.9 s can only come from the time-out and not
    // from the late answer.
    server.setDelay("/slow", 2000ms);
    server.setDelay("/quick", 100ms);

    auto slow = mp::makeRef<Recorder>();
    auto quick = mp::makeRef<Recorder>();
    auto start = std::chrono::steady_clock::now();
    // Both requests are sent before either is waited for, so the silent one must not use up the
    // time of the other.
    client->send(get(server.url("/slow"), slow.get()).get());
    client->send(get(server.url("/quick"), quick.get()).get());
    ASSERT_TRUE(drainUntil([&] { return slow->calls > 0; }));
    double took = httptest::secondsSince(start);
    EXPECT_FALSE(slow->succeed);
    EXPECT_GE(took, 0.3);
    EXPECT_LT(took, 0.9);
    // A server quieter than the bound is still heard.
    ASSERT_TRUE(drainUntil([&] { return quick->calls > 0; }));
    EXPECT_TRUE(quick->succeed);
    EXPECT_EQ(quick->body, "soon");
}

TEST_F(HttpClientTest, ConnectTimeOutEndsAnUnansweredHandshakeWithinItsBound) {
    harness::UnansweredPort hanging;
    client->setTimeoutForConnect(300ms);
    // The read bound is set far above the connect bound. Ending in under a second then shows that
    // the connect bound was the one that applied.
    client->setTimeoutForRead(5000ms);
    auto target = mp::makeRef<Recorder>();
    auto start = std::chrono::steady_clock::now();
    client->send(get(hanging.url("/x"), target.get()).get());
    ASSERT_TRUE(drainUntil([&] { return target->calls > 0; }));
    double took = httptest::secondsSince(start);
    EXPECT_FALSE(target->succeed);
    EXPECT_GE(took, 0.28);  // libcurl's connect timer may fire a few milliseconds early
    EXPECT_LT(took, 1.0);
}
