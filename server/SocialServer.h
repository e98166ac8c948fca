#pragma once
// The social server's side of a connection: options load and save (1032 -> 2032, 1031),
// version and hearts (1038 -> 2038), device information (1062), the client version report
// (1053), and registration with the first profile (server/Registration.h: 1034, 1035, 1046 and
// 1060 before any binding; 1061, 1036, 1043 from the bound account), and the offer wall's
// reward against credits from the offer wall's side (server/OfferWall.h: 1047 -> 2047), and the
// level-up reward (1048 -> 2048 {1} once per level the server's own experience count reaches,
// which fills the hearts; else {0}).
//
// The social protocol has no log-in of its own. A request is served only when its "own id"
// belongs to an account with a live game session (from the same address unless that check
// is turned off) that no other open social connection speaks for; a social connection
// speaks for one account only: the first accepted request binds it, and it never speaks for
// another. A registration binds the connection that made it to the new account, which has no
// game session until the client logs it in. Any other request is refused with a log line and no answer. A connection
// that is not bound within the log-in time-out is closed.
//
// The device information (1062) sets the account's phone number, which identifies the
// account in the forgotten-account lookup: only when the account has none yet, or when its
// game session is the only one from that address, and never a number another account holds.
#include <chrono>
#include <memory>

#include "net/Packet.h"
#include "server/AccountStore.h"
#include "server/Connection.h"
#include "server/EconomyService.h"
#include "server/GameStore.h"
#include "server/ItemService.h"
#include "server/OfferWall.h"
#include "server/Registration.h"
#include "server/ServerRecords.h"
#include "server/SessionRegistry.h"
#include "server/SocialHome.h"
#include "server/SocialLobby.h"

namespace devserver {

struct SocialServerSettings {
    // The client closes an idle social connection itself after 15 s.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    std::chrono::milliseconds loginTimeout{std::chrono::seconds(10)};
    int32_t serverVersion = kServerClientVersion;
    // The social connection must come from the address of the account's game connection.
    bool requireSameAddress = true;
    // Hearts and SMS invitations are counted on this clock; empty: the wall clock.
    EpochClock epochClock;
    // The bank, the free charge, the lucky dip, attendance and rankings (server/EconomyService).
    EconomySettings economy;
};

class SocialServer {
public:
    SocialServer(AccountStore& accounts, GameStore& games, SessionRegistry& sessions, RoomRegistry& rooms,
                 LoginGuard& guard, const SocialServerSettings& settings = {});

    void serve(const std::shared_ptr<Connection>& connection);

    Registration& registration() { return m_registration; }
    OfferWall& offerWall() { return m_offerWall; }

private:
    struct Binding {
        std::shared_ptr<Connection> connection;
        int64_t userId = 0;       // 0 until the first accepted request
        bool registered = false;  // bound by a registration on this connection (no game session yet)
    };

    bool handle(Binding& binding, const _TPacket& packet);
    // A home page request: its sender found as SocialHome::SenderOf says, then served.
    bool handleHome(Binding& binding, const _TPacket& packet);
    // The player a connection speaks for; an unbound one is bound to the only player whose
    // game session shares its address, else 0 (an anonymous viewer).
    int64_t viewerOf(Binding& binding);
    // Whether `ownId` may speak on this connection (logs the refusal).
    bool authorise(Binding& binding, int32_t msgId, int64_t ownId);

    void onSaveOption(Binding& binding, const _TPacket& packet);
    void onLoadOption(Binding& binding);
    void onNoti(Binding& binding);
    void onUpdateDone(Binding& binding, const _TPacket& packet);
    void onDeviceInfo(Binding& binding, const _TPacket& packet);
    void onLevelUp(Binding& binding);

    AccountStore& m_accounts;
    GameStore& m_games;
    SessionRegistry& m_sessions;
    SocialServerSettings m_settings;
    Registration m_registration;
    OfferWall m_offerWall;
    SocialLobby m_lobby;
    SocialHome m_home;
    EconomyService m_economy;
    // Badges and presents (server/ItemService).
    ItemService m_items;
};

}  // namespace devserver
