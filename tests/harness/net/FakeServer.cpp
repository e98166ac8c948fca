/*
 * Runs a test's script on one server thread: the builder calls queue steps, and a poll loop
 * completes the front step once a connection, a message or the step's own action allows it. Bytes
 * from the client are cut into frames, logged and, unless their id is ignored, put in an inbox
 * that the expect steps empty. The script, inbox, counters and failure list are shared under
 * m_mutex, while the client socket and its partial input belong to the server thread until it is
 * joined. Mismatches found there are stored as text, and verify() reports them on the thread that
 * calls it.
 */
#include "tests/harness/net/FakeServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace harness {

namespace {
constexpr uint32_t kLargestClientBody = 1u << 20;  // beyond this a client frame is malformed
}

// The expected bytes move into the closure, so the check owns them when it runs later on the
// server thread.
BodyCheck BodyIs(Bytes exact) {
    return [exact = std::move(exact)](const Bytes& body, std::string& why) {
        if (body == exact) return true;
        why = "body " + HexDump(body) + "(" + std::to_string(body.size()) + " bytes), expected " + HexDump(exact) +
              "(" + std::to_string(exact.size()) + " bytes)";
        return false;
    };
}

BodyCheck BodySizeIs(size_t size) {
    return [size](const Bytes& body, std::string& why) {
        if (body.size() == size) return true;
        why = "body of " + std::to_string(body.size()) + " bytes, expected " + std::to_string(size);
        return false;
    };
}

// A setup error is reported as a test failure and leaves no thread running: port() stays 0, steps
// can be queued but none runs.
FakeServer::FakeServer(int port, std::string name) : m_name(std::move(name)) {
    // Non-blocking at both ends: serve() can drain the pipe until it is empty, and wake() cannot
    // hang on a full one.
    if (::pipe2(m_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        ADD_FAILURE() << m_name << ": pipe: " << std::strerror(errno);
        return;
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets a test bind a fixed port again while connections of an earlier server on it are still
    // in TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 8) != 0) {
        ADD_FAILURE() << m_name << ": cannot listen on 127.0.0.1:" << port << ": " << std::strerror(errno);
        return;
    }
    // With port 0 the kernel chose the port during bind, so the real number has to be read back.
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

// Joins the thread before closing descriptors, because serve() uses them without a lock. The stop
// flag is read between poll rounds, so a send or scripted action under way finishes first.
FakeServer::~FakeServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    wake();
    if (m_thread.joinable()) m_thread.join();
    if (m_client != -1) ::close(m_client);
    if (m_listen != -1) ::close(m_listen);
    for (int fd : m_wakePipe)
        if (fd != -1) ::close(fd);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_timedOut)  // a timeout already named the step the script stopped at
            for (const Step& step : m_steps) fail("never happened: " + step.what);
        // Reported even after a time-out. Ignored ids never enter the inbox, so they cannot show
        // up here.
        for (const WireFrame& frame : m_inbox) fail("unexpected message " + Describe(frame.id) + ": no step took it");
        m_steps.clear();
        m_inbox.clear();
    }
    // Called with the lock released, since verify() takes m_mutex itself and the mutex is not
    // recursive.
    verify();
}

FakeServer& FakeServer::add(Step step) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_steps.push_back(std::move(step));
    }
    // Interrupts the poll, so the new step is tried at once instead of after up to 100 ms.
    wake();
    return *this;
}

FakeServer& FakeServer::expectConnection() { return add({.kind = Step::Connection, .what = "a client connection"}); }

FakeServer& FakeServer::expect(int32_t id) {
    return add({.kind = Step::Expect, .what = "message " + Describe(id), .id = id});
}

FakeServer& FakeServer::expect(int32_t id, Bytes exactBody) { return expect(id, BodyIs(std::move(exactBody))); }

FakeServer& FakeServer::expect(int32_t id, BodyCheck check) {
    return add({.kind = Step::Expect, .what = "message " + Describe(id), .id = id, .check = std::move(check)});
}

