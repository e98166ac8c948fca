/*
 * Keeps the global options record and exchanges it with the social server. Saving sends the record
 * as it stands in memory; loading only sends the request, and the record changes later, when the
 * answer reaches RecvLoad.
 */
#include "app/Options.h"

#include <algorithm>
#include <cstring>

#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"

_STR_Option g_STR_Option{};

void ResetOptionsToDefaults() {
    std::memset(&g_STR_Option, 0, sizeof g_STR_Option);
    g_STR_Option.m_nSwitch5 = 1;
    g_STR_Option.m_nSound = 1;
    g_STR_Option.m_nVoice = 1;
    g_STR_Option.m_nVibration = 1;
}

namespace {

#pragma pack(push, 1)
struct SaveOptionRequest {
    int64_t m_llUserID;
    _STR_Option m_tOption;
};
#pragma pack(pop)
// 8 bytes of id plus 76 of options; with 8-byte alignment and no packing, the struct would be
// padded to 88.
static_assert(sizeof(SaveOptionRequest) == 84, "1031 body is 84 bytes");

}  // namespace

void CSave::Option_Save() {
    SaveOptionRequest request{g_STR_MyInfo.m_llUserID, g_STR_Option};
    SendToSocialServer(FN_CS_REQ_SAVE_OPTION, &request, sizeof request);
}

void CSave::Option_Load() {
    const int64_t userId = g_STR_MyInfo.m_llUserID;
    SendToSocialServer(FN_CS_REQ_LOAD_OPTION, &userId, sizeof userId);
}

bool CSave::RecvLoad(const uint8_t* body, size_t bodyLength) {
    PacketReader reader(FN_SC_ACK_LOAD_OPTION, body, bodyLength);
    int32_t length = 0;
    if (!reader.readInt32(length)) return false;
    // Checked before the cast: -1 would become a huge size_t and pass as a full 76-byte record.
    if (length < 0) return reader.refuse("negative options length");
    // A record longer than ours is cut to our 76 bytes; the rest of it is ignored.
    const size_t n = std::min(static_cast<size_t>(length), sizeof(_STR_Option));
    // Filled apart from the global, so a failed read cannot leave it half overwritten.
    _STR_Option loaded{};
    if (!reader.readBytes(&loaded, n)) return false;
    g_STR_Option = loaded;
    return true;
}
