/*
 * Carries offer-wall points from the shell's report to the server's answer through two first-in,
 * first-out queues. A report enters the waiting queue, moves to the unanswered queue when its
 * claim is sent, and leaves that one when an answer arrives. Answers carry no claim id, so they
 * are matched to claims purely by order.
 */
#include "app/shell/OfferWall.h"

#include <cstdint>
#include <deque>

#include "app/GameMode.h"
#include "app/MainScene.h"
#include "app/Notify.h"
#include "app/ParentLayer.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"

namespace {

#pragma pack(push, 1)
// Packed because the struct's bytes are sent as they lie in memory; the assertion below guards the
// size.
struct OfferWallClaim {
    int64_t m_llUserID;
    int64_t m_llPoints;
};
#pragma pack(pop)
static_assert(sizeof(OfferWallClaim) == 16, "1047 is 16 bytes");

std::deque<int> g_waitingRewards;    // before the log-in
std::deque<int> g_unansweredClaims;  // sent, waiting for 2047

void Claim(int points) {
    const OfferWallClaim claim{g_STR_MyInfo.m_llUserID, points};
    SendToSocialServer(FN_CS_REQ_OFFERWALL_REWARD, &claim, sizeof claim);
    g_unansweredClaims.push_back(points);
}

bool LobbyIsCurrent() {
    const CParentLayer* screen = g_MainScene.GetCurLayer();
    return screen && screen->GetCurrentGameMode() == GAME_MODE_LOBBY;
}

}  // namespace

void OnOfferWallPoints(int points) {
    if (points <= 0) return;
    g_waitingRewards.push_back(points);
    SendWaitingOfferWallClaims();
}

void SendWaitingOfferWallClaims() {
    // An id of 0 means not logged in; the rewards stay queued and a later call sends them.
    if (g_waitingRewards.empty() || g_STR_MyInfo.m_llUserID == 0) return;
    while (!g_waitingRewards.empty()) {
        Claim(g_waitingRewards.front());
        g_waitingRewards.pop_front();
    }
}

void RecvOfferWallAnswer(const _TPacket& packet) {
    PacketReader reader(packet);
    int32_t result = 0;
    // An answer too short for a result returns before a claim is taken off the queue.
    if (!reader.readInt32(result)) return;
    int asked = 0;
    const bool hadClaim = !g_unansweredClaims.empty();
    if (hadClaim) {
        asked = g_unansweredClaims.front();
        g_unansweredClaims.pop_front();
    }
    int32_t points = asked;
    // Points in the answer win over the claimed ones: with a claim of 30, {1, 50} shows 50, while
    // a bare {1} shows 30.
    if (reader.remaining() >= sizeof(int32_t)) {
        reader.readInt32(points);
    } else if (!hadClaim) {
        mp::log("offer wall answer %d without points and without a claim: ignored", result);
        return;
    }
    if (result == 1 && points > 0) {
        CNotify::openMsgPopup(7, &points);
    } else {
        mp::log("offer wall reward of %d points not credited (answer %d, %d points)", asked, result, points);
    }
    // The lobby refreshes the user data on every 2047 itself; elsewhere it is done here.
    if (!LobbyIsCurrent()) UserDataRefresh();
}

size_t WaitingOfferWallRewards() { return g_waitingRewards.size(); }
size_t UnansweredOfferWallClaims() { return g_unansweredClaims.size(); }

void ResetOfferWall() {
    g_waitingRewards.clear();
    g_unansweredClaims.clear();
}
