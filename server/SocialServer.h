#pragma once
// The social server's side of a connection, for the first slice: options load and save
// (1032 -> 2032, 1031), version and hearts (1038 -> 2038), device information (1062) and
// the client version report (1053).
//
// The social protocol has no log-in of its own. A request is served only when its "own id"
// belongs to an account with a live game session (from the same address unless that check
// is turned off), and a social connection speaks for one account only: the first accepted
// request binds it. Any other request is refused with a log line and no answer.
#include <chrono>
#include <memory>

#include "net/Packet.h"
#include "server/AccountStore.h"
#include "server/Connection.h"
#include "server/ServerRecords.h"
#include "server/SessionRegistry.h"

namespace devserver {

struct SocialServerSettings {
    // The client closes an idle social connection itself after 15 s.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    int32_t serverVersion = kServerClientVersion;
    // The social connection must come from the address of the account's game connection.
    bool requireSameAddress = true;
};

class SocialServer {
public:
    SocialServer(AccountStore& accounts, SessionRegistry& sessions, SocialServerSettings settings = {});

    void serve(const std::shared_ptr<Connection>& connection);

private:
    struct Binding {
        std::shared_ptr<Connection> connection;
        int64_t userId = 0;  // 0 until the first accepted request
    };

    bool handle(Binding& binding, const _TPacket& packet);
    // Whether `ownId` may speak on this connection (logs the refusal).
    bool authorise(Binding& binding, int32_t msgId, int64_t ownId);

    void onSaveOption(Binding& binding, const _TPacket& packet);
    void onLoadOption(Binding& binding);
    void onNoti(Binding& binding);
    void onUpdateDone(Binding& binding, const _TPacket& packet);
    void onDeviceInfo(Binding& binding, const _TPacket& packet);

    AccountStore& m_accounts;
    SessionRegistry& m_sessions;
    SocialServerSettings m_settings;
};

}  // namespace devserver
