/*
 * Turns badge, present and emoticon requests into ItemStore calls and sends their results back.
 * The request handler reads fields at fixed offsets, so the caller must compare the body with the
 * minimum size first. Each handler reads the clock once, does its store work in one transaction
 * and answers after that transaction has ended, so a success is not announced before its commit.
 * The command at the end gives an emoticon set through an account store of its own, without a
 * connection.
 */
#include "server/ItemService.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "server/EconomyStore.h"
#include "server/ItemStore.h"
#include "server/PacketFields.h"

namespace devserver {

namespace {

// Each size is the end of the last field the request must carry. The badge purchase has a 64-bit
// receiver at offset 8 and a 32-bit badge id at 16, so it needs 20 bytes; a present key at 8 needs
// 12.
constexpr ServedRequest kServed[] = {
    {FN_CS_REQ_GIFT_BADGE, 20}, {FN_CS_REQ_USE_GIFT, 12}, {FN_CS_REQ_BADGE_LIST, 8},
    {FN_CS_REQ_RECV_GIFT, 12},  {FN_CS_REQ_GIFT_LIST, 8}, {FN_CG_REQ_EMOTICON_LIST, 8},
};

const char* PortOf(int32_t msgId) { return msgId > 10000 ? "game" : "social"; }

void LogRefusal(const Connection& connection, int32_t msgId, int64_t userId, const char* why) {
    mp::log("%s connection %llu: %d %s of user %lld refused: %s", PortOf(msgId), LogId(connection), msgId,
            MessageName(msgId), static_cast<long long>(userId), why);
}

// Accepts a decimal number only when it fills the text to its end: "12x" stops at the x and ""
// consumes nothing, so both fail. errno is cleared first because strtoll sets it on overflow but
// does not reset it on success.
bool ParseWhole(const std::string& text, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != text.c_str() && *end == '\0';
}

}  // namespace

ItemService::ItemService(AccountStore& accounts, EpochClock clock, int64_t zoneOffsetSeconds)
    : m_accounts(accounts), m_clock(OrWallClock(std::move(clock))), m_zoneOffsetSeconds(zoneOffsetSeconds) {}

uint32_t ItemService::MinimumBody(int32_t msgId) { return MinimumBodyOf(kServed, msgId); }

bool ItemService::IsPublicRequest(int32_t msgId) { return msgId == FN_CS_REQ_BADGE_LIST; }

void ItemService::handle(Connection& connection, int64_t userId, const _TPacket& packet) {
    switch (packet.m_nMsgID) {
        case FN_CS_REQ_GIFT_BADGE: onBuyBadge(connection, userId, I64At(packet, 8), I32At(packet, 16)); break;
        // Using a badge and taking an item present share one handler; the flag selects the store
        // operation and the answer's message id.
        case FN_CS_REQ_USE_GIFT: onTakeGift(connection, userId, I32At(packet, 8), true); break;
        case FN_CS_REQ_RECV_GIFT: onTakeGift(connection, userId, I32At(packet, 8), false); break;
        case FN_CS_REQ_BADGE_LIST: onBadgeList(connection, userId); break;
        case FN_CS_REQ_GIFT_LIST: onGiftList(connection, userId); break;
        case FN_CG_REQ_EMOTICON_LIST: onEmoticonList(connection, userId); break;
        default: break;
    }
}

void ItemService::onBuyBadge(Connection& connection, int64_t buyer, int64_t receiver, int32_t badgeId) {
    const int64_t now = m_clock();
    // Starts as Failed with result 2, so the client still gets a failure if the transaction never
    // reaches the lambda.
    ItemAnswer answer;
    const bool committed = m_accounts.transact([&](SqliteDatabase& db) {
        answer = BuyBadge(db, buyer, receiver, badgeId, now);
        return answer.outcome == ItemOutcome::Done;
    });
    // Done inside the lambda is not final: when the commit fails, the purchase did not happen and
    // the answer must change. This comes before the next test so that the new Failed answer also
    // gets its reason for the log.
    if (answer.outcome == ItemOutcome::Done && !committed) answer = {ItemOutcome::Failed, 2, ""};
    if (answer.outcome == ItemOutcome::Failed) answer.why = "the store failed";
    if (answer.outcome != ItemOutcome::Done) LogRefusal(connection, FN_CS_REQ_GIFT_BADGE, buyer, answer.why);
    connection.sendRecord(FN_SC_ACK_SEND_GIFT, answer.result);
}

void ItemService::onTakeGift(Connection& connection, int64_t owner, int32_t giftKey, bool badge) {
    const int64_t now = m_clock();
    ItemAnswer answer;
    const bool committed = m_accounts.transact([&](SqliteDatabase& db) {
        answer = badge ? UseBadgeGift(db, owner, giftKey, now) : TakeGift(db, owner, giftKey, now);
        return answer.outcome == ItemOutcome::Done;
    });
    // The client takes every value but 2 for success: every failure answers 2.
    const int32_t result = answer.outcome == ItemOutcome::Done && committed ? 1 : 2;
    // A Done answer whose commit failed has an empty reason, so the store failure is logged for
    // everything but a refusal.
    if (result != 1)
        LogRefusal(connection, badge ? FN_CS_REQ_USE_GIFT : FN_CS_REQ_RECV_GIFT, owner,
                   answer.outcome == ItemOutcome::Refused ? answer.why : "the store failed");
    connection.sendRecord(badge ? FN_SC_ACK_USE_GIFT : FN_SC_ACK_RECV_GIFT, result);
}

void ItemService::onBadgeList(Connection& connection, int64_t owner) {
    const int64_t now = m_clock();
    // Zeroed first, because the list is sent whatever the transaction returns; key 0 in the first
    // entry reads as no badges.
    _tagRetBadgeList list{};
    m_accounts.transact([&](SqliteDatabase& db) {
        list = HeldBadges(db, owner, now);
        return true;
    });
    connection.sendRecord(FN_SC_ACK_BADGE_LIST, list);
}

void ItemService::onGiftList(Connection& connection, int64_t owner) {
    const int64_t now = m_clock();
    std::vector<_tagGiftInfo> gifts;
    _tagRetBadgeList badges{};
    // Both lists come from one transaction and one time. Read separately, a badge put into use
    // between the two reads could show up both as a waiting present and as a held badge.
    m_accounts.transact([&](SqliteDatabase& db) {
        gifts = WaitingGifts(db, owner, now, m_zoneOffsetSeconds);
        badges = HeldBadges(db, owner, now);
        return true;
    });
    const auto count = static_cast<int32_t>(gifts.size());
    // The body is packed without gaps: a 4-byte count, that many present records, then the badge
    // list. The badge list's offset therefore depends on the count.
    std::vector<uint8_t> body(sizeof count + gifts.size() * sizeof(_tagGiftInfo) + sizeof badges);
    uint8_t* at = body.data();
    std::memcpy(at, &count, sizeof count);
    at += sizeof count;
    // data() of an empty vector may be null, which memcpy does not allow even for zero bytes.
    if (!gifts.empty()) std::memcpy(at, gifts.data(), gifts.size() * sizeof(_tagGiftInfo));
    at += gifts.size() * sizeof(_tagGiftInfo);
    std::memcpy(at, &badges, sizeof badges);
    connection.send(FN_SC_ACK_GIFT_LIST, body.data(), static_cast<uint32_t>(body.size()));
}

void ItemService::onEmoticonList(Connection& connection, int64_t owner) {
    const int64_t now = m_clock();
    std::vector<OwnedEmoticon> sets;
    m_accounts.transact([&](SqliteDatabase& db) {
        sets = OwnedEmoticons(db, owner, now);
        return true;
    });
    // The count comes first, then a pair of set id and days left for each set. Sets 3001 with 5
    // days and 3003 with 1 give 2, 3001, 5, 3003, 1: five integers, 20 bytes.
    std::vector<int32_t> body{static_cast<int32_t>(sets.size())};
    for (const OwnedEmoticon& set : sets) {
        body.push_back(set.setId);
        body.push_back(set.daysLeft);
    }
    connection.send(FN_GC_ACK_EMOTICON_LIST, body.data(), static_cast<uint32_t>(body.size() * sizeof(int32_t)));
}

// Exits with 2 for bad arguments, before the database is opened, with 1 when the store, the
// account or the gift fails, and with 0 on success.
int RunGiveEmoticonCommand(const std::string& databasePath, const std::string& email, const std::string& setText,
                           const std::string& daysText) {
    long long setId = 0;
    long long days = 0;
    // The range checks run on the 64-bit values, since both are narrowed to 32 bits further down
    // and a larger id could otherwise turn into a different set.
    if (!ParseWhole(setText, setId) || !ParseWhole(daysText, days) || days <= 0 || days > 3650 || setId < 0 ||
        setId > INT32_MAX) {
        std::fprintf(stderr, "moonpine-server: --give-emoticon: give a set id and 1..3650 days\n");
        return 2;
    }
    AccountStore store;
    std::string error;
    // The tables are made here too, so the command also works on a database that lacks them. An
    // empty error means that opening succeeded and the table step failed.
    if (!store.open(databasePath, error) ||
        !store.transact([](SqliteDatabase& db) { return CreateEconomyTables(db) && CreateItemTables(db); })) {
        std::fprintf(stderr, "moonpine-server: %s\n", error.empty() ? "the item tables" : error.c_str());
        return 1;
    }
    const std::optional<Account> account = store.findByEmail(email);
    if (!account) {
        std::fprintf(stderr, "moonpine-server: no account %s\n", email.c_str());
        return 1;
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (!store.transact([&](SqliteDatabase& db) {
            return GiveEmoticonSet(db, account->userId, static_cast<int32_t>(setId), static_cast<int32_t>(days), now);
        })) {
        std::fprintf(stderr, "moonpine-server: %lld is not an emoticon set sold in the shop (3001..3005)\n", setId);
        return 1;
    }
    std::printf("user %lld (%s) owns emoticon set %lld for %lld days\n", static_cast<long long>(account->userId),
                email.c_str(), setId, days);
    return 0;
}

}  // namespace devserver
