#pragma once
// Badges and presents on the server: buying a badge as a present, the waiting presents, taking
// a present, putting a received badge into use with its effect, the badges a player holds,
// the emoticon sets a player owns, and what the badges in use change elsewhere (the free
// charge's bonus, the doubled likes). Every operation runs inside the caller's transaction
// (AccountStore::transact): money, gold and hearts move through MoneyLedger, and an operation
// that refuses changes nothing.
//
// The `gift` and `emoticon` tables are the economy's (server/EconomyStore); `badge` is made here.
#include <cstdint>
#include <vector>

#include "items/ItemRecords.h"
#include "server/SqliteStatement.h"

namespace devserver {

// Creates the `badge` table when missing (after the economy's tables).
bool CreateItemTables(SqliteDatabase& db);

enum class ItemOutcome { Done, Refused, Failed };

struct ItemAnswer {
    ItemOutcome outcome = ItemOutcome::Failed;
    int32_t result = 2;
    const char* why = "";
};

// 1008: `buyer` pays (gold for a premium badge, price x 10 000 냥 for a common one) and
// `receiver` gets the badge as a present. Results 1 sent, 2 unknown badge or receiver, 3 funds.
ItemAnswer BuyBadge(SqliteDatabase& db, int64_t buyer, int64_t receiver, int32_t badgeId, int64_t now);
// 1017: a kind-1 present of `owner`, not taken: credited and marked taken. 1 or 2.
ItemAnswer TakeGift(SqliteDatabase& db, int64_t owner, int32_t giftKey, int64_t now);
// 1009: a badge present of `owner`, not taken, no badge of its kind in use: taken, the badge in
// use from now for its use time, its effect applied. 1 or 2.
ItemAnswer UseBadgeGift(SqliteDatabase& db, int64_t owner, int32_t giftKey, int64_t now);

// The untaken presents of `owner`, newest first, at most GIFT_LIST_MAX; dates in the server's
// zone (`zoneOffsetSeconds` east of UTC).
std::vector<_tagGiftInfo> WaitingGifts(SqliteDatabase& db, int64_t owner, int64_t now, int64_t zoneOffsetSeconds);
// The badges of `owner`: in use first, then expired, newest first; key 0 after the last.
_tagRetBadgeList HeldBadges(SqliteDatabase& db, int64_t owner, int64_t now);
// The emoticon sets of `owner` whose time has not run out (the basic set is not listed).
struct OwnedEmoticon {
    int32_t setId = 0;
    int32_t daysLeft = 0;  // rounded up
};
std::vector<OwnedEmoticon> OwnedEmoticons(SqliteDatabase& db, int64_t owner, int64_t now);

// The free charge's bonus in percent from a free-charge badge in use (0 without one).
int32_t FreeChargeBonusPercent(SqliteDatabase& db, int64_t userId, int64_t now);
// The likes one like gives `target` now: 2 while a doubled-likes badge is in use, else 1.
int32_t LikeAmount(SqliteDatabase& db, int64_t target, int64_t now);

// Gives `owner` an emoticon set for `days` days (extending a set still running); false for a
// set the catalogue does not sell.
bool GiveEmoticonSet(SqliteDatabase& db, int64_t owner, int32_t setId, int32_t days, int64_t now);

}  // namespace devserver
