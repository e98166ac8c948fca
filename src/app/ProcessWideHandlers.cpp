/*
 * Applies server messages that concern the whole client, choosing a handler by message id. Each
 * handler reads the body first and touches shared state only if the read succeeded, so a short
 * body changes nothing. Results go to the player's record, the options, the heart counter or a
 * popup; other ids pass through without effect.
 */
#include "app/ProcessWideHandlers.h"

#include "app/HeartCounter.h"
#include "app/Notify.h"
#include "app/Options.h"
#include "app/UserRecord.h"
#include "app/shell/OfferWall.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"

namespace {

void recvGenHeart(const _TPacket& packet) {
    _tagRetGenHeart ret{};
    if (!ReadPacketRecord(packet, ret)) return;
    // Without a heart counter the answer is dropped.
    if (IHeartCounter* heart = GetHeartCounter()) heart->RecvGenHeartTimer(&ret);
}

void recvJoinEvent(const _TPacket& packet) {
    PacketReader reader(packet);
    int32_t result = 0;
    if (!reader.readInt32(result)) return;
    if (result == 1) CNotify::ViewToast(WELCOME_GIFT_TOAST, WELCOME_GIFT_TOAST_SECONDS);
}

// 20023 (68 bytes): 0 user id, 8 int64 money, 16 int32 gold, 24 int32 experience,
// 40 int32 hearts, 48 int32 free charges used today. Only what every screen relies on is
// copied here; the screens read the rest themselves.
void recvUserData(const _TPacket& packet) {
    PacketReader reader(packet);
    int64_t money = 0;
    int32_t gold = 0, hearts = 0, freeCharges = 0;
    reader.skip(8);
    reader.readInt64(money);
    reader.readInt32(gold);
    // The gold ends at byte 20, so skipping 20 lands on the hearts at 40; the later skip of 4 goes
    // from 44 to the free charges at 48.
    reader.skip(20);
    reader.readInt32(hearts);
    reader.skip(4);
    reader.readInt32(freeCharges);
    // One check covers all the reads above, and it must stay ahead of the first assignment to keep
    // the record consistent.
    if (!reader.ok()) return;
    g_STR_MyInfo.m_llMoney = money;
    g_STR_MyInfo.m_iUserCash = gold;
    g_STR_MyInfo.m_nFreeChargeCount = freeCharges;
    if (IHeartCounter* heart = GetHeartCounter()) heart->setHeart(hearts);
}

}  // namespace

void HandleProcessWideMessage(const _TPacket& packet) {
    switch (packet.m_nMsgID) {
        case FN_SC_ACK_GEN_HEART: recvGenHeart(packet); break;
        case FN_SC_ACK_LOAD_OPTION:
            CSave::RecvLoad(reinterpret_cast<const uint8_t*>(packet.m_pBody), packet.m_nBodySize);
            break;
        case FN_SC_ACK_JOIN_EVENT: recvJoinEvent(packet); break;
        case FN_GC_ACK_USER_DATA: recvUserData(packet); break;
        case FN_SC_ACK_REFRESH: RecvOfferWallAnswer(packet); break;
        default: break;
    }
}
