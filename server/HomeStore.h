#pragma once
// The home page's tables and the reads and writes of its requests: profile visits, likes,
// reports, album photos with their likes, and guestbook messages. Every function runs on a
// database the caller holds through AccountStore::transact, so one request's checks and
// changes are one transaction; gold moves only through MoneyLedger.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/SqliteStatement.h"

namespace devserver {
class AccountStore;
}

namespace devserver {

// Creates the home page's tables when missing.
bool CreateHomeTables(SqliteDatabase& db);

// The start of the server day of epoch second `now` (local midnight).
int64_t DayStartOf(int64_t now);

inline constexpr int64_t kLikeIntervalMinutes = 180;
inline constexpr int32_t kNeverLikedMinutes = 100000;
inline constexpr int64_t kNewContentSeconds = 24 * 3600;

// What 2001 tells a viewer about a player.
struct ProfileFigures {
    int32_t visitsInAll = 0;
    int32_t visitsToday = 0;
    int32_t likesToday = 0;
    int32_t likesInAll = 0;
    int32_t minutesSinceViewerLiked = kNeverLikedMinutes;
    int32_t rankingPlace = 0;
    int64_t moneyToday = 0;
    bool viewerHasFavorite = false;
    int32_t location = 0;
    std::string greeting;  // UTF-8
};
// Counts the visit of `viewer` (once per visitor, owner and day; never one's own) and reads
// the figures. False when the store failed.
bool RecordVisitAndRead(SqliteDatabase& db, int64_t viewer, int64_t owner, int64_t now, ProfileFigures& figures);

// Whether `owner` added a photo, or received a guestbook message, since `since`.
struct NewContent {
    bool photo = false;
    bool memo = false;
};
NewContent NewContentSince(SqliteDatabase& db, int64_t owner, int64_t since);
// How many photos the owner added, and guestbook messages it received, in the 24 hours before
// `now` (the lobby's player lists show them). Zeros when the store fails.
struct NewContentCounts {
    int32_t photos = 0;
    int32_t memos = 0;
};
NewContentCounts RecentContent(AccountStore& accounts, int64_t owner, int64_t now);

// 1028: a like of `target` by `liker`; false when refused (oneself, unknown target, liked
// within the last 180 minutes) or the store failed.
enum class LikeResult { Liked, Refused, Failed };
LikeResult AddLike(SqliteDatabase& db, int64_t liker, int64_t target, int64_t now);

// 1059: false when refused (unknown player, reason outside 0..4) or the store failed.
bool AddReport(SqliteDatabase& db, int64_t reporter, int64_t reported, int32_t reason, int64_t now);

// 1037: the change, when the account may still change its name and `nickname` is free.
bool ChangeNickname(SqliteDatabase& db, int64_t userId, const std::string& nickname);

// --- photos -------------------------------------------------------------------------------------

inline constexpr size_t kPhotoChunk = 30;
// The owner's live photos from `offset`, newest first, at most `limit`.
std::vector<int32_t> LivePhotos(SqliteDatabase& db, int64_t owner, size_t offset, size_t limit);
// A new photo row of `owner`; its index, 0 when the store failed.
int32_t AddPhoto(SqliteDatabase& db, int64_t owner, int64_t now);

struct PhotoView {
    int32_t result = 0;  // 1 shown, 0 unknown or deleted, 2 no gold
    int32_t liked = 0;
    int32_t likes = 0;
};
// 1004: one's own photo is free, another's costs 1 gold. Failed (rolls back) leaves result 0.
PhotoView ViewPhoto(SqliteDatabase& db, int64_t viewer, int32_t photoIdx, int64_t now, bool& failed);
// 1005: false when refused.
bool LikePhoto(SqliteDatabase& db, int64_t liker, int64_t owner, int32_t photoIdx);
// 1030: marks the sender's photo deleted; false when it is not a live photo of `owner`.
bool DeletePhotoRow(SqliteDatabase& db, int64_t owner, int32_t photoIdx);
// Whether the photo belongs to `owner`, and whether it is deleted.
struct PhotoState {
    bool exists = false;
    bool deleted = false;
};
PhotoState PhotoOf(SqliteDatabase& db, int64_t owner, int32_t photoIdx);

// --- guestbook ----------------------------------------------------------------------------------

inline constexpr size_t kMemoPage = 20;
inline constexpr int32_t kMemoSecret = 2;
struct Memo {
    int32_t memoId = 0;
    int64_t writerId = 0;
    int32_t kind = 1;
    std::string text;  // UTF-8
    int64_t createdAt = 0;
};
// The owner's messages from `offset`, newest first, at most `limit`.
std::vector<Memo> MemoPage(SqliteDatabase& db, int64_t owner, size_t offset, size_t limit);

// 1057 and 1064 results as the client reads them.
inline constexpr int32_t kMemoDone = 1;
inline constexpr int32_t kMemoRefused = 0;
inline constexpr int32_t kMemoNoGold = 3;
// Writes a message (1 gold on another's wall, 2 for a secret one; free on one's own).
// `failed` is set when the store failed.
int32_t WriteMemo(SqliteDatabase& db, int64_t writer, int64_t owner, int32_t kind, const std::string& text, int64_t now,
                  bool& failed);
// Deletes a message of `owner` asked by `sender` (the owner or the writer) for 1 gold.
int32_t DeleteMemo(SqliteDatabase& db, int64_t sender, int64_t owner, int32_t memoId, int64_t now, bool& failed);

}  // namespace devserver
