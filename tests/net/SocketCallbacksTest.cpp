/*
 * Tests the callbacks that connect the process-wide sockets to the rest of the client. A frame
 * from a fake server arrives on a socket, and its callback puts it in the global packet queue
 * along with that socket. For the social connection the callback first hands an idle restart to
 * the main thread's queue, which runs when the test drains it. Because the tests share these
 * globals, those that connect declare a reset object that cleans up at their end.
 */
#include "net/SocketCallbacks.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/base/MainThreadQueue.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "tests/harness/net/FakeServer.h"

using harness::Bytes;
using harness::FakeServer;
using namespace std::chrono_literals;

namespace {
// Read while this file's globals are initialised, whatever the order of the files.
const int g_gameStateAtStart = g_GameServerSocket.GetState();
// Reading the state here calls into another file's global during start-up, which works only if
// that object is already constructed.
const int g_socialStateAtStart = g_SocialServerSocket.GetState();
const size_t g_queueSizeAtStart = g_NetworkPacket_Queue.Size();

// Leaves the process-wide objects as a later test expects them.
struct GlobalsReset {
    ~GlobalsReset() {
        // The sockets go first, because their callbacks feed the two queues that are emptied
        // further down.
        for (CClientSocket* socket : {&g_GameServerSocket, &g_SocialServerSocket}) {
            socket->Close();
            socket->CloseThread();
        }
        // The installed function refers to local variables of the test, so it must not stay in
        // place for the next one.
        SetSocialIdleRestart({});
        g_NetworkPacket_Queue.Clear();
        mp::MainThreadQueue::instance().clear();
        g_bIsGameServerConnnected = false;
    }
};
}  // namespace

TEST(SocketCallbacks, ProcessWideObjectsAreBuiltBeforeOtherGlobals) {
    EXPECT_EQ(g_gameStateAtStart, -1);
    EXPECT_EQ(g_socialStateAtStart, -1);
    EXPECT_EQ(g_queueSizeAtStart, 0u);
    EXPECT_NE(&g_GameServerSocket, &g_SocialServerSocket);
}

TEST(SocketCallbacks, PortsDefaultToTheServersFixedPorts) {
    EXPECT_EQ(g_nGameServerPort, 18132);
    EXPECT_EQ(g_nSocialServerPort, 19131);
}

TEST(SocketCallbacks, GameMessagesAreQueuedWithTheirSocket) {
    GlobalsReset reset;
    FakeServer server(0, "game server");
    server.expectConnection().send(FN_GC_ACK_LOGIN, Bytes(92, 1)).send(FN_GC_ACK_USER_DATA, Bytes(52, 2));
    InstallClientSocketCallbacks(g_GameServerSocket);
    // Set to false beforehand, so that the check after Connect proves this connection turned it
    // on.
    g_bIsGameServerConnnected = false;
    std::atomic<int> restarts{0};
    SetSocialIdleRestart([&] { ++restarts; });

    ASSERT_EQ(g_GameServerSocket.Connect("127.0.0.1", server.port()), 0);
    EXPECT_TRUE(g_bIsGameServerConnnected);

    for (int32_t id : {FN_GC_ACK_LOGIN, FN_GC_ACK_USER_DATA}) {
        ASSERT_TRUE(g_NetworkPacket_Queue.WaitNotEmpty(5s));
        std::unique_ptr<C_NetworkPacket> entry = g_NetworkPacket_Queue.Pop();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetSocket(), &g_GameServerSocket);
        EXPECT_EQ(entry->GetPacket()->m_nMsgID, id);
    }
    // The idle close belongs to the social connection only.
    mp::MainThreadQueue::instance().drain();
    EXPECT_EQ(restarts, 0);
}

TEST(SocketCallbacks, EachSocialMessageRestartsTheIdleCloseOnTheMainThreadBeforeItIsDispatched) {
    GlobalsReset reset;
    FakeServer server(0, "social server");
    server.expectConnection();
    InstallClientSocketCallbacks(g_SocialServerSocket);
    g_bIsGameServerConnnected = false;
    std::atomic<int> restarts{0};
    // Needs no lock as long as the restart runs inside drain() on this thread, which the loop
    // below verifies.
    std::thread::id restartThread;
    SetSocialIdleRestart([&] {
        restartThread = std::this_thread::get_id();
        ++restarts;
    });

    ASSERT_EQ(g_SocialServerSocket.Connect("127.0.0.1", server.port()), 0);
    EXPECT_FALSE(g_bIsGameServerConnnected);  // only the game connection sets it

    for (int32_t id : {FN_SC_ACK_VISIT_USER, FN_SC_ACK_LOAD_OPTION}) {
        // The next message is sent only after the previous one was popped, so each restart can be
        // matched to its own message.
        server.send(id, Bytes(8, 1));
        ASSERT_TRUE(g_NetworkPacket_Queue.WaitNotEmpty(5s));
        // The restart was handed over before the message was queued, so the main thread
        // runs it in the frame that first could dispatch the message.
        EXPECT_GE(mp::MainThreadQueue::instance().pending(), 1u);
        // Taken just before the drain: together with the check after it, this shows that the
        // restart runs in drain() and exactly once per message.
        const int before = restarts;
        mp::MainThreadQueue::instance().drain();
        EXPECT_EQ(restarts, before + 1);
        // The test's thread plays the main thread here, since it is the one that drains the queue.
        EXPECT_EQ(restartThread, std::this_thread::get_id());
        std::unique_ptr<C_NetworkPacket> entry = g_NetworkPacket_Queue.Pop();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetSocket(), &g_SocialServerSocket);
        EXPECT_EQ(entry->GetPacket()->m_nMsgID, id);
    }
    EXPECT_TRUE(server.waitFor());
}
