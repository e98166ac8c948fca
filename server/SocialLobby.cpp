/*
 * Answers lobby requests by reading or changing the account database and, for most messages,
 * sending a record back on the same connection. handle() picks the method from the message id and
 * takes arguments from fixed offsets, so the caller must first hold the body to MinimumBody().
 * Database work runs in callbacks given to AccountStore::transact; results leave them through
 * captured locals, and answers go out only after transact has returned. Who is online and who sits
 * in a channel comes from the session and room registries instead.
 */
#include "server/SocialLobby.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "rules/ChannelTable.h"
#include "server/HeartStore.h"
#include "server/HomeStore.h"
#include "server/KoreanText.h"
#include "server/LobbyRecords.h"
#include "server/LobbyStore.h"
#include "server/PacketFields.h"

namespace devserver {

namespace {

// One week, 604800 seconds: how far back a stored account is looked for when live players do not
// fill the suggestions.
constexpr int64_t kRecentLoginSeconds = 7 * 24 * 3600;

#pragma pack(push, 1)
struct SmsInviteAnswer {
    int32_t m_nResult;
    int32_t m_nLuckyDipPoints;
    int32_t m_nHeart;
};
#pragma pack(pop)
// The record is sent as raw bytes, so a changed size would shift what the client reads.
static_assert(sizeof(SmsInviteAnswer) == 12);

// The user id takes the first 8 bytes, so 8 means no argument is read, 12 an int32 at offset 8 and
// 16 an int64 at offset 8. handle() makes no length check of its own: a request that starts
// reading further needs a larger size here.
constexpr ServedRequest kServed[] = {
    {FN_CS_REQ_CHANNEL_USER_LIST, 12}, {FN_CS_REQ_FRIEND_LIST, 8},   {FN_CS_REQ_FAVORITE_ADD, 16},
    {FN_CS_REQ_FAVORITE_DEL, 16},      {FN_CS_REQ_ALLOW_INVITE, 12}, {FN_CS_REQ_SMS_INVITE, 12},
    {FN_CS_REQ_GEN_HEART, 8},          {FN_CS_REQ_BUY_ITEM, 12},     {FN_CS_REQ_REVIEW_DONE, 8},
};

// Copies at most N - 1 bytes, so the field ends in a zero even when the text is too long: 40 bytes
// into a field of 32 leave 31 and the terminator. Clearing the whole field first also zeroes the
// bytes behind a short text.
template <size_t N>
void CopyUtf8Field(const std::string& text, char (&field)[N]) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give a
// negative number.
int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The stores and registries are kept by reference and must outlive this object.
SocialLobby::SocialLobby(AccountStore& accounts, SessionRegistry& sessions, RoomRegistry& rooms, EpochClock clock)
    : m_accounts(accounts), m_sessions(sessions), m_rooms(rooms), m_clock(OrWallClock(std::move(clock))) {}

uint32_t SocialLobby::MinimumBody(int32_t msgId) { return MinimumBodyOf(kServed, msgId); }

void SocialLobby::handle(Connection& connection, int64_t userId, const _TPacket& packet) {
    switch (packet.m_nMsgID) {
        case FN_CS_REQ_CHANNEL_USER_LIST: onSuggestedPlayers(connection, userId, I32At(packet, 8)); break;
        case FN_CS_REQ_FRIEND_LIST: onFriends(connection, userId); break;
        case FN_CS_REQ_FAVORITE_ADD:
        // Adding and removing share one method, which tells them apart by the message id.
        case FN_CS_REQ_FAVORITE_DEL: onFavorite(connection, userId, packet.m_nMsgID, I64At(packet, 8)); break;
        case FN_CS_REQ_ALLOW_INVITE: onAllowInvite(userId, I32At(packet, 8)); break;
        case FN_CS_REQ_SMS_INVITE: onSmsInvite(connection, userId, I32At(packet, 8)); break;
        case FN_CS_REQ_GEN_HEART: onGenHeart(connection, userId); break;
        case FN_CS_REQ_BUY_ITEM: onBuyHearts(connection, userId, I32At(packet, 8)); break;
        // Answers 1 without touching the account.
        case FN_CS_REQ_REVIEW_DONE: {
            const int32_t result = 1;
            connection.sendRecord(FN_SC_ACK_REVIEW_DONE, result);
            break;
        }
        default: break;
    }
}

// The answer has kSuggestedListSize entries however many are found; unused ones stay zero. A
// channel index out of range is logged and still answered, with a list that is all zero.
void SocialLobby::onSuggestedPlayers(Connection& connection, int64_t userId, int32_t channelIndex) {
    std::vector<_tagNewUserListInfo> entries(kSuggestedListSize, _tagNewUserListInfo{});
    if (channelIndex < 0 || channelIndex >= CHANNEL_COUNT) {
        mp::log("social connection %llu: suggested players for channel index %d refused", LogId(connection),
                channelIndex);
    } else {
        // Holds the ids that may not be suggested: the asker, the members of the channel and,
        // through add(), everyone already listed. A player who is both live and in the recent
        // accounts therefore appears once.
        std::unordered_set<int64_t> skip{userId};
        for (const ChannelMember& member : m_rooms.channelMembers(channelIndex, userId)) skip.insert(member.userId);
        size_t used = 0;
        auto add = [&](int64_t id, int64_t money, const std::string& nickname) {
            // Once the list is full, further calls do nothing, so the order of the two loops below
            // decides who gets a place: live players come before recent accounts.
            if (used >= entries.size() || skip.count(id) || !ChannelAdmits(channelIndex, money)) return;
            skip.insert(id);
            _tagNewUserListInfo& entry = entries[used++];
            entry.m_llUserID = id;
            entry.m_llMoney = money;
            const NewContentCounts recent = RecentContent(m_accounts, id, m_clock());
            entry.m_nNewPhoto = recent.photos;
            entry.m_nNewReply = recent.memos;
            CopyUtf8Field(nickname, entry.m_szNickName);
        };
        for (int64_t live : m_sessions.liveUsers())
            if (const std::optional<Account> account = m_accounts.findById(live))
                add(account->userId, account->money, account->nickname);
        // Copied out of the transaction before add() runs, because add() goes back to m_accounts
        // through RecentContent.
        std::vector<ListedAccount> recent;
        m_accounts.transact([&](SqliteDatabase& db) {
            recent = RecentAccounts(db, m_clock() - kRecentLoginSeconds, 500);
            return true;
        });
        for (const ListedAccount& account : recent) add(account.userId, account.money, account.nickname);
    }
    connection.send(FN_SC_ACK_CHANNEL_USER_LIST, entries.data(),
                    static_cast<uint32_t>(entries.size() * sizeof(_tagNewUserListInfo)));
}

// The body is an int32 count followed by that many entries, so a player without favorites gets 4
// bytes holding 0.
void SocialLobby::onFriends(Connection& connection, int64_t userId) {
    std::vector<ListedAccount> favorites;
    m_accounts.transact([&](SqliteDatabase& db) {
        favorites = Favorites(db, userId);
        return true;
    });
    std::vector<uint8_t> body(4 + favorites.size() * sizeof(_tagBuddyInfoNew), 0);
    const auto count = static_cast<int32_t>(favorites.size());
    std::memcpy(body.data(), &count, sizeof count);
    for (size_t i = 0; i < favorites.size(); ++i) {
        _tagBuddyInfoNew entry{};
        entry.m_llUserID = favorites[i].userId;
        // Set from the live session alone; no room or channel is looked up.
        entry.m_nInChannel = m_sessions.isLive(favorites[i].userId) ? 1 : 0;
        entry.m_nMoney = ClampToInt32(favorites[i].money);
        const NewContentCounts recent = RecentContent(m_accounts, favorites[i].userId, m_clock());
        entry.m_nNewPhoto = recent.photos;
        entry.m_nNewReply = recent.memos;
        CopyUtf8Field(favorites[i].nickname, entry.m_szNickName);
        // Copied as bytes because the entries start at offset 4, which need not suit the alignment
        // of an 8-byte id.
        std::memcpy(body.data() + 4 + i * sizeof entry, &entry, sizeof entry);
    }
    connection.send(FN_SC_ACK_FRIEND_LIST, body.data(), static_cast<uint32_t>(body.size()));
}

// Answers 1 when the list changed and 2 for the other results that are not refusals. A missing
// account or a failure is logged and gets no answer. The result starts as Failed, so it also
// counts as refused if the callback never sets it.
void SocialLobby::onFavorite(Connection& connection, int64_t userId, int32_t msgId, int64_t targetId) {
    FavoriteResult result = FavoriteResult::Failed;
    m_accounts.transact([&](SqliteDatabase& db) {
        result =
            msgId == FN_CS_REQ_FAVORITE_ADD ? AddFavorite(db, userId, targetId) : RemoveFavorite(db, userId, targetId);
        return result != FavoriteResult::Failed;
    });
    if (result == FavoriteResult::NoSuchAccount || result == FavoriteResult::Failed) {
        mp::log("social connection %llu: %d %s of user %lld for %lld refused", LogId(connection), msgId,
                MessageName(msgId), static_cast<long long>(userId), static_cast<long long>(targetId));
        return;
    }
    const int32_t answer = (result == FavoriteResult::Added || result == FavoriteResult::Removed) ? 1 : 2;
    connection.sendRecord(msgId == FN_CS_REQ_FAVORITE_ADD ? FN_SC_ACK_FAVORITE_ADD : FN_SC_ACK_FAVORITE_DEL, answer);
}

// Takes 0 or 1 and leaves the stored option alone for other values. No answer is sent in either
// case.
void SocialLobby::onAllowInvite(int64_t userId, int32_t allow) {
    if (allow != 0 && allow != 1) {
        mp::log("invitation option %d of user %lld refused", allow, static_cast<long long>(userId));
        return;
    }
    m_accounts.transact([&](SqliteDatabase& db) { return SetAllowInvite(db, userId, allow == 1); });
}

void SocialLobby::onSmsInvite(Connection& connection, int64_t userId, int32_t phone) {
    if (phone <= 0) {
        mp::log("social connection %llu: SMS invitation to phone %d refused", LogId(connection), phone);
        return;
    }
    // Read once, so the month and the time recorded for the invitation agree even when the month
    // turns during the call.
    const int64_t now = m_clock();
    std::optional<SmsInviteResult> result;
    m_accounts.transact([&](SqliteDatabase& db) {
        result = RecordSmsInvite(db, userId, phone, MonthOf(now), now);
        return result.has_value();
    });
    // An empty result means nothing was recorded and the client gets no answer; an invitation that
    // was recorded but not counted is answered with 2.
    if (!result) return;
    const SmsInviteAnswer answer{result->counted ? 1 : 2, result->luckyDipPoints, result->hearts};
    connection.sendRecord(FN_SC_ACK_SMS_INVITE, answer);
}

void SocialLobby::onGenHeart(Connection& connection, int64_t userId) {
    std::optional<HeartGrant> grant;
    m_accounts.transact([&](SqliteDatabase& db) {
        grant = GrantDueHeart(db, userId, m_clock());
        return grant.has_value();
    });
    // Without a grant there is no answer. Otherwise the result code and heart count from
    // GrantDueHeart go out unchanged.
    if (!grant) return;
    const GenHeartAnswer answer{grant->result, grant->hearts};
    connection.sendRecord(FN_SC_ACK_GEN_HEART, answer);
}

void SocialLobby::onBuyHearts(Connection& connection, int64_t userId, int32_t productId) {
    int32_t result = kBuyFailed;
    const bool committed = m_accounts.transact([&](SqliteDatabase& db) {
        result = BuyHearts(db, userId, productId, m_clock());
        // Only a completed purchase asks for a commit; other results report false to transact.
        return result == kBuyBought;
    });
    // The purchase can succeed inside the callback and still fail to commit. The client must then
    // hear kBuyFailed, or it would count hearts that were not stored.
    if (result == kBuyBought && !committed) result = kBuyFailed;
    mp::log("social connection %llu: user %lld buys product %d: %d", LogId(connection), static_cast<long long>(userId),
            productId, result);
    connection.sendRecord(FN_SC_ACK_BUY_ITEM, result);
}

}  // namespace devserver