// The frame is encoded now, when the step is queued; answer() has to wait until its step runs,
// because it needs the request.
FakeServer& FakeServer::send(int32_t id, Bytes body) {
    return add({.kind = Step::Send, .what = "sending " + Describe(id), .bytes = EncodeFrame(id, body)});
}

// `make` is called on the server thread with m_mutex held, so it must not call methods of this
// server that lock it. Body checks are under the same rule.
FakeServer& FakeServer::answer(int32_t id, std::function<Bytes(const Bytes& request)> make) {
    return add({.kind = Step::Send, .what = "answering with " + Describe(id), .id = id, .make = std::move(make)});
}

FakeServer& FakeServer::sendBytes(Bytes bytes) {
    // Braced initialisers are evaluated left to right, so the size is read for the text before the
    // bytes are moved away.
    return add(
        {.kind = Step::Send, .what = "sending " + std::to_string(bytes.size()) + " bytes", .bytes = std::move(bytes)});
}

FakeServer& FakeServer::sendPieces(Bytes bytes, std::vector<size_t> pieceSizes, std::chrono::milliseconds gap) {
    return add({.kind = Step::Send,
                .what = "sending " + std::to_string(bytes.size()) + " bytes in pieces",
                .bytes = std::move(bytes),
                .pieces = std::move(pieceSizes),
                .gap = gap});
}

FakeServer& FakeServer::closeConnection() { return add({.kind = Step::Close, .what = "closing the connection"}); }

FakeServer& FakeServer::expectClientClose() {
    return add({.kind = Step::ClientClose, .what = "the client closing its connection"});
}

FakeServer& FakeServer::run(std::function<void()> action) {
    return add({.kind = Step::Run, .what = "a scripted action", .action = std::move(action)});
}

// Takes effect as messages arrive: one already in the inbox stays there, so call this before the
// client can send it.
void FakeServer::ignore(int32_t id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ignored.insert(id);
}

bool FakeServer::waitFor(std::chrono::milliseconds timeout) {
    bool done;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        done = m_changed.wait_for(lock, timeout, [&] { return m_steps.empty(); });
        if (!done) {
            // Keeps the destructor from listing the remaining steps as further failures.
            m_timedOut = true;
            fail("timed out after " + std::to_string(timeout.count()) + " ms waiting for " + m_steps.front().what);
        }
    }
    verify();
    return done;
}

bool FakeServer::waitFor(std::chrono::milliseconds timeout, const std::function<void()>& pump) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool done = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The short wait gives the server thread time to act between pumps and returns early
            // once the script is finished.
            done = m_changed.wait_for(lock, std::chrono::milliseconds(1), [&] { return m_steps.empty(); });
            if (done) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                m_timedOut = true;
                fail("timed out after " + std::to_string(timeout.count()) + " ms waiting for " + m_steps.front().what);
                break;
            }
        }
        // Runs without the lock, which the server thread needs to take in whatever the pumped
        // client does.
        if (pump) pump();
    }
    verify();
    return done;
}

bool FakeServer::done() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_steps.empty();
}

std::string FakeServer::pendingStep() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_steps.empty() ? std::string() : m_steps.front().what;
}

// A time-out here records no failure; the caller must test the result. Ignored messages count too.
bool FakeServer::waitForReceived(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

std::vector<WireFrame> FakeServer::received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int FakeServer::acceptedConnections() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

bool FakeServer::clientConnected() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted > 0 && m_accepted > m_clientCloses;
}

// Reports each failure once: with three stored and one already reported, it adds the last two and
// moves the mark to 3. The texts are copied so that GoogleTest is called without the lock.
void FakeServer::verify() {
    std::vector<std::string> fresh;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fresh.assign(m_failures.begin() + static_cast<std::ptrdiff_t>(m_reportedFailures), m_failures.end());
        m_reportedFailures = m_failures.size();
    }
    for (const std::string& message : fresh) ADD_FAILURE() << message;
}

void FakeServer::fail(std::string message) { m_failures.push_back(m_name + ": " + std::move(message)); }

void FakeServer::wake() {
    if (m_wakePipe[1] == -1) return;
    const char byte = 1;
    // A failed write to a full pipe does no harm: the bytes already in it wake the poll.
    [[maybe_unused]] ssize_t n = ::write(m_wakePipe[1], &byte, 1);
}

