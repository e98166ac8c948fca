#pragma once
// The home page on the social port: a player's profile (1001 -> 2001), the tabs' new-content
// flags (1049 -> 2049), likes (1028 -> 2028), reports (1059), the nickname change (1037 ->
// 2037), the photo album (1003 -> 2003, 1004 -> 2004, 1005, 1030 -> 2030) and the guestbook
// (1006 -> 2006, 1057 -> 2057, 1064 -> 2064).
//
// Who asks: most requests name the sender at offset 0 (1057 at offset 12), and the social
// server authorises it as for every request. 1003, 1006, 1010 and 1049 name the page's owner
// instead: they are served for a viewer the connection identifies (SocialServer::viewerOf),
// possibly nobody; a secret guestbook text goes only to its owner and its writer.
#include <cstdint>

#include "net/Packet.h"
#include "server/AccountStore.h"
#include "server/Connection.h"
#include "server/EpochClock.h"

namespace devserver {

class SocialHome {
public:
    // Where a request names the player it comes from.
    enum class Sender {
        OwnIdAt0,
        OwnIdAt12,
        Viewer,         // names the page's owner; the viewer is whoever the connection is
        ViewerOrOwner,  // 1064: the connection's player; an unidentified one speaks for the id at 0
    };

    SocialHome(AccountStore& accounts, EpochClock clock);

    // The body a request served here must at least have, 0 when it is not served here.
    static uint32_t MinimumBody(int32_t msgId);
    static Sender SenderOf(int32_t msgId);
    // Serves a request of `sender` (authorised, or the identified viewer; 0 for an anonymous
    // viewer of a Viewer request) whose body has its minimum size.
    void handle(Connection& connection, int64_t sender, const _TPacket& packet);

private:
    void onVisit(Connection& connection, int64_t viewer, int64_t owner);
    void onNewContent(Connection& connection, int64_t owner);
    void onLike(Connection& connection, int64_t liker, int64_t target);
    void onReport(Connection& connection, int64_t reporter, int64_t reported, int32_t reason);
    void onChangeNickname(Connection& connection, int64_t userId, const _TPacket& packet);
    void onPhotoList(Connection& connection, int64_t owner, int32_t chunk);
    void onViewPhoto(Connection& connection, int64_t viewer, int32_t photoIdx);
    void onLikePhoto(Connection& connection, int64_t liker, int64_t owner, int32_t photoIdx);
    void onDeletePhoto(Connection& connection, int64_t owner, int32_t photoIdx);
    void onMemoList(Connection& connection, int64_t viewer, int64_t owner, int32_t page);
    void onWriteMemo(Connection& connection, int64_t writer, const _TPacket& packet);
    void onDeleteMemo(Connection& connection, int64_t sender, int64_t owner, int32_t memoId);

    AccountStore& m_accounts;
    EpochClock m_clock;
};

// The text a viewer who is neither the owner nor the writer reads for a secret message.
inline constexpr const char* kSecretMemoNotice = "미니홈피 주인만 볼 수 있는 비밀 담벼락입니다.";

}  // namespace devserver
