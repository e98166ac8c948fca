// The client's own socket (CClientSocket) against the server: its framing cuts the server's
// answers, and the client's records read them.
#include "net/ClientSocket.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/UserRecord.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

// What the socket's receive thread delivered, with a bounded wait.
class Received {
public:
    void attach(CClientSocket& socket) {
        socket.SetConnectCompleteCallback([this](CClientSocket*) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bConnected = true;
            m_changed.notify_all();
        });
        socket.SetRecvCompleteCallback([this](CClientSocket*, const char* frame, int length) {
            std::unique_ptr<_TPacket> packet = _TPacket::FromFrame(frame, static_cast<size_t>(length));
            std::lock_guard<std::mutex> lock(m_mutex);
            if (packet) m_packets.push_back(std::move(packet));
            m_changed.notify_all();
        });
    }
    bool waitConnected() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_bConnected; });
    }
    // The next received message, or null after five seconds.
    std::unique_ptr<_TPacket> next() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, 5s, [&] { return !m_packets.empty(); })) return nullptr;
        std::unique_ptr<_TPacket> packet = std::move(m_packets.front());
        m_packets.erase(m_packets.begin());
        return packet;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bConnected = false;
    std::vector<std::unique_ptr<_TPacket>> m_packets;
};

class ClientSocketTest : public ServerTest {};

TEST_F(ClientSocketTest, ClientSocketLogsInAndReadsTheAnswersWithTheClientsRecords) {
    CClientSocket socket;
    Received received;
    received.attach(socket);
    ASSERT_GE(socket.Connect("127.0.0.1", gamePort()), 0);
    ASSERT_TRUE(received.waitConnected());

    // The log-in request as the log-in screen builds it: the credentials record, then the store kind.
    _STR_LoginData credentials;
    std::strcpy(credentials.m_szEmail, kDemoEmail);
    std::strcpy(credentials.m_szPassword, kDemoPassword);
    uint8_t body[100] = {};
    std::memcpy(body, &credentials, 96);
    const int32_t storeKind = 1;
    std::memcpy(body + 96, &storeKind, 4);
    _TPacket login(FN_CG_REQ_LOGIN, body, sizeof body);
    ASSERT_EQ(socket.Send(&login, static_cast<int>(login.GetFrameLength())), 116);

    std::unique_ptr<_TPacket> answer = received.next();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->m_nMsgID, FN_GC_ACK_LOGIN);
    _tagRetRegistUser record{};
    ASSERT_TRUE(ReadPacketRecord(*answer, record));
    // The record is packed: its fields are copied out before they are compared.
    const int32_t result = record.m_nResult;
    const int64_t userId = record.m_llUserID;
    const int64_t recordMoney = record.m_llMoney;
    const int32_t allowInvite = record.m_bAllowInvite;
    const int32_t nickChange = record.m_bHasChangeNick;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(userId, server().demoAccount().userId);
    EXPECT_EQ(recordMoney, 1000000);
    EXPECT_EQ(std::string(record.m_szNickName), ToEucKrForTest(kDemoNickname));
    EXPECT_EQ(allowInvite, 1);
    EXPECT_EQ(nickChange, 1);

    // The heartbeat and the user-data request, as the client sends them.
    _TPacket beat(FN_CG_HEARTBEAT);
    ASSERT_EQ(socket.Send(&beat, 16), 16);
    const int64_t ownId = userId;
    _TPacket userData(FN_CG_REQ_USER_DATA, &ownId, sizeof ownId);
    ASSERT_EQ(socket.Send(&userData, 24), 24);
    std::unique_ptr<_TPacket> data = received.next();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->m_nMsgID, FN_GC_ACK_USER_DATA);
    PacketReader reader(*data);
    int64_t id = 0, money = 0;
    int32_t gold = 0;
    ASSERT_TRUE(reader.readInt64(id) && reader.readInt64(money) && reader.readInt32(gold));
    EXPECT_EQ(id, ownId);
    EXPECT_EQ(money, 1000000);
    EXPECT_EQ(gold, 10);
    socket.Close();
    socket.CloseThread();
}

}  // namespace
}  // namespace servertest
