/*
 * Moves presents, badges and emoticon sets through their database rows, inside the caller's
 * transaction. A bought badge becomes a gift row, which stays listed until taken_at is set; using
 * it then adds a badge row, while an item present is credited through the ledger. Whether a badge
 * or set still runs is not stored but worked out by comparing its end time with the caller's time.
 * An operation can fail after it has already written, so the caller must roll back on every
 * outcome but Done.
 */
#include "server/ItemStore.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "engine/base/Log.h"
#include "items/EmoticonCatalogue.h"
#include "items/ItemCatalogue.h"
#include "server/KoreanText.h"
#include "server/MoneyLedger.h"

namespace devserver {

namespace {

constexpr int64_t kMinute = 60;
constexpr int64_t kDay = 24 * 3600;

// Rows are added when a badge is used and stay after it expires, which is how expired badges can
// still be listed. The index matches the lookup of an owner's badges by end time. Generated keys
// start at 1, leaving 0 free to mark the end of the client's list.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS badge (
    entry_key INTEGER PRIMARY KEY AUTOINCREMENT,
    owner_id INTEGER NOT NULL,
    giver_id INTEGER NOT NULL,
    badge_id INTEGER NOT NULL,
    started_at INTEGER NOT NULL,
    ends_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS badge_owner ON badge(owner_id, ends_at);
)SQL";

// What using a badge gives its holder at once (the others act while in use).
struct BadgeEffect {
    int32_t badgeId;
    int64_t gold;
    int64_t hearts;
    // Using the badge records a like from the player who gave it to the one who uses it.
    bool likeFromGiver;
};
// Effects paid once, at the moment of use: 7009 credits 100 gold, 7101 credits 10 hearts and 7109
// adds a like. Badges that act while in use have no entry and are looked up by id where they
// matter.
constexpr BadgeEffect kEffects[] = {
    {7009, 100, 0, false}, {7010, 50, 0, false}, {7011, 30, 0, false}, {7012, 10, 0, false}, {7101, 0, 10, false},
    {7102, 0, 7, false},   {7103, 0, 5, false},  {7104, 0, 5, false},  {7105, 0, 3, false},  {7106, 0, 3, false},
    {7107, 0, 1, false},   {7108, 0, 1, false},  {7109, 0, 0, true},   {7110, 0, 0, true},
};

// Null is a normal result and means that the badge gives nothing at once.
const BadgeEffect* EffectOf(int32_t badgeId) {
    for (const BadgeEffect& effect : kEffects)
        if (effect.badgeId == badgeId) return &effect;
    return nullptr;
}

// The answer keeps only the pointer to the reason, so pass a string literal or other text that
// outlives the answer.
ItemAnswer Refuse(int32_t result, const char* why) { return {ItemOutcome::Refused, result, why}; }
ItemAnswer Done() { return {ItemOutcome::Done, 1, ""}; }

bool AccountExists(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db, "SELECT 1 FROM account WHERE user_id = ?1");
    return select.bind(1, userId).step();
}

// Folds a ledger refusal and a ledger failure into false, which suits credits. A purchase calls
// the ledger directly because it must tell the two apart.
bool Applied(SqliteDatabase& db, const LedgerChange& change, int64_t now) {
    return MoneyLedger::Apply(db, change, now) == MoneyLedger::Result::Applied;
}

struct WaitingGift {
    int32_t kind = 0;
    int32_t itemId = 0;
    int64_t amount = 0;
    int64_t sender = 0;
};

// The present `giftKey` of `owner` while it is not taken.
std::optional<WaitingGift> FindWaitingGift(SqliteDatabase& db, int64_t owner, int32_t giftKey) {
    SqliteStatement select(db,
                           "SELECT kind, item_id, amount, sender_id FROM gift "
                           "WHERE gift_key = ?1 AND owner_id = ?2 AND taken_at IS NULL");
    // An unknown key, another player's present and one already taken all look the same here: no
    // row.
    if (!select.bind(1, int64_t{giftKey}).bind(2, owner).step()) return std::nullopt;
    return WaitingGift{static_cast<int32_t>(select.columnInt(0)), static_cast<int32_t>(select.columnInt(1)),
                       select.columnInt(2), select.columnInt(3)};
}

// Marks the present taken; false when it was taken meanwhile (or is not the owner's).
bool MarkTaken(SqliteDatabase& db, int64_t owner, int32_t giftKey, int64_t now) {
    SqliteStatement update(db,
                           "UPDATE gift SET taken_at = ?3 WHERE gift_key = ?1 AND owner_id = ?2 AND taken_at IS NULL");
    // An update that matches no row still runs successfully, so the change count decides. It is 1
    // only if this call set taken_at.
    return update.bind(1, int64_t{giftKey}).bind(2, owner).bind(3, now).run() && db.changes() == 1;
}

