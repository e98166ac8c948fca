#pragma once
// The lobby on the social port: suggested players (1051 -> 2051), friends (1052 -> 2052;
// 1012 -> 2012, 1013 -> 2013), the invitation option
// (1063), SMS invitations (1040 -> 2040), hearts (1002 -> 2002, 1016 -> 2016), and the
// empty forms of the gift list (1018) and the review reward (1039).
// The social server authorises the own id first and hands each request here.
#include <cstdint>
#include <memory>

#include "net/Packet.h"
#include "server/AccountStore.h"
#include "server/Connection.h"
#include "server/EpochClock.h"
#include "server/RoomRegistry.h"
#include "server/SessionRegistry.h"

namespace devserver {

class SocialLobby {
public:
    SocialLobby(AccountStore& accounts, SessionRegistry& sessions, RoomRegistry& rooms, EpochClock clock);

    // The body a request served here must at least have, 0 when it is not served here.
    static uint32_t MinimumBody(int32_t msgId);
    // Serves a request of `userId` (already authorised) whose body has its minimum size.
    void handle(Connection& connection, int64_t userId, const _TPacket& packet);

private:
    void onSuggestedPlayers(Connection& connection, int64_t userId, int32_t channelIndex);
    void onFriends(Connection& connection, int64_t userId);
    void onFavorite(Connection& connection, int64_t userId, int32_t msgId, int64_t targetId);
    void onAllowInvite(int64_t userId, int32_t allow);
    void onSmsInvite(Connection& connection, int64_t userId, int32_t phone);
    void onGenHeart(Connection& connection, int64_t userId);
    void onBuyHearts(Connection& connection, int64_t userId, int32_t productId);

    AccountStore& m_accounts;
    SessionRegistry& m_sessions;
    RoomRegistry& m_rooms;
    EpochClock m_clock;
};

}  // namespace devserver
