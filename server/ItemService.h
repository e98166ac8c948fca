#pragma once
// Badges, presents and emoticon sets on both ports. Social port: buying a badge as a present
// (1008 -> 2008), using a received badge (1009 -> 2009), a player's badges (1010 -> 2010, public),
// taking a present (1017 -> 2017) and the waiting presents (1018 -> 2018). Game port: the owned
// emoticon sets (10031 -> 20031).
//
// The servers authorise the own id before handing a request here (1010 names the visited
// player and needs no sender). Each request runs its checks and changes in one transaction; a
// refusal changes nothing, answers as the protocol says and logs one line.
#include <cstdint>
#include <string>

#include "net/Packet.h"
#include "server/AccountStore.h"
#include "server/Connection.h"
#include "server/EpochClock.h"

namespace devserver {

class ItemService {
public:
    ItemService(AccountStore& accounts, EpochClock clock, int64_t zoneOffsetSeconds);

    // The body a request served here must at least have, 0 when it is not served here.
    static uint32_t MinimumBody(int32_t msgId);
    static bool IsSocialRequest(int32_t msgId) { return MinimumBody(msgId) != 0 && msgId < 10000; }
    static bool IsGameRequest(int32_t msgId) { return MinimumBody(msgId) != 0 && msgId > 10000; }
    // Served without a sender: the body names whose list it is.
    static bool IsPublicRequest(int32_t msgId);
    // Serves a request of `userId` (authorised; for a public request the id it names) whose
    // body has its minimum size.
    void handle(Connection& connection, int64_t userId, const _TPacket& packet);

private:
    void onBuyBadge(Connection& connection, int64_t buyer, int64_t receiver, int32_t badgeId);
    void onTakeGift(Connection& connection, int64_t owner, int32_t giftKey, bool badge);
    void onBadgeList(Connection& connection, int64_t owner);
    void onGiftList(Connection& connection, int64_t owner);
    void onEmoticonList(Connection& connection, int64_t owner);

    AccountStore& m_accounts;
    EpochClock m_clock;
    int64_t m_zoneOffsetSeconds;
};

// moonpine-server --give-emoticon EMAIL SET DAYS: gives the account an emoticon set (3001..3005)
// for DAYS days, for trying things out. The exit code.
int RunGiveEmoticonCommand(const std::string& databasePath, const std::string& email, const std::string& setText,
                           const std::string& daysText);

}  // namespace devserver
