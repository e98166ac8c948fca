/*
 * Turns the high-low packets of a logged-in connection into calls on LowHighService and sends back
 * what it returns. Each case reads its own record type through ReadOwnRequest, which must succeed
 * before the service is called. The service is given the session's user id, not one taken from the
 * packet.
 */
#include "server/LowHighMessages.h"

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"

namespace devserver {

namespace {

// Reads the whole request record and checks its own id; false (logged) when either fails.
template <class Request>
bool ReadOwnRequest(const _TPacket& packet, const Connection& connection, int64_t sessionUserId, Request& request) {
    const auto connectionId = static_cast<unsigned long long>(connection.id());
    // The size is checked first, because m_llUserID means nothing until the whole record was read.
    if (!ReadPacketRecord(packet, request)) {
        mp::log("game connection %llu: %d body of %u bytes is too short; refused", connectionId, packet.m_nMsgID,
                packet.m_nBodySize);
        return false;
    }
    if (request.m_llUserID != sessionUserId) {
        mp::log("game connection %llu: %d for user %lld refused: the connection is logged in as %lld", connectionId,
                packet.m_nMsgID, static_cast<long long>(request.m_llUserID), static_cast<long long>(sessionUserId));
        return false;
    }
    return true;
}

}  // namespace

bool IsLowHighRequest(int32_t msgId) {
    // These ids must match the cases of ServeLowHighRequest: one listed only here would fall to
    // its default and get no answer.
    return msgId == FN_CG_REQ_LOWHIGH_CARDS || msgId == FN_CG_REQ_LOWHIGH_START || msgId == FN_CG_REQ_LOWHIGH_RETRY ||
           msgId == FN_CG_REQ_LOWHIGH_RESULT;
}

// A refused request returns true like a served one, so false speaks of a failed send alone.
bool ServeLowHighRequest(LowHighService& service, Connection& connection, int64_t sessionUserId,
                         const _TPacket& packet) {
    switch (packet.m_nMsgID) {
        case FN_CG_REQ_LOWHIGH_CARDS: {
            _tagReqLowHighCards request{};
            if (!ReadOwnRequest(packet, connection, sessionUserId, request)) return true;
            const std::optional<LowHighDeal> cards = service.deal(sessionUserId);
            // A failed deal has no answer, because the record is sent only with a full list. The
            // other three requests are answered even when the service refuses, with a result other
            // than 1.
            if (!cards) return true;
            _tagRetLowHighCards answer{};
            std::copy(cards->begin(), cards->end(), answer.m_nCards);
            return connection.sendRecord(FN_GC_ACK_LOWHIGH_CARDS, answer);
        }
        case FN_CG_REQ_LOWHIGH_START: {
            _tagReqLowHighStart request{};
            if (!ReadOwnRequest(packet, connection, sessionUserId, request)) return true;
            // The connection id is stored with the game, so settleLeftOpen can later tell whether
            // a closing connection is the one that started it.
            return connection.sendRecord(FN_GC_ACK_LOWHIGH_START,
                                         service.start(sessionUserId, connection.id(), request.m_nBet));
        }
        case FN_CG_REQ_LOWHIGH_RETRY: {
            _tagReqLowHighRetry request{};
            if (!ReadOwnRequest(packet, connection, sessionUserId, request)) return true;
            return connection.sendRecord(FN_GC_ACK_LOWHIGH_RETRY, service.retry(sessionUserId, request.m_nGold));
        }
        case FN_CG_REQ_LOWHIGH_RESULT: {
            _tagReqLowHighResult request{};
            if (!ReadOwnRequest(packet, connection, sessionUserId, request)) return true;
            return connection.sendRecord(FN_GC_ACK_LOWHIGH_RESULT, service.finish(sessionUserId, request));
        }
        default: return true;
    }
}

}  // namespace devserver
