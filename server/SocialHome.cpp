/*
 * Answers the requests about a player's home page: visits, likes, reports, nickname changes,
 * photos and guestbook messages. kServed tells the caller how long a body must be and where the
 * sender's id comes from; handle() then reads the other fields at fixed offsets and passes them to
 * one handler. Database work runs in a callback given to AccountStore::transact(), which hands its
 * results back through captured locals, and the answer is sent after that call returns. Refusals
 * are logged, and where the message has a result field the client is told as well.
 */
#include "server/SocialHome.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "server/HomeStore.h"
#include "server/KoreanText.h"
#include "server/PacketFields.h"

namespace devserver {

namespace {

#pragma pack(push, 1)
// 2001.
struct VisitUserAnswer {
    // Field order and sizes are the wire format, so a field can't be moved or resized without
    // shifting those after it. Packing matters: m_llMoneyToday starts at 52, which is no multiple
    // of 8, and natural alignment could insert padding before it.
    int64_t m_llUserID;
    int64_t m_llMoney;
    int32_t m_nVisitsInAll;
    int32_t m_nLikesToday;
    int32_t m_nLikes;
    int32_t m_nMinutesSinceLike;
    int32_t m_nUnused0;
    int32_t m_nExp;
    int32_t m_nRankingPlace;
    int32_t m_nVisitsToday;
    int32_t m_nViewerHasFavorite;
    int64_t m_llMoneyToday;
    char m_szNickName[32];  // EUC-KR
    char m_szGreeting[121];
    // Fills the gap after the greeting: 92 + 121 = 213, and 7 more bytes bring m_nLocation to 220.
    uint8_t m_byFree[7];
    int32_t m_nLocation;
    int32_t m_nUnused1;
    int32_t m_bAllowInvite;
    uint8_t m_byUnused[8];
};
// One guestbook entry of 2006.
struct MemoEntry {
    // One entry is 4 + 8 + 4 + 4 + 256 = 276 bytes, and the list answer is an array of them with
    // no header.
    int32_t m_nMemoID;
    int64_t m_llWriterID;
    int32_t m_nAgeHours;
    int32_t m_nKind;
    char m_szText[256];  // EUC-KR
};
struct ViewPhotoAnswer {
    // 1 means the photo may be shown; onViewPhoto() logs any other value as a refusal.
    int32_t m_nResult;
    int32_t m_nLiked;
    int32_t m_nLikes;
};
struct DeletePhotoAnswer {
    int32_t m_nResult;
    // Repeats the requested index, also when the deletion was refused.
    int32_t m_nPhotoIdx;
};
#pragma pack(pop)
static_assert(sizeof(VisitUserAnswer) == 240);
static_assert(offsetof(VisitUserAnswer, m_nRankingPlace) == 40);
static_assert(offsetof(VisitUserAnswer, m_nViewerHasFavorite) == 48);
static_assert(offsetof(VisitUserAnswer, m_szNickName) == 60);
static_assert(offsetof(VisitUserAnswer, m_szGreeting) == 92);
static_assert(offsetof(VisitUserAnswer, m_nLocation) == 220);
static_assert(offsetof(VisitUserAnswer, m_bAllowInvite) == 228);
static_assert(sizeof(MemoEntry) == 276);

// Size of the text field in both the write request and MemoEntry, terminating zero included, so
// the longest text is 255 bytes.
constexpr size_t kMemoTextField = 256;

struct Served {
    int32_t id;
    // Must cover the furthest field that handle() or a handler reads, as FieldText() scans the
    // body without knowing its length. A report needs 8 + 8 + 4 = 20 bytes, a nickname change 8 +
    // 32 = 40.
    uint32_t minimumBody;
    SocialHome::Sender sender;
};
// The sender's place follows each layout. In the photo and memo lists the id at 0 is the page
// owner's, not the sender's; a written memo has its kind at 0 and the owner at 4, which puts the
// writer at 12 and the text at 20.
constexpr Served kServed[] = {
    {FN_CS_REQ_VISIT_USER, 16, SocialHome::Sender::OwnIdAt0},
    {FN_CS_REQ_VISIT_COUNT, 8, SocialHome::Sender::Viewer},
    {FN_CS_REQ_LIKE, 16, SocialHome::Sender::OwnIdAt0},
    {FN_CS_REQ_REPORT_USER, 20, SocialHome::Sender::OwnIdAt0},
    {FN_CS_REQ_CHANGE_NICK, 40, SocialHome::Sender::OwnIdAt0},
    {FN_CS_REQ_PHOTO_LIST, 12, SocialHome::Sender::Viewer},
    {FN_CS_REQ_VIEW_PHOTO, 12, SocialHome::Sender::OwnIdAt0},
    {FN_CS_REQ_LIKE_PHOTO, 20, SocialHome::Sender::OwnIdAt0},
    {FN_CS_REQ_DELETE_PHOTO, 12, SocialHome::Sender::OwnIdAt0},
    {FN_CS_REQ_MEMO_LIST, 12, SocialHome::Sender::Viewer},
    {FN_CS_REQ_WRITE_MEMO, 276, SocialHome::Sender::OwnIdAt12},
    {FN_CS_REQ_DELETE_MEMO, 12, SocialHome::Sender::ViewerOrOwner},
};

// The text of a fixed field up to its zero; nullopt when the field has none.
std::optional<std::string> FieldText(const char* field, size_t size) {
    // strnlen() stops at the end of the field, so an unterminated text is refused instead of being
    // read past its end. A 32-byte nickname field thus holds at most 31 bytes of text.
    const size_t length = strnlen(field, size);
    if (length == size) return std::nullopt;
    return std::string(field, length);
}

// Text that cannot be converted leaves the field untouched. Callers pass zeroed records, so the
// client then gets an empty string.
void CopyAsEucKr(const std::string& utf8, char* field, size_t size) {
    if (const std::optional<std::string> euckr = Utf8ToEucKr(utf8)) CopyEucKrField(*euckr, field, size);
}

// Only writes the log line; sending an answer, if the message has one, is left to the caller.
void Refused(const Connection& connection, int32_t msgId, int64_t sender, const char* why) {
    mp::log("social connection %llu: %d %s of user %lld refused: %s", LogId(connection), msgId, MessageName(msgId),
            static_cast<long long>(sender), why);
}

}  // namespace

SocialHome::SocialHome(AccountStore& accounts, EpochClock clock)
    : m_accounts(accounts), m_clock(OrWallClock(std::move(clock))) {}

uint32_t SocialHome::MinimumBody(int32_t msgId) { return MinimumBodyOf(kServed, msgId); }

SocialHome::Sender SocialHome::SenderOf(int32_t msgId) {
    for (const Served& served : kServed)
        if (served.id == msgId) return served.sender;
    // An id missing from kServed gets this default, and handle() ignores such a message.
    return Sender::OwnIdAt0;
}

// Expects a body of at least MinimumBody() bytes and a sender already worked out by the caller
// according to SenderOf(). The ids read here are the targets or page owners, which the sender may
// be free to choose, so the handlers pass both on to the store functions wherever permission
// depends on who asks.
void SocialHome::handle(Connection& connection, int64_t sender, const _TPacket& packet) {
    switch (packet.m_nMsgID) {
        case FN_CS_REQ_VISIT_USER: onVisit(connection, sender, I64At(packet, 8)); break;
        case FN_CS_REQ_VISIT_COUNT: onNewContent(connection, I64At(packet, 0)); break;
        case FN_CS_REQ_LIKE: onLike(connection, sender, I64At(packet, 8)); break;
        case FN_CS_REQ_REPORT_USER: onReport(connection, sender, I64At(packet, 8), I32At(packet, 16)); break;
        case FN_CS_REQ_CHANGE_NICK: onChangeNickname(connection, sender, packet); break;
        case FN_CS_REQ_PHOTO_LIST: onPhotoList(connection, I64At(packet, 0), I32At(packet, 8)); break;
        case FN_CS_REQ_VIEW_PHOTO: onViewPhoto(connection, sender, I32At(packet, 8)); break;
        case FN_CS_REQ_LIKE_PHOTO: onLikePhoto(connection, sender, I64At(packet, 8), I32At(packet, 16)); break;
        case FN_CS_REQ_DELETE_PHOTO: onDeletePhoto(connection, sender, I32At(packet, 8)); break;
        case FN_CS_REQ_MEMO_LIST: onMemoList(connection, sender, I64At(packet, 0), I32At(packet, 8)); break;
        case FN_CS_REQ_WRITE_MEMO: onWriteMemo(connection, sender, packet); break;
        case FN_CS_REQ_DELETE_MEMO: onDeleteMemo(connection, sender, I64At(packet, 0), I32At(packet, 8)); break;
        default: break;
    }
}

// Sends the profile on success only: an unknown owner or a failed transaction is logged and the
// visitor gets no answer. Name, money, experience and the invite setting come from the account,
// the remaining figures from RecordVisitAndRead().
void SocialHome::onVisit(Connection& connection, int64_t viewer, int64_t owner) {
    const std::optional<Account> account = m_accounts.findById(owner);
    if (!account) {
        Refused(connection, FN_CS_REQ_VISIT_USER, viewer, "no such player");
        return;
    }
    ProfileFigures figures;
    const int64_t now = m_clock();
    if (!m_accounts.transact([&](SqliteDatabase& db) { return RecordVisitAndRead(db, viewer, owner, now, figures); })) {
        Refused(connection, FN_CS_REQ_VISIT_USER, viewer, "the store failed");
        return;
    }
    // Zeroed first, so the unused fields and the bytes behind short texts go out as zero rather
    // than as stack contents.
    VisitUserAnswer answer{};
    answer.m_llUserID = account->userId;
    answer.m_llMoney = account->money;
    answer.m_nVisitsInAll = figures.visitsInAll;
    answer.m_nLikesToday = figures.likesToday;
    answer.m_nLikes = figures.likesInAll;
    answer.m_nMinutesSinceLike = figures.minutesSinceViewerLiked;
    answer.m_nExp = account->exp;
    answer.m_nRankingPlace = figures.rankingPlace;
    answer.m_nVisitsToday = figures.visitsToday;
    answer.m_nViewerHasFavorite = figures.viewerHasFavorite ? 1 : 0;
    answer.m_llMoneyToday = figures.moneyToday;
    CopyAsEucKr(account->nickname, answer.m_szNickName, sizeof answer.m_szNickName);
    CopyAsEucKr(figures.greeting, answer.m_szGreeting, sizeof answer.m_szGreeting);
    // Only 1 to 11 are passed on; a stored 12 or -1 is sent as 0.
    answer.m_nLocation = figures.location >= 1 && figures.location <= 11 ? figures.location : 0;
    answer.m_bAllowInvite = account->allowInvite;
    connection.sendRecord(FN_SC_ACK_VISIT_USER, answer);
}

void SocialHome::onNewContent(Connection& connection, int64_t owner) {
    NewContent content;
    // Content counts as new relative to this moment, kNewContentSeconds before now.
    const int64_t since = m_clock() - kNewContentSeconds;
    m_accounts.transact([&](SqliteDatabase& db) {
        content = NewContentSince(db, owner, since);
        return true;
    });
    // The order is fixed by position: photo first, memo second.
    const int32_t flags[2] = {content.photo ? 1 : 0, content.memo ? 1 : 0};
    connection.send(FN_SC_ACK_VISIT_COUNT, flags, sizeof flags);
}

void SocialHome::onLike(Connection& connection, int64_t liker, int64_t target) {
    // Starts as Failed so that the answer is 0 if the callback never gets to set it.
    LikeResult result = LikeResult::Failed;
    const int64_t now = m_clock();
    m_accounts.transact([&](SqliteDatabase& db) {
        result = AddLike(db, liker, target, now);
        return result == LikeResult::Liked;
    });
    if (result != LikeResult::Liked)
        Refused(connection, FN_CS_REQ_LIKE, liker, "oneself, no such player, or liked within 180 minutes");
    const int32_t answer = result == LikeResult::Liked ? 1 : 0;
    connection.sendRecord(FN_SC_ACK_LIKE, answer);
}

// Has no answer message, so a refused report shows only in the log.
void SocialHome::onReport(Connection& connection, int64_t reporter, int64_t reported, int32_t reason) {
    const int64_t now = m_clock();
    if (!m_accounts.transact([&](SqliteDatabase& db) { return AddReport(db, reporter, reported, reason, now); })) {
        Refused(connection, FN_CS_REQ_REPORT_USER, reporter, "no such player or no such reason");
        return;
    }
    mp::log("user %lld reported %lld for reason %d", static_cast<long long>(reporter), static_cast<long long>(reported),
            reason);
}

void SocialHome::onChangeNickname(Connection& connection, int64_t userId, const _TPacket& packet) {
    // The name follows the sender's 8-byte id. An unterminated one skips the database and is
    // answered with 0, like a name that ChangeNickname() turns down.
    const std::optional<std::string> nickname = FieldText(packet.m_pBody + 8, 32);
    bool changed = false;
    if (nickname) {
        changed = m_accounts.transact([&](SqliteDatabase& db) { return ChangeNickname(db, userId, *nickname); });
    }
    if (!changed)
        Refused(connection, FN_CS_REQ_CHANGE_NICK, userId, "no change left, or the name is not allowed or taken");
    const int32_t answer = changed ? 1 : 0;
    connection.sendRecord(FN_SC_ACK_CHANGE_NICK, answer);
}

void SocialHome::onPhotoList(Connection& connection, int64_t owner, int32_t chunk) {
    // The answer always has kPhotoChunk slots; those without a photo stay 0, and a negative chunk
    // gives all zeros.
    int32_t indices[kPhotoChunk] = {};
    if (chunk >= 0) {
        std::vector<int32_t> live;
        m_accounts.transact([&](SqliteDatabase& db) {
            // The cast comes before the multiplication, so the offset is computed in size_t and a
            // large chunk number does not overflow int32_t. Chunk 2 skips 2 * kPhotoChunk photos.
            live = LivePhotos(db, owner, static_cast<size_t>(chunk) * kPhotoChunk, kPhotoChunk);
            return true;
        });
        for (size_t i = 0; i < live.size() && i < kPhotoChunk; ++i) indices[i] = live[i];
    }
    connection.send(FN_SC_ACK_PHOTO_LIST, indices, sizeof indices);
}

void SocialHome::onViewPhoto(Connection& connection, int64_t viewer, int32_t photoIdx) {
    PhotoView view;
    const int64_t now = m_clock();
    m_accounts.transact([&](SqliteDatabase& db) {
        bool failed = false;
        view = ViewPhoto(db, viewer, photoIdx, now, failed);
        // Drops whatever ViewPhoto() had filled in before the failure, so no half-made result
        // reaches the client.
        if (failed) view = PhotoView{};
        return !failed;
    });
    if (view.result != 1) Refused(connection, FN_CS_REQ_VIEW_PHOTO, viewer, "no such photo, or no gold");
    const ViewPhotoAnswer answer{view.result, view.liked, view.likes};
    connection.sendRecord(FN_SC_ACK_VIEW_PHOTO, answer);
}

// Sends nothing back in either case; a refusal is only logged.
void SocialHome::onLikePhoto(Connection& connection, int64_t liker, int64_t owner, int32_t photoIdx) {
    if (!m_accounts.transact([&](SqliteDatabase& db) { return LikePhoto(db, liker, owner, photoIdx); }))
        Refused(connection, FN_CS_REQ_LIKE_PHOTO, liker, "not that owner's photo, one's own, or liked already");
}

void SocialHome::onDeletePhoto(Connection& connection, int64_t owner, int32_t photoIdx) {
    // The sender is passed as the owner, so the index alone is not enough to delete somebody
    // else's photo.
    const bool deleted = m_accounts.transact([&](SqliteDatabase& db) { return DeletePhotoRow(db, owner, photoIdx); });
    if (!deleted) Refused(connection, FN_CS_REQ_DELETE_PHOTO, owner, "not a live photo of the sender");
    const DeletePhotoAnswer answer{deleted ? 1 : 0, photoIdx};
    connection.sendRecord(FN_SC_ACK_DELETE_PHOTO, answer);
}

void SocialHome::onMemoList(Connection& connection, int64_t viewer, int64_t owner, int32_t page) {
    // A full page goes out whatever the number of messages: unused entries stay zero, and a
    // negative page yields only such entries.
    std::vector<MemoEntry> entries(kMemoPage, MemoEntry{});
    if (page >= 0) {
        std::vector<Memo> memos;
        m_accounts.transact([&](SqliteDatabase& db) {
            memos = MemoPage(db, owner, static_cast<size_t>(page) * kMemoPage, kMemoPage);
            return true;
        });
        const int64_t now = m_clock();
        for (size_t i = 0; i < memos.size() && i < kMemoPage; ++i) {
            const Memo& memo = memos[i];
            MemoEntry& entry = entries[i];
            entry.m_nMemoID = memo.memoId;
            entry.m_llWriterID = memo.writerId;
            // Whole hours, rounded down: 7199 seconds give 1. The clamp comes before the narrowing
            // cast, so a creation time ahead of the clock shows as 0 and a huge age stays at the
            // int32_t maximum.
            const int64_t hours = (now - memo.createdAt) / 3600;
            entry.m_nAgeHours = static_cast<int32_t>(hours < 0 ? 0 : (hours > 2147483647 ? 2147483647 : hours));
            entry.m_nKind = memo.kind;
            // A secret text is read only by the page's owner and its writer: nobody else, and
            // no anonymous viewer, gets a byte of it.
            const bool mayRead =
                memo.kind != kMemoSecret || (viewer != 0 && (viewer == owner || viewer == memo.writerId));
            // The notice replaces the text only; id, writer, age and kind of a secret message are
            // still sent to everyone.
            CopyAsEucKr(mayRead ? memo.text : std::string(kSecretMemoNotice), entry.m_szText, sizeof entry.m_szText);
        }
    }
    connection.send(FN_SC_ACK_MEMO_LIST, entries.data(), static_cast<uint32_t>(entries.size() * sizeof(MemoEntry)));
}

// Ends in one result code, which is sent back as it is, so the client can tell a lack of gold from
// other refusals.
void SocialHome::onWriteMemo(Connection& connection, int64_t writer, const _TPacket& packet) {
    const int32_t kind = I32At(packet, 0);
    const int64_t owner = I64At(packet, 4);
    const std::optional<std::string> raw = FieldText(packet.m_pBody + 20, kMemoTextField);
    // The client sends its edit box's UTF-8; a text that is not UTF-8 is read as EUC-KR.
    std::optional<std::string> utf8;
    // Both forms are set together or not at all: the UTF-8 one goes to WriteMemo(), the EUC-KR one
    // is what the length check below measures.
    std::optional<std::string> euckr;
    if (raw) {
        euckr = Utf8ToEucKr(*raw);
        if (euckr) {
            utf8 = raw;
        } else if ((utf8 = EucKrToUtf8(*raw))) {
            euckr = raw;
        }
    }
    int32_t result = kMemoRefused;
    // The limit applies to the EUC-KR form because onMemoList() sends that one: 255 bytes plus the
    // zero fill the field, 256 are refused. Hangul shrinks on conversion, so 85 syllables take 255
    // bytes in UTF-8 but 170 in EUC-KR. Empty text is refused too, and in these cases the database
    // is not touched.
    if (utf8 && euckr && !euckr->empty() && euckr->size() < kMemoTextField) {
        const int64_t now = m_clock();
        m_accounts.transact([&](SqliteDatabase& db) {
            bool failed = false;
            result = WriteMemo(db, writer, owner, kind, *utf8, now, failed);
            // A store failure overrides any code WriteMemo() returned, so the writer is not told
            // that a message was stored.
            if (failed) result = kMemoRefused;
            return result == kMemoDone;
        });
    }
    if (result != kMemoDone)
        Refused(connection, FN_CS_REQ_WRITE_MEMO, writer,
                result == kMemoNoGold ? "not enough gold" : "a bad kind, owner or text");
    connection.sendRecord(FN_SC_ACK_WRITE_MEMO, result);
}

void SocialHome::onDeleteMemo(Connection& connection, int64_t sender, int64_t owner, int32_t memoId) {
    int32_t result = kMemoRefused;
    const int64_t now = m_clock();
    m_accounts.transact([&](SqliteDatabase& db) {
        bool failed = false;
        // Takes both the sender and the page owner, as the two can differ; whether this sender may
        // delete the message is decided in DeleteMemo().
        result = DeleteMemo(db, sender, owner, memoId, now, failed);
        if (failed) result = kMemoRefused;
        // Any code but kMemoDone makes the callback report failure, while the code itself still
        // reaches the client through the captured result.
        return result == kMemoDone;
    });
    if (result != kMemoDone)
        Refused(connection, FN_CS_REQ_DELETE_MEMO, sender,
                result == kMemoNoGold ? "not enough gold" : "not a message the sender may delete");
    connection.sendRecord(FN_SC_ACK_DELETE_MEMO, result);
}

}  // namespace devserver
