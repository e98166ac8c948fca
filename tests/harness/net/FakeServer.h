#pragma once
// A scripted fake game or social server on loopback, for one test. It listens on a port the
// test chooses (0 picks a free one; port() reports it) and runs a script of steps in order
// on its own thread: accept the client, expect a message by id and check its body, answer
// with given records, send raw bytes whole or in pieces (to split or join frames on
// purpose), close the connection, or wait for the client to close it. Without a step that
// answers, it stays silent.
//
// The test fails (a GoogleTest failure, reported on the test's thread) on a message that
// arrives where another was expected, on a message no step consumed (unless its id is
// ignored), on a malformed frame from the client, and on steps still pending when the
// server is destroyed. Steps may be added from any thread at any time; waitFor() waits,
// with a bound the test gives, until every step so far has run.
//
// A screen test on the headless engine, for example:
//
//     harness::FakeServer game(0, "game server");
//     game.ignore(FN_CG_HEARTBEAT);
//     g_nGameServerPort = game.port();
//     game.expectConnection()
//         .expect(FN_CG_REQ_LOGIN, harness::RecordMatches<LoginRequest>(...))
//         .send(FN_GC_ACK_LOGIN, harness::Body().i64(7).i32(1)...);
//     EXPECT_TRUE(game.waitFor(5s, [&] { director.step(1.0f / 60); }));
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/net/WireFrame.h"

namespace harness {

// Checks a body; on a mismatch returns false and says why.
using BodyCheck = std::function<bool(const Bytes& body, std::string& why)>;
BodyCheck BodyIs(Bytes exact);
BodyCheck BodySizeIs(size_t size);
// The body holds at least a whole `Record` (a packed record of the client) and `matches`
// accepts it.
template <class Record>
BodyCheck RecordMatches(std::function<bool(const Record&)> matches, std::string what = "record") {
    return [matches = std::move(matches), what = std::move(what)](const Bytes& body, std::string& why) {
        Record record;
        if (body.size() < sizeof record) {
            why = "body of " + std::to_string(body.size()) + " bytes, shorter than its record of " +
                  std::to_string(sizeof record);
            return false;
        }
        std::memcpy(&record, body.data(), sizeof record);
        if (matches(record)) return true;
        why = what + " does not match: " + HexDump(body);
        return false;
    };
}

class FakeServer {
public:
    explicit FakeServer(int port = 0, std::string name = "fake server");
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const { return m_port; }

    // --- script steps (run in the order added) ---
    // Waits for the client to connect (each step consumes one accepted connection).
    FakeServer& expectConnection();
    // Waits for the next message; it must have this id (and pass the check).
    FakeServer& expect(int32_t id);
    FakeServer& expect(int32_t id, Bytes exactBody);
    FakeServer& expect(int32_t id, BodyCheck check);
    // Sends one frame with the standard header.
    FakeServer& send(int32_t id, Bytes body = {});
    template <class Record>
    FakeServer& sendRecord(int32_t id, const Record& record) {
        return send(id, Body().record(record));
    }
    // Sends a frame whose body is made from the body of the message the last expect step
    // took (an answer that repeats what the client asked).
    FakeServer& answer(int32_t id, std::function<Bytes(const Bytes& request)> make);
    // Sends bytes as they are, in one write (several frames joined, broken headers...).
    FakeServer& sendBytes(Bytes bytes);
    // Sends bytes in pieces of the given sizes (the rest, if any, as a last piece), with a
    // pause between pieces so that they reach the client in separate receives.
    FakeServer& sendPieces(Bytes bytes, std::vector<size_t> pieceSizes,
                           std::chrono::milliseconds gap = std::chrono::milliseconds(3));
    // Closes the current connection.
    FakeServer& closeConnection();
    // Waits until the client closes the current connection.
    FakeServer& expectClientClose();
    // Runs `action` on the server's thread at this point of the script.
    FakeServer& run(std::function<void()> action);

    // Messages with this id are recorded but never consumed or failed (the heartbeat).
    void ignore(int32_t id);

    // --- waiting and inspection (test thread) ---
    // Waits until every step added so far has run. On timeout: a test failure naming the
    // pending step, and false.
    bool waitFor(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The same for a client that only acts while the test drives it (a screen on the
    // headless engine): `pump` (for example one engine frame) runs between checks, and
    // each check waits at most 1 ms for the server.
    bool waitFor(std::chrono::milliseconds timeout, const std::function<void()>& pump);
    // True when every step added so far has run; never blocks.
    bool done() const;
    // What the script waits for now ("" when done).
    std::string pendingStep() const;
    // Waits until at least `count` messages were received in all; false on timeout.
    bool waitForReceived(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Every message received, in order (ignored ids included).
    std::vector<WireFrame> received() const;
    int acceptedConnections() const;
    bool clientConnected() const;
    // Reports the failures found so far as GoogleTest failures.
    void verify();

private:
    struct Step {
        enum Kind { Connection, Expect, Send, Close, ClientClose, Run } kind = Connection;
        std::string what{};
        int32_t id = 0;
        BodyCheck check{};
        Bytes bytes{};
        std::vector<size_t> pieces{};
        std::chrono::milliseconds gap{0};
        std::function<void()> action{};
        std::function<Bytes(const Bytes&)> make{};
    };

    FakeServer& add(Step step);
    void serve();
    bool runFrontStep(std::unique_lock<std::mutex>& lock);  // true when a step completed
    void acceptClient();
    bool readClient(int flags = 0);  // false when nothing more can be read now
    void dropClient();
    bool writeAll(const uint8_t* data, size_t size);
    void fail(std::string message);  // m_mutex held
    void wake();

    std::string m_name;
    int m_port = 0;
    int m_listen = -1;
    int m_client = -1;
    int m_wakePipe[2] = {-1, -1};
    Bytes m_inBuffer;
    Bytes m_lastExpectedBody;  // the body of the message the last expect step took

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_steps;
    std::deque<WireFrame> m_inbox;  // received, not yet consumed by an expect step
    std::vector<WireFrame> m_received;
    std::set<int32_t> m_ignored;
    std::vector<std::string> m_failures;
    size_t m_reportedFailures = 0;
    int m_accepted = 0;
    int m_connectionsConsumed = 0;
    int m_clientCloses = 0;
    int m_clientClosesConsumed = 0;
    bool m_stopping = false;
    bool m_timedOut = false;
    std::thread m_thread;
};

}  // namespace harness