// The badge ids `owner` has in use now.
std::vector<int32_t> BadgesInUse(SqliteDatabase& db, int64_t owner, int64_t now) {
    std::vector<int32_t> ids;
    // The comparison is strict: a badge whose end equals now is over, so one with no use time is
    // never in use.
    SqliteStatement select(db, "SELECT badge_id FROM badge WHERE owner_id = ?1 AND ends_at > ?2");
    select.bind(1, owner).bind(2, now);
    while (select.step()) ids.push_back(static_cast<int32_t>(select.columnInt(0)));
    return ids;
}

bool HasBadgeInUse(SqliteDatabase& db, int64_t owner, int32_t badgeId, int64_t now) {
    const std::vector<int32_t> ids = BadgesInUse(db, owner, now);
    return std::find(ids.begin(), ids.end(), badgeId) != ids.end();
}

// For amounts of zero or more: 60 seconds in minutes is 119 / 60 = 1, and 61 seconds is 120 / 60 =
// 2.
int32_t RoundUp(int64_t amount, int64_t unit) { return static_cast<int32_t>((amount + unit - 1) / unit); }

}  // namespace

bool CreateItemTables(SqliteDatabase& db) { return db.exec(kSchema); }

// The checks that need no write come first. The price is then charged before the present is
// inserted; if the insert fails, the Failed answer makes the caller roll the charge back.
ItemAnswer BuyBadge(SqliteDatabase& db, int64_t buyer, int64_t receiver, int32_t badgeId, int64_t now) {
    const stBadgeData* badge = FindBadgeData(badgeId);
    if (!badge) return Refuse(2, "the badge is in no catalogue");
    if (receiver == buyer) return Refuse(2, "a badge is a present for another player");
    if (!AccountExists(db, receiver)) return Refuse(2, "the receiver does not exist");
    LedgerChange price{buyer, 0, 0, 0, "items.badge-buy", std::to_string(badgeId) + " for " + std::to_string(receiver)};
    // Charges are negative ledger amounts. The price is widened to 64 bits before it is
    // multiplied: 300 000 times 10 000 is 3 000 000 000, too large for 32 bits.
    if (IsPremiumBadge(badgeId))
        price.gold = -int64_t{badge->m_nPrice};
    else
        price.money = -int64_t{badge->m_nPrice} * COMMON_BADGE_PRICE_UNIT;
    switch (MoneyLedger::Apply(db, price, now)) {
        case MoneyLedger::Result::Applied: break;
        case MoneyLedger::Result::Refused: return Refuse(3, "not enough gold or money");
        case MoneyLedger::Result::Failed: return {};
    }
    SqliteStatement insert(db,
                           "INSERT INTO gift(owner_id, kind, item_id, amount, sender_id, text, sent_at) "
                           "VALUES (?1, ?2, ?3, 0, ?4, ?5, ?6)");
    // The name is copied into the present, so the box shows this text without looking the badge up
    // again.
    const std::string text = std::string(badge->m_szName) + " 뱃지";
    if (!insert.bind(1, receiver)
             .bind(2, int64_t{GIFT_KIND_BADGE})
             .bind(3, int64_t{badgeId})
             .bind(4, buyer)
             .bind(5, text)
             .bind(6, now)
             .run())
        return {};
    return Done();
}

ItemAnswer TakeGift(SqliteDatabase& db, int64_t owner, int32_t giftKey, int64_t now) {
    const std::optional<WaitingGift> gift = FindWaitingGift(db, owner, giftKey);
    if (!gift) return Refuse(2, "no such present waiting for the player");
    if (gift->kind != GIFT_KIND_ITEM) return Refuse(2, "the present is not an item (a badge is used with 1009)");
    LedgerChange credit{owner, 0, 0, 0, "items.gift-take", std::to_string(giftKey)};
    // An unknown item is refused before anything is marked, so the present stays in the box.
    switch (gift->itemId) {
        case GIFT_ITEM_HEARTS: credit.hearts = gift->amount; break;
        case GIFT_ITEM_GOLD: credit.gold = gift->amount; break;
        case GIFT_ITEM_MONEY: credit.money = gift->amount * GIFT_MONEY_UNIT; break;
        default: return Refuse(2, "the present's item is unknown");
    }
    // A negative amount would turn the credit into a charge.
    if (gift->amount < 0) return Refuse(2, "the present's amount is negative");
    // Marking comes before crediting, so only the call that set taken_at goes on to pay out. If
    // the credit then fails, the rollback also undoes the mark.
    if (!MarkTaken(db, owner, giftKey, now)) return Refuse(2, "the present was taken meanwhile");
    if (!Applied(db, credit, now)) return {};
    return Done();
}

