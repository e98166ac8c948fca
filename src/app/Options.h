#pragma once
// The player's options: one 76-byte record kept in memory and stored on the social server
// (saved with 1031, loaded with 1032 / 2032), so the options follow the account.
#include <cstddef>
#include <cstdint>

// Every field sits on a 4-byte boundary, so the record is packed to 4: no padding, and its
// int32 fields stay aligned wherever the record is kept.
#pragma pack(push, 4)
struct _STR_Option {
    int32_t m_nLastChannel;      // channel index 0..7 of the last channel joined
    int32_t m_nSwitch5;          // fifth switch of the settings page; kept, read by nobody
    int32_t m_nSound;            // background music and table effects
    int32_t m_nVoice;            // table voice and high-low sounds
    int32_t m_nVibration;        // vibration on critical card landings
    char m_szLastLoginDate[16];  // "%Y%m%d" of the last log-in day
    char m_szSmsName[32];        // SMS invitation sender name; empty: the nickname
    int32_t m_nReviewDone;       // 1 once the store review was followed
    int32_t m_nEmoticonSet;      // equipped emoticon set
};
#pragma pack(pop)
static_assert(sizeof(_STR_Option) == 76, "the options record is 76 bytes on the wire");

extern _STR_Option g_STR_Option;

// The defaults written at registration: every switch on, everything else zero or empty.
void ResetOptionsToDefaults();

class CSave {
public:
    // Queues 1031 (own id, then the 76 bytes of g_STR_Option) for the social server.
    static void Option_Save();
    // Queues 1032 (own id) for the social server.
    static void Option_Load();
    // 2032: int32 n, then n bytes of the stored record. The record is cleared and then filled
    // with min(n, 76) bytes; a longer record is cut, a shorter one leaves the rest 0. A body
    // too short for its own count is refused (one log line) and the options stay as they were.
    static bool RecvLoad(const uint8_t* body, size_t bodyLength);
};