void FakeServer::serve() {
    for (;;) {
        {
            // Steps are tried before each poll, so input read in the last round is matched right
            // away, and one message can release a whole run of steps.
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_stopping) return;
            while (runFrontStep(lock)) m_changed.notify_all();
        }
        pollfd fds[3] = {{m_wakePipe[0], POLLIN, 0}, {m_listen, POLLIN, 0}, {m_client, POLLIN, 0}};
        const nfds_t count = m_client != -1 ? 3 : 2;
        // A time-out or an interrupted poll just starts another round, which checks the stop flag
        // and the front step again.
        if (::poll(fds, count, 100) <= 0) continue;
        if (fds[0].revents) {
            char drain[64];
            while (::read(m_wakePipe[0], drain, sizeof drain) > 0) {}
        }
        // The current client first: its last messages and its close come before a
        // reconnection that arrived in the same wait.
        if (count == 3 && fds[2].revents) readClient();
        if (fds[1].revents & POLLIN) acceptClient();
    }
}

// Needs the lock held and returns with it held, but releases it while sending or running an
// action. `step` stays valid meanwhile: only this thread pops, and push_back on a deque keeps
// references intact. On false the step stays in front and is tried again later.
bool FakeServer::runFrontStep(std::unique_lock<std::mutex>& lock) {
    if (m_steps.empty()) return false;
    Step& step = m_steps.front();
    switch (step.kind) {
        case Step::Connection:
            // Comparing totals lets a connection accepted before its step was queued still count.
            // After two accepts, two such steps complete and a third waits.
            if (m_accepted <= m_connectionsConsumed) return false;
            ++m_connectionsConsumed;
            break;
        case Step::ClientClose:
            if (m_clientCloses <= m_clientClosesConsumed) return false;
            ++m_clientClosesConsumed;
            break;
        case Step::Expect: {
            bool matched = false;
            while (!m_inbox.empty() && !matched) {
                WireFrame frame = std::move(m_inbox.front());
                m_inbox.pop_front();
                // A wrong message is reported and dropped, and the step goes on waiting. With 7
                // and 9 in the inbox and 9 expected, 7 becomes a failure and 9 completes the step.
                if (frame.id != step.id) {
                    fail("unexpected message " + Describe(frame.id) + " while waiting for " + step.what);
                    continue;
                }
                std::string why;
                // A failed check is recorded but still completes the step, so the script carries
                // on.
                if (step.check && !step.check(frame.body, why)) fail(step.what + ": " + why);
                m_lastExpectedBody = std::move(frame.body);
                matched = true;
            }
            if (!matched) return false;
            break;
        }
        case Step::Send: {
            if (m_client == -1) return false;  // sent once a client is there
            Step copy = step;
            if (copy.make) copy.bytes = EncodeFrame(copy.id, copy.make(m_lastExpectedBody));
            // Writing and pausing can take long, so the test thread must be able to add steps or
            // query meanwhile. The step is still queued, so waitFor() cannot succeed before the
            // bytes are written.
            lock.unlock();
            bool written = true;
            size_t offset = 0;
            // Ten bytes with sizes {3, 4} go out as 3, 4 and, after the loop, the remaining 3,
            // with a pause after each of the first two. Oversized pieces are cut to what is left;
            // without sizes everything goes in the final write.
            for (size_t piece : copy.pieces) {
                if (offset >= copy.bytes.size()) break;
                piece = std::min(piece, copy.bytes.size() - offset);
                if (piece == 0) continue;
                written = written && writeAll(copy.bytes.data() + offset, piece);
                offset += piece;
                if (offset < copy.bytes.size()) std::this_thread::sleep_for(copy.gap);
            }
            if (offset < copy.bytes.size())
                written = written && writeAll(copy.bytes.data() + offset, copy.bytes.size() - offset);
            lock.lock();
            if (!written) fail(copy.what + ": the write failed: " + std::strerror(errno));
            break;
        }
        case Step::Close:
            if (m_client != -1) {
                ::close(m_client);
                m_client = -1;
                // Half a frame from this connection must not become the start of the next client's
                // input.
                m_inBuffer.clear();
            }
            break;
        case Step::Run: {
            std::function<void()> action = step.action;
            // Unlocked so that the action may itself call this server, for example to add steps.
            // It must not wait for the script to finish, since its own step is still in front.
            lock.unlock();
            if (action) action();
            lock.lock();
            break;
        }
    }
    m_steps.pop_front();
    return true;
}