ItemAnswer UseBadgeGift(SqliteDatabase& db, int64_t owner, int32_t giftKey, int64_t now) {
    const std::optional<WaitingGift> gift = FindWaitingGift(db, owner, giftKey);
    if (!gift) return Refuse(2, "no such present waiting for the player");
    if (gift->kind != GIFT_KIND_BADGE) return Refuse(2, "the present is not a badge");
    const stBadgeData* badge = FindBadgeData(gift->itemId);
    if (badge) {
        // Only one badge of a kind may run at a time. A badge in use that the catalogue does not
        // know has no kind to compare and blocks nothing.
        for (int32_t inUse : BadgesInUse(db, owner, now)) {
            const stBadgeData* held = FindBadgeData(inUse);
            if (held && held->m_nKind == badge->m_nKind) return Refuse(2, "a badge of the same kind is in use");
        }
    } else {
        // Never written by this server; used up at once so that it leaves the box.
        mp::log("items: the badge %d of present %d is in no catalogue; used without effect", gift->itemId, giftKey);
    }
    if (!MarkTaken(db, owner, giftKey, now)) return Refuse(2, "the present was taken meanwhile");
    // 30 use minutes become 1800 seconds. A badge without catalogue data gets 0, so its row ends
    // the moment it starts and is listed as expired.
    const int64_t useSeconds = badge ? int64_t{badge->m_nUseMinutes} * kMinute : 0;
    SqliteStatement insert(db,
                           "INSERT INTO badge(owner_id, giver_id, badge_id, started_at, ends_at) "
                           "VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!insert.bind(1, owner)
             .bind(2, gift->sender)
             .bind(3, int64_t{gift->itemId})
             .bind(4, now)
             .bind(5, now + useSeconds)
             .run())
        return {};
    const BadgeEffect* effect = EffectOf(gift->itemId);
    // The ledger is left alone when there is nothing to credit, as for 7109, whose whole effect is
    // the like below.
    if (effect && (effect->gold != 0 || effect->hearts != 0) &&
        !Applied(db, {owner, 0, effect->gold, effect->hearts, "items.badge-use", std::to_string(giftKey)}, now))
        return {};
    // A present with sender 0 has no giver to record as the liker. The amount is always 1 here;
    // the doubling for badge 7005 is not applied.
    if (effect && effect->likeFromGiver && gift->sender != 0) {
        SqliteStatement like(db, "INSERT INTO likes(liker_id, target_id, amount, at) VALUES (?1, ?2, 1, ?3)");
        if (!like.bind(1, gift->sender).bind(2, owner).bind(3, now).run()) return {};
    }
    return Done();
}

// The current time is ignored: a waiting present does not expire, it leaves the list only by being
// taken.
std::vector<_tagGiftInfo> WaitingGifts(SqliteDatabase& db, int64_t owner, int64_t, int64_t zoneOffsetSeconds) {
    std::vector<_tagGiftInfo> gifts;
    // Keys stand for age here. When more presents wait than the limit allows, the older ones
    // appear once newer ones have been taken.
    SqliteStatement select(db,
                           "SELECT gift_key, kind, item_id, amount, sender_id, text, sent_at FROM gift "
                           "WHERE owner_id = ?1 AND taken_at IS NULL ORDER BY gift_key DESC LIMIT ?2");
    select.bind(1, owner).bind(2, int64_t{GIFT_LIST_MAX});
    while (select.step()) {
        _tagGiftInfo gift{};
        gift.m_nKey = static_cast<int32_t>(select.columnInt(0));
        gift.m_nKind = static_cast<int32_t>(select.columnInt(1));
        gift.m_nItemID = static_cast<int32_t>(select.columnInt(2));
        // The wire field has 32 bits, so a stored 3 000 000 000 is shown as 2 147 483 647. Only
        // the display is limited; taking the present credits the stored amount.
        gift.m_nAmount = static_cast<int32_t>(std::clamp<int64_t>(select.columnInt(3), 0, INT32_MAX));
        gift.m_llSenderID = select.columnInt(4);
        // A text that cannot be converted leaves the field zeroed, and the present is still listed
        // so that it can be taken.
        if (const std::optional<std::string> euckr = Utf8ToEucKr(select.columnText(5)))
            CopyEucKrField(*euckr, gift.m_szText, sizeof gift.m_szText);
        // Adding the offset before a UTC breakdown gives the zone's wall time whatever the host's
        // own zone is. With 32 400 seconds, 20:00 UTC becomes 05:00 the next day.
        const time_t local = static_cast<time_t>(select.columnInt(6) + zoneOffsetSeconds);
        std::tm parts{};
        gmtime_r(&local, &parts);
        // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
        gift.m_nDate[0] = parts.tm_year + 1900;
        gift.m_nDate[1] = parts.tm_mon + 1;
        gift.m_nDate[2] = parts.tm_mday;
        gift.m_nDate[3] = parts.tm_hour;
        gift.m_nDate[4] = parts.tm_min;
        gifts.push_back(gift);
    }
    return gifts;
}

_tagRetBadgeList HeldBadges(SqliteDatabase& db, int64_t owner, int64_t now) {
    _tagRetBadgeList list{};
    // The comparison yields 1 or 0 in SQLite, so sorting it in descending order puts the badges in
    // use ahead of the expired ones.
    SqliteStatement select(db,
                           "SELECT entry_key, giver_id, badge_id, ends_at FROM badge WHERE owner_id = ?1 "
                           "ORDER BY ends_at > ?2 DESC, started_at DESC, entry_key DESC LIMIT ?3");
    select.bind(1, owner).bind(2, now).bind(3, int64_t{BADGE_LIST_SIZE});
    for (int i = 0; i < BADGE_LIST_SIZE && select.step(); ++i) {
        _tagBadgeInfo& entry = list.m_tBadge[i];
        const int64_t endsAt = select.columnInt(3);
        entry.m_nKey = static_cast<int32_t>(select.columnInt(0));
        entry.m_llGiverID = select.columnInt(1);
        entry.m_nBadgeID = static_cast<int32_t>(select.columnInt(2));
        const bool inUse = now < endsAt;
        entry.m_nState = inUse ? BADGE_STATE_IN_USE : BADGE_STATE_EXPIRED;
        // Rounded up so that a badge in use never shows 0: one second left counts as 1 minute.
        entry.m_nRemainTime = inUse ? RoundUp(endsAt - now, kMinute) : 0;
    }
    return list;
}

std::vector<OwnedEmoticon> OwnedEmoticons(SqliteDatabase& db, int64_t owner, int64_t now) {
    std::vector<OwnedEmoticon> sets;
    SqliteStatement select(db,
                           "SELECT set_id, expires_at FROM emoticon WHERE user_id = ?1 AND expires_at > ?2 "
                           "ORDER BY set_id");
    select.bind(1, owner).bind(2, now);
    while (select.step()) {
        const auto setId = static_cast<int32_t>(select.columnInt(0));
        // The catalogue's first entry is the basic set, which is left out here and cannot be given
        // either. Rows whose set the catalogue does not know are passed over.
        if (setId == g_tEmoticonData[0].m_nID || !FindEmoticonSet(setId)) continue;
        sets.push_back({setId, RoundUp(select.columnInt(1) - now, kDay)});
    }
    return sets;
}

int32_t FreeChargeBonusPercent(SqliteDatabase& db, int64_t userId, int64_t now) {
    int32_t percent = 0;
    // Bonuses do not add up, the larger one counts: with 7004 and 7008 both in use the result is
    // 50, not 80.
    for (int32_t badgeId : BadgesInUse(db, userId, now)) {
        if (badgeId == 7004) percent = std::max(percent, 50);
        if (badgeId == 7008) percent = std::max(percent, 30);
    }
    return percent;
}

int32_t LikeAmount(SqliteDatabase& db, int64_t target, int64_t now) {
    return HasBadgeInUse(db, target, 7005, now) ? 2 : 1;
}

bool GiveEmoticonSet(SqliteDatabase& db, int64_t owner, int32_t setId, int32_t days, int64_t now) {
    if (setId == g_tEmoticonData[0].m_nID || !FindEmoticonSet(setId) || days <= 0) return false;
    // Time is added to whichever is later, the stored end or now. Three days given to a set with
    // two left make five; given to a set that ran out long ago, they count from now.
    SqliteStatement upsert(db,
                           "INSERT INTO emoticon(user_id, set_id, expires_at) VALUES (?1, ?2, ?3 + ?4) "
                           "ON CONFLICT(user_id, set_id) DO UPDATE SET expires_at = MAX(expires_at, ?3) + ?4");
    return upsert.bind(1, owner).bind(2, int64_t{setId}).bind(3, now).bind(4, int64_t{days} * kDay).run();
}

}  // namespace devserver