void FakeServer::acceptClient() {
    const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    // Without this, Nagle's algorithm could hold back small pieces and join them.
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A client that stops reading makes a send fail after 5 seconds instead of blocking this
    // thread, and the destructor's join, for good.
    timeval sendTimeout{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    if (m_client != -1) {
        // A reconnecting client replaces the old connection: take what is still buffered
        // on it, then count it as closed.
        while (m_client != -1 && readClient(MSG_DONTWAIT)) {}
        // If the drain met the client's close, readClient() has already dropped it; checking again
        // keeps it to one counted close.
        if (m_client != -1) dropClient();
    }
    m_client = client;
    m_inBuffer.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_accepted;
    m_changed.notify_all();
}

void FakeServer::dropClient() {
    ::close(m_client);
    m_client = -1;
    m_inBuffer.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_clientCloses;
    m_changed.notify_all();
}

// Does one recv and then takes every complete frame out of the buffer. Call it without m_mutex,
// which it and dropClient() lock.
bool FakeServer::readClient(int flags) {
    uint8_t chunk[65536];
    const ssize_t n = ::recv(m_client, chunk, sizeof chunk, flags);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
    // Zero is an orderly close and other errors, such as a reset, end the connection too; both
    // count as a client close.
    if (n <= 0) {
        dropClient();
        return false;
    }
    m_inBuffer.insert(m_inBuffer.end(), chunk, chunk + n);
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t start = 0;
    // A frame is a 16-byte header plus its body. With 40 bytes buffered and body lengths 4 and 10,
    // the first frame uses 20; the second needs 26, so its 20 bytes stay for the next read.
    while (m_inBuffer.size() - start >= 16) {
        WireFrame frame;
        std::memcpy(&frame.bodyLength, &m_inBuffer[start], 4);
        std::memcpy(frame.kind.data(), &m_inBuffer[start + 4], 4);
        std::memcpy(&frame.id, &m_inBuffer[start + 8], 4);
        std::memcpy(&frame.reserved, &m_inBuffer[start + 12], 4);
        // Checked before waiting for the body, which might never come. The next frame's start is
        // then unknown, so the buffered bytes are discarded.
        if (frame.bodyLength > kLargestClientBody) {
            fail("malformed frame from the client: body length " + std::to_string(frame.bodyLength));
            m_inBuffer.clear();
            return true;
        }
        if (m_inBuffer.size() - start < 16 + size_t{frame.bodyLength}) break;
        // The length is still usable, so a wrong header is a failure but the message is delivered
        // as usual.
        if (frame.kind != kKindBytes || frame.reserved != 0)
            fail("message " + Describe(frame.id) + " sent with header " +
                 HexDump(Bytes(m_inBuffer.begin() + static_cast<std::ptrdiff_t>(start),
                               m_inBuffer.begin() + static_cast<std::ptrdiff_t>(start + 16))));
        const auto bodyStart = m_inBuffer.begin() + static_cast<std::ptrdiff_t>(start + 16);
        frame.body.assign(bodyStart, bodyStart + frame.bodyLength);
        start += 16 + frame.bodyLength;
        // The log takes its copy first, because the inbox then moves the frame away.
        m_received.push_back(frame);
        if (!m_ignored.count(frame.id)) m_inbox.push_back(std::move(frame));
    }
    m_inBuffer.erase(m_inBuffer.begin(), m_inBuffer.begin() + static_cast<std::ptrdiff_t>(start));
    m_changed.notify_all();
    return true;
}

// Loops because send may accept only part of the data. MSG_NOSIGNAL turns a write to a closed
// connection into an error return instead of a SIGPIPE that would end the test process.
bool FakeServer::writeAll(const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(m_client, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace harness
